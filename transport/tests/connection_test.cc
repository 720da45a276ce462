// Connections, framing and the argument getters, against a scripted peer.
#include "transport/nqrpc.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/messages.h"
#include "trace/nqtrace.h"
#include "transport/testing_hooks.h"
#include "transport/tests/transport_fixture.h"

namespace nqrpc_test {
namespace {

// Sizes collected by RecordAsked. The observer hook takes a plain function, so the sizes live in a
// global, and each use clears it first.
std::vector<size_t> g_asked;
// Stores the size asked for in each receive call, in order. The second argument is ignored.
void RecordAsked(size_t asked, size_t) {
  g_asked.push_back(asked);
}

class ConnectionTest : public TransportTest {};

// Connecting sends a "nqrGetServerVersion" frame straight away and keeps the reply's text as the
// version. The peer runs on its own thread, so WaitDone comes before its stream is checked.
TEST_F(ConnectionTest, ConnectAsksTheServerVersion) {
  ScriptedPeer peer;
  AnswerVersion(peer, "7.1.2");
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.stream(), Frame("nqrGetServerVersion"));
  char version[20];
  EXPECT_EQ(nqrGetServerVersion(cd, version), 0);
  EXPECT_STREQ(version, "7.1.2");
  EXPECT_EQ(nqrGetNrOfMadeConnections(), 1);
}

TEST_F(ConnectionTest, VersionIsUnknownWhenTheServerRefuses) {
  ScriptedPeer peer;
  // The reply starts with "0", which counts as a refusal, so the version text becomes "<unknown>".
  peer.ReadFrame().SendFrame("0~~no");
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char version[20];
  nqrGetServerVersion(cd, version);
  EXPECT_STREQ(version, "<unknown>");
}

// A descriptor is looked up by host text compared without regard to letter case, and the port is
// not compared. A later connect to the same host hands back the first descriptor with no new
// socket, so the peer sees one accept and one version request.
TEST_F(ConnectionTest, SameHostInAnyLetterCaseReusesTheDescriptor) {
  ScriptedPeer peer;
  AnswerVersion(peer);
  peer.Start();
  ConnectDescr* cd = Connect(peer, "localhost");
  ASSERT_NE(cd, nullptr);
  ASSERT_TRUE(peer.WaitDone());
  // Another port too: the host text alone decides.
  EXPECT_EQ(nqrConnect("LocalHost", peer.port() + 1), cd);
  EXPECT_EQ(nqrConnect("LOCALHOST", peer.port()), cd);
  EXPECT_EQ(nqrGetNrOfMadeConnections(), 1);
  EXPECT_EQ(peer.accepted(), 1);
  EXPECT_EQ(peer.stream(), Frame("nqrGetServerVersion"));
}

TEST_F(ConnectionTest, RefusedConnectGivesNullAndTheProcessWideError) {
  int port;
  {
    // The peer closes its listener when this scope ends, so connecting to its old port is refused.
    ScriptedPeer closed;  // a port that nobody listens on any more
    port = closed.port();
  }
  // A failed connect has no descriptor, so its error is read through nqrGetLastErrorC(nullptr).
  // The made-connection count stays at zero.
  EXPECT_EQ(nqrConnect("127.0.0.1", port), nullptr);
  EXPECT_EQ(std::string(nqrGetLastErrorC(nullptr)), common::ErrorTextForCode(10061));
  EXPECT_EQ(nqrGetNrOfMadeConnections(), 0);
}

TEST_F(ConnectionTest, PortsOutsideTheSixteenBitRangeAreRefused) {
  ScriptedPeer peer;
  // peer.port() + 65536 would come back to the peer's own port if it were cut to 16 bits;
  // accepted() == 0 below shows it was rejected, not wrapped.
  for (int port : {0, -1, peer.port() + 65536, 99999}) {
    EXPECT_EQ(nqrConnect("127.0.0.1", port), nullptr) << port;
    EXPECT_EQ(std::string(nqrGetLastErrorC(nullptr)), common::ErrorTextForCode(10049)) << port;
  }
  EXPECT_EQ(peer.accepted(), 0);
  EXPECT_EQ(nqrGetNrOfMadeConnections(), 0);
}

TEST_F(ConnectionTest, UnknownHostGivesNull) {
  // The ".invalid" top-level name is reserved and never resolves, so only a non-empty error text
  // is expected, not a particular one.
  EXPECT_EQ(nqrConnect("no-such-host.invalid", 1900), nullptr);
  EXPECT_STRNE(nqrGetLastErrorC(nullptr), "");
}

// The first disconnect returns 1, closes the socket and lowers the count. A second disconnect of
// the same pointer returns 0, and the error can still be read through that pointer.
TEST_F(ConnectionTest, DisconnectDestroysAndClosesOnce) {
  ScriptedPeer peer;
  AnswerVersion(peer);
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(nqrDisconnect(cd), 1);
  EXPECT_TRUE(peer.WaitClosed());
  EXPECT_EQ(nqrGetNrOfMadeConnections(), 0);
  EXPECT_EQ(nqrDisconnect(cd), 0);
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)), common::MessageText(469));
}

// No responder was started, so every thread and parameter query finds nothing and termination
// reports 0.
TEST_F(ConnectionTest, ResponderQueriesFindNothing) {
  EXPECT_EQ(nqrIsThreadRunning(0), 0);
  EXPECT_EQ(nqrIsThreadRunning(1234), 0);
  EXPECT_EQ(nqrGetConnectionParams(0), nullptr);
  EXPECT_EQ(nqrGetConnectionParams(99), nullptr);
  EXPECT_EQ(nqrTerminateResponder(), 0);
}

// The peer reads one frame after the version request, so any extra bytes from the empty text or
// the zero and negative binary lengths would show up in the stream. "hello~~world" is 12
// characters, hence the header 0000000012.
TEST_F(ConnectionTest, FramedSendIsOneFrameAndEmptyTextSendsNothing) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame();
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  nqrSendMessageC("", cd);
  nqrSendMessageC("hello~~world", cd);
  // A length of 0 or below sends nothing at all.
  nqrSendMessageBin("raw", 0, cd);
  nqrSendMessageBin("raw", -5, cd);
  ASSERT_TRUE(peer.WaitDone());
  nqrDisconnect(cd);
  ASSERT_TRUE(peer.WaitClosed());
  EXPECT_EQ(peer.stream(), Frame("nqrGetServerVersion") + "0000000012hello~~world");
}

TEST_F(ConnectionTest, TraceLinesGoThroughTheTraceLibrary) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().ReadRaw(3);
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  std::string file = (folder() / "trace.log").string();
  // Tracing writes through the nqt library's trace file. The text send logs the framed bytes
  // followed by the descriptor, and the binary send logs its byte count.
  nqtSetTraceFile(file.c_str());
  nqtSetTrace(1);
  nqrSendMessageC("hello", cd);
  nqrSendMessageBin("raw", 3, cd);
  nqtSetTrace(0);
  ASSERT_TRUE(peer.WaitDone());
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("nqRPC:nqrSendMessage: 0000000005hello,CD: "), std::string::npos) << text;
  EXPECT_NE(text.find("nqRPC:nqrSendMessageBin: sending 3 bytes"), std::string::npos) << text;
}

TEST_F(ConnectionTest, RawSendPutsTheBytesAsTheyAre) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadRaw(5);
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  // The binary send adds no length header and keeps the embedded NUL, so the peer reads exactly
  // five bytes.
  nqrSendMessageBin("ab\0cd", 5, cd);
  ASSERT_TRUE(peer.WaitDone());
  EXPECT_EQ(peer.raws().at(0), std::string("ab\0cd", 5));
}

struct PieceCase {
  size_t length;
  // Expected sizes after the ten-byte header. 5000 is read as 2023 + 2023 + 954.
  std::vector<size_t> asked;  // recv sizes asked for after the header
};

class FramePieces : public ConnectionTest, public ::testing::WithParamInterface<PieceCase> {};

// Every body read asks for the header's ten bytes first, then for at most 2023 bytes at a time
// until the announced length is in. A zero-length body asks for nothing more.
TEST_P(FramePieces, BodyIsReadInPiecesOf2023) {
  const PieceCase& c = GetParam();
  std::string body(c.length, 'x');
  ScriptedPeer peer;
  AnswerVersion(peer).SendFrame(body);
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  ASSERT_TRUE(peer.WaitDone());
  g_asked.clear();
  // The observer is set only around this one receive, so the version exchange during Connect is
  // not recorded.
  nqrpc::testing::SetRecvObserver(RecordAsked);
  // The buffer holds the body plus its terminating NUL. The '?' fill would show through if the
  // terminator were missing.
  std::vector<char> dst(c.length + 1, '?');
  nqrReceiveMessageC(dst.data(), cd);
  nqrpc::testing::SetRecvObserver(nullptr);
  EXPECT_EQ(std::string(dst.data()), body);
  std::vector<size_t> expected = {10};
  expected.insert(expected.end(), c.asked.begin(), c.asked.end());
  EXPECT_EQ(g_asked, expected);
}

INSTANTIATE_TEST_SUITE_P(Lengths, FramePieces,
                         ::testing::Values(PieceCase{0, {}}, PieceCase{1, {1}},
                                           PieceCase{2023, {2023}},
                                           PieceCase{5000, {2023, 2023, 954}}));

// A bounded receive keeps size - 1 bytes plus a NUL, so a 5-byte buffer gets "abcd". The remaining
// "efghij" is still read off the socket, which is why the next call starts cleanly at "next".
TEST_F(ConnectionTest, BoundedReceiveCutsTheBody) {
  ScriptedPeer peer;
  AnswerVersion(peer).SendFrame("abcdefghij").SendFrame("next");
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  char small[5] = {'?', '?', '?', '?', '?'};
  EXPECT_EQ(nqrReceiveMessageN(small, sizeof small, cd), 1);
  EXPECT_STREQ(small, "abcd");
  char rest[16];
  EXPECT_EQ(nqrReceiveMessageN(rest, sizeof rest, cd), 1);
  EXPECT_STREQ(rest, "next");  // the cut body was still read whole
}

TEST_F(ConnectionTest, PendingBytesShowAWaitingReplyWithoutReadingIt) {
  ScriptedPeer peer;
  // WaitRelease holds the peer's socket open after its reply, so the connection cannot close while
  // the pending count is checked.
  AnswerVersion(peer).ReadFrame().SendFrame("1~~PC").WaitRelease();
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(nqrGetPendingBytes(cd), 0);
  nqrSendMessageC("nqsGetComputerName", cd);
  int waiting = 0;
  // Polls for up to 200 × 10 ms, because the reply arrives asynchronously. nqrGetPendingBytes only
  // peeks and consumes nothing.
  for (int look = 0; look < 200 && waiting == 0; ++look) {
    waiting = nqrGetPendingBytes(cd);
    if (waiting == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(waiting, 15);  // ten header digits and "1~~PC", still unread
  char reply[16];
  EXPECT_EQ(nqrReceiveMessageN(reply, sizeof reply, cd), 1);
  EXPECT_STREQ(reply, "1~~PC");
  // An unknown descriptor reports 0 pending bytes rather than failing.
  EXPECT_EQ(nqrGetPendingBytes(reinterpret_cast<ConnectDescr*>(0x1234)), 0);
  peer.Release();
  nqrDisconnect(cd);
}

// With an unknown descriptor, the C receive writes empty text, the bounded receive returns 0, and
// a send does nothing.
TEST_F(ConnectionTest, InvalidDescriptorReceivesEmptyText) {
  ConnectDescr* bogus = reinterpret_cast<ConnectDescr*>(0x1234);
  char dst[8] = "xxxxxxx";
  nqrReceiveMessageC(dst, bogus);
  EXPECT_STREQ(dst, "");
  EXPECT_EQ(nqrReceiveMessageN(dst, sizeof dst, bogus), 0);
  nqrSendMessageC("ignored", bogus);  // nothing happens
}

struct BadHeaderCase {
  const char* bytes;
  const char* why;
};

class BadHeaders : public ConnectionTest, public ::testing::WithParamInterface<BadHeaderCase> {};

// The header must be ten decimal digits naming at most 64 MiB. Anything else makes nqrCall return
// 0 with a "Protocol error" text and closes the connection, instead of reading the body.
TEST_P(BadHeaders, AreAProtocolFailureNotAnAllocation) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendRaw(GetParam().bytes);
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(nqrCall(cd, "nqsSomething", nullptr), 0);
  EXPECT_NE(std::string(nqrGetLastErrorC(cd)).find("Protocol error"), std::string::npos)
      << GetParam().why << ": " << nqrGetLastErrorC(cd);
  EXPECT_TRUE(peer.WaitClosed());  // the connection was shut down
}

INSTANTIATE_TEST_SUITE_P(Headers, BadHeaders,
                         ::testing::Values(BadHeaderCase{"00000000x1", "not digits"},
                                           BadHeaderCase{"     12345", "blanks"},
                                           BadHeaderCase{"9999999999", "beyond 64 MiB"},
                                           BadHeaderCase{"0067108865", "64 MiB + 1"}));

// The header announces 100 bytes, but only the 9 bytes of "only part" arrive before the peer
// closes. nqrCall then throws NqrConnectionLost, and the error joins message 11227 with the socket
// error text.
TEST_F(ConnectionTest, PeerClosingMidBodyIsALostConnection) {
  ScriptedPeer peer;
  AnswerVersion(peer).ReadFrame().SendRaw("0000000100only part").Close();
  peer.Start();
  ConnectDescr* cd = Connect(peer);
  ASSERT_NE(cd, nullptr);
  EXPECT_THROW(nqrCall(cd, "nqsSomething", nullptr), NqrConnectionLost);
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd)),
            common::MessageText(11227) + ": " + common::ErrorTextForCode(10054));
}

// ---- Argument getters ----

class GetterTest : public TransportTest {
 protected:
  // Each getter test gets its own connection to a fresh peer. The ASSERT ends the test if
  // connecting fails.
  void SetUp() override {
    TransportTest::SetUp();
    AnswerVersion(peer_);
    peer_.Start();
    cd_ = Connect(peer_);
    ASSERT_NE(cd_, nullptr);
  }
  ScriptedPeer peer_;
  ConnectDescr* cd_ = nullptr;
};

struct FieldsCase {
  const char* text;
  std::vector<std::string> fields;
};

class FieldSplitting : public GetterTest, public ::testing::WithParamInterface<FieldsCase> {};

// Fields are split at "~~". When none are left, a getter returns 0, leaves its output as it was,
// and sets message 11209 as the descriptor's error.
TEST_P(FieldSplitting, FieldsThenNoneLeft) {
  nqrSetStringToParseC(GetParam().text, cd_);
  for (const std::string& expected : GetParam().fields) {
    char field[64];
    ASSERT_EQ(nqrGetNextArg_s(field, cd_), 1);
    EXPECT_EQ(field, expected);
  }
  char untouched[8] = "keep";
  EXPECT_EQ(nqrGetNextArgS_s(untouched, cd_), 0);
  EXPECT_STREQ(untouched, "keep");
  EXPECT_EQ(std::string(nqrGetLastErrorC(cd_)), common::MessageText(11209));
}

// A single "~" stays inside a field. "a~~~b" splits at the first "~~", leaving "~b". A trailing
// "~~" adds an empty last field, and empty text yields one empty field.
INSTANTIATE_TEST_SUITE_P(Texts, FieldSplitting,
                         ::testing::Values(FieldsCase{"1~~abc~~42", {"1", "abc", "42"}},
                                           FieldsCase{"", {""}}, FieldsCase{"a~b~~c", {"a~b", "c"}},
                                           FieldsCase{"x~~", {"x", ""}},
                                           FieldsCase{"a~~~b", {"a", "~b"}}));

// Each typed getter converts the next field; "x7" converts to 0 and still returns 1. Once the
// fields run out, the getter returns 0 and the old value 77 stays. Setting new text restarts at
// that text's first field.
TEST_F(GetterTest, TypedGettersConvertAndLeaveOutputOnFailure) {
  nqrSetStringToParseC("-12~~123456789012~~4294967295~~x7", cd_);
  int i = 0;
  long l = 0;
  unsigned long u = 0;
  EXPECT_EQ(nqrGetNextArg_int(&i, cd_), 1);
  EXPECT_EQ(i, -12);
  EXPECT_EQ(nqrGetNextArgS_long(&l, cd_), 1);
  EXPECT_EQ(l, 123456789012L);
  EXPECT_EQ(nqrGetNextArg_ulong(&u, cd_), 1);
  EXPECT_EQ(u, 4294967295UL);
  EXPECT_EQ(nqrGetNextArgS_int(&i, cd_), 1);
  EXPECT_EQ(i, 0);  // no leading digits
  i = 77;
  EXPECT_EQ(nqrGetNextArg_int(&i, cd_), 0);
  EXPECT_EQ(i, 77);
  nqrSetStringToParseC("5", cd_);  // a new text restarts at its first field
  EXPECT_EQ(nqrGetNextArgS_ulong(&u, cd_), 1);
  EXPECT_EQ(u, 5UL);
}

TEST_F(GetterTest, EmptyTextHoldsOneEmptyField) {
  nqrSetStringToParseC("", cd_);
  int value = 9;
  EXPECT_EQ(nqrGetNextArg_int(&value, cd_), 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(nqrGetNextArg_int(&value, cd_), 0);
}

// A field longer than the buffer is cut to size - 1 characters, so a 4-byte buffer gets "abc". The
// rest of the field is skipped, and the next call returns "xy".
TEST_F(GetterTest, BoundedGetterCutsLongFields) {
  nqrSetStringToParseC("abcdefgh~~xy", cd_);
  char small[4] = {'?', '?', '?', '?'};
  EXPECT_EQ(nqrGetNextArgN_s(small, sizeof small, cd_), 1);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(nqrGetNextArgN_s(small, sizeof small, cd_), 1);
  EXPECT_STREQ(small, "xy");
  EXPECT_EQ(nqrGetNextArgN_s(small, sizeof small, cd_), 0);
  EXPECT_STREQ(small, "xy");
}

}  // namespace
}  // namespace nqrpc_test
