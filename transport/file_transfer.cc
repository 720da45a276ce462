// File transfer on the request connection: announced by a call, opened by a "1~~"
// frame, the bytes raw, checked by CRC-32; "0~~CRC" asks for the whole file again.
// Files stream through fixed buffers, so memory does not grow with the file.
#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/paths.h"
#include "platform/side_file.h"
#include "transport/call_internal.h"
#include "transport/codec/crc32.h"
#include "transport/errors.h"
#include "transport/testing_hooks.h"
#include "transport/trace_line.h"
#include "transport/wire.h"

using namespace nqrpc;

namespace {

constexpr size_t kCrcPiece = 16384;
constexpr size_t kUploadPiece = 65536;
// Fewer, larger reads and writes: 256 KiB measured faster than 32 KiB on loopback.
constexpr size_t kDownloadPiece = 262144;
constexpr int kMaxTransmissions = 3;
constexpr size_t kOutPathSize = 260;

std::atomic<bool> g_unnamedPartialFiles{true};

using platform::UniqueFd;

// Sets cd's error text to the system text of errno.
void SetErrnoError(ConnectDescr* cd, int err) {
  platform::SetLastError(platform::ErrorFromErrno(err));
  SetError(cd, 0);
}

// Sends the opened file's first `size` bytes raw, in pieces of 64 KiB, each piece
// completely. False (error text set, connection shut down because the server still
// waits for bytes) when the file cannot be read.
bool SendFileBytes(ConnectDescr* cd, int fd, uint32_t size, std::vector<char>& buffer) {
  uint64_t left = size;
  while (left > 0) {
    size_t piece = static_cast<size_t>(std::min<uint64_t>(buffer.size(), left));
    size_t done = 0;
    while (done < piece) {
      long sent = SendFromFile(cd, fd, piece - done);
      if (sent > 0) {
        done += static_cast<size_t>(sent);
        continue;
      }
      // End of file or no kernel copy: read and send, which names the failing side.
      ssize_t n = platform::RetryOnEintr([&] { return ::read(fd, buffer.data(), piece - done); });
      if (n <= 0) {
        if (n == 0) errno = EIO;  // the file shrank while it was being sent
        SetErrnoError(cd, errno);
        ::shutdown(cd->requestSocket, SHUT_RDWR);
        return false;
      }
      SendAll(cd, buffer.data(), static_cast<size_t>(n));
      done += static_cast<size_t>(n);
    }
    left -= piece;
  }
  return true;
}

int Upload(ConnectDescr* cd, int destination, const char* localPath, const char* remoteName,
           int skipRequest, int options) {
  std::string path = platform::LocalPath(localPath != nullptr ? localPath : "");
  struct stat info {};
  if (localPath == nullptr || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    SetError(cd, kMsgFileToSendNotFound);
    return 0;
  }
  if (info.st_size > INT32_MAX) {
    SetError(cd, 0, "The file is too large to send (2 GiB at most)", path.c_str());
    return 0;
  }
  uint32_t size = static_cast<uint32_t>(info.st_size);
  uint32_t crc = 0;
  uint64_t bytesRead = 0;
  codec::Crc32OfFile(path, crc, bytesRead);  // a file that cannot be read fails below
  uint32_t sizeField = (options & 1) != 0 ? size : 0u - size;
  if (skipRequest == 0 &&
      Call(cd, "nqrReceiveFileFromServer", "%d~~%s~~%lu~~%lu", destination,
           remoteName != nullptr ? remoteName : "", static_cast<unsigned long>(sizeField),
           static_cast<unsigned long>(crc)) == 0) {
    NQR_TRACE("nqRPC:nqrTransmitFile:failed %s", remoteName != nullptr ? remoteName : "");
    return 0;
  }
  std::vector<char> buffer(kUploadPiece);
  for (int transmission = 1;; ++transmission) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.ok()) {
      SetErrnoError(cd, errno);
      return 0;
    }
    SendFramed(cd, "1~~");
    if (!SendFileBytes(cd, file.get(), size, buffer)) return 0;
    file.Close();
    ReceiveFramed(cd, cd->scratchReply);
    const std::string& reply = cd->scratchReply;
    if (reply.empty() || reply[0] != '0') return 1;
    std::string reason = reply.size() > 3 ? reply.substr(3) : std::string();
    if (strcasecmp(reason.c_str(), "CRC") == 0 && transmission < kMaxTransmissions) continue;
    SetError(cd, 0, reason.c_str(), " Error.");
    return 0;
  }
}

// The file a download is written to until its checksum is right: in the
// destination's folder, so the final rename stays on one file system. It has no name
// while it is written where the file system allows that, so a download cut short,
// even by a killed process, leaves nothing behind; elsewhere it has a side name that
// is removed when the download does not complete. Either way a failed download
// neither leaves a partial file under the destination's name nor destroys the file
// that was there.
class PartialFile {
 public:
  explicit PartialFile(std::string destination) : destination_(std::move(destination)) {
    // /proc/self/fd is the way to give it a name at the end.
    if (g_unnamedPartialFiles && ::access("/proc/self/fd", X_OK) == 0) {
      size_t slash = destination_.rfind('/');
      std::string folder = slash == std::string::npos ? "." : destination_.substr(0, slash + 1);
      file_.Reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
    }
    if (!file_.ok()) {
      file_ = platform::CreateSideFile(destination_, kSideTag, path_, 0644);
      if (!file_.ok()) path_.clear();
    }
  }
  ~PartialFile() {
    file_.Close();
    if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  int fd() const { return file_.get(); }
  bool ok() const { return file_.ok(); }

  // Empties the file for another transmission. False (errno set) on failure.
  bool Restart() { return ::ftruncate(fd(), 0) == 0 && ::lseek(fd(), 0, SEEK_SET) == 0; }

  // Closes the file and puts it in the destination's place. False (errno set) on
  // failure.
  bool Commit() {
    if (path_.empty()) {
      // An unnamed file gets a side name first: a link cannot replace the destination,
      // the rename below can.
      std::string self = "/proc/self/fd/" + std::to_string(fd());
      for (int attempt = 0; attempt < kNameAttempts && path_.empty(); ++attempt) {
        std::string side = platform::SideName(destination_, kSideTag);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, side.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          path_ = side;
        } else if (errno != EEXIST) {
          return false;
        }
      }
      if (path_.empty()) return false;
    }
    if (!file_.Close() || !platform::RenameInto(path_, destination_, true)) return false;
    committed_ = true;
    return true;
  }

 private:
  static constexpr int kNameAttempts = 100;
  static constexpr const char* kSideTag = "part";
  std::string destination_;
  std::string path_;  // empty while the file has no name
  UniqueFd file_;
  bool committed_ = false;
};

// Receives a file of `size` bytes (negative: it must not exist yet) into `path`.
int ReceiveFile(ConnectDescr* cd, const std::string& path, int32_t size, int32_t expectedCrc) {
  std::string local = platform::LocalPath(path);
  int64_t count = size;
  if (size < 0) {
    if (platform::PathExists(path)) {
      SetError(cd, kMsgFileExists, path.c_str());
      return 0;
    }
    count = -count;
  }
  PartialFile file(local);
  if (!file.ok()) {
    SetErrnoError(cd, errno);
    return 0;
  }
  std::vector<char> buffer(kDownloadPiece);
  for (;;) {
    std::string& frame = cd->scratchReply;
    ReceiveFramed(cd, frame);
    if (!frame.empty() && frame[0] == '0') {
      std::string reason = frame.size() > 3 ? frame.substr(3) : std::string();
      SetError(cd, 0, reason.c_str(), " Error.");
      return 0;
    }
    if (frame != "1~~") {
      SetError(cd, 0, "Unexpected Error in ReceiveFile", " Error.");
      return 0;
    }
    uint32_t crc = 0;
    for (int64_t left = count; left > 0;) {
      size_t piece = static_cast<size_t>(std::min<int64_t>(left, kDownloadPiece));
      ReceiveRaw(cd, buffer.data(), piece, piece);
      if (!platform::WriteAll(file.fd(), buffer.data(), piece)) {
        int err = errno;
        NQR_TRACE("nqRPC:nqrReceiveFile WriteFile Failed: %s", path.c_str());
        SetErrnoError(cd, err);
        return 0;
      }
      // The checksum of what was written, computed on the way rather than by
      // reading the file back.
      crc = codec::Crc32Update(crc, buffer.data(), piece);
      left -= static_cast<int64_t>(piece);
    }
    if (static_cast<int32_t>(crc) == expectedCrc) {
      if (!file.Commit()) {
        SetErrnoError(cd, errno);
        return 0;
      }
      NQR_TRACE("nqRPC:nqrReceiveFile WriteFile OK: %s", path.c_str());
      return 1;
    }
    NQR_TRACE("nqRPC:nqrReceiveFile CRC' diff sCRC %d, iCRC %d", expectedCrc,
              static_cast<int32_t>(crc));
    SendFramed(cd, "0~~CRC");
    if (!file.Restart()) {
      SetErrnoError(cd, errno);
      return 0;
    }
  }
}

// A decimal field as a signed 32-bit value (an unsigned text such as "4294967196"
// wraps to its two's-complement value, as the server means it).
int32_t SignedField(const std::string& field) {
  return static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(field.c_str(), nullptr, 10)));
}

}  // namespace

namespace nqrpc::testing {
void SetUnnamedPartialFiles(bool allowed) {
  g_unnamedPartialFiles = allowed;
}
}  // namespace nqrpc::testing

extern "C" int nqrSendFile(ConnectDescr* cd, int destination, const char* localPath,
                           const char* remoteName, int /*reserved*/, int skipRequest, int options) {
  if (!IsValid(cd)) return 0;
  int result;
  try {
    result = Upload(cd, destination, localPath, remoteName, skipRequest, options);
  } catch (const NqrpcException& failure) {
    result = HandleSocketFailure(failure);
  } catch (const ProtocolFailure& failure) {
    result = HandleProtocolFailure(failure);
  }
  if (result == 0) {
    NQR_TRACE("nqRPC:Transmitfile:failed Error %d", platform::GetLastError());
  }
  return result;
}

extern "C" int nqrGetFileFromServer(ConnectDescr* cd, const char* remoteName,
                                    const char* remoteFolder, const char* localName,
                                    const char* localFolder, char* outPath) {
  if (remoteName == nullptr) remoteName = "";
  NQR_TRACE("nqRPC:nqrGetFileFromServer: fetching %s", remoteName);
  if (!IsValid(cd)) return 0;
  std::string path = localFolder != nullptr ? localFolder : platform::TempFolder();
  path = platform::JoinPath(path, localName != nullptr ? localName : remoteName);
  if (path.size() >= kOutPathSize) {
    SetError(cd, 0, "The local path is too long", path.c_str());
    return 0;
  }
  try {
    if (Call(cd, "nqrSendFileToClient", "%s~~%s", remoteName,
             remoteFolder != nullptr ? remoteFolder : "-") == 0) {
      NQR_TRACE("nqRPC:nqrGetFileFromServer:failed");
      return 0;
    }
    std::string sizeField, crcField;
    if (!cd->cursor.NextString(sizeField) || !cd->cursor.NextString(crcField)) {
      SetError(cd, kMsgNoMoreArguments);
      NQR_TRACE("nqRPC:nqrGetFileFromServer:failed");
      return 0;
    }
    if (outPath != nullptr) std::memcpy(outPath, path.c_str(), path.size() + 1);
    if (ReceiveFile(cd, path, SignedField(sizeField), SignedField(crcField)) == 0) {
      NQR_TRACE("nqRPC:nqrGetFileFromServer:failed");
      return 0;
    }
    SendFramed(cd, "1~~");
    return 1;
  } catch (const NqrpcException& failure) {
    return HandleSocketFailure(failure);
  } catch (const ProtocolFailure& failure) {
    return HandleProtocolFailure(failure);
  }
}
