/*
 * Expands each "--config FILE" argument in place into command-line options read from FILE.
 * ReadFile trims each line, skips blank and '#' lines, splits key and value at the first '=', and
 * turns the key into "--key"; a key in `flags` adds its option only when the value means yes, any
 * other key adds the option followed by its value. The first bad line stops the whole expansion,
 * with the file and line number in `error`.
 */
#include "peers/server/service_config.h"

#include <fstream>

namespace qorv::server {
namespace {

// Keys that make no sense in a file: a nested file, a password kept in plain text,
// and the help.
const std::set<std::string> kRefusedKeys = {"config", "add-admin", "help", "h"};

// Files longer than this are not configuration files.
constexpr size_t kMaxLines = 10000;

std::string Trim(const std::string& text) {
  const char* kBlanks = " \t\r";
  // "  port = 1900\r" trims to "port = 1900"; the '\r' covers Windows line ends.
  size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(kBlanks);
  return text.substr(begin, end - begin + 1);
}

// 1 for yes, 0 for no, -1 for anything else.
int FlagValue(const std::string& value) {
  for (const char* yes : {"yes", "true", "on", "1"}) {
    if (value == yes) return 1;
  }
  for (const char* no : {"no", "false", "off", "0"}) {
    if (value == no) return 0;
  }
  return -1;
}

bool ReadFile(const std::string& path, const std::set<std::string>& flags,
              std::vector<std::string>& out, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot read the configuration file " + path;
    return false;
  }
  std::string line;
  for (size_t number = 1; std::getline(file, line); ++number) {
    auto refuse = [&](const std::string& what) {
      error = path + ":" + std::to_string(number) + ": " + what;
      return false;
    };
    // `number` counts every line read, blank and comment lines too, so 10000 lines pass and the
    // 10001st is refused.
    if (number > kMaxLines) return refuse("too many lines for a configuration file");
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Only the first '=' splits: "key = a=b" gives the value "a=b"; an empty value is kept.
    size_t equals = line.find('=');
    if (equals == std::string::npos) return refuse("expected key = value: " + line);
    std::string key = Trim(line.substr(0, equals));
    std::string value = Trim(line.substr(equals + 1));
    if (key.empty()) return refuse("a value without its key: " + line);
    if (key.starts_with("-")) return refuse("write the key without dashes: " + key);
    if (kRefusedKeys.count(key) != 0) {
      return refuse(key + " cannot be set in a configuration file");
    }
    std::string option = "--" + key;
    if (flags.count(option) != 0) {
      int flag = FlagValue(value);
      if (flag < 0) return refuse(key + " takes yes or no, not: " + value);
      // "register = no" adds nothing, as a flag left out is off; "register = yes" adds
      // "--register".
      if (flag == 1) out.push_back(option);
      continue;
    }
    // An unknown key is left to the command-line parser, which names it.
    out.push_back(option);
    out.push_back(value);
  }
  // getline stops at end of file or on failure; bad() tells a read error from the normal end.
  if (file.bad()) {
    error = "cannot read the configuration file " + path;
    return false;
  }
  return true;
}

}  // namespace

bool ExpandConfigFiles(const std::vector<std::string>& args, const std::set<std::string>& flags,
                       std::vector<std::string>& expanded, std::string& error) {
  expanded.clear();
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--config") {
      expanded.push_back(args[i]);
      continue;
    }
    // A next argument starting with "--" counts as missing, so "--config --port" is refused rather
    // than read as a file.
    if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
      error = "option --config needs a value: FILE, the configuration file";
      return false;
    }
    if (!ReadFile(args[++i], flags, expanded, error)) return false;
  }
  return true;
}

}  // namespace qorv::server
