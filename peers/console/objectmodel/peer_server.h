// Internal: a connection to another server for a copy, logged on as the copying
// connection's administrator. A server this process is connected to already is used
// through that connection (the transport has one connection per host name).
#pragma once

#include <string>

struct ConnectDescr;

namespace harrow {

class PeerServer {
 public:
  PeerServer() = default;
  ~PeerServer();  // disconnects a connection it opened itself
  PeerServer(const PeerServer&) = delete;
  PeerServer& operator=(const PeerServer&) = delete;

  // Reaches `host`:`port` with the credentials of connection `conid`. False with the
  // object model's last error set. Call with the stub lock held.
  bool Open(int conid, const std::string& host, int port);
  ConnectDescr* cd() const { return cd_; }

 private:
  ConnectDescr* cd_ = nullptr;
  bool owned_ = false;
};

// Copies a file among the transferred files of `from` to those of `to` under the same
// name, through the temporary folder. False with the object model's last error set.
bool CopyTransferFile(ConnectDescr* from, ConnectDescr* to, const std::string& name);

}  // namespace harrow
