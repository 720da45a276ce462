// The command-line program's copy of the transport: its notifier delivers every line,
// without skipping, duplicate check or busy flag.
#include "transport/nqrpc.h"

#include "transport/testing_hooks.h"
#include "transport/tests/notifier_sink.h"
#include "transport/tests/transport_fixture.h"

namespace nqrpc_test {
namespace {

class CliNotifierTest : public TransportTest {};

TEST_F(CliNotifierTest, DeliversEveryLine) {
  nqrpc::testing::SetNotifierWaitDivisor(100);
  ScriptedPeer events;
  events.SendRaw("user_created\nuser_created\nnewactivity\nnewconnection\nuser_deleted\n");
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~" + std::to_string(events.port()));
  events.Start();
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  RecordingSink sink;
  ASSERT_EQ(nqrInitAdminClientNotifier(cd, &sink), 1);
  ASSERT_TRUE(sink.WaitFor(5));
  EXPECT_EQ(nqrDisconnect(cd), 1);
  ASSERT_TRUE(WaitNoConnections());
  EXPECT_EQ(sink.events(),
            (std::vector<Delivered>{Event(23), Event(23), Event(4), Event(3), Event(22)}));
  nqrpc::testing::SetNotifierWaitDivisor(1);
}

}  // namespace
}  // namespace nqrpc_test
