// One client connection: its login, its versions, its wire (frames, raw bytes,
// file transfer, the messages of long operations) and per-connection state that
// families extend with Slot<T>(). Used by one thread, the connection's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "peers/server/connection.h"
#include "peers/server/slots.h"

namespace qorv::server {

class Server;
class Store;

class Session {
 public:
  // `id` tells this session's notification connections from others'.
  Session(Server& server, Connection& connection, uint64_t id);
  ~Session();  // closes the session's notification connections
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Server& server() { return server_; }
  uint64_t id() const { return id_; }
  Store& store();

  // Login state. SetLoggedIn is for the login function.
  bool logged_in() const { return !admin_.empty(); }
  const std::string& admin() const { return admin_; }
  void SetLoggedIn(std::string admin);

  // The version text this server answers, and the format it selects.
  const std::string& server_version() const;
  // True when the server answers exactly "1.1" (the oldest formats).
  bool OldestFormat() const;
  // True when the server version begins with "11.0" (the client stub's middle formats).
  bool IntermediateFormat() const;
  // What the client said with "nqrSetClientVersion" ("" until then).
  std::string client_version;
  // Requests refused so far before login (the connection ends at a few).
  int refused_before_login = 0;

  const std::string& peer_address() const { return connection_.peer_address(); }
  bool peer_is_loopback() const { return connection_.peer_is_loopback(); }

  // The raw wire, for handlers that answer with more than one frame.
  Connection& connection() { return connection_; }
  bool SendFrame(std::string_view body) { return connection_.WriteFrame(body); }
  // Reads the next frame (a pushed-back one first), bounded by the session's limit.
  bool ReadFrame(std::string& body);
  // Makes `body` the next frame that ReadFrame (and so the request loop) returns: a
  // transfer that expected "1~~" but got a new request hands it back this way.
  void PushBack(std::string body) { pushed_back_ = std::move(body); }
  // Moves a pushed-back frame into `body`; false when there is none.
  bool TakePushedBack(std::string& body);
  size_t body_limit() const;

  // Long operations. Display sends "DisplayProc~~code~~text~~value" and returns the
  // client's answer; OverwritePrompt sends "RetrieveOverwritePrompt~~file" and
  // returns the answer (1: overwrite). nullopt when the connection failed.
  std::optional<int> Display(int code, std::string_view text, unsigned long value);
  std::optional<int> OverwritePrompt(std::string_view file_name);
  // Ends a long operation: "quit" (success) or "quit_false:" and the text.
  bool Quit();
  bool QuitFalse(std::string_view text);

  // File transfer from the server's side.
  // Receives an upload announced by "nqrReceiveFileFromServer": answers the call,
  // reads "1~~" and the raw bytes, checks the CRC-32 (asking "0~~CRC" for the bytes
  // again, at most three times in all) and moves the file into place at
  // `local_path` only when it is intact. `size` negative: fail when the file exists.
  // The reply frames are sent here; false (with `error`) when nothing was stored.
  bool ReceiveUpload(const std::string& local_path, int64_t size, uint32_t crc, std::string& error);
  // Sends a file for "nqrSendFileToClient": "1~~size~~crc", "1~~", the raw bytes; the
  // client answers "1~~" (done) or "0~~CRC" (sent again, at most three times).
  // A file that cannot be read is answered with "0~~" and a text.
  bool SendDownload(const std::string& local_path);

  // Per-connection state of any family.
  template <typename T>
  T& Slot() {
    return slots_.Get<T>();
  }

 private:
  Server& server_;
  Connection& connection_;
  uint64_t id_;
  std::string admin_;
  std::optional<std::string> pushed_back_;
  Slots slots_;
};

}  // namespace qorv::server
