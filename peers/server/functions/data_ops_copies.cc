/*
 * Turns a configuration, with or without its backup sets, or a single backup set into a text copy,
 * and loads such a copy back into the store. Four server functions write these copies to, or read
 * them from, files below the server's files folder. A copy is a header line followed by
 * tab-separated records ("config", "value", "set", "entry"), escaped so tabs, line breaks and
 * backslashes stay within one line. DumpConfiguration reads the store tables straight into
 * records. LoadCopy parses them, decides between a one-set copy and a whole configuration, clears
 * what it replaces and inserts every record in the caller's transaction, which ReadCopy commits
 * only on success.
 */
#include "peers/server/functions/data_ops_copies.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "peers/server/client_paths.h"
#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/message_log.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/wire_text.h"
#include "platform/side_file.h"

namespace qorv::server {
namespace {

// LoadCopy refuses any text whose first line is not exactly this.
constexpr const char* kHeader = "QorvCopy 1";

// Backslashes are doubled before anything else is escaped, so a literal backslash followed by 't'
// is not read back as a tab.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

// Every tab opens a new field, so "a\tb" gives {"a", "b"}. A backslash takes the next character,
// mapping t, n and r back and keeping any other, so "\\\\" gives one backslash. A lone trailing
// backslash is kept as it is.
std::vector<std::string> SplitRecord(const std::string& line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      char next = line[++i];
      fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

void Record(std::ostringstream& out, std::initializer_list<std::string> fields) {
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) out << '\t';
    out << Escape(field);
    first = false;
  }
  out << '\n';
}

void DumpSet(Transaction& tx, std::ostringstream& out, const std::string& configuration,
             const std::string& set) {
  Statement sets = tx.Prepare(
      "SELECT name, type, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10 FROM client_save_sets"
      " WHERE configuration = ? AND (? = '' OR name = ?) ORDER BY name");
  // `set` is bound twice: when it is empty, `? = ''` selects every set of the configuration,
  // otherwise only the named one.
  sets.Bind(configuration, set, set);
  std::vector<std::string> names;
  while (sets.Step()) {
    std::vector<std::string> f = {"set", sets.Text(0)};
    // Columns 1 to 11 are type and m1..m10, which makes a set record 13 fields long, the size
    // LoadCopy accepts.
    for (int i = 1; i <= 11; ++i) f.push_back(std::to_string(sets.Int(i)));
    std::string line;
    for (size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + Escape(f[i]);
    out << line << '\n';
    // Names are gathered first, and each set's entries are read only after the sets query has been
    // stepped through.
    names.push_back(sets.Text(0));
  }
  for (const std::string& name : names) {
    Statement entries = tx.Prepare(
        "SELECT list, pos, parent, f1, f2, f3, f4, f5 FROM client_save_set_entries"
        " WHERE configuration = ? AND save_set = ? ORDER BY list, pos");
    entries.Bind(configuration, name);
    while (entries.Step()) {
      // Ten fields: tag, set, list, pos, parent and f1..f5, matching LoadCopy's size check for
      // entries.
      Record(out, {"entry", name, entries.Text(0), std::to_string(entries.Int(1)),
                   std::to_string(entries.Int(2)), entries.Text(3), entries.Text(4),
                   entries.Text(5), entries.Text(6), entries.Text(7)});
    }
  }
}

// strtoll gives 0 for text that is not a number and stops at the first non-digit, so "12x" loads
// as 12.
int64_t Number(const std::string& text) {
  return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

std::string DumpConfiguration(Transaction& tx, const std::string& name, bool withSets,
                              const std::string& set) {
  std::ostringstream out;
  out << kHeader << '\n';
  Record(out, {"config", name});
  // A one-set dump leaves out the configuration's values, and LoadCopy relies on that to recognise
  // a one-set copy.
  if (set.empty()) {
    Statement values = tx.Prepare(
        "SELECT grp, pos, value FROM client_config_values WHERE configuration = ?"
        " ORDER BY grp, pos");
    values.Bind(name);
    while (values.Step()) {
      Record(out, {"value", values.Text(0), std::to_string(values.Int(1)), values.Text(2)});
    }
  }
  if (withSets || !set.empty()) DumpSet(tx, out, name, set);
  return out.str();
}

bool LoadCopy(Transaction& tx, const std::string& text, const std::string& configuration,
              const std::string& set, bool replace, std::string& loaded, std::string& error) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    error = "The file is not a configuration or backup set copy";
    return false;
  }
  std::vector<std::vector<std::string>> records;
  while (std::getline(in, line)) {
    // Blank lines are skipped, so an empty line never turns into a record.
    if (!line.empty()) records.push_back(SplitRecord(line));
  }
  if (records.empty() || records[0].size() != 2 || records[0][0] != "config") {
    error = "The copy names no configuration";
    return false;
  }
  // A name given by the caller wins over the one in the copy's config record.
  std::string target = configuration.empty() ? records[0][1] : configuration;
  if (target.empty()) {
    error = "Invalid configuration name";
    return false;
  }
  if (BreaksReply(target)) {
    error = BreaksReplyText("configuration name");
    return false;
  }
  // The sets of the copy, and whether it is a copy of one set alone.
  std::vector<std::string> sets;
  bool hasValues = false;
  for (const auto& r : records) {
    if (r[0] == "set" && r.size() == 13) sets.push_back(r[1]);
    if (r[0] == "value") hasValues = true;
  }
  // A copy with no value records and exactly one set is loaded into an existing configuration
  // without clearing it. This applies even to a whole-configuration dump that happens to hold no
  // values and one set.
  bool setCopy = !hasValues && sets.size() == 1;
  auto setName = [&](const std::string& original) {
    // Renaming happens only for a one-set copy with a set name given; every other record keeps its
    // set name.
    return setCopy && !set.empty() ? set : original;
  };

  if (setCopy) {
    if (!ConfigurationExists(tx, target)) {
      error = "The configuration " + target + " does not exist";
      return false;
    }
  } else if (ConfigurationExists(tx, target)) {
    if (!replace) {
      error = "The configuration " + target + " already exists";
      return false;
    }
    tx.Exec("DELETE FROM client_config_values WHERE configuration = ?", target);
    tx.Exec("DELETE FROM client_save_sets WHERE configuration = ?", target);
    tx.Exec("DELETE FROM client_save_set_entries WHERE configuration = ?", target);
  } else {
    tx.Exec("INSERT INTO configurations(name) VALUES (?)", target);
  }
  // Every set name is checked before any record is inserted. A set of the same name is deleted
  // only with `replace`. After a full clear above, none exists anymore.
  for (const std::string& original : sets) {
    std::string name = setName(original);
    if (BreaksReply(name)) {
      error = BreaksReplyText("backup set name");
      return false;
    }
    Statement exists =
        tx.Prepare("SELECT 1 FROM client_save_sets WHERE configuration = ? AND name = ?");
    exists.Bind(target, name);
    if (exists.Step()) {
      if (!replace) {
        error = "The backup set " + name + " already exists in " + target;
        return false;
      }
      tx.Exec("DELETE FROM client_save_sets WHERE configuration = ? AND name = ?", target, name);
      tx.Exec("DELETE FROM client_save_set_entries WHERE configuration = ? AND save_set = ?",
              target, name);
    }
  }
  // Records are inserted in copy order. A value, set or entry record with the wrong field count,
  // or an unknown tag, ends the load with an error.
  for (const auto& r : records) {
    if (r[0] == "value" && r.size() == 4) {
      tx.Exec("INSERT INTO client_config_values(configuration, grp, pos, value) VALUES (?,?,?,?)",
              target, r[1], Number(r[2]), r[3]);
    } else if (r[0] == "set" && r.size() == 13) {
      tx.Exec(
          "INSERT INTO client_save_sets(configuration, name, type, m1, m2, m3, m4, m5, m6, m7,"
          " m8, m9, m10) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
          target, setName(r[1]), Number(r[2]), Number(r[3]), Number(r[4]), Number(r[5]),
          Number(r[6]), Number(r[7]), Number(r[8]), Number(r[9]), Number(r[10]), Number(r[11]),
          Number(r[12]));
    } else if (r[0] == "entry" && r.size() == 10) {
      tx.Exec(
          "INSERT INTO client_save_set_entries(configuration, save_set, list, pos, parent, f1,"
          " f2, f3, f4, f5) VALUES (?,?,?,?,?,?,?,?,?,?)",
          target, setName(r[1]), r[2], Number(r[3]), Number(r[4]), r[5], r[6], r[7], r[8], r[9]);
    } else if (r[0] != "config") {
      error = "The copy holds a damaged line";
      return false;  // the caller's transaction rolls everything back
    }
  }
  // The "configuration\set" form is the same one FindSet splits.
  loaded = setCopy ? target + "\\" + setName(sets[0]) : target;
  return true;
}

namespace {

namespace fs = std::filesystem;

// Far above any configuration with its backup sets.
constexpr uintmax_t kMaxCopySize = uintmax_t{64} << 20;

// "<configuration>\<set>", or a set name alone when one configuration has it.
bool FindSet(Transaction& tx, const std::string& given, std::string& configuration,
             std::string& set, std::string& error) {
  // The last backslash splits the name, so "a\b\c" gives configuration "a\b" and set "c".
  size_t slash = given.find_last_of('\\');
  if (slash != std::string::npos) {
    configuration = given.substr(0, slash);
    set = given.substr(slash + 1);
  } else {
    set = given;
    Statement owners = tx.Prepare("SELECT configuration FROM client_save_sets WHERE name = ?");
    owners.Bind(set);
    int count = 0;
    // When no configuration holds the set, `configuration` stays as the caller passed it, and the
    // existence check below then fails.
    while (owners.Step()) {
      configuration = owners.Text(0);
      ++count;
    }
    if (count > 1) {
      error = "The backup set " + set +
              " is in several configurations: name it as "
              "configuration\\set";
      return false;
    }
  }
  Statement exists =
      tx.Prepare("SELECT 1 FROM client_save_sets WHERE configuration = ? AND name = ?");
  exists.Bind(configuration, set);
  // An empty set, as in "conf\", is refused as not existing.
  if (set.empty() || !exists.Step()) {
    error = "The backup set " + given + " does not exist";
    return false;
  }
  return true;
}

Reply WriteCopy(Session& session, const std::string& fileName, bool replace,
                const std::string& text) {
  std::optional<std::string> file = PathBelow(session.server().files_dir(), fileName);
  if (!file) return Fail(RefusedPathText(fileName));
  std::error_code ec;
  // Checked before writing so an existing file is reported without touching it; the check after a
  // failed write covers a file created in between.
  if (fs::exists(*file, ec) && !replace) return Fail("The file " + fileName + " already exists");
  CreateParentFolders(*file);
  // Through a side file of its own: a file beside it is never taken for scratch space,
  // a crash or a full disk leaves the old file, and without `replace` a file written
  // meanwhile by another session is kept.
  std::string reason;
  if (!platform::WriteFileInPlace(*file, text, replace, reason)) {
    if (!replace && fs::exists(*file, ec)) return Fail("The file " + fileName + " already exists");
    return Fail("Cannot write " + fileName + ": " + reason);
  }
  return Ok();
}

Reply ReadCopy(Session& session, const std::string& fileName, const std::string& configuration,
               const std::string& set, bool replace) {
  std::optional<std::string> file = PathBelow(session.server().files_dir(), fileName);
  if (!file) return Fail(RefusedPathText(fileName));
  std::ifstream in(*file, std::ios::binary);
  if (!in) return Fail("The file " + fileName + " does not exist");
  // A copy is read whole: a file far larger than any configuration is refused
  // instead of filling the server's memory.
  std::error_code size_error;
  // A size that cannot be read does not refuse the file; it is read as usual.
  if (uintmax_t size = fs::file_size(*file, size_error); !size_error && size > kMaxCopySize) {
    return Fail("The file " + fileName + " is too large for a configuration copy");
  }
  std::stringstream text;
  text << in.rdbuf();
  Transaction tx(session.store());
  std::string loaded, error;
  if (!LoadCopy(tx, text.str(), configuration, set, replace, loaded, error)) return Fail(error);
  LogAdminChange(tx, session, "Copy " + fileName + " loaded as " + loaded);
  tx.Event("clientconfigchanged\t" + loaded);
  tx.Commit();
  return Ok();
}

// Configuration, file, 1 to replace an existing file, 1 to take its backup sets along.
QORV_SERVER_FUNCTION("nqsCopyConfigFromServer", kLoggedIn) {
  if (!args.Has(4)) return Fail(args.CountError(4));
  std::string name = ConfigurationName(args.Text(0));
  std::string text;
  {
    Transaction tx(session.store());
    if (!ConfigurationExists(tx, name))
      return Fail("The configuration " + name + " does not exist");
    // The fourth argument decides whether the configuration's backup sets are dumped too.
    text = DumpConfiguration(tx, name, args.Int(3) != 0, "");
    tx.Commit();
  }
  return WriteCopy(session, args.Text(1), args.Int(2) != 0, text);
}

// Configuration name ("": the copy's), file, 1 to replace an existing configuration.
QORV_SERVER_FUNCTION("nqsCopyConfigToServer", kLoggedIn) {
  if (!args.Has(4)) return Fail(args.CountError(4));
  // No set is passed, so a one-set copy keeps its own set name.
  return ReadCopy(session, args.Text(1), ConfigurationName(args.Text(0)), "", args.Int(2) != 0);
}

// Backup set ("configuration\set" or a set name), file, 1 to replace an existing file.
QORV_SERVER_FUNCTION("nqsCopyBSFromServer", kLoggedIn) {
  if (!args.Has(4)) return Fail(args.CountError(4));
  std::string text;
  {
    Transaction tx(session.store());
    std::string configuration, set, error;
    // FindSet resolves both a "configuration\set" name and a bare set name held by a single
    // configuration.
    if (!FindSet(tx, args.Text(0), configuration, set, error)) return Fail(error);
    text = DumpConfiguration(tx, configuration, false, set);
    tx.Commit();
  }
  return WriteCopy(session, args.Text(1), args.Int(2) != 0, text);
}

// Target ("configuration\set", "configuration" keeping the set's name, or "": as in the
// copy), file, 1 to replace an existing set.
QORV_SERVER_FUNCTION("nqsCopyBSToServer", kLoggedIn) {
  if (!args.Has(4)) return Fail(args.CountError(4));
  std::string target = args.Text(0), configuration, set;
  size_t slash = target.find_last_of('\\');
  // "conf\daily" loads into conf as daily, "conf" loads into conf keeping the copy's set name, and
  // "" takes both from the copy.
  configuration = slash == std::string::npos ? target : target.substr(0, slash);
  if (slash != std::string::npos) set = target.substr(slash + 1);
  return ReadCopy(session, args.Text(1), configuration, set, args.Int(2) != 0);
}

}  // namespace
}  // namespace qorv::server
