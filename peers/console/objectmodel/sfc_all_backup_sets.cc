/*
 * Covers every backup set of every configuration on one connection. Refresh lists configurations
 * and their sets through the client stub, keeps the existing set objects whose (configuration,
 * set) pair is still listed, creates new ones under a per-configuration Owner, and moves objects
 * that are no longer listed to retired_. Move, Delete and Copy each run their stub calls through
 * RemoteCall, and on success record an audit change.
 */
#include "peers/console/objectmodel/sfc_all_backup_sets.h"

#include <utility>

#include "clientstub/nqclient.h"
#include "peers/console/objectmodel/peer_server.h"
#include "peers/console/objectmodel/set_copies.h"
#include "peers/console/objectmodel/sfc_audit.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"

namespace {

// At most this many configurations and sets in each: the walk of a misbehaving server ends.
constexpr int kMaxNames = 100000;

}  // namespace

// Pairs a configuration object with the collection that new set objects are attached to; the
// unassigned name gets no configuration object. `configuration` is declared before `sets`, so it
// is built first and `sets` receives a valid pointer.
struct SFCAllBackupSets::Owner {
  Owner(int conid, const std::string& name)
      : configuration(name == SFCUserConfigurations::GetNameOfUnassignedConfig()
                          ? nullptr
                          : std::make_unique<SFCUserConfiguration>(conid, name)),
        sets(conid, configuration.get()) {}
  std::unique_ptr<SFCUserConfiguration> configuration;  // null: the unassigned sets
  SFCBackupSets sets;
};

SFCAllBackupSets::SFCAllBackupSets(int conid) : conid_(conid) {}
SFCAllBackupSets::~SFCAllBackupSets() = default;

SFCAllBackupSets::Owner& SFCAllBackupSets::OwnerOf(const std::string& configuration) {
  // Created on first use and then reused; the unique_ptr keeps each Owner at a fixed address, so
  // the `sets` pointers handed out stay valid while the map grows.
  std::unique_ptr<Owner>& owner = owners_[configuration];
  if (owner == nullptr) owner = std::make_unique<Owner>(conid_, configuration);
  return *owner;
}

int SFCAllBackupSets::Refresh() {
  std::vector<std::pair<std::string, std::string>> found;  // configuration, set
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    char** list = nullptr;
    int count = 0;
    int listed = nqcGetConfigList(cd, kMaxNames, &list, &count);
    std::vector<std::string> configurations(list, list + count);
    nqcFreeNameList(count, list);
    nqcFreeNameList(-1, list);  // the array itself
    // Checked only after freeing, so the list is released on failure too.
    if (!listed) return 0;
    for (const std::string& configuration : configurations) {
      // Whether reading the list succeeded is judged only by the error text, so the text is
      // cleared before each read.
      nqcSetLastError("", nullptr);
      nqcReadBackupSetList(cd, configuration.c_str());
      if (nqcGetLastError()[0] != '\0') return 0;
      char name[1024] = {};
      for (int i = 0; i < kMaxNames && nqcGetNextBackupSetList(cd, name); ++i) {
        found.emplace_back(configuration, name);
      }
    }
    return 1;
  });
  if (!ok) return 0;
  // Keyed the same way as `found`, with sets that have no parent configuration filed under the
  // unassigned name.
  std::map<std::pair<std::string, std::string>, std::unique_ptr<SFCBackupSet>> kept;
  for (auto& item : items_) {
    kept[{item->GetParentConfig() != nullptr ? item->GetParentConfig()->GetName()
                                             : SFCUserConfigurations::GetNameOfUnassignedConfig(),
          item->GetName()}] = std::move(item);
  }
  items_.clear();
  // items_ follows the server's listing order; objects are reused where possible, so their state
  // carries over from one refresh to the next.
  for (const auto& key : found) {
    auto it = kept.find(key);
    std::unique_ptr<SFCBackupSet> set;
    if (it != kept.end()) {
      set = std::move(it->second);
      kept.erase(it);
    } else {
      set = std::make_unique<SFCBackupSet>(conid_, key.second, &OwnerOf(key.first).sets);
    }
    if (!set->Refresh()) ok = 0;  // listed all the same; the text says what failed
    items_.push_back(std::move(set));
  }
  // Objects for sets that were not listed again are kept in retired_ instead of being destroyed.
  for (auto& [key, gone] : kept) retired_.push_back(std::move(gone));
  return ok;
}

int SFCAllBackupSets::Move(const std::string& set, const std::string& from,
                           const std::string& to) {
  // Moving to the same configuration succeeds at once, without a stub call or an audit record.
  if (from == to) return 1;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    // The copy is made without replace, so an existing set at the destination is never
    // overwritten; the source is removed only after the copy exists.
    if (!harrow::CopySetOnServer(cd, from, set, to, set, false)) return 0;
    if (nqcCaptureProfileRemove(cd, from.c_str(), set.c_str())) return 1;
    // The set would be in both: take the copy back out.
    std::string reason = nqcGetLastError();
    nqcCaptureProfileRemove(cd, to.c_str(), set.c_str());
    nqsSetLastError(reason.c_str(), nullptr);
    return 0;
  });
  if (ok) harrow::RecordChange(conid_, "Move backup set", set, from, to);
  return ok;
}

int SFCAllBackupSets::Delete(const std::string& set, const std::string& configuration) {
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    return nqcCaptureProfileRemove(cd, configuration.c_str(), set.c_str());
  });
  if (ok) harrow::RecordChange(conid_, "Delete backup set", configuration + "\\" + set);
  return ok;
}

int SFCAllBackupSets::CopyBackupSetToServer(const std::string& set,
                                            const std::string& configuration,
                                            const std::string& host, int port, int option) {
  return Copy(true, set, configuration, host, port, option);
}

int SFCAllBackupSets::CopyBackupSetFromServer(const std::string& set,
                                              const std::string& configuration,
                                              const std::string& host, int port, int option) {
  return Copy(false, set, configuration, host, port, option);
}

int SFCAllBackupSets::Copy(bool toOther, const std::string& set, const std::string& configuration,
                           const std::string& host, int port, int option) {
  // The same copy file name and set path are used on both servers.
  std::string file = harrow::SetCopyFile(configuration, set);
  std::string source = configuration + "\\" + set;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    harrow::PeerServer peer;
    if (!peer.Open(conid_, host, port)) {
      // The peer's failure reason is copied into the server stub's error text before returning.
      nqsSetLastError(GetLastError().c_str(), nullptr);
      return 0;
    }
    // Direction: with toOther, this connection exports and the peer imports; otherwise the
    // reverse.
    ConnectDescr* from = toOther ? cd : peer.cd();
    ConnectDescr* to = toOther ? peer.cd() : cd;
    bool copied = false;
    if (!nqsCopyBSFromServer(from, source.c_str(), file.c_str(), 1, 0)) {
      // The host prefix names the failing side when it is the peer: the export fails at the peer
      // only when copying from it.
      SetLastError((toOther ? "" : host + ": ") + nqsGetLastError());
    } else if (harrow::CopyTransferFile(from, to, file)) {
      // Bit 0 of `option` chooses replace for an existing set of the same name on the target.
      copied = nqsCopyBSToServer(to, source.c_str(), file.c_str(), option & 1, 0) != 0;
      if (!copied) SetLastError((toOther ? host + ": " : "") + nqsGetLastError());
      // The copy file on the target is deleted whether or not the import succeeded; the one on the
      // source is deleted below on every path after the peer was reached.
      nqsDeleteFile(to, ("Files\\" + file).c_str());
    }
    nqsDeleteFile(from, ("Files\\" + file).c_str());
    if (copied) return 1;
    // The failure text is copied into the server stub's error text before returning.
    nqsSetLastError(GetLastError().c_str(), nullptr);
    return 0;
  });
  // Only a successful copy is recorded, with the set path and the other server's host.
  if (ok) harrow::RecordChange(conid_, toOther ? "Copy backup set to server" : "Copy backup set from server", source, "", host);
  return ok;
}
