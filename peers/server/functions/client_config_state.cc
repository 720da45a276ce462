// Tables of the client-configuration family and the loading and storing of a
// configuration's values and of its save sets.
#include "peers/server/functions/client_config_state.h"

#include <string_view>

#include "peers/server/session.h"
#include "peers/server/store.h"

namespace qorv::server {

// Values of a configuration, one row per value; save sets with their general values;
// the entries of a set's lists (a file's parent is the position of its files path).
QORV_STORE_MIGRATION("client_config", 1, R"sql(
CREATE TABLE client_config_values(
  configuration TEXT NOT NULL COLLATE NOCASE,
  grp TEXT NOT NULL,
  pos INTEGER NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY(configuration, grp, pos));
CREATE TABLE client_save_sets(
  configuration TEXT NOT NULL COLLATE NOCASE,
  name TEXT NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL DEFAULT 0,
  m1 INTEGER NOT NULL DEFAULT 0, m2 INTEGER NOT NULL DEFAULT 0, m3 INTEGER NOT NULL DEFAULT 0,
  m4 INTEGER NOT NULL DEFAULT 0, m5 INTEGER NOT NULL DEFAULT 0, m6 INTEGER NOT NULL DEFAULT 0,
  m7 INTEGER NOT NULL DEFAULT 0, m8 INTEGER NOT NULL DEFAULT 0, m9 INTEGER NOT NULL DEFAULT 0,
  m10 INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(configuration, name));
CREATE TABLE client_save_set_entries(
  configuration TEXT NOT NULL COLLATE NOCASE,
  save_set TEXT NOT NULL COLLATE NOCASE,
  list TEXT NOT NULL,
  pos INTEGER NOT NULL,
  parent INTEGER NOT NULL DEFAULT -1,
  f1 TEXT NOT NULL DEFAULT '', f2 TEXT NOT NULL DEFAULT '', f3 TEXT NOT NULL DEFAULT '',
  f4 TEXT NOT NULL DEFAULT '', f5 TEXT NOT NULL DEFAULT '');
CREATE INDEX client_save_set_entries_set ON client_save_set_entries(configuration, save_set);
)sql");

namespace client_config {

// A group's defaults split on '|' into one text per value, and its kinds string has one letter per
// value; GroupValues still pads or cuts the defaults to `size`.
const Group kBackupOptions{"backup_options", 13, "iiiiiiiiiiiii", "0|0|0|0|0|0|0|0|0|0|0|0|0"};
// Split on '|', "|1" gives two defaults: empty text, then "1".
const Group kRestoreOptions{"restore_options", 2, "si", "|1"};
// The two adjacent literals join into one string, so the trailing '|' of the first is followed by
// the last default, "10".
const Group kSchedules{"schedules", 37, "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
                       "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|1|"
                       "10"};
const Group kThrottling{"throttling", 9, "iiiiiiiii", "0|100|0|24|0|10|0|16|0"};
const Group kAssetManagement{"asset_management", 4, "siii", "|0|0|0"};
const Group kProtocols{"protocols", 24, "ssissiisiississiiiiiiiii",
                       "||0|||0|0||0|0|||0|0||0|0|0|0|0|0|0|0|0"};

namespace {

// Starts with one empty field and opens a new one at each '|', so n separators give n+1 fields: ""
// gives {""} and "|1" gives {"", "1"}. There is no escape for a '|' inside a value.
std::vector<std::string> SplitDefaults(std::string_view text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '|') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// The lists of a save set by their names in the store.
struct ListRef {
  const char* name;
  // A pointer to a SaveSet member lets one loop load or store all five lists; StoreSaveSet writes
  // them in the order of kLists.
  std::vector<Entry> SaveSet::*member;
};
// "file" is not listed here because files are stored under their files path (parent) and not as a
// list of the set.
const ListRef kLists[] = {
    {"app", &SaveSet::apps},
    {"extension_path", &SaveSet::extension_paths},
    {"files_path", &SaveSet::files_paths},
    {"include_wildcard", &SaveSet::include_wildcards},
    {"exclude_wildcard", &SaveSet::exclude_wildcards},
};

// Copies at most five fields into f1..f5. Missing fields are stored as empty text, and fields past
// the fifth are dropped. `parent` is -1 for the top-level lists.
void InsertEntry(Transaction& tx, const SaveSet& set, const char* list, size_t pos, int parent,
                 const Entry& entry) {
  std::string f[5];
  for (size_t i = 0; i < entry.fields.size() && i < 5; ++i) f[i] = entry.fields[i];
  tx.Exec(
      "INSERT INTO client_save_set_entries(configuration, save_set, list, pos, parent, f1, f2, "
      "f3, f4, f5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      set.configuration, set.name, list, static_cast<int64_t>(pos), parent, f[0], f[1], f[2], f[3],
      f[4]);
}

// How many fields each list's entries keep.
size_t FieldCount(std::string_view list) {
  // Only this many columns are read back, so a field stored past the count is lost on load. A list
  // not named here, such as either wildcard list, reads all five.
  if (list == "app") return 2;
  if (list == "extension_path") return 3;
  if (list == "files_path" || list == "file") return 4;
  return 5;
}

}  // namespace

EditState& State(Session& session) {
  return session.Slot<EditState>();
}

std::vector<std::string> GroupValues(const Values& values, const Group& group) {
  // Starts from the defaults and stored values overwrite only the first `size` positions. A stored
  // group shorter than the group keeps the defaults after it. A stored {"x"} for restore_options
  // gives {"x", "1"}.
  std::vector<std::string> out = SplitDefaults(group.defaults);
  out.resize(group.size);
  auto it = values.find(group.key);
  if (it != values.end()) {
    for (size_t i = 0; i < it->second.size() && i < group.size; ++i) out[i] = it->second[i];
  }
  return out;
}

Values LoadValues(Transaction& tx, const std::string& configuration) {
  Values values;
  Statement query = tx.Prepare(
      "SELECT grp, pos, value FROM client_config_values WHERE configuration = ? ORDER BY grp, "
      "pos");
  query.Bind(configuration);
  while (query.Step()) {
    // The group is created before the position check, so a group whose rows are all skipped still
    // appears, empty.
    std::vector<std::string>& group = values[query.Text(0)];
    size_t pos = static_cast<size_t>(query.Int(1));
    // A negative stored pos becomes a huge size_t here and is skipped as well.
    if (pos >= 64) continue;  // no group is that long; ignore a damaged row
    // Positions with no row stay as empty text. These empty values then override the defaults in
    // GroupValues: rows 0 and 2 only give {"a", "", "c"}.
    if (group.size() <= pos) group.resize(pos + 1);
    group[pos] = query.Text(2);
  }
  return values;
}

void StoreValues(Transaction& tx, const std::string& configuration, const Values& values) {
  // Each group's old rows are deleted before its new rows are written, so a shortened group leaves
  // no stale positions. Groups absent from `values` keep their stored rows.
  for (const auto& [key, group] : values) {
    tx.Exec("DELETE FROM client_config_values WHERE configuration = ? AND grp = ?", configuration,
            key);
    for (size_t pos = 0; pos < group.size(); ++pos) {
      tx.Exec(
          "INSERT INTO client_config_values(configuration, grp, pos, value) VALUES (?, ?, ?, ?)",
          configuration, key, static_cast<int64_t>(pos), group[pos]);
    }
  }
}

std::optional<SaveSet> LoadSaveSet(Transaction& tx, const std::string& configuration,
                                   const std::string& name) {
  Statement head = tx.Prepare(
      "SELECT configuration, name, type, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10 FROM "
      "client_save_sets WHERE configuration = ? AND name = ?");
  head.Bind(configuration, name);
  // configuration and name compare without case (NOCASE), so the set keeps the stored spelling,
  // which the entries query below then uses.
  if (!head.Step()) return std::nullopt;
  SaveSet set;
  set.configuration = head.Text(0);
  set.name = head.Text(1);
  set.type = static_cast<int>(head.Int(2));
  for (int i = 0; i < 10; ++i) set.misc[i] = static_cast<int>(head.Int(3 + i));

  Statement rows = tx.Prepare(
      "SELECT list, parent, f1, f2, f3, f4, f5 FROM client_save_set_entries WHERE configuration "
      "= ? AND save_set = ? ORDER BY list = 'file', pos");
  rows.Bind(set.configuration, set.name);
  while (rows.Step()) {
    std::string list = rows.Text(0);
    Entry entry;
    for (size_t i = 0; i < FieldCount(list); ++i) entry.fields.push_back(rows.Text(2 + int(i)));
    if (list == "file") {
      int64_t parent = rows.Int(1);
      // A file whose parent is negative or past the loaded files paths is dropped.
      if (parent >= 0 && static_cast<size_t>(parent) < set.files_paths.size()) {
        set.files_paths[static_cast<size_t>(parent)].files.push_back(std::move(entry));
      }
      continue;
    }
    for (const ListRef& ref : kLists) {
      // A row of a list name that no ListRef matches is ignored.
      if (list == ref.name) (set.*ref.member).push_back(std::move(entry));
    }
  }
  return set;
}

void StoreSaveSet(Transaction& tx, const SaveSet& set) {
  // Deleting the whole set first means entries removed in the connection's copy also disappear
  // from the store.
  DeleteSaveSet(tx, set.configuration, set.name);
  const std::array<int, 10>& m = set.misc;
  tx.Exec(
      "INSERT INTO client_save_sets(configuration, name, type, m1, m2, m3, m4, m5, m6, m7, m8, "
      "m9, m10) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      set.configuration, set.name, set.type, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8],
      m[9]);
  for (const ListRef& ref : kLists) {
    const std::vector<Entry>& entries = set.*ref.member;
    for (size_t pos = 0; pos < entries.size(); ++pos) {
      InsertEntry(tx, set, ref.name, pos, -1, entries[pos]);
    }
  }
  // File positions run across all files paths, with `parent` recording the path. Paths 0 with two
  // files and 1 with one file store pos 0,1 (parent 0) and pos 2 (parent 1).
  size_t filePos = 0;
  for (size_t parent = 0; parent < set.files_paths.size(); ++parent) {
    for (const Entry& file : set.files_paths[parent].files) {
      InsertEntry(tx, set, "file", filePos++, static_cast<int>(parent), file);
    }
  }
}

bool DeleteSaveSet(Transaction& tx, const std::string& configuration, const std::string& name) {
  // Entries are removed even when no set row exists; only the set row's deletion decides the
  // result.
  tx.Exec("DELETE FROM client_save_set_entries WHERE configuration = ? AND save_set = ?",
          configuration, name);
  return tx.Exec("DELETE FROM client_save_sets WHERE configuration = ? AND name = ?", configuration,
                 name) > 0;
}

std::vector<std::string> SaveSetNames(Transaction& tx, const std::string& configuration) {
  std::vector<std::string> names;
  Statement query =
      tx.Prepare("SELECT name FROM client_save_sets WHERE configuration = ? ORDER BY name");
  query.Bind(configuration);
  while (query.Step()) names.push_back(query.Text(0));
  return names;
}

// Every configuration holding a set of this name, one name per row.
std::vector<std::string> ConfigurationsOfSaveSet(Transaction& tx, const std::string& name) {
  std::vector<std::string> names;
  Statement query = tx.Prepare(
      "SELECT configuration FROM client_save_sets WHERE name = ? ORDER BY configuration");
  query.Bind(name);
  while (query.Step()) names.push_back(query.Text(0));
  return names;
}

}  // namespace client_config
}  // namespace qorv::server
