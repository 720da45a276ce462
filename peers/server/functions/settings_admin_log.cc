/*
 * Helpers that write to the message log through the caller's transaction, so an entry is kept only
 * when that change commits.
 */
#include "peers/server/functions/settings_admin_log.h"

#include "peers/server/directory.h"
#include "peers/server/message_log.h"
#include "peers/server/session.h"

namespace qorv::server {
void LogAdminChange(Transaction& tx, Session& session, const std::string& text) {
  AppendMessage(tx, MessageType::kInformation, ChangeSource(session), text);
}

void LogAdminProblem(Transaction& tx, Session& session, int type, const std::string& text) {
  // Type 1 gives a warning; any other value, 2 included, gives an error.
  AppendMessage(tx, type == 1 ? MessageType::kWarning : MessageType::kError, ChangeSource(session),
                text);
}

}  // namespace qorv::server
