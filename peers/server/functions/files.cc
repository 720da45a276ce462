// File transfer on the request connection, from the server's side. Files live in
// the data folder's "Files" folder unless a download names another folder inside
// the data folder.
#include <strings.h>
#include <cstdint>
#include <string>
#include <string_view>

#include "peers/server/client_paths.h"
#include "peers/server/dispatch.h"
#include "peers/server/server.h"
#include "peers/server/session.h"
#include "peers/server/wire_text.h"

namespace qorv::server {
namespace {

// The folder a download names: "-" is the files folder; otherwise a folder inside
// the data folder, given relative or as the server's own path of it.
std::optional<std::string> DownloadFolder(Server& server, const std::string& folder) {
  if (folder == "-" || folder.empty()) return server.files_dir();
  return ConfinedPath(server.data_dir(), folder);
}

// True when a part of the client's name ("a\b~\c") would break a reply that lists
// it as a field of its own.
bool PartBreaksReply(std::string_view name) {
  for (size_t start = 0;;) {
    size_t end = name.find_first_of("\\/", start);
    if (BreaksReply(name.substr(start, end == std::string_view::npos ? end : end - start))) {
      return true;
    }
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

}  // namespace

// "nqrReceiveFileFromServer~~destination~~name~~size~~crc": the client uploads.
QORV_SERVER_FUNCTION("nqrReceiveFileFromServer", kLoggedIn) {
  if (!args.Has(4)) return Fail(args.CountError(4));
  std::optional<std::string> path = TransferPath(session.server().files_dir(), args.Text(1));
  if (!path) return Fail("Invalid file name: " + args.Text(1));
  if (PartBreaksReply(args.Text(1))) return Fail(BreaksReplyText("file name"));
  // The size travels as an unsigned 32-bit number; its negation means "do not
  // replace an existing file".
  auto size = static_cast<int32_t>(static_cast<uint32_t>(args.ULong(2)));
  auto crc = static_cast<uint32_t>(args.ULong(3));
  std::string error;
  session.ReceiveUpload(*path, size, crc, error);
  return Reply::Sent();
}

// "nqrSendFileToClient~~name~~folder": the client downloads.
QORV_SERVER_FUNCTION("nqrSendFileToClient", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  std::optional<std::string> folder = DownloadFolder(session.server(), args.Text(1));
  std::optional<std::string> path;
  if (folder) path = TransferPath(*folder, args.Text(0));
  if (!path) return Fail("Invalid file name: " + args.Text(0));
  // The store itself (with the administrators' password hashes) is never handed out.
  if (strncasecmp(path->c_str(), session.server().store().path().c_str(),
                  session.server().store().path().size()) == 0) {
    return Fail("File not found");
  }
  session.SendDownload(*path);
  return Reply::Sent();
}

}  // namespace qorv::server
