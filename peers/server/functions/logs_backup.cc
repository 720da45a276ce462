// Backup logs: text files in the "Logs" folder of each user's data folder, written by
// the user's backups and by the server's own operations on the user's data
// (restores). Names and lines are handed out a page at a time so that each answer
// fits the clients' 1024-byte buffers: names joined by "|", lines by a line feed.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "peers/server/client_paths.h"
#include "peers/server/dispatch.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/users_table.h"
#include "peers/server/wire_text.h"

namespace qorv::server {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> LogsFolder(Session& session, const std::string& user,
                                      std::string& error) {
  Transaction tx(session.store());
  std::optional<UserRecord> record = LoadUser(tx, user);
  tx.Commit();
  if (!record) {
    error = "User " + user + " not found";
    return std::nullopt;
  }
  return UserFolder(session.server(), *record) + "/Logs";
}

std::vector<std::string> LogNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (name.find('|') != std::string::npos || name.find("~~") != std::string::npos) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// User, index of the first name wanted. Answers the names and how many there are in
// this answer.
QORV_SERVER_FUNCTION("nqsGetLogFileNames", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  std::string error;
  std::optional<std::string> folder = LogsFolder(session, args.Text(0), error);
  if (!folder) return Fail(error);
  int first = args.Int(1);
  if (first < 0) return Fail("The index must not be negative");
  std::vector<std::string> names = LogNames(*folder);
  std::string out;
  int count = 0;
  for (size_t i = static_cast<size_t>(first); i < names.size(); ++i) {
    if (out.size() + names[i].size() + (out.empty() ? 0 : 1) > kMaxFieldText) break;
    if (!out.empty()) out += '|';
    out += names[i];
    ++count;
  }
  return Ok(out, count);
}

// User, log file name, index of the first line wanted. Answers the lines and how many
// there are in this answer (0: no lines from that index on).
QORV_SERVER_FUNCTION("nqsGetBackupLog", kLoggedIn) {
  if (!args.Has(3)) return Fail(args.CountError(3));
  std::string error;
  std::optional<std::string> folder = LogsFolder(session, args.Text(0), error);
  if (!folder) return Fail(error);
  std::optional<std::string> relative = NormaliseClientPath(args.Text(1));
  if (!relative || relative->empty() || relative->find('/') != std::string::npos) {
    return Fail(RefusedPathText(args.Text(1)));
  }
  int first = args.Int(2);
  if (first < 0) return Fail("The line index must not be negative");
  std::string path = *folder + "/" + *relative;
  if (!IsInsideFolder(session.server().data_dir(), path))
    return Fail(RefusedPathText(args.Text(1)));
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("Backup log " + args.Text(1) + " not found");
  std::string line, out;
  int index = 0, count = 0;
  while (std::getline(in, line)) {
    if (index++ < first) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = WireText(line);
    if (out.size() + line.size() + (count == 0 ? 0 : 1) > kMaxFieldText) {
      if (count == 0) {  // a line longer than a whole answer goes out cut
        out = line.substr(0, kMaxFieldText);
        count = 1;
      }
      break;
    }
    if (count > 0) out += '\n';
    out += line;
    ++count;
  }
  return Ok(out, count);
}

}  // namespace
}  // namespace qorv::server
