#include "peers/server/message_log.h"

#include <ctime>
#include <string>

#include "peers/server/directory.h"
#include "peers/server/session.h"
#include "peers/server/store.h"

namespace qorv::server {

void AppendMessage(Transaction& tx, MessageType type, std::string_view source,
                   std::string_view description, std::string_view extended) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
  tx.Exec("INSERT INTO messagelog(type, time, source, description, extended) VALUES(?,?,?,?,?)",
          static_cast<int>(type), stamp, source, description, extended);
  tx.Event("new_messagelog_entry");
}

void LogAdminChange(Transaction& tx, Session& session, const std::string& text) {
  AppendMessage(tx, MessageType::kInformation, ChangeSource(session), text);
}

void LogAdminProblem(Transaction& tx, Session& session, int type, const std::string& text) {
  AppendMessage(tx, type == 1 ? MessageType::kWarning : MessageType::kError, ChangeSource(session),
                text);
}

}  // namespace qorv::server
