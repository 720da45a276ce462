// File transfer from the server's side: uploads and downloads with the CRC check
// and the "0~~CRC" retransmission, refusal to replace, and names kept inside the
// data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "peers/server/tests/server_test_support.h"
#include "transport/codec/crc32.h"

namespace qorv::server::testing {
namespace {

// Reads in binary mode so bytes such as "\r\n" compare exactly with what was sent or written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The side files of uploads left in a folder.
std::vector<std::string> PartFiles(const std::string& folder) {
  // A name counts as a side file when ".part" appears anywhere in it, not only at its end; the
  // tests expect none to remain once a transfer ends, whether it ended well or not.
  std::vector<std::string> parts;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.find(".part") != std::string::npos) parts.push_back(name);
  }
  return parts;
}

// Each test gets a fresh server and one logged-in client. server_ is declared before client_, so
// it is built first and torn down last, and SetUp can connect to its port.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(client_.Connect(server_.port()));
    ASSERT_EQ(client_.Login(), "1");
  }
  // Builds the announcement "8~~name~~size~~crc" with the CRC in decimal. Refusing to replace is
  // sent as the 32-bit pattern of minus the size: for "one" (3 bytes) the field reads 4294967293,
  // which is -3 read as a signed 32-bit value.
  std::string Announce(const std::string& name, const std::string& data, bool replace = true) {
    uint32_t size = static_cast<uint32_t>(data.size());
    if (!replace) size = 0u - size;
    return client_.Call("nqrReceiveFileFromServer", "8~~" + name + "~~" + std::to_string(size) +
                                                        "~~" + std::to_string(codec::Crc32(data)));
  }
  // One transmission: the "1~~" frame, then the raw bytes, then the server's reply frame. The
  // calls short-circuit, so nothing is read after a failed send, and any failing step returns
  // "<closed>" so a dropped connection shows as its own mismatch.
  std::string Send(const std::string& data) {
    std::string reply;
    if (!client_.SendFrame("1~~") || !client_.SendRaw(data) || !client_.ReadFrame(reply)) {
      return "<closed>";
    }
    return reply;
  }
  TestServer server_;
  TestClient client_;
};

TEST_F(FilesTest, UploadIsStoredWhenIntact) {
  std::string data(100000, 'a');
  data += "end";
  // The clients' leading "\" means the top of the data folder, so this lands at Files/My.aci
  // (100003 bytes).
  ASSERT_EQ(Announce("\\My.aci", data), "1");
  EXPECT_EQ(Send(data), "1");
  EXPECT_EQ(ReadFile(server_.data_dir() + "/Files/My.aci"), data);
  // An empty file: no raw bytes after "1~~".
  ASSERT_EQ(Announce("empty.txt", ""), "1");
  EXPECT_EQ(Send(""), "1");
  EXPECT_TRUE(std::filesystem::exists(server_.data_dir() + "/Files/empty.txt"));
}

TEST_F(FilesTest, DamagedUploadIsAskedForAgainAndNeverStored) {
  std::string data = "the real content";
  ASSERT_EQ(Announce("a.txt", data), "1");
  // One changed byte makes the CRC differ. The transfer stays open, so the resend below needs no
  // new announcement.
  EXPECT_EQ(Send("the real c0ntent"), "0~~CRC");
  EXPECT_FALSE(std::filesystem::exists(server_.data_dir() + "/Files/a.txt"));
  EXPECT_EQ(Send(data), "1");
  EXPECT_EQ(ReadFile(server_.data_dir() + "/Files/a.txt"), data);

  // Three bad transmissions end the transfer; the connection goes on serving.
  ASSERT_EQ(Announce("b.txt", data), "1");
  EXPECT_EQ(Send("xxxxxxxxxxxxxxxx"), "0~~CRC");
  EXPECT_EQ(Send("xxxxxxxxxxxxxxxx"), "0~~CRC");
  EXPECT_EQ(Send("xxxxxxxxxxxxxxxx"), "0~~CRC");
  // After the third failure the transfer is over: this frame is served as an ordinary call, not
  // taken as a fourth transmission.
  EXPECT_EQ(client_.Call("nqsGetNUsers"), "1~~0~~0~~0");
  EXPECT_FALSE(std::filesystem::exists(server_.data_dir() + "/Files/b.txt"));
}

// The client sends a normal call straight after "0~~CRC" instead of retransmitting, and the server
// must answer it as a call.
TEST_F(FilesTest, ClientGivingUpAfterCrcHasItsNextRequestServed) {
  ASSERT_EQ(Announce("c.txt", "abc"), "1");
  EXPECT_EQ(Send("abd"), "0~~CRC");
  EXPECT_EQ(client_.Call("nqsGetNUsers"), "1~~0~~0~~0");
}

TEST_F(FilesTest, NegativeSizeRefusesToReplace) {
  ASSERT_EQ(Announce("keep.txt", "one"), "1");
  ASSERT_EQ(Send("one"), "1");
  // The refusal comes at announcement time, before any bytes are sent, and keep.txt keeps its
  // first content.
  EXPECT_EQ(Announce("keep.txt", "two", false), "0~~File already exists");
  ASSERT_EQ(Announce("new.txt", "two", false), "1");
  EXPECT_EQ(Send("two"), "1");
  EXPECT_EQ(ReadFile(server_.data_dir() + "/Files/keep.txt"), "one");
  EXPECT_EQ(ReadFile(server_.data_dir() + "/Files/new.txt"), "two");
}

TEST_F(FilesTest, NamesNeverLeaveTheDataFolder) {
  // Parent steps with either separator, a drive prefix, an empty name and a lone "\" are each
  // refused. Only the "0~~" prefix is checked.
  for (const char* name : {"..\\..\\evil.txt", "../evil.txt", "C:\\evil.txt", "", "\\"}) {
    EXPECT_EQ(Announce(name, "x").substr(0, 3), "0~~") << name;
  }
  for (const char* fields : {"..\\QorvServer.db~~-", "x~~..\\..", "QorvServer.db~~\\etc"}) {
    EXPECT_EQ(client_.Call("nqrSendFileToClient", fields).substr(0, 3), "0~~") << fields;
  }
  EXPECT_FALSE(std::filesystem::exists(server_.data_dir() + "/../evil.txt"));
  std::string data_wire = server_.data_dir();
  // The server's own path, written with "\" as clients send folders.
  for (char& c : data_wire) {
    if (c == '/') c = '\\';
  }
  // Naming the data folder itself as the folder is answered "File not found" for this name, and
  // also for the "-wal" name with its letters in another case.
  EXPECT_EQ(client_.Call("nqrSendFileToClient", "QorvServer.db~~" + data_wire),
            "0~~File not found");
  EXPECT_EQ(client_.Call("nqrSendFileToClient", "qorvserver.DB-wal~~" + data_wire),
            "0~~File not found");
}

// Transferred names follow the rule of every other call: relative to the folder (the
// one leading "\" of the clients' "\My.aci" form aside), and no link out of it.
TEST_F(FilesTest, AbsoluteNamesAndLinksOutAreRefusedForTransfers) {
  // A folder beside the data folder, reachable from Files only through the link Files/out.
  const std::string outside = server_.data_dir() + "/../outside";
  std::filesystem::create_directories(outside);
  std::filesystem::create_directory_symlink(outside, server_.data_dir() + "/Files/out");
  for (const char* name :
       {"/evil.txt", "\\\\srv\\share\\evil.txt", "//evil.txt", "out\\evil.txt", "out/evil.txt"}) {
    // The exact message repeats the name, whether it is absolute, a network share, a double slash
    // or a path through the link.
    EXPECT_EQ(Announce(name, "x"), std::string("0~~Invalid file name: ") + name);
  }
  // Nothing was written through the link.
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  {
    std::ofstream secret(outside + "/secret.txt");
    secret << "secret";
  }
  // Downloads through the link, by an unqualified name with the folder given through the link, or
  // by an absolute path are all refused, though secret.txt exists.
  for (const char* fields : {"out\\secret.txt~~-", "secret.txt~~Files\\out", "/etc/passwd~~-"}) {
    EXPECT_EQ(client_.Call("nqrSendFileToClient", fields).substr(0, 3), "0~~") << fields;
  }
  // Nor may a part of the name break the reply that lists it.
  for (const char* name : {"x~\\a.txt", "~x/a.txt", "\\x~/a.txt"}) {
    // Each name has a part that begins or ends with "~" ("x~", "~x"), which would run into a "~~"
    // separator when the name is written into a reply.
    EXPECT_EQ(Announce(name, "x"),
              "0~~The file name must not contain \"~~\", begin or end with \"~\", or hold a "
              "line break or NUL")
        << name;
  }
  // The clients' form of a name at the top of the folder.
  ASSERT_EQ(Announce("\\My.aci", "list"), "1");
  EXPECT_EQ(Send("list"), "1");
  EXPECT_EQ(ReadFile(server_.data_dir() + "/Files/My.aci"), "list");
}

TEST_F(FilesTest, DownloadWithRetransmission) {
  std::string data = "folder settings\r\n";
  {
    std::ofstream out(server_.data_dir() + "/Files/folder.ini", std::ios::binary);
    out << data;
  }
  // The head is "1~~size~~crc"; the bytes follow only after the separate "1~~" frame read below.
  std::vector<std::string> head = Fields(client_.Call("nqrSendFileToClient", "folder.ini~~-"));
  ASSERT_EQ(head.size(), 3u);
  EXPECT_EQ(head[1], std::to_string(data.size()));
  EXPECT_EQ(static_cast<uint32_t>(std::stol(head[2])), codec::Crc32(data));
  std::string go, bytes;
  ASSERT_TRUE(client_.ReadFrame(go));
  EXPECT_EQ(go, "1~~");
  ASSERT_TRUE(client_.ReadRaw(data.size(), bytes));
  EXPECT_EQ(bytes, data);
  // Answering "0~~CRC" makes the server send the go frame and all the bytes again; "1~~" ends the
  // download and returns the connection to serving calls.
  ASSERT_TRUE(client_.SendFrame("0~~CRC"));
  ASSERT_TRUE(client_.ReadFrame(go));
  EXPECT_EQ(go, "1~~");
  ASSERT_TRUE(client_.ReadRaw(data.size(), bytes));
  EXPECT_EQ(bytes, data);
  ASSERT_TRUE(client_.SendFrame("1~~"));
  EXPECT_EQ(client_.Call("nqsGetNUsers"), "1~~0~~0~~0");
  // The data folder given as the server's own path of it.
  std::string wire = server_.data_dir() + "/Files";
  for (char& c : wire) {
    if (c == '/') c = '\\';
  }
  // The folder given as the server's own path of data/Files, in backslash form, is accepted like
  // "-".
  EXPECT_EQ(Fields(client_.Call("nqrSendFileToClient", "folder.ini~~" + wire)).size(), 3u);
  ASSERT_TRUE(client_.ReadFrame(go));
  ASSERT_TRUE(client_.ReadRaw(data.size(), bytes));
  ASSERT_TRUE(client_.SendFrame("1~~"));
  EXPECT_EQ(client_.Call("nqrSendFileToClient", "missing.ini~~-"), "0~~File not found");
}

TEST_F(FilesTest, ClientVanishingMidUploadLeavesNothing) {
  // Announces 1000 bytes but sends only 10 before closing.
  ASSERT_EQ(Announce("half.txt", std::string(1000, 'z')), "1");
  ASSERT_TRUE(client_.SendFrame("1~~"));
  ASSERT_TRUE(client_.SendRaw(std::string(10, 'z')));
  client_.Close();
  // The server notices the close on its own schedule, so this waits up to 5 s (500 × 10 ms) for
  // its connection count to reach zero before checking.
  for (int i = 0; i < 500 && server_.server().connection_count() > 0; ++i) usleep(10 * 1000);
  EXPECT_FALSE(std::filesystem::exists(server_.data_dir() + "/Files/half.txt"));
  EXPECT_EQ(PartFiles(server_.data_dir() + "/Files"), std::vector<std::string>{});
}

// Two administrators uploading one name at once: each upload is received apart, the
// file holds one of them whole, and a refusal to replace holds to the end.
TEST_F(FilesTest, UploadsOfOneNameAtOnceStayWhole) {
  TestClient other;
  ASSERT_TRUE(other.Connect(server_.port()));
  ASSERT_EQ(other.Login(), "1");
  // Does one whole upload on `client`. On any failure it returns "<failed>: " followed by the last
  // reply, so a refusal's text shows up in the mismatch.
  auto upload = [&](TestClient& client, const std::string& name, const std::string& data) {
    std::string reply =
        client.Call("nqrReceiveFileFromServer", "8~~" + name + "~~" + std::to_string(data.size()) +
                                                    "~~" + std::to_string(codec::Crc32(data)));
    if (reply != "1" || !client.SendFrame("1~~") || !client.SendRaw(data) ||
        !client.ReadFrame(reply)) {
      return "<failed>: " + reply;
    }
    return reply;
  };
  const std::string path = server_.data_dir() + "/Files/same.bin";
  const std::string first(200000, 'a');
  const std::string second(200000, 'b');
  // The first upload stops halfway (100000 of 200000 bytes) while the other client completes its
  // own.
  ASSERT_EQ(Announce("same.bin", first), "1");
  ASSERT_TRUE(client_.SendFrame("1~~"));
  ASSERT_TRUE(client_.SendRaw(first.substr(0, 100000)));
  EXPECT_EQ(upload(other, "same.bin", second), "1");
  // EXPECT_TRUE rather than EXPECT_EQ, so a failure prints this message instead of two 200000-byte
  // strings.
  EXPECT_TRUE(ReadFile(path) == second) << "the second upload was damaged";
  std::string reply;
  ASSERT_TRUE(client_.SendRaw(first.substr(100000)));
  ASSERT_TRUE(client_.ReadFrame(reply));
  EXPECT_EQ(reply, "1");
  // The upload that finished last holds the file, whole.
  EXPECT_TRUE(ReadFile(path) == first) << "the first upload was damaged";

  const std::string late = server_.data_dir() + "/Files/late.txt";
  // late.txt does not exist yet, so the no-replace announcement is accepted. The other client then
  // creates the file mid-transfer, and the refusal is applied again when this upload finishes.
  ASSERT_EQ(Announce("late.txt", "mine", false), "1");
  ASSERT_TRUE(client_.SendFrame("1~~"));
  ASSERT_TRUE(client_.SendRaw("mi"));
  EXPECT_EQ(upload(other, "late.txt", "theirs"), "1");
  ASSERT_TRUE(client_.SendRaw("ne"));
  ASSERT_TRUE(client_.ReadFrame(reply));
  EXPECT_EQ(reply, "0~~File already exists");
  EXPECT_EQ(ReadFile(late), "theirs");
  EXPECT_EQ(PartFiles(server_.data_dir() + "/Files"), std::vector<std::string>{});
}

}  // namespace
}  // namespace qorv::server::testing
