#include "cli/session.h"

#include <vector>

namespace cli {
namespace {

// Holds the scrambled hex form of any argument we accept (255 characters).
constexpr int kHexBufferSize = 4096;
// Login replies are a status and a short text.
constexpr int kReplyBufferSize = 1024;

}  // namespace

void Connection::Close() {
  if (cd_ != nullptr) nqrServerQueueDel(cd_);
  cd_ = nullptr;
}

std::string ConnectionError(ConnectDescr* cd) {
  const char* text = nqrGetLastErrorC(cd);
  return text != nullptr ? text : "";
}

CommandResult Connect(const std::string& server, int port, Connection& connection) {
  ConnectDescr* cd = nqrConnect(server.c_str(), port);
  if (cd == nullptr) return CommandResult::Failure(ConnectionError(nullptr) + ": " + server);
  connection.Reset(cd);
  return CommandResult::Success();
}

CommandResult Logon(ConnectDescr* cd, const std::string& login, const std::string& password) {
  std::vector<char> hex(kHexBufferSize);
  const int hexLength = nqrEnCryptAndConvToHexN(password.c_str(), hex.data(), kHexBufferSize);
  if (hexLength < 0) return CommandResult::Failure(kWrongAccount);
  if (!nqrCall(cd, "nqrLogin", "%s~~%d", login.c_str(), hexLength)) {
    const std::string error = ConnectionError(cd);
    return CommandResult::Failure(error.empty() ? kWrongAccount : error);
  }
  nqrSendMessageBin(hex.data(), hexLength, cd);

  std::vector<char> reply(kReplyBufferSize);
  if (!nqrReceiveMessageN(reply.data(), kReplyBufferSize, cd)) {
    return CommandResult::Failure(ConnectionError(cd));
  }
  nqrSetStringToParseC(reply.data(), cd);
  std::vector<char> field(kReplyBufferSize);
  if (nqrGetNextArgN_s(field.data(), kReplyBufferSize, cd) && field[0] == '0') {
    // A refusal without a text is still a refusal: going on would run the command's
    // calls unauthenticated and report their confusing failures instead.
    if (nqrGetNextArgN_s(field.data(), kReplyBufferSize, cd) && field[0] != '\0') {
      return CommandResult::Failure(field.data());
    }
    return CommandResult::Failure(kWrongAccount);
  }
  return CommandResult::Success();
}

CommandResult ConnectAndLogon(const std::string& server, int port, const std::string& login,
                              const std::string& password, Connection& connection) {
  CommandResult result = Connect(server, port, connection);
  if (!result.ok) return result;
  return Logon(connection.get(), login, password);
}

}  // namespace cli
