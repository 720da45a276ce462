#include "peers/server/session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "peers/server/client_paths.h"
#include "peers/server/reply.h"
#include "peers/server/server.h"
#include "platform/side_file.h"
#include "transport/codec/crc32.h"
#include "transport/codec/frame.h"

namespace qorv::server {
namespace {

// Both ends stop after three transmissions of one file.
constexpr int kMaxTransmissions = 3;

struct FileCloser {
  void operator()(FILE* file) const {
    if (file) std::fclose(file);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Creates the side file an upload is received into, beside `local_path` and named for
// this transfer alone, so two uploads of one name never write into each other's
// bytes. Null (errno set, `part_path` empty, nothing left on the disk) on failure.
File CreatePartFile(const std::string& local_path, std::string& part_path) {
  platform::UniqueFd fd = platform::CreateSideFile(local_path, "part", part_path);
  if (!fd.ok()) {
    part_path.clear();
    return nullptr;
  }
  File file(::fdopen(fd.get(), "wb"));
  if (file) {
    fd.Release();  // the stream closes it now
  } else {
    std::error_code ignored;
    std::filesystem::remove(part_path, ignored);
    part_path.clear();
  }
  return file;
}

// The side file an upload is received into: removed by Discard or when it goes,
// unless Commit has moved it into place.
class PartFile {
 public:
  explicit PartFile(const std::string& local_path) : file_(CreatePartFile(local_path, path_)) {}
  ~PartFile() { Discard(); }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool ok() const { return file_ != nullptr; }
  // Appends `piece`; a failed write is remembered for written().
  void Write(std::string_view piece) {
    written_ = written_ && std::fwrite(piece.data(), 1, piece.size(), file_.get()) == piece.size();
  }
  bool written() const { return written_; }
  // Empties the file for the next transmission of the same bytes.
  bool Restart() {
    if (std::fflush(file_.get()) != 0 || ::ftruncate(fileno(file_.get()), 0) != 0) return false;
    std::rewind(file_.get());
    return true;
  }
  // Flushes the file to the disk and renames it onto `local_path` (not over an
  // existing file unless `may_replace`). False with the client's text in `error`.
  bool Commit(const std::string& local_path, bool may_replace, std::string& error) {
    bool flushed = std::fflush(file_.get()) == 0 && fsync(fileno(file_.get())) == 0;
    file_.reset();
    if (!flushed) {
      Discard();
      error = "Cannot write the file";
      return false;
    }
    if (!platform::RenameInto(path_, local_path, may_replace)) {
      bool exists = errno == EEXIST;
      Discard();
      error = exists ? "File already exists" : "Cannot store the file";
      return false;
    }
    path_.clear();  // in place now: nothing to remove
    return true;
  }
  // Closes and removes the side file, if this transfer still has one.
  void Discard() {
    file_.reset();
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    path_.clear();
  }

 private:
  std::string path_;  // empty once removed or in place
  File file_;
  bool written_ = true;
};

}  // namespace

Session::Session(Server& server, Connection& connection, uint64_t id)
    : server_(server), connection_(connection), id_(id) {}

Session::~Session() {
  server_.notifier().SessionEnded(id_);
}

Store& Session::store() {
  return server_.store();
}

void Session::SetLoggedIn(std::string admin) {
  admin_ = std::move(admin);
}

const std::string& Session::server_version() const {
  return server_.options().server_version;
}

bool Session::OldestFormat() const {
  return server_version() == "1.1";
}

bool Session::IntermediateFormat() const {
  return server_version().starts_with("11.0");
}

size_t Session::body_limit() const {
  return logged_in() ? server_.options().max_request_body : server_.options().pre_login_body_limit;
}

bool Session::TakePushedBack(std::string& body) {
  if (!pushed_back_) return false;
  body = std::move(*pushed_back_);
  pushed_back_.reset();
  return true;
}

bool Session::ReadFrame(std::string& body) {
  return TakePushedBack(body) || connection_.ReadFrame(body, body_limit());
}

std::optional<int> Session::Display(int code, std::string_view text, unsigned long value) {
  std::string message = "DisplayProc~~" + std::to_string(code) + "~~";
  message += text;
  message += "~~" + std::to_string(value);
  std::string answer;
  if (!SendFrame(message) || !connection_.ReadFrame(answer, 1024)) return std::nullopt;
  return std::atoi(answer.c_str());
}

std::optional<int> Session::OverwritePrompt(std::string_view file_name) {
  std::string message = "RetrieveOverwritePrompt~~";
  message += file_name;
  std::string answer;
  if (!SendFrame(message) || !connection_.ReadFrame(answer, 1024)) return std::nullopt;
  return std::atoi(answer.c_str());
}

bool Session::Quit() {
  return SendFrame("quit");
}

bool Session::QuitFalse(std::string_view text) {
  std::string message = "quit_false:";
  message += text;
  return SendFrame(message);
}

bool Session::ReceiveUpload(const std::string& local_path, int64_t size, uint32_t crc,
                            std::string& error) {
  const bool may_replace = size >= 0;
  const uint64_t length = size >= 0 ? static_cast<uint64_t>(size) : static_cast<uint64_t>(-size);
  std::optional<PartFile> part;
  // A refusal the client reads as the call's result; the side file goes first.
  auto refuse = [&](std::string text) {
    if (part) part->Discard();
    error = std::move(text);
    SendFrame(Fail(error).body);
    return false;
  };
  // The connection failed: nothing more can be said to the client.
  auto lost = [&] {
    part->Discard();
    error = connection_.error();
    return false;
  };
  std::error_code ec;
  if (!may_replace && std::filesystem::exists(local_path, ec)) return refuse("File already exists");
  if (!CreateParentFolders(local_path)) return refuse("Cannot create the folder of the file");
  part.emplace(local_path);
  if (!part->ok()) return refuse("Cannot create the file");
  if (!SendFrame("1")) return lost();
  for (int transmission = 1;; ++transmission) {
    std::string go;
    if (!ReadFrame(go)) return lost();
    if (go != "1~~") {
      // The client gave up and sent its next request: serve it normally.
      part->Discard();
      PushBack(std::move(go));
      error = "file transfer abandoned by the client";
      return false;
    }
    uint32_t received_crc = 0;
    bool read = connection_.ReadRaw(length, [&](std::string_view piece) {
      received_crc = codec::Crc32Update(received_crc, piece.data(), piece.size());
      part->Write(piece);
      return true;
    });
    if (!read) return lost();
    if (!part->written()) return refuse("Cannot write the file");
    if (received_crc == crc) {
      std::string failure;
      if (!part->Commit(local_path, may_replace, failure)) return refuse(failure);
      return SendFrame("1");
    }
    SendFrame("0~~CRC");
    if (transmission >= kMaxTransmissions) {
      part->Discard();
      error = "CRC";
      return false;
    }
    if (!part->Restart()) {
      part->Discard();
      error = "Cannot create the file";
      return false;
    }
  }
}

bool Session::SendDownload(const std::string& local_path) {
  File file(std::fopen(local_path.c_str(), "rb"));
  std::error_code ec;
  if (!file || std::filesystem::is_directory(local_path, ec)) {
    SendFrame(Fail("File not found").body);
    return false;
  }
  uint32_t crc = 0;
  uint64_t size = 0;
  std::string piece(65536, '\0');
  for (;;) {
    size_t n = std::fread(piece.data(), 1, piece.size(), file.get());
    if (n == 0) break;
    crc = codec::Crc32Update(crc, piece.data(), n);
    size += n;
  }
  if (std::ferror(file.get()) || size > 0x7fffffffu) {
    SendFrame(Fail("The file cannot be sent").body);
    return false;
  }
  // The client converts both fields as signed decimal numbers.
  if (!SendFrame(Ok(static_cast<int32_t>(size), static_cast<int32_t>(crc)).body)) return false;
  for (int transmission = 1;; ++transmission) {
    if (!SendFrame("1~~")) return false;
    std::rewind(file.get());
    uint64_t left = size;
    while (left > 0) {
      size_t n = std::fread(piece.data(), 1, left < piece.size() ? left : piece.size(), file.get());
      if (n == 0) return false;  // the file shrank under us: the peer sees a broken stream
      if (!connection_.WriteRaw(std::string_view(piece.data(), n))) return false;
      left -= n;
    }
    std::string answer;
    if (!ReadFrame(answer)) return false;
    if (answer.starts_with("0~~CRC") && transmission < kMaxTransmissions) continue;
    if (answer.starts_with("1")) return true;
    if (!answer.starts_with("0")) PushBack(std::move(answer));
    return false;
  }
}

}  // namespace qorv::server
