// Framing of request and reply messages: ten ASCII decimal digits giving the body
// length, zero-padded on the left, then the body. Pure functions and a byte-fed
// reader; no sockets.
#ifndef TRANSPORT_CODEC_FRAME_H_
#define TRANSPORT_CODEC_FRAME_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace codec {

inline constexpr size_t kFrameHeaderSize = 10;
// Largest body we accept. A header announcing more is a protocol failure, never an
// allocation: a stray or hostile header cannot make us reserve gigabytes.
inline constexpr size_t kMaxFrameBody = size_t{64} * 1024 * 1024;

enum class FrameHeaderStatus {
  kOk,
  kNotDigits,  // the ten bytes are not all ASCII digits
  kTooLarge,   // the announced length exceeds kMaxFrameBody
};

// A short English text for a status ("frame header is not ten decimal digits", ...),
// for error messages and trace lines.
const char* FrameHeaderStatusText(FrameHeaderStatus status);

// Returns the ten-digit header for a body of `length` bytes ("%010d").
// REQUIRES: length <= kMaxFrameBody.
std::string EncodeFrameHeader(size_t length);

// Returns header and body in one buffer, ready for one send.
// REQUIRES: body.size() <= kMaxFrameBody (check with FrameBodyFits first).
std::string EncodeFrame(std::string_view body);

inline bool FrameBodyFits(size_t length) {
  return length <= kMaxFrameBody;
}

// Decodes the kFrameHeaderSize bytes at `ten`. On kOk sets `length` to the body length
// ("0000000000" is an empty body); otherwise leaves `length` untouched.
FrameHeaderStatus ParseFrameHeader(const char* ten, size_t& length);

// Incremental reader: feed received bytes in pieces of any size, take whole bodies
// as they complete. After a bad header the reader is failed for good: Feed ignores
// input and Next returns false; status() says why.
class FrameReader {
 public:
  // Appends received bytes. Ignored once the reader has failed.
  void Feed(std::string_view bytes);

  // Moves the next complete body into `body` and returns true; returns false (body
  // untouched) when no whole frame is buffered yet or the reader has failed.
  bool Next(std::string& body);

  // Takes exactly `count` unframed bytes (a raw password or file data that a frame
  // announced) into `out`; false (out untouched) until that many are buffered.
  bool TakeRaw(size_t count, std::string& out);

  bool failed() const { return status_ != FrameHeaderStatus::kOk; }
  FrameHeaderStatus status() const { return status_; }

  // Bytes fed but not yet taken.
  size_t buffered() const { return buffer_.size() - start_; }

 private:
  void Compact();

  std::string buffer_;
  size_t start_ = 0;  // first byte not yet taken
  FrameHeaderStatus status_ = FrameHeaderStatus::kOk;
};

}  // namespace codec

#endif  // TRANSPORT_CODEC_FRAME_H_
