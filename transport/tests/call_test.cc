// The remote call, login, versions, code page, display-response loop and the remote
// trace switch, byte by byte against a scripted peer.
#include "transport/nqrpc.h"

#include <atomic>
#include <string>
#include <vector>

#include "common/messages.h"
#include "transport/codec/scrambler.h"
#include "transport/testing_hooks.h"
#include "transport/tests/notifier_sink.h"
#include "transport/tests/transport_fixture.h"

namespace nqrpc_test {
namespace {

// Tests script the peer's side of every exchange, then drive the client export and check the
// frames the peer recorded.
class CallTest : public TransportTest {
 protected:
  // Starts `peer` (its script after the version exchange) and connects to it.
  ConnectDescr* Start(ScriptedPeer& peer) {
    // The peer starts before Connect so it is listening when the client connects; a null
    // descriptor fails the test but is still returned for the caller's ASSERT.
    peer.Start();
    ConnectDescr* cd = Connect(peer);
    EXPECT_NE(cd, nullptr);
    return cd;
  }
};

struct StatusCase {
  const char* reply;
  int result;
  std::string error;  // expected error text; "<11212>" stands for that message
};

class ReplyStatus : public CallTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ReplyStatus, DecidesResultAndErrorText) {
  const StatusCase& c = GetParam();
  ScriptedPeer peer;
  // Frame 0 is the version request made while connecting, so the call under test is frame 1.
  AnswerVersion(peer).ReadFrame().SendFrame(c.reply);
  ConnectDescr* cd = Start(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(nqrCall(cd, "nqsDoIt", "%s~~%d", "abc", 42), c.result);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().at(1), "nqsDoIt~~abc~~42");
  std::string expected = c.error;
  // A status other than 0 or 1 fails with message 11212 followed by the whole raw reply, here
  // "2~~x".
  if (expected == "<11212>") expected = common::MessageText(11212) + ": " + c.reply;
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)), expected);
}

// After status 1 the fields stay for the getters and the error is empty; after 0 the rest of the
// reply, separators kept, becomes the error text, so "0~~a~~b" gives "a~~b".
INSTANTIATE_TEST_SUITE_P(Replies, ReplyStatus,
                         ::testing::Values(StatusCase{"1", 1, ""}, StatusCase{"1~~x~~y", 1, ""},
                                           StatusCase{"0", 0, ""},
                                           StatusCase{"0~~No such user", 0, "No such user"},
                                           StatusCase{"0~~a~~b", 0, "a~~b"},
                                           StatusCase{"2~~x", 0, "<11212>"}));

TEST_F(CallTest, SuccessLeavesResultFieldsForTheGetters) {
  ScriptedPeer peer;
  // Two calls in a row, the second answered with a bare status and no fields.
  AnswerVersion(peer).ReadFrame().SendFrame("1~~abc~~42").ReadFrame().SendFrame("1");
  ConnectDescr* cd = Start(peer);
  ASSERT_EQ(nqrCall(cd, "nqsGet", nullptr), 1);
  char text[16];
  int number = 0;
  EXPECT_EQ(nqrGetNextArg_s(text, cd), 1);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(nqrGetNextArg_int(&number, cd), 1);
  EXPECT_EQ(number, 42);
  // A reply "1" alone: success without result fields.
  ASSERT_EQ(nqrCall(cd, "nqsGet", ""), 1);
  // No field is left, so the getter fails and sets message 11209.
  EXPECT_EQ(nqrGetNextArg_s(text, cd), 0);
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)), common::MessageText(11209));
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().at(1), "nqsGet");    // no format: the name alone
  EXPECT_EQ(peer.frames().at(2), "nqsGet~~");  // empty format: name and separator
}

TEST_F(CallTest, BusyServerGetsTheSameRequestAgain) {
  ScriptedPeer peer;
  AnswerVersion(peer);
  // Three busy replies with text after the marker and one with the marker alone each make the
  // client resend; the fifth request gets success, giving six frames with the version request.
  for (int i = 0; i < 3; ++i) peer.ReadFrame().SendFrame("0~~[60031] server busy");
  peer.ReadFrame().SendFrame("0~~[60031]").ReadFrame().SendFrame("1~~done");
  ConnectDescr* cd = Start(peer);
  EXPECT_EQ(nqrCall(cd, "nqsMove", "%d", 7), 1);
  ASSERT_TRUE(peer.WaitDone());
  std::vector<std::string> frames = peer.frames();
  ASSERT_EQ(frames.size(), 6u);
  // Every resend is identical to the first request, arguments included.
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], "nqsMove~~7");
}

TEST_F(CallTest, BusyMarkerIsComparedWithoutCase) {
  ScriptedPeer peer;
  // "[60031]x" still counts as busy and is resent; "[60032]" is an ordinary failure whose text
  // becomes both this descriptor's error and the latest error of any connection.
  AnswerVersion(peer).ReadFrame().SendFrame("0~~[60031]x").ReadFrame().SendFrame("0~~[60032]");
  ConnectDescr* cd = Start(peer);
  EXPECT_EQ(nqrCall(cd, "nqsMove", nullptr), 0);
  EXPECT_STREQ(nqrGetLastErrorC(cd), "[60032]");
  EXPECT_STREQ(nqrGetLastErrorC(nullptr), "[60032]");
}

TEST_F(CallTest, UnknownOrUnconnectedDescriptor) {
  // An address no descriptor occupies: the call fails before any I/O, with message 469 as the
  // error.
  EXPECT_EQ(nqrCall(reinterpret_cast<ConnectDescr*>(0x10), "nqsX", nullptr), 0);
  EXPECT_EQ(std::string(nqrGetLastErrorC(reinterpret_cast<ConnectDescr*>(0x10))),
            common::MessageText(469));
}

// The sink hears "InvalidSocket" once, whether only the request connection breaks
// (the call tells it) or the notification connection ends with it (both notice).
class LostConnection : public CallTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LostConnection, TellsTheSinkOnceAndThrows) {
  const bool notificationsEndToo = GetParam();
  // Shortens the notifier's waits a hundredfold so its thread notices the break quickly; the
  // divisor goes back to 1 at the end.
  nqrpc::testing::SetNotifierWaitDivisor(100);
  ScriptedPeer events;
  // The event peer holds back until released; in the "both" variant it then closes its connection
  // as well.
  events.WaitRelease();
  if (notificationsEndToo) events.Close();
  events.Start();
  ScriptedPeer peer;
  // The first exchange answers the notifier setup with the event peer's port; the second reads the
  // test call, releases the event peer and closes without replying.
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1~~" + std::to_string(events.port()))
      .ReadFrame()
      .Run([&events] { events.Release(); })
      .Close();
  ConnectDescr* cd = Start(peer);
  RecordingSink sink;
  ASSERT_EQ(nqrInitAdminClientNotifier(cd, &sink), 1);
  EXPECT_THROW(nqrCall(cd, "nqsX", nullptr), NqrConnectionLost);
  // The notifier thread ends and takes the descriptor with it.
  EXPECT_TRUE(WaitNoConnections());
  EXPECT_EQ(sink.events(), std::vector<Delivered>{Event(kNqrEventInvalidSocket)});
  nqrpc::testing::SetNotifierWaitDivisor(1);
}

INSTANTIATE_TEST_SUITE_P(Ends, LostConnection, ::testing::Values(false, true),
                         [](const auto& info) {
                           // Names the instances "request_only" and "both" instead of by parameter
                           // number.
                           return std::string(info.param ? "both" : "request_only");
                         });

TEST_F(CallTest, LostConnectionWithoutNotifierSetsSocketError) {
  ScriptedPeer peer;
  // The peer closes right after reading the call, so the client's receive sees the connection end.
  AnswerVersion(peer).ReadFrame().Close();
  ConnectDescr* cd = Start(peer);
  EXPECT_THROW(nqrCall(cd, "nqsX", nullptr), NqrConnectionLost);
  // The error text joins message 11227 with the text for socket code 10054.
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)),
            common::MessageText(11227) + ": " + common::ErrorTextForCode(10054));
  // Later calls on the dead connection fail the same way, never hang.
  EXPECT_THROW(nqrCall(cd, "nqsX", nullptr), NqrConnectionLost);
}

// ---- Login ----

TEST_F(CallTest, LoginWireOrder) {
  // The password travels as hex of its scrambled form, so its length is twice the scrambled size
  // of the 6-byte "secret"; the login frame carries that length.
  std::string hexLength = std::to_string(2 * codec::ScrambledSize(6));
  ScriptedPeer peer;
  // Order: login frame, the server's "1", the hex password as raw bytes without a frame, the login
  // result, then the client version call and its reply.
  AnswerVersion(peer)
      .ReadFrame()
      .SendFrame("1")
      .ReadRaw(2 * codec::ScrambledSize(6))
      .SendFrame("1")
      .ReadFrame()
      .SendFrame("1~~6.1");
  ConnectDescr* cd = Start(peer);
  EXPECT_EQ(nqrLogin(cd, "admin", "secret"), 1);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().at(1), "nqrLogin~~admin~~" + hexLength);
  std::string password;
  ASSERT_TRUE(codec::UnscrambleHex(peer.raws().at(0), password));
  EXPECT_EQ(password, "secret");
  EXPECT_EQ(peer.frames().at(2), "nqrSetClientVersion~~5.0");
  // The last 34 bytes are the framed client-version call, a ten-digit length plus its 24
  // characters, so nothing is sent after it.
  EXPECT_EQ(peer.stream().substr(peer.stream().size() - 34), Frame("nqrSetClientVersion~~5.0"));
}

TEST_F(CallTest, LoginRefusedWithReason) {
  ScriptedPeer peer;
  // An empty password still sends 18 hex bytes: 2 * (8 * (0 / 8 + 1) + 1).
  AnswerVersion(peer).ReadFrame().SendFrame("1").ReadRaw(18).SendFrame("0~~bad password");
  ConnectDescr* cd = Start(peer);
  EXPECT_EQ(nqrLogin(cd, "admin", ""), 0);
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)), common::MessageText(11220) + ": bad password");
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().size(), 2u);  // no client version after a refusal with text
}

TEST_F(CallTest, LoginZeroWithoutTextStillSendsTheClientVersion) {
  ScriptedPeer peer;
  // A bare "0" from the login still leads to the client version call; that call's own failure is
  // not checked here.
  AnswerVersion(peer).ReadFrame().SendFrame("1").ReadRaw(18).SendFrame("0").ReadFrame().SendFrame(
      "0~~not now");
  ConnectDescr* cd = Start(peer);
  EXPECT_EQ(nqrLogin(cd, "admin", ""), 0);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().at(2), "nqrSetClientVersion~~5.0");
}

TEST_F(CallTest, LoginWithEmptyUserSendsNothing) {
  ScriptedPeer peer;
  AnswerVersion(peer);
  ConnectDescr* cd = Start(peer);
  ASSERT_TRUE(peer.WaitDone());
  // The empty user fails before anything is sent; disconnecting then closes the peer so its whole
  // stream can be compared.
  EXPECT_EQ(nqrLogin(cd, "", "pw"), 0);
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)), common::MessageText(11221));
  nqrDisconnect(cd);
  ASSERT_TRUE(peer.WaitClosed());
  // Only the version request made while connecting ever reached the peer.
  EXPECT_EQ(peer.stream(), Frame("nqrGetServerVersion"));
}

// ---- Versions, code page, trace switch ----

TEST_F(CallTest, ClientVersion) {
  char out[8];
  EXPECT_EQ(nqrGetClientVersion(out), 4);
  EXPECT_STREQ(out, "5.0");
}

TEST_F(CallTest, LongVersionIsCutTo19Characters) {
  ScriptedPeer peer;
  // The server reports 23 characters; the 20-byte buffer receives the first 19 and a terminator.
  AnswerVersion(peer, "12345678901234567890123");
  ConnectDescr* cd = Start(peer);
  char version[20];
  nqrGetServerVersion(cd, version);
  EXPECT_STREQ(version, "1234567890123456789");
}

// The second query is answered from the value kept on the descriptor, so the peer sees one request
// after the version.
TEST_F(CallTest, ServerCodePageIsAskedOnce) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~1252");
  ConnectDescr* cd = Start(peer);
  int page = -5;
  EXPECT_EQ(nqrGetServerCodepage(cd, &page), 1);
  EXPECT_EQ(page, 1252);
  page = -5;
  EXPECT_EQ(nqrGetServerCodepage(cd, &page), 1);
  EXPECT_EQ(page, 1252);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().size(), 2u);
  EXPECT_EQ(peer.frames().at(1), "nqsGetServerCodepage");
}

TEST_F(CallTest, UnknownServerCodePageMeansTheLocalOne) {
  ScriptedPeer peer;
  // A code page the client does not know is reported as 0, the local one, still with result 1.
  AnswerVersion(peer).ReadFrame().SendFrame("1~~4711");
  ConnectDescr* cd = Start(peer);
  int page = -5;
  EXPECT_EQ(nqrGetServerCodepage(cd, &page), 1);
  EXPECT_EQ(page, 0);
}

TEST_F(CallTest, CodePageFailures) {
  int page = -5;
  // An unlisted descriptor still returns 1 with page 0; only a refusal from a connected server
  // returns 0.
  EXPECT_EQ(nqrGetServerCodepage(reinterpret_cast<ConnectDescr*>(0x20), &page), 1);
  EXPECT_EQ(page, 0);
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("0~~no");
  ConnectDescr* cd = Start(peer);
  EXPECT_EQ(nqrGetServerCodepage(cd, &page), 0);
  // The expected text keeps the double space exactly as the client writes it.
  EXPECT_STREQ(nqrGetLastErrorC(cd), "Can't Get  the ServerCodepage");
}

TEST_F(CallTest, RemoteTraceSwitch) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendFrame("1~~1").ReadFrame().SendFrame("1");
  ConnectDescr* cd = Start(peer);
  EXPECT_EQ(nqrGetTrace(cd), 1);
  EXPECT_EQ(nqrSetTrace(reinterpret_cast<unsigned long>(cd), 0), 1);
  ASSERT_TRUE(peer.WaitDone());
  // The trace query goes out with a trailing separator, the set call with its argument.
  EXPECT_EQ(peer.frames().at(1), "nqrGetTracing~~");
  EXPECT_EQ(peer.frames().at(2), "nqrSetTracing~~0");
}

// ---- Display-response loop ----

std::vector<std::string> g_displayed;
// Records each callback as "code|text|value" and answers code + 100, so each answer can be matched
// to its message.
int Display(int code, const char* text, unsigned long value) {
  g_displayed.push_back(std::to_string(code) + "|" + text + "|" + std::to_string(value));
  return code + 100;
}

struct DisplayCase {
  std::vector<std::string> messages;
  int result;
  std::vector<std::string> answers;  // frames the client sends back
  std::vector<std::string> shown;    // callback calls
  const char* error;
};

class DisplayLoop : public CallTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayLoop, AnswersUntilTheServerEnds) {
  const DisplayCase& c = GetParam();
  ScriptedPeer peer;
  AnswerVersion(peer);
  for (const std::string& message : c.messages) {
    peer.SendFrame(message);
    // The peer waits for an answer only after a full DisplayProc message; one containing "short"
    // lacks its fields and goes unanswered.
    if (message.rfind("DisplayProc~~", 0) == 0 && message.find("short") == std::string::npos) {
      peer.ReadFrame();
    }
  }
  ConnectDescr* cd = Start(peer);
  g_displayed.clear();
  EXPECT_EQ(nqrGetDisplayResponse(cd, Display), c.result);
  ASSERT_TRUE(peer.WaitDone());
  std::vector<std::string> frames = peer.frames();
  // Drops frame 0, the version request, leaving only the client's answers.
  std::vector<std::string> answers(frames.begin() + 1, frames.end());
  EXPECT_EQ(answers, c.answers);
  EXPECT_EQ(g_displayed, c.shown);
  EXPECT_STREQ(nqrGetLastErrorC(cd), c.error);
}

// A full message is shown and answered 103; a short one and "noise" are ignored; "quit_false"
// fails, any text after the colon becoming the error; a status 0 reply fails with its text.
INSTANTIATE_TEST_SUITE_P(
    Messages, DisplayLoop,
    ::testing::Values(
        DisplayCase{{"DisplayProc~~3~~copying~~77", "quit"}, 1, {"103"}, {"3|copying|77"}, ""},
        DisplayCase{{"DisplayProc~~short", "noise", "quit"}, 1, {}, {}, ""},
        DisplayCase{{"quit_false:disk full"}, 0, {}, {}, "disk full"},
        DisplayCase{{"quit_false"}, 0, {}, {}, ""},
        DisplayCase{{"0~~server failed"}, 0, {}, {}, "server failed"}));

TEST_F(CallTest, LongProgressMessageIsAnswered) {
  std::string text;
  while (text.size() < 3000) text += "0123456789";
  ScriptedPeer peer;
  // "quit" follows at once, so a client that leaves the message unanswered ends the
  // loop instead of waiting with the server.
  AnswerVersion(peer).SendFrame("DisplayProc~~5~~" + text + "~~9").SendFrame("quit").ReadFrame();
  ConnectDescr* cd = Start(peer);
  g_displayed.clear();
  EXPECT_EQ(nqrGetDisplayResponse(cd, Display), 1);
  ASSERT_TRUE(peer.WaitDone());
  // The answer is still 5 + 100 although the text was cut.
  EXPECT_EQ(peer.frames().at(1), "105");
  // The callback gets the text cut to the 1024-byte buffer and the value after it.
  EXPECT_EQ(g_displayed, std::vector<std::string>{"5|" + text.substr(0, 1023) + "|9"});
}

TEST_F(CallTest, DisplayLoopWithoutCallbackAnswersZero) {
  ScriptedPeer peer;
  AnswerVersion(peer).SendFrame("DisplayProc~~1~~x~~2").ReadFrame().SendFrame("quit");
  ConnectDescr* cd = Start(peer);
  // Without a callback each progress message is answered "0".
  EXPECT_EQ(nqrGetDisplayResponse(cd, nullptr), 1);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.frames().at(1), "0");
}

}  // namespace
}  // namespace nqrpc_test
