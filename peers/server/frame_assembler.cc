/*
 * Works in two phases. Space first hands out the rest of the ten-byte header, then room for the
 * body. Commit counts the bytes and, at the tenth header byte, parses the length and switches to
 * the body phase. A skipped body cycles through one small buffer, and TakeBody or Reset returns to
 * the header phase.
 */
#include "peers/server/frame_assembler.h"

#include <algorithm>

#include "transport/codec/frame.h"

namespace qorv::server {

std::span<char> FrameAssembler::Space() {
  if (header_used_ < kHeaderSize) return {header_ + header_used_, kHeaderSize - header_used_};
  size_t wanted = announced_ - received_;
  if (skipping_) {
    // Skipped bytes overwrite the same buffer of at most 4096 bytes each time, while received_
    // still counts them toward the announced length.
    body_.resize(std::min(wanted, kSkipPiece));
    return {body_.data(), body_.size()};
  }
  size_t grow = std::min(wanted, kPiece);
  body_.resize(received_ + grow);
  return {body_.data() + received_, grow};
}

FrameAssembler::Status FrameAssembler::Commit(size_t count) {
  if (header_used_ < kHeaderSize) {
    header_used_ += count;
    if (header_used_ < kHeaderSize) return Status::kNeedMore;
    size_t length = 0;
    // Lengths above the codec's own maximum are refused like any other too-long
    // body; only a header that is not digits breaks the stream.
    codec::FrameHeaderStatus status = codec::ParseFrameHeader(header_, length);
    if (status == codec::FrameHeaderStatus::kNotDigits) return Status::kBadHeader;
    if (status == codec::FrameHeaderStatus::kTooLarge) {
      length = 0;
      // The header is all digits here, so it is summed by hand to keep the real length for
      // announced(). For example, "0099999999" gives 99999999.
      for (char c : header_) length = length * 10 + static_cast<size_t>(c - '0');
    }
    announced_ = length;
    received_ = 0;
    body_.clear();
    if (length > limit_) return Status::kTooLarge;
  } else {
    received_ += count;
    if (!skipping_) body_.resize(received_);
  }
  // A zero-length body completes as soon as the header does: received_ and announced_ are both 0,
  // so kFrame comes back with an empty body.
  if (received_ < announced_) return Status::kNeedMore;
  if (skipping_) {
    Reset();
    return Status::kSkipped;
  }
  return Status::kFrame;
}

std::string FrameAssembler::TakeBody() {
  std::string body = std::move(body_);
  Reset();
  return body;
}

void FrameAssembler::Reset() {
  header_used_ = 0;
  received_ = 0;
  skipping_ = false;
  body_.clear();
}

}  // namespace qorv::server
