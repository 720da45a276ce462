#include "peers/server/functions/settings_admin_log.h"

#include "peers/server/message_log.h"
#include "peers/server/session.h"

namespace qorv::server {
namespace {

std::string SourceOf(Session& session) {
  if (session.logged_in()) return "admin " + session.admin();
  return (session.peer_is_loopback() ? "loopback " : "peer ") + session.peer_address();
}

}  // namespace

void LogAdminChange(Transaction& tx, Session& session, const std::string& text) {
  AppendMessage(tx, MessageType::kInformation, SourceOf(session), text);
}

void LogAdminProblem(Transaction& tx, Session& session, int type, const std::string& text) {
  AppendMessage(tx, type == 1 ? MessageType::kWarning : MessageType::kError, SourceOf(session),
                text);
}

}  // namespace qorv::server
