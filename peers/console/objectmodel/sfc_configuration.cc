/*
 * Reads and stores user configurations through remote calls on one connection. A configuration's
 * Refresh loads the configuration into the client stub's editing copy on the server and copies its
 * backup options, restore options, schedules, asset tracking and protocol fields into the parts.
 * Save loads that copy again inside the server's critical section, writes every part back into it
 * and writes it under the configuration's name. The collection lists the names through the client
 * stub, keeps the objects of names still listed and moves the others to retired_, so pointers
 * already handed out stay valid. Copying to another server, setting the default and deleting go
 * through the server stub, and each records a change when it succeeds.
 */
#include "peers/console/objectmodel/sfc_configuration.h"

#include <map>

#include "clientstub/nqclient.h"
#include "peers/console/objectmodel/peer_server.h"
#include "peers/console/objectmodel/sfc_audit.h"
#include "peers/console/objectmodel/set_copies.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"

namespace {

// A server holds at most this many configurations: the list of a misbehaving one ends.
constexpr int kMaxConfigurations = 100000;

// The protocol fields in the server's order: s1 s2 i3 s4 s5 i6 i7 s8 i9 i10 s11 s12
// i13 i14 s15 i16..i24, as texts 0..7 and ints 0..15 of the preferences.
void ReadProtocols(ConnectDescr* cd, SFCClientConnectionPreferences& p) {
  // Eight 1024-byte buffers for the text fields, zeroed so that a field the stub leaves unwritten
  // reads as an empty string.
  char t[8][1024] = {};
  auto& i = p.ints();
  // The ints go straight into the preferences' array, so only the texts are copied afterwards; for
  // example, the 17th argument is i[7], the connection type that kType indexes.
  nqcGetClientProtocols(cd, t[0], t[1], &i[0], t[2], t[3], &i[1], &i[2], t[4], &i[3], &i[4], t[5],
                        t[6], &i[5], &i[6], t[7], &i[7], &i[8], &i[9], &i[10], &i[11], &i[12],
                        &i[13], &i[14], &i[15]);
  for (size_t k = 0; k < 8; ++k) p.texts()[k] = t[k];
  auto& th = p.throttling();
  // The nine throttling values are read in the server's order directly into throttling_, with no
  // conversion.
  nqcGetNetworkThrottlingProperties(cd, &th[0], &th[1], &th[2], &th[3], &th[4], &th[5], &th[6],
                                    &th[7], &th[8]);
}

void WriteProtocols(ConnectDescr* cd, SFCClientConnectionPreferences& p) {
  auto& t = p.texts();
  auto& i = p.ints();
  // The positions mirror ReadProtocols exactly, so a field that Refresh read is written back to
  // the same protocol field.
  nqcSetClientProtocols(cd, t[0].c_str(), t[1].c_str(), i[0], t[2].c_str(), t[3].c_str(), i[1],
                        i[2], t[4].c_str(), i[3], i[4], t[5].c_str(), t[6].c_str(), i[5], i[6],
                        t[7].c_str(), i[7], i[8], i[9], i[10], i[11], i[12], i[13], i[14], i[15]);
  auto& th = p.throttling();
  nqcSetNetworkThrottlingProperties(cd, th[0], th[1], th[2], th[3], th[4], th[5], th[6], th[7],
                                    th[8]);
}

// The client stub reports most of its calls only through its text: empty it first and
// read it afterwards.
int ClientTextOk() { return nqcGetLastError()[0] == '\0' ? 1 : 0; }

// Loads configuration `name` (or, when it does not exist and `orDefault`, the
// server's default) into the connection's editing copy.
int LoadCopy(ConnectDescr* cd, const std::string& name, bool orDefault) {
  // When the named configuration loads, the default is never consulted.
  if (nqcReadConfigInfo(cd, name.c_str())) return 1;
  if (!orDefault) return 0;
  char defaultName[1024] = {};
  if (!nqsGetDefaultConfigName(cd, defaultName)) {
    // The failure came from the server stub, so its text is copied into the client stub's text,
    // which is the one the caller reports.
    nqcSetLastError(nqsGetLastError(), nullptr);
    return 0;
  }
  return nqcReadConfigInfo(cd, defaultName);
}

}  // namespace

// The sets get this configuration as their parent, and owner_ lets the preferences' own Save reach
// this configuration's Save.
SFCUserConfiguration::SFCUserConfiguration(int conid, const std::string& name)
    : conid_(conid), name_(name), backupSets_(conid, this) {
  connection_.owner_ = this;
}

int SFCClientConnectionPreferences::Save() {
  // Preferences not owned by a configuration have nothing to be saved with.
  if (owner_ == nullptr) {
    SetLastError("The connection preferences belong to no configuration");
    return 0;
  }
  // The whole configuration is written, so unsaved changes in its other parts are stored too.
  return owner_->Save();
}

SFCUserConfiguration::~SFCUserConfiguration() = default;

int SFCUserConfiguration::SetName(const std::string& name) {
  // A stored configuration refuses only a different name; setting its current name again returns
  // 1.
  if (stored_ && name != name_) {
    SetLastError("IDS_RENAME_STORED", "SFCUserConfiguration::SetName");
    return 0;
  }
  name_ = name;
  return 1;
}

int SFCUserConfiguration::Refresh() {
  bool stored = false;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    // Clears the client text, so that the ClientTextOk check at the end reflects only this
    // refresh.
    nqcSetLastError("", nullptr);
    // stored records whether the server already has this name; when it is false, the default's
    // values are loaded and the next Save creates the configuration.
    stored = nqcReadConfigInfo(cd, name_.c_str()) != 0;
    if (!stored && !LoadCopy(cd, name_, true)) return 0;
    // Cleared again because the failed read of name_ may have left a text, which would otherwise
    // make a load based on the default fail.
    nqcSetLastError("", nullptr);
    auto& b = backupOptions_.values();
    int i[SFCBackupOptions::kCount] = {};
    long size = 0;
    // The stub writes ints, except that the second value is a long, which goes to size instead of
    // i[1].
    nqcGetBackupOptions(cd, &i[0], &size, &i[2], &i[3], &i[4], &i[5], &i[6], &i[7], &i[8], &i[9],
                        &i[10], &i[11], &i[12]);
    for (int k = 0; k < SFCBackupOptions::kCount; ++k) b[static_cast<size_t>(k)] = i[k];
    // Overwrites the 0 copied from i[1] with the long package size.
    b[1] = size;
    char text[1024] = {};
    int prompt = 0;
    nqcGetRestoreOptions(cd, text, &prompt);
    restoreOptions_.SetDefaultLocation(text);
    restoreOptions_.SetPromptBeforeOverwrite(prompt);
    auto& c = schedules_.values();
    nqcGetSchedules(cd, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9],
                    &c[10], &c[11], &c[12], &c[13], &c[14], &c[15], &c[16], &c[17], &c[18], &c[19],
                    &c[20], &c[21], &c[22], &c[23], &c[24], &c[25], &c[26], &c[27], &c[28], &c[29],
                    &c[30], &c[31], &c[32], &c[33], &c[34], &c[35], &c[36]);
    char types[1024] = {};
    SFCAssetTracker& a = assetTracker_;
    nqcGetAssetManagement(cd, types, &a.hardware_, &a.software_, &a.allFiles_);
    a.types_ = types;
    ReadProtocols(cd, connection_);
    return ClientTextOk();
  });
  // stored_ changes only on success, so a failed refresh leaves the previous state in place.
  if (ok) stored_ = stored;
  return ok;
}

int SFCUserConfiguration::Save() {
  // Checked before any remote call, so an unnamed configuration never takes the server's critical
  // section.
  if (name_.empty()) {
    SetLastError(kIdsBlankName, "SFCUserConfiguration::Save");
    return 0;
  }
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    // One editor at a time on the server: another console's save is refused meanwhile.
    if (!nqcCriticalSection(cd, 1)) return 0;
    nqcSetLastError("", nullptr);
    int written = 0;
    // A stored configuration must load its own copy. A new one falls back to the default, so
    // fields that these parts do not hold start out with the default's values.
    if (LoadCopy(cd, name_, !stored_)) {
      nqcSetLastError("", nullptr);
      auto& b = backupOptions_.values();
      // Narrows the stored longs back to int for every value except b[1], which is passed as a
      // long.
      auto i = [&](int k) { return static_cast<int>(b[static_cast<size_t>(k)]); };
      nqcSetBackupOptions(cd, i(0), b[1], i(2), i(3), i(4), i(5), i(6), i(7), i(8), i(9), i(10),
                          i(11), i(12));
      nqcSetRestoreOptions(cd, restoreOptions_.GetDefaultLocation().c_str(),
                           restoreOptions_.GetPromptBeforeOverwrite());
      auto& c = schedules_.values();
      nqcSetSchedules(cd, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10],
                      c[11], c[12], c[13], c[14], c[15], c[16], c[17], c[18], c[19], c[20], c[21],
                      c[22], c[23], c[24], c[25], c[26], c[27], c[28], c[29], c[30], c[31], c[32],
                      c[33], c[34], c[35], c[36]);
      const SFCAssetTracker& a = assetTracker_;
      nqcSetAssetManagement(cd, a.types_.c_str(), a.hardware_, a.software_, a.allFiles_);
      WriteProtocols(cd, connection_);
      // Because of &&, the write is skipped once any set call has left a text.
      written = ClientTextOk() && nqcWriteConfigInfo(cd, name_.c_str());
    }
    // The reason is saved before leaving the critical section and restored afterwards, so the
    // caller sees the text from the save and not from the leave call.
    std::string reason = nqcGetLastError();
    nqcCriticalSection(cd, 0);
    nqcSetLastError(reason.c_str(), nullptr);
    return written;
  });
  if (ok) {
    // The first successful save is recorded as an Add; setting stored_ makes later saves load
    // without the default and makes SetName refuse renames.
    harrow::RecordChange(conid_, stored_ ? "Save configuration" : "Add configuration", name_);
    stored_ = true;
  }
  return ok;
}

int SFCUserConfiguration::CopyConfigToServer(const std::string& host, int port, int option) {
  const std::string file = harrow::CopyFileName(name_ + ".cfgcopy");
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    // Bit 1 of option (the value 2) includes the backup sets in the file made on this server.
    if (!nqsCopyConfigFromServer(cd, name_.c_str(), file.c_str(), 1, (option & 2) != 0)) return 0;
    harrow::PeerServer peer;
    // The transfer runs only when the peer opens, and the error text is left by whichever step
    // failed.
    bool copied = peer.Open(conid_, host, port) && harrow::CopyTransferFile(cd, peer.cd(), file);
    if (copied && !nqsCopyConfigToServer(peer.cd(), name_.c_str(), file.c_str(), option & 1, 0)) {
      // Prefixes the peer's text with its host, for example "host2: <text>".
      SetLastError(host + ": " + nqsGetLastError());
      copied = false;
    }
    // Runs on every path after the file was made, so no transfer file is left behind whether or
    // not the copy succeeded.
    nqsDeleteFile(cd, ("Files\\" + file).c_str());
    if (copied) return 1;
    nqsSetLastError(GetLastError().c_str(), nullptr);  // RemoteCall reports the stub's text
    return 0;
  });
  if (ok) harrow::RecordChange(conid_, "Copy configuration to server", name_, "", host);
  return ok;
}

std::string SFCUserConfigurations::GetDefault() {
  char name[1024] = {};
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer,
                              [&](ConnectDescr* cd) { return nqsGetDefaultConfigName(cd, name); });
  if (!ok) return "";
  // The server answers its path of the configuration ("...\Configs\Name.cfg").
  std::string path = name;
  size_t slash = path.find_last_of('\\');
  std::string bare = slash == std::string::npos ? path : path.substr(slash + 1);
  // For example, "...\Configs\Sales.cfg" becomes "Sales". A name with no backslash is kept whole,
  // and ".cfg" is stripped only when something comes before it.
  if (bare.size() > 4 && bare.compare(bare.size() - 4, 4, ".cfg") == 0) bare.resize(bare.size() - 4);
  return bare;
}

int SFCUserConfigurations::SetDefault(const std::string& name) {
  // Read before the change so the record holds both the old and the new name; it is "" when the
  // read fails.
  std::string previous = GetDefault();
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer,
                              [&](ConnectDescr* cd) { return nqsSetDefaultConfigName(cd, name.c_str()); });
  if (ok) harrow::RecordChange(conid_, "Set default configuration", name, previous, name);
  return ok;
}

int SFCUserConfigurations::Refresh() {
  std::vector<std::string> names;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kClient, [&](ConnectDescr* cd) {
    char** list = nullptr;
    int count = 0;
    // The number of names is capped, so a misbehaving server cannot make the list grow without
    // bound.
    int listed = nqcGetConfigList(cd, kMaxConfigurations, &list, &count);
    names.assign(list, list + count);
    nqcFreeNameList(count, list);
    nqcFreeNameList(-1, list);  // the array itself
    return listed;
  });
  if (!ok) return 0;
  std::map<std::string, std::unique_ptr<SFCUserConfiguration>> kept;
  // Objects are moved into a map by name, so a configuration the server still lists keeps its
  // object and its unsaved values.
  for (auto& item : items_) kept[item->GetName()] = std::move(item);
  items_.clear();
  for (const std::string& name : names) {
    // The reserved unassigned name is never made into an item.
    if (name == GetNameOfUnassignedConfig()) continue;
    auto it = kept.find(name);
    if (it != kept.end()) {
      items_.push_back(std::move(it->second));
      kept.erase(it);
      continue;
    }
    auto config = std::make_unique<SFCUserConfiguration>(conid_, name);
    // A listed name exists on the server, so its first Save loads its own copy and SetName refuses
    // to rename it.
    config->stored_ = true;
    items_.push_back(std::move(config));
  }
  // Gone from the server, or added here and never stored (a refused Save).
  for (auto& [name, gone] : kept) retired_.push_back(std::move(gone));
  return 1;
}

int SFCUserConfigurations::Delete(const std::string& name) {
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    return nqsDeleteConfiguration(cd, name.c_str());
  });
  // The list changes only after the server deletes the configuration.
  if (!ok) return 0;
  harrow::RecordChange(conid_, "Delete configuration", name);
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if ((*it)->GetName() == name) {
      // Only the first object with that name is retired; when there is none, 1 is still returned.
      retired_.push_back(std::move(*it));
      items_.erase(it);
      break;
    }
  }
  return 1;
}
