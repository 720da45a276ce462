// Assembles one frame from the bytes a socket delivers, asking each time for no more
// than the frame still needs, so that bytes after it (a raw password, file data, the
// next request) stay in the socket for whoever reads next. The body grows with the
// bytes that arrive, never to what the header merely announces. No socket here.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace qorv::server {

class FrameAssembler {
 public:
  enum class Status {
    kNeedMore,   // give it more bytes
    kFrame,      // a whole body is ready: TakeBody
    kTooLarge,   // the header announces more than the limit: close, or SkipBody
    kSkipped,    // the body SkipBody asked to pass over has been read and dropped
    kBadHeader,  // the ten header bytes are not decimal digits
  };

  // `limit`: the longest body kept.
  explicit FrameAssembler(size_t limit) : limit_(limit) {}
  void set_limit(size_t limit) { limit_ = limit; }

  // Where the next received bytes go: at least one byte, at most what the frame
  // still needs. Valid until the next call of any member.
  std::span<char> Space();
  // Accounts for `count` bytes received into Space().
  Status Commit(size_t count);

  // After kTooLarge: reads the announced body and drops it (kSkipped at its end).
  void SkipBody() { skipping_ = true; }

  // The finished body; the assembler starts over with the next header.
  std::string TakeBody();
  // The length announced by the last header (for the text refusing a large one).
  size_t announced() const { return announced_; }
  // True once any byte of the current frame has arrived.
  bool started() const { return header_used_ > 0; }

 private:
  static constexpr size_t kHeaderSize = 10;
  static constexpr size_t kPiece = 64 * 1024;  // most a body grows by per read
  static constexpr size_t kSkipPiece = 4096;   // skipped bytes read at a time

  void Reset();

  size_t limit_;
  char header_[kHeaderSize] = {};
  size_t header_used_ = 0;
  size_t announced_ = 0;  // body length, once the header is complete
  size_t received_ = 0;   // body bytes received so far
  bool skipping_ = false;
  std::string body_;  // also where skipped bytes land
};

}  // namespace qorv::server
