#include "peers/console/objectmodel/sfc_server.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "clientstub/nqclient.h"
#include "peers/console/objectmodel/connection_table.h"
#include "peers/console/objectmodel/sfc_all_backup_sets.h"
#include "peers/console/objectmodel/sfc_logs.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server_connections.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"

namespace {

// Both stub libraries are started once per process: they only load texts and clean
// temporary files, and stopping them while another server object lives would drop
// the texts under it.
void StartStubs() {
  static std::once_flag started;
  std::call_once(started, [] {
    auto lock = harrow::LockStubs();
    nqsStartNQServer(0, nullptr);
    nqcStartClient(0);
  });
}

// Reads one monitor (activity: 5 texts, connectivity: 6) into "#"-joined rows. The
// server marks the last row with 0 and fails past the end, so an empty monitor is a
// failure of the first read; only a lost connection is a failure here.
template <int kTexts, class Next>
int ReadMonitor(int conid, void (*start)(ConnectDescr*), Next next,
                std::vector<std::string>& rows) {
  rows.clear();
  return harrow::RemoteCall(conid, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    start(cd);
    for (int guard = 0; guard < 100000; ++guard) {
      char texts[kTexts][1024] = {};
      int more = 0;
      if (!next(cd, texts, &more)) break;
      std::string row = texts[0];
      for (int i = 1; i < kTexts; ++i) row += std::string("#") + texts[i];
      rows.push_back(row);
      if (more == 0) break;
    }
    return 1;
  });
}

// True while the transport still lists `cd`. For a listed descriptor the transport
// answers the descriptor's own error text, for any other its process-wide text: the
// two are told apart by address, without reading a descriptor that the notifier
// thread may be destroying meanwhile.
bool IsListed(ConnectDescr* cd) {
  const char* processText = nqrGetLastErrorC(nullptr);
  return nqrGetLastErrorC(cd) != processText;
}

// A descriptor with a notifier is destroyed by the notifier thread when it ends, a
// little after nqrDisconnect. Until then the transport would hand the same dying
// descriptor to a new connection to that host, so closing waits for it (bounded:
// the thread ends once its current event is delivered).
void WaitUntilUnlisted(ConnectDescr* cd) {
  for (int i = 0; i < 250 && IsListed(cd); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

SFCServer::SFCServer() = default;

SFCServer::~SFCServer() { Close(); }

void SFCServer::Close() {
  // Objects of the tree may still be referenced by the caller until this object goes;
  // they fail cleanly once the connection number is forgotten.
  if (conid_ != 0) harrow::UnregisterConnection(conid_);
  conid_ = 0;
  if (cd_ != nullptr) {
    auto lock = harrow::LockStubs();
    nqrDisconnect(cd_);
    if (notifierStarted_) WaitUntilUnlisted(cd_);
  }
  cd_ = nullptr;
  notifierStarted_ = false;
}

int SFCServer::Connect(const std::string& host, int port) {
  Close();
  StartStubs();
  auto lock = harrow::LockStubs();
  ConnectDescr* cd = nqrConnect(host.c_str(), port);
  if (cd == nullptr) {
    SetLastError(nqrGetLastErrorC(nullptr));
    return 0;
  }
  // The transport hands out the connection it has for a host name, whatever the
  // port: a second server object on it would close the first one's connection.
  if (harrow::IsListedDescriptor(cd)) {
    SetLastError("Connected to " + host + " already");
    return 0;
  }
  cd_ = cd;
  host_ = host;
  port_ = port;
  return 1;
}

int SFCServer::Login(const std::string& user, const std::string& password) {
  if (cd_ == nullptr) {
    SetLastError(harrow::kNotConnected);
    return 0;
  }
  auto lock = harrow::LockStubs();
  int result = 0;
  try {
    result = nqrLogin(cd_, user.c_str(), password.c_str());
  } catch (const NqrConnectionLost&) {
    result = 0;
  }
  if (result == 0) {
    SetLastError(nqrGetLastErrorC(cd_));
    return 0;
  }
  loginResult_ = result == 2 ? 2 : 1;
  if (conid_ == 0) conid_ = harrow::RegisterConnection(cd_, host_, port_, user, password);
  return loginResult_;
}

int SFCServer::Startup() {
  if (conid_ == 0) {
    SetLastError(harrow::kNotConnected);
    return 0;
  }
  StartStubs();
  ReadVersion();
  return GetMyOrganization() != nullptr ? 1 : 0;
}

int SFCServer::ReadVersion() {
  if (cd_ == nullptr) {
    SetLastError(harrow::kNotConnected);
    return 0;
  }
  auto lock = harrow::LockStubs();
  char version[20] = {};
  nqrGetServerVersion(cd_, version);
  version_ = version;
  return 1;
}

int SFCServer::isServerRunning() {
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [](ConnectDescr* cd) {
    int codepage = 0;
    if (nqrGetServerCodepage(cd, &codepage) != 0) return 1;
    nqsSetLastError(nqrGetLastErrorC(cd), nullptr);
    return 0;
  });
}

int SFCServer::GrantUserMove(const std::string& user, const std::string& source) {
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    if (nqrCall(cd, "nqsGrantUserMove", "%s~~%s", user.c_str(), source.c_str()) != 0) return 1;
    nqsSetLastError(nqrGetLastErrorC(cd), nullptr);
    return 0;
  });
}

std::string SFCServer::Encrypt(const std::string& text) {
  std::string hex(2 * (8 * (text.size() / 8 + 1) + 1) + 1, '\0');
  int length = nqrEnCryptAndConvToHexN(text.c_str(), hex.data(), static_cast<int>(hex.size()));
  hex.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return hex;
}

std::string SFCServer::Decrypt(const std::string& text) {
  std::string plain(text.size() / 2 + 1, '\0');
  int length = nqrHexToBinAndDecryptN(text.c_str(), plain.data(), static_cast<int>(plain.size()));
  plain.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return plain;
}

SFCOrganization* SFCServer::GetMyOrganization() {
  if (root_ == nullptr) {
    char name[1024] = {};
    int ok = harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
      nqsGetRootOrganization(cd, name);
      if (name[0] != '\0') return 1;
      nqsSetLastError(nqrGetLastErrorC(cd), nullptr);
      return 0;
    });
    if (!ok) return nullptr;
    auto root = std::make_unique<SFCOrganization>(conid_, name);
    root->MarkStored();
    if (!root->Refresh(0)) return nullptr;
    root_ = std::move(root);
  }
  return root_.get();
}

SFCMessageLog* SFCServer::GetMessageLog() {
  if (messageLog_ == nullptr) messageLog_ = std::make_unique<SFCMessageLog>(conid_);
  return messageLog_.get();
}

SFCUserConfigurations* SFCServer::GetUserConfigurations() {
  if (configurations_ == nullptr) configurations_ = std::make_unique<SFCUserConfigurations>(conid_);
  return configurations_.get();
}

SFCAllBackupSets* SFCServer::GetAllBackupSets() {
  if (allBackupSets_ == nullptr) allBackupSets_ = std::make_unique<SFCAllBackupSets>(conid_);
  return allBackupSets_.get();
}

int SFCServer::GetActivityMonitorInfo(std::vector<std::string>& rows) {
  auto next = [](ConnectDescr* cd, char (*t)[1024], int* more) {
    return nqsGetNextActivityItem(cd, t[0], t[1], t[2], t[3], t[4], more);
  };
  return ReadMonitor<5>(conid_, nqsSetStartPositionInActivityLog, next, rows);
}

int SFCServer::GetConnectivityMonitorInfo(std::vector<std::string>& rows) {
  auto next = [](ConnectDescr* cd, char (*t)[1024], int* more) {
    return nqsGetNextConnectivityItem(cd, t[0], t[1], t[2], t[3], t[4], t[5], more);
  };
  return ReadMonitor<6>(conid_, nqsSetStartPositionInConnectivityLog, next, rows);
}

int SFCServer::StartEventNotifier(INotificationSink* sink) {
  if (conid_ == 0 || cd_ == nullptr) {
    SetLastError(harrow::kNotConnected);
    return 0;
  }
  auto lock = harrow::LockStubs();
  try {
    if (nqrInitAdminClientNotifier(cd_, sink) != 0) {
      notifierStarted_ = true;
      return 1;
    }
  } catch (const NqrConnectionLost&) {
  }
  SetLastError(nqrGetLastErrorC(cd_));
  return 0;
}

int SFCServer::sfcxmlcat(const std::string& target, const std::string& second) {
  auto lock = harrow::LockStubs();
  if (xmlcat(target.c_str(), second.c_str()) != 0) return 1;
  SetLastError(nqsGetLastError());
  return 0;
}
