/*
 * Reaches another server for a copy, either by reusing the descriptor that is already listed for
 * the same host text or by connecting and logging on with the credentials of the copying
 * connection. Only a connection it opened itself is marked owned, and only that one is
 * disconnected by the destructor. CopyTransferFile downloads a transferred file to a local file,
 * sends it to the other server's transferred files and then removes the local copy.
 */
#include "peers/console/objectmodel/peer_server.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "peers/console/objectmodel/connection_table.h"
#include "peers/console/objectmodel/sfc_object.h"
#include "transport/nqrpc.h"

namespace harrow {

// The destination number of the server's transferred files.
constexpr int kTransferFiles = 8;

PeerServer::~PeerServer() {
  if (owned_ && cd_ != nullptr) nqrDisconnect(cd_);
}

bool PeerServer::Open(int conid, const std::string& host, int port) {
  int listedPort = 0;
  if (ConnectDescr* listed = FindConnectionByHost(host, listedPort)) {
    // The transport shares one descriptor per host text, so a second port for the same host is
    // refused instead of opening another connection.
    if (listedPort != port) {
      SFCObject::SetLastError("This console is connected to " + host + " on port " +
                              std::to_string(listedPort) + " already");
      return false;
    }
    // owned_ stays false, so the destructor leaves the shared connection open.
    cd_ = listed;
    return true;
  }
  std::string user, password;
  if (!ConnectionCredentials(conid, user, password)) {
    SFCObject::SetLastError("Not connected to the server");
    return false;
  }
  cd_ = nqrConnect(host.c_str(), port);
  if (cd_ == nullptr) {
    SFCObject::SetLastError(nqrGetLastErrorC(nullptr));
    return false;
  }
  // Set before logging on, so a failed logon still disconnects the connection when the object is
  // destroyed.
  owned_ = true;
  if (nqrLogin(cd_, user.c_str(), password.c_str()) == 0) {
    SFCObject::SetLastError(host + ": " + nqrGetLastErrorC(cd_));
    return false;
  }
  return true;
}

bool CopyTransferFile(ConnectDescr* from, ConnectDescr* to, const std::string& name) {
  static std::atomic<int> copies{0};
  char path[4096] = {};
  // The process id and a counter keep concurrent copies apart: the third copy in process 4321 uses
  // "harrow_copy_4321_3".
  std::string local = "harrow_copy_" + std::to_string(getpid()) + "_" + std::to_string(++copies);
  if (!nqrGetFileFromServer(from, name.c_str(), nullptr, local.c_str(), nullptr, path)) {
    SFCObject::SetLastError(nqrGetLastErrorC(from));
    return false;
  }
  // `path` is the local path the download filled in; the file is sent to destination
  // kTransferFiles under its server-side name.
  bool sent = nqrSendFile(to, kTransferFiles, path, name.c_str(), 0, 0, 1) != 0;
  if (!sent) SFCObject::SetLastError(nqrGetLastErrorC(to));
  std::error_code ignored;
  // Runs whether or not the send succeeded, and a failed removal is ignored.
  std::filesystem::remove(path, ignored);
  return sent;
}

}  // namespace harrow
