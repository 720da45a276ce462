// Reading the message log in batches. Each connection has its own position; a batch
// brings at most the requested number of entries, and its count is negative when it
// holds the last entries there are (0 when none were left).
#include <algorithm>

#include "peers/server/dispatch.h"
#include "peers/server/message_log.h"
#include "peers/server/session.h"
#include "peers/server/store.h"
#include "peers/server/wire_text.h"

namespace qorv::server {
namespace {

// A batch larger than this is cut to it, so one reply stays a few megabytes at most.
constexpr int kMaxBatch = 1000;

struct MessageLogCursor {
  int64_t last_id = 0;  // entries up to this id have been handed out
};

QORV_SERVER_FUNCTION("nqsGetNextMessages", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  int wanted = args.Int(0);
  if (wanted <= 0) return Fail("The batch size must be at least 1");
  wanted = std::min(wanted, kMaxBatch);
  MessageLogCursor& cursor = session.Slot<MessageLogCursor>();

  Transaction tx(session.store());
  // One more than wanted tells whether entries remain after this batch.
  Statement read = tx.Prepare(
      "SELECT id, type, time, source, description, extended FROM messagelog"
      " WHERE id > ? ORDER BY id LIMIT ?");
  read.Bind(cursor.last_id, wanted + 1);
  std::string entries;
  int count = 0;
  int64_t last = cursor.last_id;
  bool more = false;
  while (read.Step()) {
    if (count == wanted) {
      more = true;
      break;
    }
    internal::AppendField(entries, read.Int(1));
    internal::AppendField(entries, WireText(read.Text(2)));
    internal::AppendField(entries, WireText(read.Text(3)));
    internal::AppendField(entries, WireText(read.Text(4)));
    internal::AppendField(entries, WireText(read.Text(5)));
    last = read.Int(0);
    ++count;
  }
  tx.Commit();
  cursor.last_id = last;
  Reply reply = Ok(more ? count : -count);
  reply.body += entries;
  return reply;
}

QORV_SERVER_FUNCTION("nqsGetMessageLogCount", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  Statement count = tx.Prepare("SELECT COUNT(*) FROM messagelog");
  count.Step();
  int64_t n = count.Int(0);
  tx.Commit();
  return Ok(n);
}

QORV_SERVER_FUNCTION("nqsSetStartPositionInMessageLog", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  session.Slot<MessageLogCursor>().last_id = 0;
  return Ok();
}

// Clearing is itself an administrative change: the emptied log keeps one entry
// saying who cleared it.
QORV_SERVER_FUNCTION("nqsClearMessageLog", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  int removed = tx.Exec("DELETE FROM messagelog");
  LogAdminChange(tx, session, "Message log cleared (" + std::to_string(removed) + " entries)");
  tx.Commit();
  session.Slot<MessageLogCursor>().last_id = 0;
  return Ok();
}

}  // namespace
}  // namespace qorv::server
