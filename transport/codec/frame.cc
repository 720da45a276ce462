/*
 * Builds and parses the ten-digit length frames. FrameReader keeps received bytes in one buffer
 * with an offset to the first byte not yet taken. Next and TakeRaw advance that offset, while Feed
 * compacts the buffer before it appends.
 */
#include "transport/codec/frame.h"

namespace codec {

const char* FrameHeaderStatusText(FrameHeaderStatus status) {
  switch (status) {
    case FrameHeaderStatus::kOk:
      return "frame header is valid";
    case FrameHeaderStatus::kNotDigits:
      return "frame header is not ten decimal digits";
    case FrameHeaderStatus::kTooLarge:
      return "frame header announces a body larger than 64 MiB";
  }
  // Reached only for values outside the enum's three cases.
  return "frame header status unknown";
}

std::string EncodeFrameHeader(size_t length) {
  std::string header(kFrameHeaderSize, '0');
  // Fills digits from the right and leaves the zeros on the left: 1234 gives "0000001234".
  for (size_t i = kFrameHeaderSize; i > 0 && length > 0; --i) {
    header[i - 1] = static_cast<char>('0' + length % 10);
    length /= 10;
  }
  return header;
}

std::string EncodeFrame(std::string_view body) {
  std::string frame;
  frame.reserve(kFrameHeaderSize + body.size());
  frame += EncodeFrameHeader(body.size());
  frame += body;
  return frame;
}

FrameHeaderStatus ParseFrameHeader(const char* ten, size_t& length) {
  size_t value = 0;
  for (size_t i = 0; i < kFrameHeaderSize; ++i) {
    if (ten[i] < '0' || ten[i] > '9') return FrameHeaderStatus::kNotDigits;
    value = value * 10 + static_cast<size_t>(ten[i] - '0');  // at most 10^10 - 1: no overflow
  }
  if (value > kMaxFrameBody) return FrameHeaderStatus::kTooLarge;
  length = value;
  return FrameHeaderStatus::kOk;
}

void FrameReader::Feed(std::string_view bytes) {
  if (failed()) return;
  Compact();
  buffer_.append(bytes);
}

bool FrameReader::Next(std::string& body) {
  // The header is parsed again on each call and is not consumed until its whole body is buffered.
  if (failed() || buffered() < kFrameHeaderSize) return false;
  size_t length = 0;
  status_ = ParseFrameHeader(buffer_.data() + start_, length);
  if (failed()) return false;
  // With the 10 header bytes plus 3 bytes of a 5-byte body buffered, 3 < 5, so it waits for more.
  if (buffered() - kFrameHeaderSize < length) return false;
  body.assign(buffer_, start_ + kFrameHeaderSize, length);
  start_ += kFrameHeaderSize + length;
  return true;
}

bool FrameReader::TakeRaw(size_t count, std::string& out) {
  // Takes the bytes as they are, with no header; the caller decides when raw data follows.
  if (failed() || buffered() < count) return false;
  out.assign(buffer_, start_, count);
  start_ += count;
  return true;
}

// Drops taken bytes once they make up at least half the buffer, so feeding stays
// linear overall.
void FrameReader::Compact() {
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 0 && start_ >= buffer_.size() / 2) {
    // With 100 bytes buffered and 60 taken, the 60 are erased and the offset resets.
    buffer_.erase(0, start_);
    start_ = 0;
  }
}

}  // namespace codec
