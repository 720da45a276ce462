// Connecting and logging on to a server for one command.
#pragma once

#include <string>

#include "cli/command_result.h"
#include "transport/nqrpc.h"

namespace cli {

// Owns a listed descriptor and removes it from the transport (nqrServerQueueDel) when
// it goes, so every path of a command closes its connection.
class Connection {
 public:
  Connection() = default;
  explicit Connection(ConnectDescr* cd) : cd_(cd) {}
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  ConnectDescr* get() const { return cd_; }
  void Reset(ConnectDescr* cd) {
    Close();
    cd_ = cd;
  }
  void Close();
  // Gives up ownership without removing the descriptor.
  ConnectDescr* Release() {
    ConnectDescr* cd = cd_;
    cd_ = nullptr;
    return cd;
  }

 private:
  ConnectDescr* cd_ = nullptr;
};

// The fixed access code that DeleteAllUsers takes in place of a logon.
inline constexpr char kUnattendedAccessCode[] = "TrelUnattend";
inline constexpr char kWrongAccount[] = "Wrong Account or wrong Password";

// The connection's error text (the server's text after a refused call).
std::string ConnectionError(ConnectDescr* cd);

// nqrConnect(server, port) into `connection`. On failure the text is
// "<last error text>: <server>".
CommandResult Connect(const std::string& server, int port, Connection& connection);

// Logs on with the login and the scrambled hex password: "nqrLogin" with the login and
// the hex length, the hex text raw, then one framed reply whose first field "0" with a
// second field refuses. The client version is not sent.
CommandResult Logon(ConnectDescr* cd, const std::string& login, const std::string& password);

// Connect, then Logon.
CommandResult ConnectAndLogon(const std::string& server, int port, const std::string& login,
                              const std::string& password, Connection& connection);

}  // namespace cli
