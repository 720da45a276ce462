#include "peers/server/frame_assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qorv::server {
namespace {

using Status = FrameAssembler::Status;

// Feeds `wire` in pieces of at most `piece` bytes, never more than Space() asks for;
// returns every status other than kNeedMore and the bodies taken. A too-large body
// is skipped when `skip`, else feeding stops there.
struct Fed {
  std::vector<Status> statuses;
  std::vector<std::string> bodies;
};
Fed Feed(FrameAssembler& assembler, std::string_view wire, size_t piece, bool skip = true) {
  Fed fed;
  while (!wire.empty()) {
    std::span<char> space = assembler.Space();
    size_t n = std::min({space.size(), piece, wire.size()});
    std::memcpy(space.data(), wire.data(), n);
    wire.remove_prefix(n);
    Status status = assembler.Commit(n);
    if (status == Status::kNeedMore) continue;
    fed.statuses.push_back(status);
    if (status == Status::kFrame) fed.bodies.push_back(assembler.TakeBody());
    if (status == Status::kTooLarge && skip) assembler.SkipBody();
    if (status == Status::kBadHeader || (status == Status::kTooLarge && !skip)) break;
  }
  return fed;
}

TEST(FrameAssembler, FramesInAnyPiecesAndNothingBeyondThem) {
  for (size_t piece : {1, 3, 10, 4096}) {
    FrameAssembler assembler(100);
    Fed fed = Feed(assembler, "0000000003abc0000000000", piece);
    EXPECT_EQ(fed.bodies, (std::vector<std::string>{"abc", ""})) << piece;
  }
  // Space never reaches past the frame: raw bytes after it stay in the socket.
  FrameAssembler assembler(100);
  ASSERT_EQ(assembler.Space().size(), 10u);
  std::memcpy(assembler.Space().data(), "0000000002", 10);
  ASSERT_EQ(assembler.Commit(10), Status::kNeedMore);
  EXPECT_EQ(assembler.Space().size(), 2u);
}

TEST(FrameAssembler, BodyGrowsWithWhatArrives) {
  FrameAssembler assembler(size_t{64} << 20);
  Feed(assembler, "0060000000" + std::string(22, 'x'), 4096);
  // A header announcing 60 MB costs at most one read piece more than what came.
  EXPECT_LE(assembler.Space().size(), 64u * 1024);
}

TEST(FrameAssembler, TooLargeIsSkippedOrEndsTheStream) {
  FrameAssembler skipping(5);
  Fed fed = Feed(skipping, "0000000008abcdefgh0000000001z", 3);
  EXPECT_EQ(fed.statuses, (std::vector<Status>{Status::kTooLarge, Status::kSkipped, Status::kFrame}));
  EXPECT_EQ(fed.bodies, std::vector<std::string>{"z"});
  EXPECT_EQ(skipping.announced(), 1u);

  FrameAssembler closing(5);
  fed = Feed(closing, "9999999999abc", 4096, /*skip=*/false);
  EXPECT_EQ(fed.statuses, std::vector<Status>{Status::kTooLarge});
  EXPECT_EQ(closing.announced(), 9999999999u);

  FrameAssembler bad(5);
  fed = Feed(bad, "00000000-1xxxx", 4096);
  EXPECT_EQ(fed.statuses, std::vector<Status>{Status::kBadHeader});
}

}  // namespace
}  // namespace qorv::server
