// A stopping server answers the request under way before it closes the connection.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "peers/server/tests/server_test_support.h"
#include "transport/codec/scrambler.h"

namespace qorv::server::testing {
namespace {

TEST(ServerStop, TheRequestUnderWayIsAnsweredThenTheConnectionCloses) {
  TestServer server;
  TestClient idle(server.port());
  TestClient client(server.port());
  // The login takes the password after "1": from here a worker holds the request.
  std::string hex = codec::ScrambleToHex("secret");
  ASSERT_EQ(client.Call("nqrLogin", "admin~~" + std::to_string(hex.size())), "1");

  std::jthread stopper([&server] { server.server().Stop(); });
  // The stop reaches every connection in one go: once the idle one has ended, the
  // busy one knows the server is stopping.
  ASSERT_TRUE(idle.Closed()) << "an idle connection ends at once";

  ASSERT_TRUE(client.SendRaw(hex));
  std::string result;
  ASSERT_TRUE(client.ReadFrame(result)) << "the request under way lost its answer";
  EXPECT_EQ(result, "1");
  EXPECT_TRUE(client.Closed()) << "no further request is served";
}

}  // namespace
}  // namespace qorv::server::testing
