// A blocking client of the server protocol, used when this server talks to another
// server (moving a user to it, importing a user from it) and by the tests. It speaks
// the frames, the login exchange and the upload of files exactly as the
// administration clients do. Not thread-safe; one connection per object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transport/codec/frame.h"

namespace qorv::server {

class PeerClient {
 public:
  PeerClient() = default;
  ~PeerClient();
  PeerClient(const PeerClient&) = delete;
  PeerClient& operator=(const PeerClient&) = delete;

  // Connects to host:port with a limit of `timeoutSeconds` on every later wait, and
  // asks the server's version. False with error() set when either fails.
  bool Connect(const std::string& host, int port, int timeoutSeconds = 30);

  // The login exchange: "nqrLogin~~user~~L", the L scrambled hex characters raw, the
  // login result frame, then the client version. False with error() set when refused.
  bool Login(const std::string& user, const std::string& password);

  // One remote call: sends `function` followed by "~~" and `arguments` (no "~~" when
  // `arguments` is empty and `withSeparator` is false) and reads the reply. True on
  // status "1", the result fields (after the status) in `results`. On status "0"
  // error() holds the server's text.
  bool Call(const std::string& function, const std::string& arguments,
            std::vector<std::string>* results = nullptr, bool withSeparator = true);

  // Uploads a local file under `remoteName` ("nqrReceiveFileFromServer" with
  // destination 8), retransmitting on "0~~CRC" as the administration clients do.
  bool SendFile(const std::string& localPath, const std::string& remoteName);

  // Downloads `remoteName` from the server's folder `remoteFolder` ("-": its
  // transferred files) into `localPath` ("nqrSendFileToClient"), asking for the bytes
  // again ("0~~CRC") at most twice when the checksum differs.
  bool ReceiveFile(const std::string& remoteName, const std::string& remoteFolder,
                   const std::string& localPath);

  // Frame and raw byte primitives, for the long operations' message loop.
  bool SendFrame(std::string_view body);
  bool ReceiveFrame(std::string& body);
  bool SendRaw(std::string_view bytes);
  bool ReceiveRaw(size_t count, std::string& out);

  void Close();
  bool connected() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }
  const std::string& server_version() const { return version_; }

 private:
  bool Fail(std::string text);
  bool FillReader();

  int fd_ = -1;
  codec::FrameReader reader_;
  std::string error_;
  std::string version_;
};

}  // namespace qorv::server
