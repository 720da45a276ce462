// Server settings through the wire: defaults on a fresh store, values kept across a
// restart, bad values refused without a change, passwords kept scrambled, and a
// message-log entry and a "serverconfigchanged" event for every change.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "peers/server/tests/server_test_support.h"
#include "transport/codec/scrambler.h"

namespace qorv::server::testing {
namespace {

// Each group pairs a getter and a setter with the fields a fresh store returns and one valid set
// of new values, both in wire order.
struct Group {
  const char* get;
  const char* set;
  std::vector<std::string> defaults;
  std::vector<std::string> values;  // a valid change
};

// A function-local static builds the vectors once, on first use. In every group the values differ
// from the defaults as a whole, so the restart test can tell a kept change from a reset.
const std::vector<Group>& Groups() {
  static const std::vector<Group> groups = {
      {"nqsGetServerOptions",
       "nqsSetServerOptions",
       {"", "0", "0", "0", "0", "0", "0", ""},
       {"Main office", "1", "-2", "3", "4", "5", "6", "C:\\Backup"}},
      {"nqsGetMessageLogSettings",
       "nqsSetMessageLogSettings",
       {"1", "10000", "1", "1", "MessageLog.txt", "1", "0", "0", "0", "", "0", "0", "0", "0"},
       {"0", "500", "1", "0", "Log.txt", "1", "1", "0", "1", "ops@example.com", "2", "3", "4",
        "5"}},
      {"nqsGetMediaManagementCurrentValues",
       "nqsSetMediaManagementCurrentValues",
       {"", "", "", "", ""},
       {"TAPE01", "12", "", "x y", "5"}},
      {"nqsGetMediaManagementOptions",
       "nqsSetMediaManagementOptions",
       {"QORVMEDIA", "QORVPOOL", "1"},
       {"WEEKLY", "POOLNAME", "12"}},
      {"nqsGetDataGrowthScheduleAndFilter",
       "nqsSetDataGrowthScheduleAndFilter",
       {"30", "1048576", "127", "2", "0"},
       {"14", "3145728", "65", "23", "59"}},
  };
  return groups;
}

// Joins with "~~" and no leading separator: {"a","b"} gives "a~~b", and an empty list gives "".
std::string Join(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "~~" : "") + fields[i];
  return out;
}

// Expects the first field to be the "1" success flag and returns the rest, so the result compares
// directly with a group's field list. fields.at throws if the split is empty.
std::vector<std::string> Results(const std::string& reply) {
  std::vector<std::string> fields = Fields(reply);
  EXPECT_EQ(fields.at(0), "1") << reply;
  fields.erase(fields.begin());
  return fields;
}

// Every test starts logged in as the seeded administrator. Login is kept apart from SetUp so a
// test can log in again after a restart.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Login(); }
  void Login() {
    ASSERT_TRUE(client_.Connect(server_.port()));
    ASSERT_EQ(client_.Login(), "1");
  }
  TestServer server_;
  TestClient client_;
};

TEST_F(SettingsTest, FreshStoreAnswersDefaultsAndKeepsChangesAcrossRestart) {
  for (const Group& group : Groups()) {
    EXPECT_EQ(Results(client_.Call(group.get)), group.defaults) << group.get;
    EXPECT_EQ(client_.Call(group.set, Join(group.values)), "1") << group.set;
  }
  // The client closes before Restart because the old server goes away. Login then connects to the
  // new server's new port.
  client_.Close();
  server_.Restart();
  Login();
  for (const Group& group : Groups()) {
    EXPECT_EQ(Results(client_.Call(group.get)), group.values) << group.get;
  }
}

TEST_F(SettingsTest, BadValuesAreRefusedAndChangeNothing) {
  struct Case {
    const char* set;
    const char* get;
    std::string fields;
  };
  // Each case has one flaw: a non-numeric field; seven and then nine fields where eight are sent;
  // an eleven-digit number; a day mask of 128, one past the seven-bit 127; an hour of 24; a
  // sixteen-character media name; a count of 0; and a password field that is not scrambled hex.
  const Case cases[] = {
      {"nqsSetServerOptions", "nqsGetServerOptions", "a~~1~~2~~x~~4~~5~~6~~b"},  // not a number
      {"nqsSetServerOptions", "nqsGetServerOptions", "a~~1~~2~~3~~4~~5~~6"},     // too few
      {"nqsSetServerOptions", "nqsGetServerOptions", "a~~1~~2~~3~~4~~5~~6~~b~~c"},
      {"nqsSetServerOptions", "nqsGetServerOptions", "a~~1~~2~~99999999999~~4~~5~~6~~b"},
      {"nqsSetDataGrowthScheduleAndFilter", "nqsGetDataGrowthScheduleAndFilter",
       "30~~1000~~128~~2~~0"},  // eight days
      {"nqsSetDataGrowthScheduleAndFilter", "nqsGetDataGrowthScheduleAndFilter",
       "30~~1000~~127~~24~~0"},
      {"nqsSetMediaManagementOptions", "nqsGetMediaManagementOptions", "SIXTEENCHARSLONG~~POOL~~1"},
      {"nqsSetMediaManagementOptions", "nqsGetMediaManagementOptions", "A~~B~~0"},
      {"nqsSetDataProtectionSecurityData", "nqsGetDataProtectionSecurityData",
       "tape~~a~~NOTSCRAMBLED~~b~~"},
  };
  for (const Case& c : cases) {
    // The getter's reply is taken before and after each refused set, and equal replies show the
    // refusal changed nothing. A refusal must be "0~~" followed by a non-empty reason.
    std::string before = client_.Call(c.get);
    std::string reply = client_.Call(c.set, c.fields);
    EXPECT_TRUE(reply.starts_with("0~~")) << c.set << " " << c.fields << ": " << reply;
    EXPECT_GT(reply.size(), 3u) << "a refusal says why";
    EXPECT_EQ(client_.Call(c.get), before) << c.set << " " << c.fields;
  }
}

TEST_F(SettingsTest, ProtectionPasswordsTravelAndStayScrambled) {
  EXPECT_EQ(Results(client_.Call("nqsGetDataProtectionSecurityData")),
            (std::vector<std::string>{"", "", "", "", ""}));
  // The protection password travels already scrambled and must come back scrambled. Only
  // unscrambling the third field gives the plain text back.
  std::string server = codec::ScrambleToHex("tape-secret");
  ASSERT_EQ(
      client_.Call("nqsSetDataProtectionSecurityData", "TAPESRV~~two~~" + server + "~~four~~"),
      "1");
  std::vector<std::string> read = Results(client_.Call("nqsGetDataProtectionSecurityData"));
  ASSERT_EQ(read.size(), 5u);
  EXPECT_EQ(read[0], "TAPESRV");
  std::string plain;
  ASSERT_TRUE(codec::UnscrambleHex(read[2], plain));
  EXPECT_EQ(plain, "tape-secret");
  EXPECT_EQ(read[4], "");  // an empty local password stays empty
}

TEST_F(SettingsTest, EveryChangeIsLogged) {
  ASSERT_EQ(client_.Call("nqsSetMediaManagementOptions", "A~~B~~2"), "1");
  std::vector<std::string> batch = Fields(client_.Call("nqsGetNextMessages", "200"));
  ASSERT_GE(batch.size(), 7u);
  bool found = false;
  // Entries follow two leading fields and take five fields each, and i + 4 < size skips a partial
  // tail. Within an entry, offset 3 holds the text and offset 2 is expected to read "admin admin".
  for (size_t i = 2; i + 4 < batch.size(); i += 5) {
    if (batch[i + 3] == "Media management options changed") {
      found = true;
      EXPECT_EQ(batch[i + 2], "admin admin");
    }
  }
  EXPECT_TRUE(found) << "no message-log entry for the change";
}

TEST_F(SettingsTest, ChangesAreAnnouncedAndRefusalsAreNot) {
  int fd = OpenNotifications(server_, client_);
  ASSERT_GE(fd, 0);
  // The refused change goes first. Had it been announced, its lines would arrive in the first read
  // and the expected text would not match. Modem detection must produce the same pair of lines.
  ASSERT_NE(client_.Call("nqsSetMediaManagementOptions", "A~~B~~0"), "1");
  ASSERT_EQ(client_.Call("nqsSetMediaManagementOptions", "A~~B~~3"), "1");
  EXPECT_EQ(ReadLines(fd, 2), "new_messagelog_entry\nserverconfigchanged\n");
  ASSERT_EQ(client_.Call("nqsAutoDetectModems"), "1");
  EXPECT_EQ(ReadLines(fd, 2), "new_messagelog_entry\nserverconfigchanged\n");
  close(fd);
}

// Either a refusal or a dropped connection passes; only a successful reply fails the test.
TEST_F(SettingsTest, RefusedBeforeLogin) {
  TestClient anonymous(server_.port());
  std::string reply = anonymous.Call("nqsGetServerOptions");
  EXPECT_TRUE(reply.starts_with("0~~") || reply == "<closed>") << reply;
}

}  // namespace
}  // namespace qorv::server::testing
