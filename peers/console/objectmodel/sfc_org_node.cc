/*
 * Node behaviour shared by organizations and users: walking and searching children, and renaming,
 * flagging, moving and deleting. Server work goes through the virtual RenameOnServer,
 * DeleteOnServer and SetFlagOnServer. The local tree changes only after that call succeeds, and
 * each change is then recorded with harrow::RecordChange. Nodes taken out of the tree pass to the
 * root's keeping through Retire instead of being destroyed, so pointers that callers hold stay
 * valid.
 */
#include "peers/console/objectmodel/sfc_org_node.h"

#include "peers/console/objectmodel/names.h"
#include "peers/console/objectmodel/sfc_audit.h"

namespace {
// "organization" or "user", for the audit trail's actions.
std::string Kind(int type) { return type == SFCOrgNode::kOrganization ? "organization" : "user"; }
}  // namespace

SFCOrgNode::SFCOrgNode(int conid, std::string name, int type)
    : conid_(conid), name_(std::move(name)), type_(type) {}

SFCOrgNode::~SFCOrgNode() = default;

SFCOrgNode* SFCOrgNode::GetNext() {
  // Release and Reconcile keep cursor_ within the children, so a walk never reads past the end.
  if (cursor_ >= children_.size()) return nullptr;
  return children_[cursor_++].get();
}

int SFCOrgNode::GetNodes(std::vector<SFCOrgNode*>& out) const {
  out.clear();
  for (const auto& child : children_) out.push_back(child.get());
  return static_cast<int>(out.size());
}

SFCOrgNode* SFCOrgNode::FindNode(const std::string& name) {
  // This node is checked before its children, so the first match in depth-first order wins.
  if (harrow::SameName(name_, name)) return this;
  for (const auto& child : children_) {
    if (SFCOrgNode* found = child->FindNode(name)) return found;
  }
  return nullptr;
}

int SFCOrgNode::SetName(const std::string& name, int) {
  // The comparison is case-sensitive, so changing only the case still renames on the server.
  if (stored_ && name != name_) {
    if (!RenameOnServer(name)) return 0;
    // Recorded before name_ is overwritten, so the old name is still available.
    harrow::RecordChange(conid_, "Rename " + Kind(type_), name_, name_, name);
  }
  name_ = name;
  return 1;
}

int SFCOrgNode::SetActive(int active) { return SetFlagOnServer(true, active != 0 ? 1 : 0); }

int SFCOrgNode::SetProtected(int isProtected) {
  return SetFlagOnServer(false, isProtected != 0 ? 1 : 0);
}

int SFCOrgNode::Move(SFCOrganization* target) {
  if (target == nullptr || !stored_ || !target->stored_) {
    SetLastError("Only nodes stored on the server can be moved");
    return 0;
  }
  // Walks up from the target; meeting this node means the target is this node or lies below it.
  // Moving A into its child B finds A on B's chain.
  for (SFCOrgNode* above = target; above != nullptr; above = above->parent_) {
    if (above == this) {
      SetLastError("An organization cannot be moved into itself");
      return 0;
    }
  }
  // The server moves first; if that fails, neither the tree nor the audit trail changes.
  if (!target->MoveHere(this)) return 0;
  harrow::RecordChange(conid_, "Move " + Kind(type_), name_,
                       parent_ != nullptr ? parent_->GetName() : "", target->GetName());
  // Only a node with a parent is relinked here: Release clears parent_ and Adopt sets it to the
  // target.
  if (parent_ != nullptr) target->Adopt(parent_->Release(this));
  return 1;
}

int SFCOrgNode::Delete() {
  // A node already flagged deleted, or one never stored, is only taken out of the tree.
  if (!deleted_ && stored_) {
    if (!DeleteOnServer()) return 0;
    harrow::RecordChange(conid_, "Delete " + Kind(type_), name_);
  }
  deleted_ = true;
  // Retire hands ownership to the root's retired_ list, so this object outlives its removal.
  if (parent_ != nullptr) parent_->Retire(this);
  return 1;
}

SFCOrganization* SFCOrgNode::Root() {
  SFCOrgNode* node = this;
  while (node->parent_ != nullptr) node = node->parent_;
  // The result is null when the topmost node is a user, such as a user not yet added.
  return node->type_ == kOrganization ? static_cast<SFCOrganization*>(node) : nullptr;
}
