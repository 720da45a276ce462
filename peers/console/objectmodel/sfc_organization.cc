/*
 * Organizations: reading the server's tree and matching it to the existing objects, adding nodes,
 * and moving, renaming, deleting, importing and exporting on the server. Refresh fetches the whole
 * tree as a pre-order list of names with depth*16+type codes and finds this organization in it by
 * name. Reconcile then rebuilds the children level by level, reusing the objects of nodes still
 * present so that callers' pointers survive. Nodes the server dropped are flagged deleted with
 * their whole subtree and kept in the root's retired_ list. Children are owned by unique_ptr in
 * children_, and Adopt and Release move them between parents.
 */
#include <algorithm>
#include <unordered_map>

#include "peers/console/objectmodel/names.h"
#include "peers/console/objectmodel/sfc_audit.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"

namespace {

// A node the server no longer holds, with everything that was below it.
void FlagDeleted(SFCOrgNode* node) {
  // The node's children stay attached below it, so the recursion flags the entire subtree.
  node->SetDeleted(1);
  std::vector<SFCOrgNode*> children;
  node->GetNodes(children);
  for (SFCOrgNode* child : children) FlagDeleted(child);
}

// The server's tree list gives depth * 16 + type for every node, in pre-order.
constexpr int kDepthUnit = 16;

}  // namespace

SFCOrganization::SFCOrganization(int conid, std::string name)
    : SFCOrgNode(conid, std::move(name), kOrganization) {}

SFCOrganization::~SFCOrganization() = default;

int SFCOrganization::Refresh(int) {
  std::vector<TreeEntry> entries;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    unsigned long code = 0;
    const char* name = nqsGetTreeList(cd, &code);
    // A null first name means the read failed; the connection's text is copied so the failure
    // carries it.
    if (name == nullptr) {
      nqsSetLastError(nqrGetLastErrorC(cd), nullptr);
      return 0;
    }
    // Most of a tree is its users: the last read's size is a good first guess.
    entries.reserve(lastTreeSize_);
    // A code of 33 gives depth 2 and type 1, an organization.
    entries.push_back({name, static_cast<int>(code / kDepthUnit), static_cast<int>(code % kDepthUnit)});
    int item = 0;
    while ((name = nqsGetTreeListNext(cd, &item)) != nullptr) {
      entries.push_back({name, item / kDepthUnit, item % kDepthUnit});
    }
    return 1;
  });
  if (!ok) return 0;
  // Remembered so that the next Refresh reserves about the right size.
  lastTreeSize_ = entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    // Only an organization entry with this name matches, compared without regard to case; the
    // first one wins.
    if (entries[i].type != kOrganization || !harrow::SameName(entries[i].name, name_)) continue;
    size_t end = i + 1;
    while (end < entries.size() && entries[end].depth > entries[i].depth) ++end;
    // Takes the server's spelling of the name.
    name_ = entries[i].name;
    Reconcile(entries, i + 1, end, entries[i].depth);
    return 1;
  }
  // When not found, the tree is left as it was.
  SetLastError("The organization " + name_ + " does not exist");
  return 0;
}

void SFCOrganization::Reconcile(std::vector<TreeEntry>& entries, size_t begin, size_t end,
                                int depth) {
  // Old children are moved out; any left non-null at the end no longer exist on the server.
  std::vector<std::unique_ptr<SFCOrgNode>> old = std::move(children_);
  children_.clear();
  children_.reserve(old.size());
  // Usually the children come back in the order they were read before: those are
  // matched in step; a lookup table is built only when the order differs.
  size_t inStep = 0;
  std::unordered_map<std::string, size_t> byName;
  bool indexed = false;
  auto key = [](const std::string& name, int type) {
    // The type digit keeps a user and an organization of the same name apart ('0' + 1 gives '1').
    return harrow::NameKey(name) + static_cast<char>('0' + type);
  };
  auto take = [&](const TreeEntry& entry) -> std::unique_ptr<SFCOrgNode> {
    // A cheap exact comparison runs before SameName; a match advances inStep.
    if (inStep < old.size() && old[inStep] != nullptr && old[inStep]->type_ == entry.type &&
        (old[inStep]->name_ == entry.name || harrow::SameName(old[inStep]->name_, entry.name))) {
      return std::move(old[inStep++]);
    }
    // With no old children, every entry makes a new node.
    if (old.empty()) return nullptr;
    if (!indexed) {
      for (size_t i = 0; i < old.size(); ++i) {
        if (old[i] != nullptr) byName.emplace(key(old[i]->name_, old[i]->type_), i);
      }
      indexed = true;
    }
    auto it = byName.find(key(entry.name, entry.type));
    // A slot already taken is null, so one object is never reused twice. For duplicate keys
    // emplace keeps the first index.
    if (it == byName.end() || old[it->second] == nullptr) return nullptr;
    return std::move(old[it->second]);
  };
  for (size_t i = begin; i < end; ++i) {
    TreeEntry& entry = entries[i];
    // Only direct children are taken here; deeper entries are handled by the recursive call below.
    if (entry.depth != depth + 1) continue;
    std::unique_ptr<SFCOrgNode> node = take(entry);
    if (node == nullptr && entry.type == kUser) {
      // The entry's name is moved out; the entries are read only for depth and type after this.
      node = std::make_unique<SFCUser>(conid_, std::move(entry.name));
    } else if (node == nullptr) {
      node = std::make_unique<SFCOrganization>(conid_, std::move(entry.name));
    } else if (node->name_ != entry.name) {
      node->name_ = std::move(entry.name);  // the same node, its name's case changed
    }
    // Set for reused and new nodes alike.
    node->stored_ = true;
    node->parent_ = this;
    if (entry.type == kOrganization) {
      size_t subEnd = i + 1;
      while (subEnd < end && entries[subEnd].depth > entry.depth) ++subEnd;
      static_cast<SFCOrganization*>(node.get())->Reconcile(entries, i + 1, subEnd, entry.depth);
    }
    children_.push_back(std::move(node));
  }
  // Clamped so that a walk in progress does not run past the rebuilt list.
  cursor_ = std::min(cursor_, children_.size());
  SFCOrganization* root = Root();
  // Leftovers are nodes that vanished from the server. If Root() is null they are destroyed when
  // `old` goes out of scope.
  for (auto& gone : old) {
    if (gone == nullptr) continue;
    FlagDeleted(gone.get());
    gone->parent_ = nullptr;
    if (root != nullptr) root->retired_.push_back(std::move(gone));
  }
}

int SFCOrganization::Save() {
  if (!stored_) {
    SetLastError("The organization " + name_ + " is not on the server yet");
    return 0;
  }
  return 1;  // an organization has nothing beyond its name, which is stored at once
}

int SFCOrganization::Add(SFCOrgNode* node) {
  if (node == nullptr || node->stored_) {
    SetLastError("Only a new node can be added");
    return 0;
  }
  if (!stored_) {
    SetLastError("The organization " + name_ + " is not on the server yet");
    return 0;
  }
  if (node->type_ == kUser) {
    // A user is stored with its values by AddToDB under this organization.
    if (!static_cast<SFCUser*>(node)->AddToDB(this)) return 0;
  } else {
    std::string name = node->name_;
    int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
      return nqsAddNewOrganization(cd, name.c_str(), name_.c_str());
    });
    if (!ok) return 0;
    node->stored_ = true;
    harrow::RecordChange(conid_, "Add organization", name, "", name_);
  }
  // Ownership passes here only on success; before this point the caller still owns `node`.
  Adopt(std::unique_ptr<SFCOrgNode>(node));
  return 1;
}

void SFCOrganization::Adopt(std::unique_ptr<SFCOrgNode> node) {
  node->parent_ = this;
  // A node adopted again is no longer flagged deleted.
  node->deleted_ = false;
  children_.push_back(std::move(node));
}

std::unique_ptr<SFCOrgNode> SFCOrganization::Release(SFCOrgNode* node) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() != node) continue;
    std::unique_ptr<SFCOrgNode> released = std::move(children_[i]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    // Keeps the walk in step: with cursor_ 3, removing index 1 makes it 2, so the next GetNext
    // does not skip a child.
    if (cursor_ > i) --cursor_;
    released->parent_ = nullptr;
    return released;
  }
  return nullptr;
}

void SFCOrganization::Retire(SFCOrgNode* node) {
  SFCOrganization* root = Root();
  // If `node` is not a child, Release returns null and nothing changes.
  std::unique_ptr<SFCOrgNode> released = Release(node);
  if (released != nullptr && root != nullptr) root->retired_.push_back(std::move(released));
}

int SFCOrganization::MoveHere(SFCOrgNode* node) {
  std::string name = node->name_;
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsMoveNode(cd, name.c_str(), name_.c_str());
  });
}

int SFCOrganization::RenameOnServer(const std::string& name) {
  // name_ still holds the old name, because SetName assigns the new one only after this returns 1.
  std::string old = name_;
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsRenameOrganization(cd, old.c_str(), name.c_str());
  });
}

int SFCOrganization::DeleteOnServer() {
  std::string name = name_;
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsDeleteOrganization(cd, name.c_str());
  });
}

int SFCOrganization::SetFlagOnServer(bool active, int value) {
  // The flag is applied to every user below, recursively. It stops at the first failure, and
  // children already done keep the new value.
  for (const auto& child : children_) {
    if (!child->SetFlagOnServer(active, value)) return 0;
  }
  return 1;
}

int SFCOrganization::ImportUser(const std::string& file, SFCProgressCallback callback) {
  std::string organization = name_;
  int ok = harrow::LongCall(conid_, callback, [&](ConnectDescr* cd, NqrDisplayProc display) {
    return nqsImportUser(cd, file.c_str(), organization.c_str(), 0, display);
  });
  if (ok) harrow::RecordChange(conid_, "Import user", organization, "", file);
  return ok;
}

int SFCOrganization::ImportUserFromServer(const std::string& host, int port,
                                          const std::string& user, const std::string& admin,
                                          const std::string& password,
                                          SFCProgressCallback callback) {
  std::string organization = name_;
  int ok = harrow::LongCall(conid_, callback, [&](ConnectDescr* cd, NqrDisplayProc display) {
    return nqsImportUserFromServer(cd, host.c_str(), user.c_str(), admin.c_str(),
                                   password.c_str(), port, display);
  });
  if (!ok) return 0;
  // The server files an imported user where the package says; it belongs here.
  ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsMoveNode(cd, user.c_str(), organization.c_str());
  });
  if (ok) harrow::RecordChange(conid_, "Import user from server", user, host, organization);
  // The result is 0 if either the move or the Refresh fails, though a successful move is already
  // in the audit trail.
  return ok != 0 && Refresh(0) != 0 ? 1 : 0;
}

int SFCOrganization::ExportUser(const std::string& user, const std::string& file,
                                SFCProgressCallback callback) {
  // Only the server is involved; no node of the local tree changes.
  return harrow::LongCall(conid_, callback, [&](ConnectDescr* cd, NqrDisplayProc display) {
    return nqsExportUser(cd, user.c_str(), file.c_str(), 0, display);
  });
}
