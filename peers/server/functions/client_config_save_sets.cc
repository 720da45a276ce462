// Client-configuration server functions for save sets (backup sets):
//   "nqcInitSaveSetProfile~~config~~set~~type"  a new, empty set in the connection
//   "nqcReadSaveSetProfile~~config~~set"        loads a stored set into the connection
//   "nqcWriteSaveSetProfile"                    stores the connection's set
//   general values (10; "11.0" servers know m1-m8 and m10, "1.1" m1-m8), applications,
//   extension paths (path, value1[, value2 not on "1.1"]), files paths (path, value1,
//   value2[, value3]) with their files (name, value1, value2[, value3]; read back as
//   name, value1 and value2 as texts[, value3]), include and exclude wildcards.
//   Each "GetNext" answers the next entry and fails after the last; the application
//   list answers "1~~0~~~~" after its last entry instead. A file is added to the files
//   path added last; the files walked are those of the files path read last.
//   "nqcReadBackupSetList~~config", "nqcGetNextBackupSetList": the sets of a configuration
//   "nqcBackupSetExists~~config~~set", "nqcGetAllConfigsForABackup~~set" (length, text of
//   the configurations joined by ", "), "nqcCaptureProfileRemove~~config~~set" (deletes)
#include <optional>
#include <string>
#include <vector>

#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/functions/client_config_state.h"
#include "peers/server/message_log.h"
#include "peers/server/session.h"
#include "peers/server/wire_text.h"
#include "peers/server/store.h"

namespace qorv::server {
namespace {

using namespace client_config;

// The failure text of every handler that needs a set when neither nqcInitSaveSetProfile nor
// nqcReadSaveSetProfile has put one on this connection.
constexpr char kNoSaveSet[] = "No backup set is loaded on this connection";

// The loaded set, or null (the caller then fails with kNoSaveSet).
SaveSet* Loaded(Session& session) {
  // The set lives in the session's edit state, so it lasts across the calls of one connection
  // until the next Init, Read or matching delete.
  std::optional<SaveSet>& set = State(session).save_set;
  return set ? &*set : nullptr;
}

// The files list starts empty; it is filled only for files paths.
Entry MakeEntry(std::vector<std::string> fields) {
  return Entry{std::move(fields), {}};
}

// Every Entry field is text, so integer arguments are stored as their decimal form.
std::string IntText(const Args& args, size_t index) {
  return std::to_string(args.Int(index));
}

std::string ULongText(const Args& args, size_t index) {
  // Keeps the low 32 bits: 4294967297 is stored as "1".
  return std::to_string(args.ULong(index) & 0xFFFFFFFFul);  // the clients' 32-bit value
}

// The configuration a set names: the given one, else the loaded one.
std::string SetConfiguration(Session& session, const std::string& given) {
  // ConfigurationName reduces a path or bare name to the bare name. An empty result falls back to
  // the configuration kept in the edit state.
  std::string name = ConfigurationName(given);
  return name.empty() ? State(session).configuration : name;
}

// Shared by the size queries: no arguments, a loaded set, then the count that the given function
// returns.
Reply Count(Session& session, const Args& args, size_t (*count)(const SaveSet&)) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  return Ok(static_cast<int64_t>(count(*set)));
}

// Shared by the include and exclude walks. Each list has its own position, so the two walks do not
// disturb each other.
Reply NextWildCard(Session& session, const Args& args, bool include) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  std::vector<Entry>& list = include ? set->include_wildcards : set->exclude_wildcards;
  // Taken by reference so that the increment below moves the set's own position.
  size_t& pos = include ? set->include_pos : set->exclude_pos;
  if (pos >= list.size()) return Fail("No more wildcards in the backup set");
  const std::vector<std::string>& f = list[pos++].fields;
  // AddWildCard stores five fields, which come back here in the same order.
  return Ok(f[0], f[1], f[2], f[3], f[4]);
}

// Entries are appended, so a Get walk returns wildcards in the order they were added.
Reply AddWildCard(Session& session, const Args& args, bool include) {
  if (!args.Has(5)) return Fail(args.CountError(5));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  (include ? set->include_wildcards : set->exclude_wildcards)
      .push_back(
          MakeEntry({args.Text(0), args.Text(1), args.Text(2), args.Text(3), IntText(args, 4)}));
  return Ok();
}

// Replaces any set loaded before on this connection without storing it; nothing reaches the store
// until nqcWriteSaveSetProfile.
QORV_SERVER_FUNCTION("nqcInitSaveSetProfile", kLoggedIn) {
  if (!args.Has(3)) return Fail(args.CountError(3));
  SaveSet set;
  set.configuration = SetConfiguration(session, args.Text(0));
  set.name = args.Text(1);
  set.type = args.Int(2);
  // Checked before the assignment below, so a blank name leaves the earlier loaded set in place.
  if (set.name.empty()) return Fail("No backup set name given");
  State(session).save_set = std::move(set);
  return Ok();
}

QORV_SERVER_FUNCTION("nqcReadSaveSetProfile", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  std::string configuration = SetConfiguration(session, args.Text(0));
  Transaction tx(session.store());
  std::optional<SaveSet> set = LoadSaveSet(tx, configuration, args.Text(1));
  // Only a read, so the transaction is committed before the result is checked.
  tx.Commit();
  if (!set) {
    return Fail("The backup set " + args.Text(1) + " does not exist in the configuration " +
                configuration);
  }
  // A failed read returned above and left the earlier loaded set untouched.
  State(session).save_set = std::move(set);
  return Ok();
}

QORV_SERVER_FUNCTION("nqcWriteSaveSetProfile", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  Transaction tx(session.store());
  // The name can be empty when the set was initialised with no configuration and the edit state
  // held none. It is checked in the same transaction that stores the set.
  if (set->configuration.empty() || !ConfigurationExists(tx, set->configuration)) {
    return Fail("The configuration " + set->configuration + " does not exist");
  }
  // The name is refused before anything is written.
  if (BreaksReply(set->name)) return Fail(BreaksReplyText("backup set name"));
  StoreSaveSet(tx, *set);
  AppendMessage(tx, MessageType::kInformation, ChangeSource(session),
                "Backup set saved: " + set->name + " in " + set->configuration);
  tx.Event("clientconfigchanged\t" + set->configuration);
  tx.Commit();
  return Ok();
}

QORV_SERVER_FUNCTION("nqcGetSaveSetMiscInfo", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  // misc has ten slots. The oldest format answers slots 0-7 (m1-m8); the intermediate one adds
  // slot 9 (m10) and skips slot 8 (m9); the newest answers all ten.
  const std::array<int, 10>& m = set->misc;
  if (session.OldestFormat()) return Ok(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]);
  if (session.IntermediateFormat()) return Ok(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[9]);
  return Ok(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9]);
}

QORV_SERVER_FUNCTION("nqcSetSaveSetMiscInfo", kLoggedIn) {
  // The argument count follows the same three formats. With nine arguments the ninth goes to slot
  // 9 and slot 8 keeps its value.
  size_t count = session.OldestFormat() ? 8 : session.IntermediateFormat() ? 9 : 10;
  if (!args.Has(count)) return Fail(args.CountError(count));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  for (size_t i = 0; i < 8; ++i) set->misc[i] = args.Int(i);
  if (count == 9) set->misc[9] = args.Int(8);
  if (count == 10) {
    set->misc[8] = args.Int(8);
    set->misc[9] = args.Int(9);
  }
  return Ok();
}

QORV_SERVER_FUNCTION("nqcGetSaveSetAppListSize", kLoggedIn) {
  // The lambda captures nothing, so it converts to the function pointer that Count takes.
  return Count(session, args, [](const SaveSet& s) { return s.apps.size(); });
}

QORV_SERVER_FUNCTION("nqcGetSaveSetNextAppList", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  // Past the last entry it answers 0 with two empty texts instead of failing, so the client's loop
  // ends on the leading 0.
  if (set->app_pos >= set->apps.size()) return Ok(0, "", "");
  const std::vector<std::string>& f = set->apps[set->app_pos++].fields;
  // A leading 1 marks a real entry, followed by its two fields.
  return Ok(1, f[0], f[1]);
}

QORV_SERVER_FUNCTION("nqcAddSaveSetNextAppList", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  set->apps.push_back(MakeEntry({args.Text(0), args.Text(1)}));
  return Ok();
}

QORV_SERVER_FUNCTION("nqcGetSaveSetPathListSize", kLoggedIn) {
  // Both kinds of path count together, although separate Get calls walk them.
  return Count(session, args,
               [](const SaveSet& s) { return s.extension_paths.size() + s.files_paths.size(); });
}

QORV_SERVER_FUNCTION("nqcGetSaveSetNextExtensionPathList", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  // Fails after the last extension path; the position is not reset here.
  if (set->extension_pos >= set->extension_paths.size()) return Fail("No more paths");
  const std::vector<std::string>& f = set->extension_paths[set->extension_pos++].fields;
  return Ok(f[0], f[1]);
}

QORV_SERVER_FUNCTION("nqcAddSaveSetNextExtensionPathList", kLoggedIn) {
  // The oldest format sends a path and one value; the missing second value is stored as "0".
  size_t count = session.OldestFormat() ? 2 : 3;
  if (!args.Has(count)) return Fail(args.CountError(count));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  set->extension_paths.push_back(
      MakeEntry({args.Text(0), IntText(args, 1), count == 3 ? IntText(args, 2) : "0"}));
  return Ok();
}

QORV_SERVER_FUNCTION("nqcGetSaveSetNextFilesPath", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  if (set->files_path_pos >= set->files_paths.size()) return Fail("No more paths");
  // Remembers which files path was answered and restarts its file walk at 0, so the file Get calls
  // walk the files of the path read last.
  set->walked_files_path = set->files_path_pos;
  set->file_pos = 0;
  const std::vector<std::string>& f = set->files_paths[set->files_path_pos++].fields;
  // Only the first three fields are answered; a fourth stored for newer clients is not sent.
  return Ok(f[0], f[1], f[2]);
}

QORV_SERVER_FUNCTION("nqcAddSaveSetNextFilesPathList", kLoggedIn) {
  // The oldest format sends three arguments; the missing fourth is stored as "0".
  size_t count = session.OldestFormat() ? 3 : 4;
  if (!args.Has(count)) return Fail(args.CountError(count));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  set->files_paths.push_back(MakeEntry(
      {args.Text(0), IntText(args, 1), IntText(args, 2), count == 4 ? IntText(args, 3) : "0"}));
  return Ok();
}

QORV_SERVER_FUNCTION("nqcGetSaveSetNextFilesPathFile", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  // Fails unless a files path has been read and its index is still inside the list.
  if (!set->walked_files_path || *set->walked_files_path >= set->files_paths.size()) {
    return Fail("No files path has been read");
  }
  std::vector<Entry>& files = set->files_paths[*set->walked_files_path].files;
  if (set->file_pos >= files.size()) return Fail("No more files in the path");
  const std::vector<std::string>& f = files[set->file_pos++].fields;
  // The oldest format answers three fields, newer ones four.
  if (session.OldestFormat()) return Ok(f[0], f[1], f[2]);
  return Ok(f[0], f[1], f[2], f[3]);
}

QORV_SERVER_FUNCTION("nqcSetSaveSetNextFilesPathFile", kLoggedIn) {
  size_t count = session.OldestFormat() ? 3 : 4;
  if (!args.Has(count)) return Fail(args.CountError(count));
  SaveSet* set = Loaded(session);
  if (set == nullptr) return Fail(kNoSaveSet);
  // A file always goes to the files path added last, so a client must add each path before its
  // files. With no path yet the call fails.
  if (set->files_paths.empty()) return Fail("The backup set has no files path for the file");
  // All three values are cut to 32 bits before they are stored as text.
  set->files_paths.back().files.push_back(
      MakeEntry({args.Text(0), ULongText(args, 1), ULongText(args, 2),
                 count == 4 ? ULongText(args, 3) : "0"}));
  return Ok();
}

QORV_SERVER_FUNCTION("nqcGetNumBackupSetIncWildCard", kLoggedIn) {
  return Count(session, args, [](const SaveSet& s) { return s.include_wildcards.size(); });
}
QORV_SERVER_FUNCTION("nqcGetNumBackupSetExcWildCard", kLoggedIn) {
  return Count(session, args, [](const SaveSet& s) { return s.exclude_wildcards.size(); });
}
QORV_SERVER_FUNCTION("nqcGetNextBackupSetIncWildCard", kLoggedIn) {
  return NextWildCard(session, args, true);
}
QORV_SERVER_FUNCTION("nqcGetNextBackupSetExcWildCard", kLoggedIn) {
  return NextWildCard(session, args, false);
}
QORV_SERVER_FUNCTION("nqcAddNextBackupSetIncWildCard", kLoggedIn) {
  return AddWildCard(session, args, true);
}
QORV_SERVER_FUNCTION("nqcAddNextBackupSetExcWildCard", kLoggedIn) {
  return AddWildCard(session, args, false);
}

QORV_SERVER_FUNCTION("nqcReadBackupSetList", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  std::string configuration = SetConfiguration(session, args.Text(0));
  Transaction tx(session.store());
  if (configuration.empty() || !ConfigurationExists(tx, configuration)) {
    return Fail("The configuration " + configuration + " does not exist");
  }
  EditState& state = State(session);
  // The names are copied into the edit state with the position at 0. Later Get calls walk this
  // copy without the store, so sets added afterwards appear only after another read.
  state.backup_set_list = SaveSetNames(tx, configuration);
  state.backup_set_pos = 0;
  tx.Commit();
  return Ok();
}

QORV_SERVER_FUNCTION("nqcGetNextBackupSetList", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  EditState& state = State(session);
  // Fails after the last name, like the other Get walks.
  if (state.backup_set_pos >= state.backup_set_list.size()) return Fail("No more backup sets");
  return Ok(state.backup_set_list[state.backup_set_pos++]);
}

QORV_SERVER_FUNCTION("nqcBackupSetExists", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  // The failure text is the same whether the configuration or the set is missing.
  std::string configuration = SetConfiguration(session, args.Text(0));
  Transaction tx(session.store());
  bool exists = LoadSaveSet(tx, configuration, args.Text(1)).has_value();
  tx.Commit();
  if (!exists) {
    return Fail("The backup set " + args.Text(1) + " does not exist in the configuration " +
                configuration);
  }
  return Ok();
}

QORV_SERVER_FUNCTION("nqcGetAllConfigsForABackup", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  Transaction tx(session.store());
  std::vector<std::string> names = ConfigurationsOfSaveSet(tx, args.Text(0));
  tx.Commit();
  std::string text;
  // Joins with ", ": sets in "A" and "B" give the text "A, B" and the length 4. With no
  // configurations the answer is 0 and an empty text.
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return Ok(static_cast<int64_t>(text.size()), text);
}

QORV_SERVER_FUNCTION("nqcCaptureProfileRemove", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  // No fallback to the edit state here, so an empty configuration is refused.
  std::string configuration = ConfigurationName(args.Text(0));
  if (configuration.empty() || args.Text(1).empty()) return Fail("No backup set given");
  Transaction tx(session.store());
  // A false result means nothing matched, and nothing is logged.
  if (!DeleteSaveSet(tx, configuration, args.Text(1))) {
    return Fail("The backup set " + args.Text(1) + " does not exist in the configuration " +
                configuration);
  }
  AppendMessage(tx, MessageType::kInformation, ChangeSource(session),
                "Backup set deleted: " + args.Text(1) + " from " + configuration);
  tx.Event("clientconfigchanged\t" + configuration);
  tx.Commit();
  // After the commit, the loaded copy is dropped if it is the deleted set, so a later write cannot
  // store it again. Names compare exactly, with case, so a copy loaded under other casing stays.
  std::optional<SaveSet>& loaded = State(session).save_set;
  if (loaded && loaded->name == args.Text(1) && loaded->configuration == configuration) {
    loaded.reset();
  }
  return Ok();
}

}  // namespace
}  // namespace qorv::server
