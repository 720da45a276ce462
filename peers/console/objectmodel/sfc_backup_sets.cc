/*
 * Implements a backup set's values, its loading and saving, and the list of sets of one
 * configuration. A set finds its configuration through its parent list. storedName_ is its name on
 * the server and name_ the name it will be saved under, so when they differ a rename is pending.
 * Save either writes a whole fresh profile from the held selection or changes only the general
 * values of the stored profile. The list's Refresh reconciles the objects it holds with the names
 * the server lists.
 */
#include <map>

#include "clientstub/nqclient.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/set_copies.h"
#include "peers/console/objectmodel/sfc_audit.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"

namespace {

// A configuration holds at most this many sets: the walk of a misbehaving server ends.
constexpr int kMaxSets = 100000;

// Reads the loaded set's general values.
int ReadValues(ConnectDescr* cd, std::array<int, SFCBackupSet::kCount>& m) {
  // Fills values 0 to 9 in the same order in which Save writes them back.
  return nqcGetSaveSetMiscInfo(cd, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8],
                               &m[9]);
}

}  // namespace

SFCBackupSet::SFCBackupSet(int conid, const std::string& name, SFCBackupSets* parent)
    : conid_(conid), name_(name), parent_(parent) {}

SFCUserConfiguration* SFCBackupSet::GetParentConfig() const {
  return parent_ != nullptr ? parent_->GetParent() : nullptr;
}

// A set without a parent list, or whose list has no configuration, falls under the unassigned
// configuration's name.
std::string SFCBackupSet::Configuration() const {
  SFCUserConfiguration* config = GetParentConfig();
  return config != nullptr ? config->GetName() : SFCUserConfigurations::GetNameOfUnassignedConfig();
}

// Value 0 holds the schedule (0 to 6) and value 1 the backup type (0 to 2). Out-of-range input is
// refused with IDS_BADINDEX and the value is left unchanged.
int SFCBackupSet::SetSchedule(int type) {
  if (type < 0 || type > 6) {
    SetLastError(kIdsBadIndex, "SFCBackupSet::SetSchedule");
    return 0;
  }
  values_[0] = type;
  return 1;
}

int SFCBackupSet::SetBackupType(int type) {
  if (type < 0 || type > 2) {
    SetLastError(kIdsBadIndex, "SFCBackupSet::SetBackupType");
    return 0;
  }
  values_[1] = type;
  return 1;
}

// Returns whatever text the client stub gave for this set's name, or empty when none; the block is
// freed with nqcFree once it has been copied.
std::string SFCBackupSet::GetBackupSetConfigurations() {
  std::string text;
  harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    char* block = nullptr;
    int ok = nqcGetAllConfigsForABackup(cd, name_.c_str(), &block);
    if (block != nullptr) text = block;
    nqcFree(block);
    return ok != 0 || text.empty() ? 1 : 0;
  });
  return text;
}

int SFCBackupSet::Refresh() {
  std::string configuration = Configuration();
  // A set never saved is looked up under name_; a successful load then fixes that name as
  // storedName_.
  std::string name = storedName_.empty() ? name_ : storedName_;
  return harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    if (!nqcReadSaveSetProfile(cd, configuration.c_str(), name.c_str())) return 0;
    if (!ReadValues(cd, values_)) return 0;
    storedName_ = name;
    return 1;
  });
}

int SFCBackupSet::Save() {
  if (name_.empty()) {
    SetLastError(kIdsBlankName, "SFCBackupSet::Save");
    return 0;
  }
  std::string configuration = Configuration();
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    // A renamed set is copied whole under its new name, so that its files and
    // wildcards go with it, and the old one is removed once the new one is stored.
    bool renamed = !storedName_.empty() && storedName_ != name_;
    // With the selection held here, the set is written fresh under its new name, so an existing
    // set of that name is refused first.
    if (renamed && gotData_ && nqcBackupSetExists(cd, configuration.c_str(), name_.c_str())) {
      nqcSetLastError(("The backup set " + name_ + " already exists in the configuration " +
                       configuration).c_str(), nullptr);
      return 0;
    }
    // Without a held selection, the stored set is first copied on the server under the new name,
    // which carries along the files and wildcards never read here.
    if (renamed && !gotData_ &&
        !harrow::CopySetOnServer(cd, configuration, storedName_, configuration, name_, false)) {
      nqcSetLastError(nqsGetLastError(), nullptr);
      return 0;
    }
    // A selection held here is written whole into a fresh set; otherwise the stored
    // set is loaded and only its values change.
    nqcSetLastError("", nullptr);
    if (storedName_.empty() || gotData_) {
      nqcInitSaveSetProfile(cd, configuration.c_str(), name_.c_str(), values_[1]);
    } else if (!nqcReadSaveSetProfile(cd, configuration.c_str(), name_.c_str())) {
      return 0;
    }
    const auto& m = values_;
    nqcSetSaveSetMiscInfo(cd, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9]);
    if (gotData_) WriteSelection(cd);
    // The last error was cleared before the write calls, which return nothing, so any failure
    // among them shows here before the profile is written.
    if (nqcGetLastError()[0] != '\0' || !nqcWriteSaveSetProfile(cd)) return 0;
    // The old set is removed only after the new one is stored; any earlier failure leaves the old
    // set in place.
    if (renamed && !nqcCaptureProfileRemove(cd, configuration.c_str(), storedName_.c_str())) {
      return 0;
    }
    storedName_ = name_;
    return 1;
  });
  // Recorded as configuration and set joined by a backslash, for example "Main\Nightly".
  if (ok) harrow::RecordChange(conid_, "Save backup set", configuration + "\\" + name_);
  return ok;
}

// Reads the configuration's set names, then rebuilds items_ in the server's order. Each name
// already held reuses its object, matched by stored name or by name_ for an unsaved set, so
// pointers held elsewhere keep working.
int SFCBackupSets::Refresh() {
  std::string configuration =
      parent_ != nullptr ? parent_->GetName() : SFCUserConfigurations::GetNameOfUnassignedConfig();
  std::vector<std::string> names;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    nqcSetLastError("", nullptr);
    nqcReadBackupSetList(cd, configuration.c_str());
    if (nqcGetLastError()[0] != '\0') return 0;
    char name[1024] = {};
    while (static_cast<int>(names.size()) < kMaxSets && nqcGetNextBackupSetList(cd, name)) {
      names.push_back(name);
    }
    return 1;
  });
  if (!ok) return 0;
  // Sets still there keep their objects: the console's nodes hold them.
  std::map<std::string, std::unique_ptr<SFCBackupSet>> kept;
  for (auto& item : items_) kept[item->storedName_.empty() ? item->name_ : item->storedName_] = std::move(item);
  items_.clear();
  for (const std::string& name : names) {
    auto it = kept.find(name);
    std::unique_ptr<SFCBackupSet> set;
    if (it != kept.end()) {
      set = std::move(it->second);
      kept.erase(it);
    } else {
      set = std::make_unique<SFCBackupSet>(conid_, name, this);
    }
    // Names are reset to the server's, which discards any unsaved rename on a reused object.
    set->name_ = name;
    set->storedName_ = name;
    // Each set is reloaded from the server, and the first one that fails to load ends the refresh
    // with 0.
    if (!set->Refresh()) return 0;
    items_.push_back(std::move(set));
  }
  // Sets the server no longer lists lose their parent and move to retired_. Their holders keep a
  // live object, which now reports the unassigned configuration.
  for (auto& [name, gone] : kept) {
    gone->parent_ = nullptr;
    retired_.push_back(std::move(gone));
  }
  return 1;
}

// Saves each set in list order and stops at the first failure; the sets before it stay saved.
int SFCBackupSets::Save() {
  for (auto& item : items_) {
    if (!item->Save()) return 0;
  }
  return 1;
}
