// The frame reader fed in pieces whose sizes the fuzzer picks, with frame and raw
// takes interleaved, checked against a plain model of the same byte stream: whatever
// the piece sizes, the reader must hand out exactly the frames and raw bytes the
// stream holds, and fail for good at the first bad header.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/check.h"
#include "transport/codec/frame.h"

namespace {

// The stream as one string and a read position: what a reader must produce.
struct Model {
  std::string bytes;
  size_t pos = 0;
  bool failed = false;

  bool Next(std::string& body) {
    if (failed || bytes.size() - pos < codec::kFrameHeaderSize) return false;
    size_t length = 0;
    for (size_t i = 0; i < codec::kFrameHeaderSize; ++i) {
      char c = bytes[pos + i];
      if (c < '0' || c > '9') {
        failed = true;
        return false;
      }
      length = length * 10 + static_cast<size_t>(c - '0');
    }
    if (length > codec::kMaxFrameBody) {
      failed = true;
      return false;
    }
    if (bytes.size() - pos - codec::kFrameHeaderSize < length) return false;
    body = bytes.substr(pos + codec::kFrameHeaderSize, length);
    pos += codec::kFrameHeaderSize + length;
    return true;
  }

  bool TakeRaw(size_t count, std::string& out) {
    if (failed || bytes.size() - pos < count) return false;
    out = bytes.substr(pos, count);
    pos += count;
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  codec::FrameReader reader;
  Model model;
  while (provider.remaining_bytes() > 0) {
    switch (provider.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: {  // a piece of the stream arrives
        std::string piece =
            provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange<size_t>(0, 64));
        reader.Feed(piece);
        if (!model.failed) model.bytes += piece;
        break;
      }
      case 1: {  // take every whole frame buffered
        for (;;) {
          std::string got = "untouched", want;
          bool a = reader.Next(got);
          bool b = model.Next(want);
          FUZZ_CHECK(a == b);
          if (!a) {
            FUZZ_CHECK(got == "untouched");
            break;
          }
          FUZZ_CHECK(got == want);
        }
        FUZZ_CHECK(reader.failed() == model.failed);
        break;
      }
      case 2: {  // take raw bytes that a frame announced
        size_t count = provider.ConsumeIntegralInRange<size_t>(0, 40);
        std::string got = "untouched", want;
        bool a = reader.TakeRaw(count, got);
        bool b = model.TakeRaw(count, want);
        FUZZ_CHECK(a == b);
        FUZZ_CHECK(a ? got == want : got == "untouched");
        break;
      }
    }
    if (!model.failed) FUZZ_CHECK(reader.buffered() == model.bytes.size() - model.pos);
  }
  // Also the pure header parser on the first ten bytes, and a round trip of the encoder.
  if (size >= codec::kFrameHeaderSize) {
    size_t length = 12345;
    codec::FrameHeaderStatus status =
        codec::ParseFrameHeader(reinterpret_cast<const char*>(data), length);
    if (status == codec::FrameHeaderStatus::kOk) {
      FUZZ_CHECK(codec::EncodeFrameHeader(length) ==
                 std::string(reinterpret_cast<const char*>(data), 10));
    } else {
      FUZZ_CHECK(length == 12345);
      FUZZ_CHECK(codec::FrameHeaderStatusText(status) != nullptr);
    }
  }
  return 0;
}
