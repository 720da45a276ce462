/*
 * Tests frame encoding, header parsing and FrameReader. A frame is ten zero-padded decimal digits
 * giving the body length, followed by the body. The reader is fed arbitrary pieces and hands out
 * whole bodies with Next and raw bytes with TakeRaw. It stops for good at the first bad header.
 */
#include "transport/codec/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codec {
namespace {

TEST(FrameTest, EncodesTenDigitHeaderThenBody) {
  EXPECT_EQ(EncodeFrame(""), "0000000000");
  EXPECT_EQ(EncodeFrame("nqrGetServerVersion"), "0000000019nqrGetServerVersion");
  // kMaxFrameBody is 67108864, the largest length a header may carry.
  EXPECT_EQ(EncodeFrameHeader(kMaxFrameBody), "0067108864");
  EXPECT_EQ(EncodeFrame(std::string(5000, 'x')).substr(0, 10), "0000005000");
}

TEST(FrameTest, ParsesHeaders) {
  struct Case {
    const char* header;
    FrameHeaderStatus status;
    size_t length;
  };
  const Case kCases[] = {
      {"0000000000", FrameHeaderStatus::kOk, 0},
      {"0000000019", FrameHeaderStatus::kOk, 19},
      {"0067108864", FrameHeaderStatus::kOk, kMaxFrameBody},
      {"0067108865", FrameHeaderStatus::kTooLarge, 0},
      {"9999999999", FrameHeaderStatus::kTooLarge, 0},
      {"        12", FrameHeaderStatus::kNotDigits, 0},
      {"-000000001", FrameHeaderStatus::kNotDigits, 0},
      {"00000000x1", FrameHeaderStatus::kNotDigits, 0},
      {"1~~abc~~42", FrameHeaderStatus::kNotDigits, 0},
  };
  for (const Case& c : kCases) {
    size_t length = 12345;
    EXPECT_EQ(ParseFrameHeader(c.header, length), c.status) << c.header;
    // A failed parse leaves the length as it was.
    EXPECT_EQ(length, c.status == FrameHeaderStatus::kOk ? c.length : 12345) << c.header;
  }
  EXPECT_STREQ(FrameHeaderStatusText(FrameHeaderStatus::kNotDigits),
               "frame header is not ten decimal digits");
}

// Three frames, one of them empty, plus raw bytes after the second, fed in pieces of
// every size: the same bodies must come out whatever the cuts.
TEST(FrameReaderTest, PiecesOfEverySizeGiveTheSameBodies) {
  // Eighteen raw bytes sit between the first and second frames, outside any frame.
  const std::string wire = EncodeFrame("nqrLogin~~admin~~18") + "0123456789ABCDEF01" +
                           EncodeFrame("") + EncodeFrame(std::string(300, 'z'));
  for (size_t piece = 1; piece <= wire.size(); ++piece) {
    FrameReader reader;
    std::vector<std::string> bodies;
    std::string raw;
    std::string body;
    for (size_t at = 0; at < wire.size(); at += piece) {
      reader.Feed(std::string_view(wire).substr(at, piece));
      for (;;) {
        // The raw bytes must be taken before Next is tried again. Read as a header, "0123456789"
        // would mean 123456789, above the bound, and would fail the reader.
        if (bodies.size() == 1 && raw.empty()) {
          // TakeRaw gives false until all 18 bytes are buffered; after that the loop goes back to
          // Next.
          if (!reader.TakeRaw(18, raw)) break;
          continue;
        }
        if (!reader.Next(body)) break;
        bodies.push_back(body);
      }
    }
    ASSERT_EQ(bodies.size(), 3u) << "piece " << piece;
    EXPECT_EQ(bodies[0], "nqrLogin~~admin~~18");
    EXPECT_EQ(raw, "0123456789ABCDEF01");
    EXPECT_EQ(bodies[1], "");
    EXPECT_EQ(bodies[2], std::string(300, 'z'));
    EXPECT_EQ(reader.buffered(), 0u);
    EXPECT_FALSE(reader.failed());
  }
}

TEST(FrameReaderTest, IncompleteFrameWaits) {
  FrameReader reader;
  std::string body = "untouched";
  // Eight header digits, then the rest of the header and three of the five body bytes: still no
  // body.
  reader.Feed("00000000");
  EXPECT_FALSE(reader.Next(body));
  reader.Feed("05abc");
  EXPECT_FALSE(reader.Next(body));
  EXPECT_EQ(body, "untouched");
  reader.Feed("de");
  ASSERT_TRUE(reader.Next(body));
  EXPECT_EQ(body, "abcde");
}

TEST(FrameReaderTest, BadHeaderFailsForGood) {
  struct Case {
    const char* wire;
    FrameHeaderStatus status;
  };
  // "4000000000" is all digits but above the bound.
  const Case kCases[] = {{"00000x0005hello", FrameHeaderStatus::kNotDigits},
                         {"4000000000", FrameHeaderStatus::kTooLarge}};
  for (const Case& c : kCases) {
    FrameReader reader;
    std::string body;
    reader.Feed(EncodeFrame("ok"));
    reader.Feed(c.wire);
    ASSERT_TRUE(reader.Next(body));
    EXPECT_EQ(body, "ok");
    // The good frame before the bad header still comes out. After that the reader is failed and
    // ignores anything fed later.
    EXPECT_FALSE(reader.Next(body));
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.status(), c.status);
    reader.Feed(EncodeFrame("later"));
    EXPECT_FALSE(reader.Next(body));
    EXPECT_EQ(body, "ok");
  }
}

}  // namespace
}  // namespace codec
