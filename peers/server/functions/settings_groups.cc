/*
 * Describes each settings group as a table of fields, each with a check and a fallback. SetGroup
 * checks every argument before it opens a transaction, then writes each field as one (group,
 * index) row, logs the change and commits. ReadSettingsGroup starts from the fallbacks and lays
 * the stored rows over them by index. A group that was never set therefore answers its defaults,
 * and stored rows whose index is outside the field list are ignored. The Get calls answer the
 * fields in index order.
 */
#include "peers/server/functions/settings_groups.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "peers/server/dispatch.h"
#include "peers/server/message_log.h"
#include "peers/server/session.h"
#include "transport/codec/argument_cursor.h"
#include "transport/codec/scrambler.h"

namespace qorv::server {
namespace {

// This is version 1 of the "settings" migrations; the protocol tables come as version 2. The (grp,
// idx) key lets a rewrite of a field replace its row.
QORV_STORE_MIGRATION("settings", 1,
                     "CREATE TABLE server_settings("
                     "  grp TEXT NOT NULL, idx INTEGER NOT NULL, value TEXT NOT NULL,"
                     "  PRIMARY KEY (grp, idx));");

// How a set checks one field before anything is stored.
enum class Check {
  kText,       // any text
  kInt,        // a decimal int ("%d" on the client)
  kScrambled,  // empty, or a password in scrambled hexadecimal form
  kDecimal,    // a decimal text within [min, max]
  kName,       // a text of at most `max` characters
};

// Only kDecimal uses min and max, and only kName uses max; the other checks leave both at zero.
struct Field {
  Check check;
  const char* fallback;
  long min = 0;
  long max = 0;
};

// The order of fields is both the argument order on the wire and the idx stored for each value.
struct Group {
  SettingsGroupId id;
  const char* key;          // the group's name in the store
  const char* description;  // for the message log: "<description> changed"
  std::vector<Field> fields;
};

// A function-local static is built once, on first use; C++ makes that initialisation thread-safe.
const std::vector<Group>& Groups() {
  static const std::vector<Group> groups = {
      {SettingsGroupId::kServerOptions,
       "options",
       "Server options",
       {{Check::kText, ""},
        {Check::kInt, "0"},
        {Check::kInt, "0"},
        {Check::kInt, "0"},
        {Check::kInt, "0"},
        {Check::kInt, "0"},
        {Check::kInt, "0"},
        {Check::kText, ""}}},
      // Stored and answered as set: 1 logging on, 2 most entries, 3 and 4 information
      // and warnings logged, 5 export file, 6 errors logged, 7 to 9 notification
      // switches, 10 the notification recipient, 11 to 14 reserved.
      {SettingsGroupId::kMessageLog,
       "messagelog",
       "Message log settings",
       {{Check::kInt, "1"},
        {Check::kInt, "10000"},
        {Check::kInt, "1"},
        {Check::kInt, "1"},
        {Check::kText, "MessageLog.txt"},
        {Check::kInt, "1"},
        {Check::kInt, "0"},
        {Check::kInt, "0"},
        {Check::kInt, "0"},
        {Check::kText, ""},
        {Check::kInt, "0"},
        {Check::kInt, "0"},
        {Check::kInt, "0"},
        {Check::kInt, "0"}}},
      {SettingsGroupId::kMediaCurrent,
       "mediacurrent",
       "Media management values",
       {{Check::kText, ""},
        {Check::kText, ""},
        {Check::kText, ""},
        {Check::kText, ""},
        {Check::kText, ""}}},
      // Two media names (at most 15 and 18 characters) and a count.
      {SettingsGroupId::kMediaOptions,
       "mediaoptions",
       "Media management options",
       {{Check::kName, "QORVMEDIA", 0, 15},
        {Check::kName, "QORVPOOL", 0, 18},
        {Check::kDecimal, "1", 1, 32767}}},
      // Retention, size limit, day set (bit i the i-th day), hour, minute.
      {SettingsGroupId::kDataGrowth,
       "datagrowth",
       "Data growth schedule and filter",
       {{Check::kDecimal, "30", 0, 32767},
        {Check::kDecimal, "1048576", 0, LONG_MAX},
        {Check::kDecimal, "127", 0, 127},
        {Check::kDecimal, "2", 0, 23},
        {Check::kDecimal, "0", 0, 59}}},
      // Tape backup server, a text, the server password (scrambled), a text, the
      // local password (scrambled). The passwords stay scrambled in the store.
      {SettingsGroupId::kDataProtection,
       "dataprotection",
       "Data protection security data",
       {{Check::kText, ""},
        {Check::kText, ""},
        {Check::kScrambled, ""},
        {Check::kText, ""},
        {Check::kScrambled, ""}}},
  };
  return groups;
}

// This is a linear search. Every SettingsGroupId value has an entry, so falling back to the first
// group (server options) happens only for an id missing from the table.
const Group& GroupOf(SettingsGroupId id) {
  for (const Group& group : Groups()) {
    if (group.id == id) return group;
  }
  return Groups().front();
}

// The function needs the whole text as one base-10 number: "12" gives 12, while "12a" and "" fail.
// errno is cleared first because strtol sets it only on failure; ERANGE on overflow then makes the
// parse fail.
bool ParseDecimal(const std::string& text, long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end != nullptr && *end == '\0';
}

// "" when `value` passes `field`'s check, else the reason.
std::string CheckField(const Field& field, size_t index, const std::string& value) {
  // Fields are counted from 1 in messages, so index 0 is reported as "field 1".
  std::string where = "field " + std::to_string(index + 1);
  long number = 0;
  switch (field.check) {
    case Check::kText:
      return "";
    case Check::kInt:
      // The value is parsed as a long and then bounded to int, so "3000000000" is rejected
      // whatever the width of long.
      if (!ParseDecimal(value, number) || number < INT_MIN || number > INT_MAX) {
        return where + " must be a whole number, not \"" + value + "\"";
      }
      return "";
    case Check::kDecimal:
      // The bounds are inclusive: with 0 to 23, "23" passes and "24" fails.
      if (!ParseDecimal(value, number) || number < field.min || number > field.max) {
        return where + " must be a number from " + std::to_string(field.min) + " to " +
               std::to_string(field.max) + ", not \"" + value + "\"";
      }
      return "";
    case Check::kName:
      // The limit is on bytes: "QORVMEDIA" is 9, which fits a max of 15.
      if (static_cast<long>(value.size()) > field.max) {
        return where + " is longer than " + std::to_string(field.max) + " characters";
      }
      return "";
    case Check::kScrambled: {
      std::string plain;
      // An empty password passes. Otherwise the text must unscramble; the plain result is thrown
      // away, and the scrambled text is what gets stored.
      if (!value.empty() && !codec::UnscrambleHex(value, plain)) {
        return where + " is not a password in scrambled form";
      }
      return "";
    }
  }
  // This line is reached only for a Check value the switch does not list.
  return "";
}

Reply GetGroup(Session& session, const Args& args, SettingsGroupId id) {
  // A Get takes no arguments.
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  std::vector<std::string> values = ReadSettingsGroup(tx, id);
  Reply reply = Ok();
  for (const std::string& value : values) internal::AppendField(reply.body, value);
  return reply;
}

Reply SetGroup(Session& session, const Args& args, SettingsGroupId id) {
  const Group& group = GroupOf(id);
  // The set needs as many arguments as the group has fields, for example three for media options.
  if (!args.Has(group.fields.size())) return Fail(args.CountError(group.fields.size()));
  // Every field is checked before the transaction opens, so a bad field leaves the store
  // untouched; the reply names the first field that fails.
  for (size_t i = 0; i < group.fields.size(); ++i) {
    std::string reason = CheckField(group.fields[i], i, args.Text(i));
    if (!reason.empty()) return Fail(std::string(group.description) + ": " + reason);
  }
  Transaction tx(session.store());
  // Every field is rewritten, unchanged ones too, so after a set the whole group is stored rather
  // than coming from fallbacks.
  for (size_t i = 0; i < group.fields.size(); ++i) {
    tx.Exec("INSERT OR REPLACE INTO server_settings(grp, idx, value) VALUES (?, ?, ?)", group.key,
            static_cast<int>(i), args.Text(i));
  }
  // The log entry, the event and the rows all commit together.
  LogAdminChange(tx, session, std::string(group.description) + " changed");
  tx.Event("serverconfigchanged");
  tx.Commit();
  return Ok();
}

}  // namespace

// With no stored rows, the answer is the fallbacks; for data growth that is "30", "1048576",
// "127", "2", "0".
std::vector<std::string> ReadSettingsGroup(Transaction& tx, SettingsGroupId id) {
  const Group& group = GroupOf(id);
  std::vector<std::string> values;
  for (const Field& field : group.fields) values.emplace_back(field.fallback);
  Statement read = tx.Prepare("SELECT idx, value FROM server_settings WHERE grp = ?");
  read.Bind(group.key);
  while (read.Step()) {
    int64_t index = read.Int(0);
    // The bounds test ignores rows with a negative index or one past the group's field count.
    if (index >= 0 && static_cast<size_t>(index) < values.size()) values[index] = read.Text(1);
  }
  return values;
}

// clang-format off
QORV_SERVER_FUNCTION("nqsGetServerOptions", kLoggedIn) { return GetGroup(session, args, SettingsGroupId::kServerOptions); }
// Each Set name in this list is also in kServerConfigurationChanges, so RestrictedRefusal answers
// a refusal for them when the administrator is restricted.
QORV_SERVER_FUNCTION("nqsSetServerOptions", kLoggedIn) { return SetGroup(session, args, SettingsGroupId::kServerOptions); }
QORV_SERVER_FUNCTION("nqsGetMessageLogSettings", kLoggedIn) { return GetGroup(session, args, SettingsGroupId::kMessageLog); }
QORV_SERVER_FUNCTION("nqsSetMessageLogSettings", kLoggedIn) { return SetGroup(session, args, SettingsGroupId::kMessageLog); }
QORV_SERVER_FUNCTION("nqsGetMediaManagementCurrentValues", kLoggedIn) { return GetGroup(session, args, SettingsGroupId::kMediaCurrent); }
QORV_SERVER_FUNCTION("nqsSetMediaManagementCurrentValues", kLoggedIn) { return SetGroup(session, args, SettingsGroupId::kMediaCurrent); }
QORV_SERVER_FUNCTION("nqsGetMediaManagementOptions", kLoggedIn) { return GetGroup(session, args, SettingsGroupId::kMediaOptions); }
QORV_SERVER_FUNCTION("nqsSetMediaManagementOptions", kLoggedIn) { return SetGroup(session, args, SettingsGroupId::kMediaOptions); }
QORV_SERVER_FUNCTION("nqsGetDataGrowthScheduleAndFilter", kLoggedIn) { return GetGroup(session, args, SettingsGroupId::kDataGrowth); }
QORV_SERVER_FUNCTION("nqsSetDataGrowthScheduleAndFilter", kLoggedIn) { return SetGroup(session, args, SettingsGroupId::kDataGrowth); }
QORV_SERVER_FUNCTION("nqsGetDataProtectionSecurityData", kLoggedIn) { return GetGroup(session, args, SettingsGroupId::kDataProtection); }
QORV_SERVER_FUNCTION("nqsSetDataProtectionSecurityData", kLoggedIn) { return SetGroup(session, args, SettingsGroupId::kDataProtection); }
// clang-format on

}  // namespace qorv::server
