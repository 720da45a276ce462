/*
 * Holds the server's client protocols (TCP/IP addresses, modems and watched folders) in a local
 * copy. Refresh fills it from the server, the setters change it locally, and Save writes all three
 * back and records the change. SFCServer keeps one instance per connection and refreshes it every
 * time it is asked for it.
 */
#include "peers/console/objectmodel/sfc_server_connections.h"

#include <algorithm>
#include <cstring>

#include "peers/console/objectmodel/sfc_collection.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "peers/console/objectmodel/sfc_audit.h"
#include "peers/console/objectmodel/stub_call.h"

namespace {

// More than any server configures: the stub fills at most this many of each.
constexpr int kCapacity = 64;

}  // namespace

SFCServerConnectionPreferences* SFCServer::GetServerConnectionPreferences() {
  // Created once and kept. A failed Refresh returns null, but the object stays here with the
  // values it held before.
  if (connections_ == nullptr) connections_ = std::make_unique<SFCServerConnectionPreferences>(conid_);
  return connections_->Refresh() ? connections_.get() : nullptr;
}

int SFCServerConnectionPreferences::Refresh() {
  // The stub fills at most kCapacity entries of each fixed-size buffer and reports the real
  // counts. Those counts trim the buffers later.
  std::vector<TcpIpAddressSetting> addresses(kCapacity);
  std::vector<ModemPortSetting> modems(kCapacity);
  std::vector<std::string> folders;
  int tcpEnabled = 0, tcpCount = 0, modemEnabled = 0, modemTimeOut = 0, modemCount = 0;
  int foldersEnabled = 0, folderTimeOut = 0;
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    // The stub calls give no result of their own, so the last-error text is cleared first. Success
    // then means it is still empty after all three reads.
    nqsSetLastError("", nullptr);
    nqsGetServerTCPIPProtocol(cd, &tcpEnabled, kCapacity, &tcpCount, addresses.data());
    nqsGetServerModemProtocol(cd, &modemEnabled, &modemTimeOut, kCapacity, &modemCount,
                              modems.data());
    char* paths[kCapacity] = {};
    int pathCount = 0;
    nqsGetServerFolderProtocol(cd, &foldersEnabled, &folderTimeOut, kCapacity, &pathCount, paths);
    // Copies the folder paths before nqsFreeNameList releases them. A null path is kept as "" so
    // indexes stay aligned.
    for (int i = 0; i < pathCount; ++i) folders.push_back(paths[i] != nullptr ? paths[i] : "");
    nqsFreeNameList(pathCount, paths);
    return nqsGetLastError()[0] == '\0' ? 1 : 0;
  });
  // On failure none of the members change, so the earlier state stays readable.
  if (!ok) return 0;
  // Clamps the count into 0..kCapacity. For example, 3 keeps 3 entries, 70 keeps 64, and -1 keeps
  // none.
  addresses.resize(static_cast<size_t>(std::max(0, std::min(tcpCount, kCapacity))));
  modems.resize(static_cast<size_t>(std::max(0, std::min(modemCount, kCapacity))));
  addresses_ = std::move(addresses);
  modems_ = std::move(modems);
  folders_ = std::move(folders);
  tcpEnabled_ = tcpEnabled;
  modemEnabled_ = modemEnabled;
  modemTimeOut_ = modemTimeOut;
  foldersEnabled_ = foldersEnabled;
  folderTimeOut_ = folderTimeOut;
  return 1;
}

int SFCServerConnectionPreferences::Save() {
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    // The steps run in order and stop at the first failure. The ports are updated only after
    // TCP/IP is stored, and the modems only after that, so a failure can leave some protocols
    // stored and others not.
    if (!nqsSetServerTCPIPProtocol(cd, tcpEnabled_, static_cast<int>(addresses_.size()),
                                   addresses_.data()) ||
        nqsServerUpdatePorts(cd) != 0 ||
        !nqsSetServerModemProtocol(cd, modemEnabled_, modemTimeOut_,
                                   static_cast<int>(modems_.size()), modems_.data())) {
      return 0;
    }
    // The pointers point into folders_' own buffers. They stay valid because folders_ is not
    // changed during the call.
    std::vector<char*> paths;
    for (std::string& folder : folders_) paths.push_back(folder.data());
    nqsSetLastError("", nullptr);
    nqsSetServerFolderProtocol(cd, foldersEnabled_, folderTimeOut_, static_cast<int>(paths.size()),
                               paths.data());
    return nqsGetLastError()[0] == '\0' ? 1 : 0;
  });
  // Only a fully successful save is recorded.
  if (ok) harrow::RecordChange(conid_, "Save server connection preferences", "");
  return ok;
}

int SFCServerConnectionPreferences::DoAutoDetectModems() {
  int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer,
                              [](ConnectDescr* cd) { return nqsAutoDetectModems(cd); });
  // The protocols are read again only when detection succeeded, so a failed detection keeps the
  // earlier modem list.
  return ok && Refresh() ? 1 : 0;
}

bool SFCServerConnectionPreferences::CheckIndex(int i) {
  if (i >= 0 && i < GetNTCPIP()) return true;
  SetLastError(kIdsBadIndex, "SFCServerConnectionPreferences::GetTCPIP");
  return false;
}

int SFCServerConnectionPreferences::GetTCPIPConnectionEnabled(int i) {
  return CheckIndex(i) ? addresses_[static_cast<size_t>(i)].enabled : 0;
}

std::string SFCServerConnectionPreferences::GetTCPIPAddress(int i) {
  return CheckIndex(i) ? addresses_[static_cast<size_t>(i)].address : "";
}

int SFCServerConnectionPreferences::GetTCPIPPorts(int i, int& first, int& last) {
  if (!CheckIndex(i)) return 0;
  first = addresses_[static_cast<size_t>(i)].startingPort;
  last = addresses_[static_cast<size_t>(i)].endingPort;
  return 1;
}

int SFCServerConnectionPreferences::GetTCPIPPacketSize(int i) {
  return CheckIndex(i) ? addresses_[static_cast<size_t>(i)].packetSize : 0;
}

int SFCServerConnectionPreferences::SetTCPIPConnection(int i, int enabled,
                                                       const std::string& address, int first,
                                                       int last, int packetSize) {
  TcpIpAddressSetting setting{};
  // Allows i == GetNTCPIP(), which appends a new entry, unlike CheckIndex, which the getters use.
  if (i < 0 || i > GetNTCPIP()) {
    SetLastError(kIdsBadIndex, "SFCServerConnectionPreferences::SetTCPIPConnection");
    return 0;
  }
  // The address must fit together with its terminating zero, so its length must be below the
  // buffer size.
  if (address.size() >= sizeof setting.address) {
    SetLastError("The address " + address + " is too long");
    return 0;
  }
  setting.enabled = enabled;
  std::memcpy(setting.address, address.c_str(), address.size() + 1);
  setting.startingPort = first;
  setting.endingPort = last;
  setting.packetSize = packetSize;
  if (i == GetNTCPIP()) {
    addresses_.push_back(setting);
  } else {
    addresses_[static_cast<size_t>(i)] = setting;
  }
  return 1;
}

int SFCServerConnectionPreferences::GetModems(std::vector<std::string>& names) const {
  names.clear();
  for (const ModemPortSetting& modem : modems_) names.push_back(modem.name);
  return static_cast<int>(names.size());
}

const ModemPortSetting* SFCServerConnectionPreferences::FindModem(const std::string& name) const {
  for (const ModemPortSetting& modem : modems_) {
    // Returns the first modem with this name. The pointer is only valid until modems_ changes, for
    // example through Refresh.
    if (name == modem.name) return &modem;
  }
  return nullptr;
}

int SFCServerConnectionPreferences::GetModemEnabled(const std::string& name) const {
  const ModemPortSetting* modem = FindModem(name);
  return modem != nullptr ? modem->enabled : 0;
}

int SFCServerConnectionPreferences::GetModemPortSpeed(const std::string& name) const {
  const ModemPortSetting* modem = FindModem(name);
  return modem != nullptr ? modem->speed : 0;
}

int SFCServerConnectionPreferences::GetModemPacketSize(const std::string& name) const {
  const ModemPortSetting* modem = FindModem(name);
  return modem != nullptr ? modem->packetSize : 0;
}

int SFCServerConnectionPreferences::GetSharedFolders(std::vector<std::string>& paths) const {
  paths = folders_;
  return static_cast<int>(paths.size());
}

int SFCServerConnectionPreferences::SetModem(const std::string& name, int enabled, int speed,
                                             int packetSize) {
  for (ModemPortSetting& modem : modems_) {
    if (name != modem.name) continue;
    // The stored flag is kept at 0 or 1, whatever nonzero value is passed in.
    modem.enabled = enabled != 0 ? 1 : 0;
    modem.speed = speed;
    modem.packetSize = packetSize;
    return 1;
  }
  SetLastError(kIdsBadIndex, "SFCServerConnectionPreferences::SetModem");
  return 0;
}

int SFCServerConnectionPreferences::TestModemConnection(const std::string& name) {
  // Always fails, for any name, without contacting the server.
  SetLastError("The modem on " + name + " cannot be tested from this console",
               "SFCServerConnectionPreferences::TestModemConnection");
  return 0;
}
