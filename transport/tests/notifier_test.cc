// The event notifier: batches of event lines from a scripted notification peer, the
// sink's deliveries, holding events back during a remote call, and the end of the
// notification connection. Waits are shortened a hundredfold.
#include "transport/nqrpc.h"

#include <string>
#include <vector>

#include "common/messages.h"
#include "transport/descriptor.h"
#include "transport/testing_hooks.h"
#include "transport/tests/notifier_sink.h"
#include "transport/tests/transport_fixture.h"

namespace nqrpc_test {
namespace {

class NotifierTest : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    nqrpc::testing::SetNotifierWaitDivisor(100);
  }
  void TearDown() override {
    TransportTest::TearDown();
    WaitNoConnections();
    nqrpc::testing::SetNotifierWaitDivisor(1);
  }
  // The request peer answering the version and the notification port of `events`.
  static ScriptedPeer& AnswerPort(ScriptedPeer& peer, const ScriptedPeer& events) {
    return AnswerVersion(peer).ReadFrame().SendFrame("1~~" + std::to_string(events.port()));
  }
  // Starts `events` and `peer` (the port answered after the version, then the rest
  // of its script), connects and starts the notifier. Null when that fails.
  ConnectDescr* StartNotifier(ScriptedPeer& events, ScriptedPeer& peer, RecordingSink& sink) {
    events.Start();
    peer.Start();
    ConnectDescr* cd = Connect(peer);
    if (cd == nullptr || nqrInitAdminClientNotifier(cd, &sink) != 1) return nullptr;
    return cd;
  }
};

struct BatchCase {
  const char* name;
  std::string batch;
  std::vector<Delivered> delivered;
};

class Batches : public NotifierTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(Batches, DeliverWhatTheLibraryNotifierShould) {
  const BatchCase& c = GetParam();
  ScriptedPeer events;
  events.SendRaw(c.batch);
  ScriptedPeer peer;
  AnswerPort(peer, events);
  RecordingSink sink;
  ConnectDescr* cd = StartNotifier(events, peer, sink);
  ASSERT_NE(cd, nullptr);
  ASSERT_TRUE(sink.WaitFor(c.delivered.size()));
  EXPECT_EQ(nqrDisconnect(cd), 1);
  ASSERT_TRUE(WaitNoConnections());
  EXPECT_EQ(sink.events(), c.delivered);  // nothing more, and no "InvalidSocket"
  EXPECT_EQ(peer.frames().at(1), "nqrOpenNotificationPort");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Batches,
    ::testing::Values(
        BatchCase{
            "duplicates", "user_created\nuser_created\nuser_deleted\n", {Event(23), Event(22)}},
        BatchCase{"skipped", "newactivity\nnewconnection\norganization_created\n", {Event(25)}},
        BatchCase{"tab_and_code_page", "user_modified\tSales\t1252\n", {Text(1, L"Sales")}},
        BatchCase{
            "code_page_converts", "user_modified\tM\xfcller\t1252\n", {Text(1, L"M\u00fcller")}},
        BatchCase{"text_without_code_page", "user_name_change\tnew name\n", {Text(9, L"new name")}},
        // The rest of the line may still come: nothing of it is delivered yet.
        BatchCase{"unfinished_line_waits", "user_created\nuser_del", {Event(23)}},
        BatchCase{"unknown_name", "something_else\n", {Event(20)}},
        // Three delivered lines are remembered per batch; a fourth is not.
        BatchCase{"three_remembered",
                  "a\nb\nc\nd\nd\na\n",
                  {Event(20), Event(20), Event(20), Event(20), Event(20)}}),
    [](const auto& info) { return std::string(info.param.name); });

// TCP may cut a burst anywhere: every cut delivers the same events, whole and in order.
TEST_F(NotifierTest, BurstCutAnywhereIsDeliveredWhole) {
  nqrpc::testing::SetNotifierWaitDivisor(1000);
  const std::string burst = "user_created\nuser_modified\tSales\t1252\norganization_deleted\n";
  const std::vector<Delivered> expected = {Event(23), Text(1, L"Sales"), Event(24)};
  for (size_t cut = 1; cut < burst.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut));
    ScriptedPeer events;
    events.SendRaw(burst.substr(0, cut))
        .Run([] { usleep(20 * 1000); })  // the client reads the first piece alone
        .SendRaw(burst.substr(cut));
    ScriptedPeer peer;
    AnswerPort(peer, events);
    RecordingSink sink;
    ConnectDescr* cd = StartNotifier(events, peer, sink);
    ASSERT_NE(cd, nullptr);
    EXPECT_TRUE(sink.WaitFor(expected.size()));
    EXPECT_TRUE(events.WaitDone());
    EXPECT_EQ(nqrDisconnect(cd), 1);
    ASSERT_TRUE(WaitNoConnections());
    EXPECT_EQ(sink.events(), expected);
  }
}

TEST_F(NotifierTest, RefusedEventIsOfferedAgain) {
  RecordingSink sink;  // outlives the peers, whose end the notifier may still report
  sink.Refuse(2);
  ScriptedPeer events;
  events.SendRaw("clientconfigchanged\tcfg\n");
  ScriptedPeer peer;
  AnswerPort(peer, events);
  ASSERT_NE(StartNotifier(events, peer, sink), nullptr);
  ASSERT_TRUE(sink.WaitFor(1));
  EXPECT_EQ(sink.refused(), 2);
  EXPECT_EQ(sink.events().at(0), Text(2, L"cfg"));
}

// The token given with the port is the first line of the notification connection;
// an older server gives none and hears nothing.
TEST_F(NotifierTest, TokenFromThePortReplyIsTheFirstLine) {
  for (std::string token : {"0A1B2C3D", ""}) {
    ScriptedPeer events;
    if (!token.empty()) events.ReadRaw(token.size() + 1);
    events.SendRaw("user_created\n");
    ScriptedPeer peer;
    std::string reply = "1~~" + std::to_string(events.port());
    if (!token.empty()) reply += "~~" + token;
    AnswerVersion(peer).ReadFrame().SendFrame(reply);
    events.Start();
    peer.Start();
    ConnectDescr* cd = Connect(peer);
    ASSERT_NE(cd, nullptr);
    RecordingSink sink;
    ASSERT_EQ(nqrInitAdminClientNotifier(cd, &sink), 1);
    ASSERT_TRUE(sink.WaitFor(1)) << token;
    EXPECT_EQ(sink.events().at(0), Event(23));
    EXPECT_EQ(nqrDisconnect(cd), 1);
    ASSERT_TRUE(WaitNoConnections());
    EXPECT_EQ(events.stream(), token.empty() ? "" : token + "\n");
  }
}

TEST_F(NotifierTest, EventsWaitWhileACallIsInProgress) {
  RecordingSink sink;
  ScriptedPeer events;
  events.WaitRelease().SendRaw("user_created\n");
  ScriptedPeer peer;
  AnswerPort(peer, events)
      .ReadFrame()
      .Run([&events, &sink] {
        events.Release();
        usleep(150 * 1000);   // long enough for the event to arrive while the call waits
        sink.inCall = false;  // the reply goes out now
      })
      .SendFrame("1");
  ConnectDescr* cd = StartNotifier(events, peer, sink);
  ASSERT_NE(cd, nullptr);
  sink.inCall = true;
  EXPECT_EQ(nqrCall(cd, "nqsSlow", nullptr), 1);
  ASSERT_TRUE(sink.WaitFor(1));
  EXPECT_EQ(sink.events().at(0), Event(23));
  EXPECT_FALSE(sink.events().at(0).duringCall);
}

TEST_F(NotifierTest, EndlessLineIsNotHeldWithoutLimit) {
  ScriptedPeer events;
  events.SendRaw(std::string(70 * 1024, 'x'));
  ScriptedPeer peer;
  AnswerPort(peer, events);
  RecordingSink sink;
  ConnectDescr* cd = StartNotifier(events, peer, sink);
  ASSERT_NE(cd, nullptr);
  ASSERT_TRUE(sink.WaitFor(1));
  EXPECT_TRUE(events.WaitDone());
  EXPECT_EQ(nqrDisconnect(cd), 1);
  ASSERT_TRUE(WaitNoConnections());
  EXPECT_EQ(sink.events(), std::vector<Delivered>{Event(kNqrEventUnknown)});
}

// The server ending the stream ends the descriptor; a last line without its line
// feed is all it will send, and is delivered before "InvalidSocket".
TEST_F(NotifierTest, ServerClosingTheNotificationEndsTheDescriptor) {
  struct Case {
    const char* stream;
    std::vector<Delivered> delivered;
  };
  const Case kCases[] = {
      {"user_created\n", {Event(23), Event(kNqrEventInvalidSocket)}},
      {"user_created\nuser_deleted", {Event(23), Event(22), Event(kNqrEventInvalidSocket)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stream);
    ScriptedPeer events;
    events.SendRaw(c.stream).Close();
    ScriptedPeer peer;
    AnswerPort(peer, events);
    RecordingSink sink;
    ASSERT_NE(StartNotifier(events, peer, sink), nullptr);
    ASSERT_TRUE(WaitNoConnections());
    EXPECT_EQ(sink.events(), c.delivered);
    EXPECT_TRUE(peer.WaitClosed());  // the request connection was closed too
  }
}

TEST_F(NotifierTest, UnreachableNotificationPortLeavesADescriptorThatDisconnects) {
  int deadPort;
  {
    ScriptedPeer gone;
    deadPort = gone.port();
  }
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~" + std::to_string(deadPort));
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  RecordingSink sink;
  EXPECT_EQ(nqrInitAdminClientNotifier(cd, &sink), 1);  // the thread did start
  // The thread sets the error text before it lets go of the descriptor; reading the
  // text while the thread may still write it would be a race of its own.
  for (int i = 0; i < 500 && cd->notifierThread.load(); ++i) usleep(2000);
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)), common::ErrorTextForCode(10061));
  EXPECT_EQ(nqrDisconnect(cd), 1);
  EXPECT_EQ(nqrGetNrOfMadeConnections(), 0);
  EXPECT_TRUE(sink.events().empty());
}

TEST_F(NotifierTest, StartNeedsAValidDescriptorAndASink) {
  RecordingSink sink;
  EXPECT_EQ(nqrInitAdminClientNotifier(reinterpret_cast<ConnectDescr*>(0x30), &sink), 0);
  EXPECT_EQ(std::string(nqrGetLastErrorC(nullptr)), common::MessageText(11205));
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("0~~no notifications");
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  EXPECT_EQ(nqrInitAdminClientNotifier(cd, nullptr), 0);
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)), common::MessageText(11205));
  EXPECT_EQ(nqrInitAdminClientNotifier(cd, &sink), 0);  // the server refused the port
  EXPECT_STREQ(nqrGetLastErrorC(cd), "no notifications");
  EXPECT_EQ(nqrTerminateNotifier(cd), 0);  // none runs
}

struct NameCase {
  const char* name;
  int code;
};
class EventNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(EventNames, Translate) {
  EXPECT_EQ(nqrTranslateEvent(GetParam().name), GetParam().code);
}
INSTANTIATE_TEST_SUITE_P(Table, EventNames,
                         ::testing::Values(NameCase{"organizationchanged", 0},
                                           NameCase{"invalid_user", 17},
                                           NameCase{"InvalidSocket", 19},
                                           NameCase{"invalidsocket", 20},
                                           NameCase{"serverconfigchanged", 21},
                                           NameCase{"organization_created", 25}, NameCase{"", 20}));

}  // namespace
}  // namespace nqrpc_test
