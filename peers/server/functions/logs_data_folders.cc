// The data folders of the server, one per user, read in batches like the message log:
// at most the requested number per answer, a negative count on the last batch. Each
// connection walks from the first user; after the last batch its next walk starts
// over.
#include <strings.h>

#include <algorithm>

#include "peers/server/client_paths.h"
#include "peers/server/dispatch.h"
#include "peers/server/session.h"
#include "peers/server/users_table.h"
#include "peers/server/wire_text.h"

namespace qorv::server {
namespace {

constexpr int kMaxBatch = 1000;

struct DataFolderCursor {
  std::string last_user;  // users up to this name (in name order) were handed out
};

QORV_SERVER_FUNCTION("nqsGetNextDataFolders", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  int wanted = args.Int(0);
  if (wanted <= 0) return Fail("The batch size must be at least 1");
  wanted = std::min(wanted, kMaxBatch);
  DataFolderCursor& cursor = session.Slot<DataFolderCursor>();
  Transaction tx(session.store());
  std::vector<UserRecord> users = AllUsers(tx);
  tx.Commit();
  // Users are in name order; continue after the last one handed out.
  auto it = std::upper_bound(users.begin(), users.end(), cursor.last_user,
                             [](const std::string& name, const UserRecord& user) {
                               return strcasecmp(name.c_str(), user.name.c_str()) < 0;
                             });
  if (cursor.last_user.empty()) it = users.begin();
  std::string entries;
  int count = 0;
  for (; it != users.end() && count < wanted; ++it, ++count) {
    internal::AppendField(entries, WireText(WirePath(UserFolderRelative(*it))));
    cursor.last_user = it->name;
  }
  bool more = it != users.end();
  if (!more) cursor.last_user.clear();
  Reply reply = Ok(more ? count : -count);
  reply.body += entries;
  return reply;
}

}  // namespace
}  // namespace qorv::server
