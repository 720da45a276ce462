// The object model against QorvServer processes: what one connection changes, a
// second connection reads.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "clientstub/nqclient.h"
#include "peers/console/objectmodel/sfc_config_parts.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_logs.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "peers/console/objectmodel/sfc_server_connections.h"
#include "peers/console/objectmodel/tests/server_fixture.h"
#include "serverstub/nqserver.h"
#include "transport/nqrpc.h"

namespace harrow_test {
namespace {

namespace fs = std::filesystem;

class ObjectModelTest : public ServerFixture {
 protected:
  // The names of `org`'s children as its walk gives them.
  static std::vector<std::string> Walk(SFCOrgNode* org) {
    // The walk starts with SetStartPosition and ends at the first null from GetNext. Nodes flagged
    // as deleted after a Refresh do not appear in it, as the tree test checks.
    std::vector<std::string> names;
    org->SetStartPosition();
    for (SFCOrgNode* node = org->GetNext(); node != nullptr; node = org->GetNext()) {
      names.push_back(node->GetName());
    }
    return names;
  }

  // Adds an organization and a user under `parent` through `server`.
  static SFCUser* AddUser(SFCServer* server, SFCOrganization* parent, const std::string& name) {
    auto* user = new SFCUser(server->GetConid(), name, 1);
    user->SetPassword("pw");
    // Add takes the user on success. On failure the caller still owns it, so it is deleted here
    // and the failure is recorded without ending the calling test.
    if (!parent->Add(user)) {
      delete user;
      ADD_FAILURE() << SFCObject::GetLastError();
      return nullptr;
    }
    return user;
  }

  // Starts `other` (data folder "data2", on 127.0.0.2) beside the fixture's server and
  // connects to each: `here` to the fixture's, `there` to `other`.
  void ConnectToTwoServers(qorv_test::ServerProcess& other, SFCServer*& here, SFCServer*& there) {
    // ASSERT_TRUE in a void helper returns only from the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    StartServer(other, "data2", {"--bind", "127.0.0.2"});
    here = Connect(server_, "127.0.0.1");
    there = Connect(other, "127.0.0.2");
    ASSERT_TRUE(here && there);
  }

  void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the text is flushed and the file closed at the end of the
    // statement.
    std::ofstream(path) << text;
  }
};

TEST_F(ObjectModelTest, ConnectionAnswersItsGettersAndRefusesAWrongPassword) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->GetHostName(), "127.0.0.1");
  EXPECT_EQ(server->GetPort(), server_.port());
  EXPECT_FALSE(server->GetVersion().empty());
  EXPECT_NE(server->GetConid(), 0);
  EXPECT_EQ(server->GetLoginResult(), 1);
  EXPECT_EQ(server->isServerRunning(), 1);
  ASSERT_NE(server->GetMyOrganization(), nullptr);
  EXPECT_EQ(server->GetMyOrganization()->GetName(), "My Organization");

  // A second object on the same host name would share (and close) the connection.
  SFCServer twice;
  // A second object for a host name that already has a connection is refused, and the first
  // connection keeps running.
  EXPECT_EQ(twice.Connect("127.0.0.1", server_.port()), 0);
  EXPECT_EQ(SFCObject::GetLastError(), "Connected to 127.0.0.1 already");
  EXPECT_EQ(server->isServerRunning(), 1);

  SFCServer refused;
  // A new host name gets its own connection, so Connect succeeds; the wrong password fails in
  // Login.
  ASSERT_EQ(refused.Connect("localhost", server_.port()), 1);
  EXPECT_EQ(refused.Login("admin", "wrong"), 0);
  EXPECT_NE(SFCObject::GetLastError().find("Invalid user name or password"), std::string::npos)
      << SFCObject::GetLastError();
  EXPECT_EQ(refused.GetConid(), 0);
  EXPECT_EQ(refused.GetMyOrganization(), nullptr);
  // After a refused login there is no connection id, so GetMyOrganization returns null with the
  // not-connected text.
  EXPECT_EQ(SFCObject::GetLastError(), "Not connected to the server");
}

TEST_F(ObjectModelTest, RestrictedAdministratorLogsOnWithANoticeAndCannotChangeTheServer) {
  // The server binary adds a restricted administrator to the fixture's data folder while the
  // server is running, and the test logs in as that administrator right away.
  qorv_test::ProcessResult added = qorv_test::RunProcess(
      qorv_test::BinaryPath("QorvServer"),
      {"--data", DataDir().string(), "--add-admin", "viewer", "pw", "--restricted"});
  ASSERT_EQ(added.exitCode, 0) << added.out;

  SFCServer server;
  ASSERT_EQ(server.Connect("127.0.0.1", server_.port()), 1);
  // Login gives 2 for the restricted administrator, where a full administrator gets 1 below.
  // Startup is called here before the organization tree is used.
  ASSERT_EQ(server.Login("viewer", "pw"), 2);
  ASSERT_EQ(server.Startup(), 1) << SFCObject::GetLastError();
  EXPECT_EQ(server.GetLoginResult(), 2);
  // Users are theirs to change; the server's own settings are not.
  auto* user = new SFCUser(server.GetConid(), "gina");
  ASSERT_EQ(server.GetMyOrganization()->Add(user), 1) << SFCObject::GetLastError();
  // The server options are set through the stub directly, so the refusal text is read from
  // nqsGetLastError rather than from SFCObject.
  EXPECT_EQ(nqsSetServerOptions(server.GetDescriptor(), "", 0, 0, 0, 0, 0, 0, ""), 0);
  EXPECT_NE(std::string(nqsGetLastError()).find("restricted administrator viewer"),
            std::string::npos)
      << nqsGetLastError();

  SFCServer full;
  ASSERT_EQ(full.Connect("localhost", server_.port()), 1);
  EXPECT_EQ(full.Login("admin", "secret"), 1);
}

TEST_F(ObjectModelTest, EncryptGivesTheScrambledHexFormAndDecryptReversesIt) {
  for (const char* password : {"", "secret", "a longer password with blanks"}) {
    std::string stored = SFCServer::Encrypt(password);
    // The stored form holds only uppercase hex digits. It differs from the input even for the
    // empty password, so an empty password is never stored as an empty text.
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos) << stored;
    EXPECT_NE(stored, password);
    EXPECT_EQ(SFCServer::Decrypt(stored), password);
  }
  // Text that is not hex decodes to the empty string.
  EXPECT_EQ(SFCServer::Decrypt("not hex"), "");
}

TEST_F(ObjectModelTest, TreeChangesOfOneConnectionReachASecondOne) {
  SFCServer* first = Connect(server_, "127.0.0.1");
  SFCServer* second = Connect(server_, "localhost");
  ASSERT_TRUE(first && second);
  SFCOrganization* root = first->GetMyOrganization();

  auto* sales = new SFCOrganization(first->GetConid(), "Sales");
  ASSERT_EQ(root->Add(sales), 1) << SFCObject::GetLastError();
  auto* support = new SFCOrganization(first->GetConid(), "Support");
  ASSERT_EQ(root->Add(support), 1) << SFCObject::GetLastError();
  SFCUser* alice = AddUser(first, sales, "alice");
  ASSERT_NE(alice, nullptr);
  EXPECT_EQ(alice->IsStored(), 1);
  EXPECT_NE(alice->GetID(), 0u);
  EXPECT_EQ(alice->GetConfig(), "Default");

  // A duplicate is refused by the server and stays the caller's.
  SFCUser duplicate(first->GetConid(), "ALICE");
  // The duplicate differs from "alice" only in case and is still refused. FindNode("Alice") below
  // finds the user too, so names compare without regard to case.
  EXPECT_EQ(root->Add(&duplicate), 0);
  EXPECT_NE(SFCObject::GetLastError().find("already exists"), std::string::npos);
  EXPECT_EQ(duplicate.IsStored(), 0);

  SFCOrganization* seen = second->GetMyOrganization();
  ASSERT_EQ(seen->Refresh(), 1);
  EXPECT_EQ(Walk(seen), (std::vector<std::string>{"Sales", "Support"}));
  // seen was read after the tree changes, so both organizations and the user appear there.
  SFCOrgNode* seenAlice = seen->FindNode("Alice");
  ASSERT_NE(seenAlice, nullptr);
  EXPECT_EQ(seenAlice->GetType(), SFCOrgNode::kUser);
  EXPECT_EQ(seenAlice->GetParent()->GetName(), "Sales");

  ASSERT_EQ(alice->SetName("alicia"), 1) << SFCObject::GetLastError();
  ASSERT_EQ(alice->SetActive(0), 1);
  ASSERT_EQ(alice->SetProtected(1), 1);
  ASSERT_EQ(alice->Move(support), 1) << SFCObject::GetLastError();
  ASSERT_EQ(sales->SetName("Sales EMEA"), 1);
  // A Move changes the walk of both organizations on the moving connection with no Refresh.
  EXPECT_EQ(Walk(sales), std::vector<std::string>{});
  EXPECT_EQ(Walk(support), std::vector<std::string>{"alicia"});

  ASSERT_EQ(seen->Refresh(), 1);
  // The node that vanished under its old name is flagged and out of the walk.
  EXPECT_EQ(seenAlice->GetDeleted(), 1);
  EXPECT_EQ(Walk(seen), (std::vector<std::string>{"Sales EMEA", "Support"}));
  auto* seenAlicia = dynamic_cast<SFCUser*>(seen->FindNode("alicia"));
  ASSERT_NE(seenAlicia, nullptr);
  EXPECT_EQ(seenAlicia->GetParent()->GetName(), "Support");
  EXPECT_EQ(seenAlicia->GetStatus(), 1 | 2);  // inactive and protected

  // An organization cannot go into itself; a non-empty one cannot be deleted.
  EXPECT_EQ(support->Move(support), 0);
  // Support still holds alicia, so deleting it is refused. Once alice is deleted, deleting Support
  // is accepted.
  EXPECT_EQ(support->Delete(), 0);
  EXPECT_EQ(Walk(root), (std::vector<std::string>{"Sales EMEA", "Support"}));

  ASSERT_EQ(alice->Delete(), 1) << SFCObject::GetLastError();
  ASSERT_EQ(support->Delete(), 1) << SFCObject::GetLastError();
  EXPECT_EQ(Walk(root), std::vector<std::string>{"Sales EMEA"});
  ASSERT_EQ(seen->Refresh(), 1);
  EXPECT_EQ(seen->FindNode("alicia"), nullptr);
  // The node read as "alicia" is flagged deleted after this refresh, although the test holds its
  // pointer.
  EXPECT_EQ(seenAlicia->GetDeleted(), 1);
  // The console takes a node the server no longer holds out of the tree this way.
  SFCOrgNode* stale = seen->FindNode("Sales EMEA");
  ASSERT_NE(stale, nullptr);
  ASSERT_EQ(sales->Delete(), 1);
  // With the flag set, Delete succeeds for a node the server has already removed and takes it out
  // of this tree.
  stale->SetDeleted(1);
  EXPECT_EQ(stale->Delete(), 1);
  EXPECT_EQ(Walk(seen), std::vector<std::string>{});
}

TEST_F(ObjectModelTest, UserValuesAndConfigurationReachASecondConnection) {
  SFCServer* first = Connect(server_, "127.0.0.1");
  SFCServer* second = Connect(server_, "localhost");
  ASSERT_TRUE(first && second);
  SFCUser* bob = AddUser(first, first->GetMyOrganization(), "bob");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->GetPassword(), "pw");
  // An unknown configuration is refused with its name in the text, and the user keeps "Default".
  EXPECT_EQ(bob->SetConfig("Nope"), 0);
  EXPECT_NE(SFCObject::GetLastError().find("Nope"), std::string::npos);
  EXPECT_EQ(bob->GetConfig(), "Default");
  ASSERT_EQ(bob->ClearPassword(), 1) << SFCObject::GetLastError();

  ASSERT_EQ(second->GetMyOrganization()->Refresh(), 1);
  auto* seen = dynamic_cast<SFCUser*>(second->GetMyOrganization()->FindNode("bob"));
  ASSERT_NE(seen, nullptr);
  // ClearPassword made through the first connection shows as an empty password on the second.
  EXPECT_EQ(seen->GetPassword(), "");
  EXPECT_EQ(seen->GetID(), bob->GetID());
  // 0 means neither inactive (1) nor protected (2), and a user who never backed up has an empty
  // last-backup date.
  EXPECT_EQ(seen->GetStatus(), 0);
  EXPECT_EQ(seen->GetLastBackupDate(), "");
}

// A list of many users reads their values in one call: afterwards the users answer
// from what that call brought (a change made since is not seen until their Refresh),
// and what they answer is what a user read alone answers.
TEST_F(ObjectModelTest, UsersOfAnOrganizationReadTheirValuesInOneCall) {
  SFCServer* first = Connect(server_, "127.0.0.1");
  SFCServer* second = Connect(server_, "localhost");
  ASSERT_TRUE(first && second);
  SFCUser* bob = AddUser(first, first->GetMyOrganization(), "bob");
  SFCUser* carol = AddUser(first, first->GetMyOrganization(), "carol");
  ASSERT_TRUE(bob && carol);
  ASSERT_EQ(bob->SetActive(0), 1) << SFCObject::GetLastError();
  ASSERT_EQ(carol->SetProtected(1), 1) << SFCObject::GetLastError();

  SFCOrganization* root = second->GetMyOrganization();
  ASSERT_EQ(root->Refresh(), 1);
  // One call loads the values of every user in the tree. The change to bob made on the first
  // connection right after is not seen until seenBob's own Refresh(0).
  ASSERT_EQ(root->LoadUserValues(), 1) << SFCObject::GetLastError();
  ASSERT_EQ(bob->SetActive(1), 1);
  auto* seenBob = dynamic_cast<SFCUser*>(root->FindNode("bob"));
  auto* seenCarol = dynamic_cast<SFCUser*>(root->FindNode("carol"));
  ASSERT_TRUE(seenBob && seenCarol);
  EXPECT_EQ(seenBob->GetStatus(), 1) << "the values of the one call";
  ASSERT_EQ(seenBob->Refresh(0), 1);
  EXPECT_EQ(seenBob->GetStatus(), 0) << "read again";

  // carol is read alone through the first connection, so each field of seenCarol from the list
  // call is compared with a fresh single read.
  ASSERT_EQ(carol->Refresh(0), 1);
  EXPECT_EQ(seenCarol->GetPassword(), carol->GetPassword());
  EXPECT_EQ(seenCarol->GetPassword(), "pw");
  EXPECT_EQ(seenCarol->GetID(), carol->GetID());
  // carol is protected but active, so her status is 2.
  EXPECT_EQ(seenCarol->GetStatus(), 2);
  EXPECT_EQ(seenCarol->GetConfig(), carol->GetConfig());
  EXPECT_EQ(seenCarol->GetDataPath(), carol->GetDataPath());
  EXPECT_EQ(seenCarol->GetCodepage(), carol->GetCodepage());
  EXPECT_EQ(seenCarol->GetLastHost(), carol->GetLastHost());
  EXPECT_EQ(seenCarol->GetVersion(), carol->GetVersion());
  EXPECT_EQ(seenCarol->GetStorageSize(), carol->GetStorageSize());
  EXPECT_EQ(seenCarol->GetDeploymentStat(), carol->GetDeploymentStat());
  EXPECT_EQ(seenCarol->GetLastBackupDate(), carol->GetLastBackupDate());
  EXPECT_EQ(seenCarol->GetLastLoginDate(), carol->GetLastLoginDate());
  EXPECT_EQ(seenCarol->GetMoved(), carol->GetMoved());
}

TEST_F(ObjectModelTest, UserMovedToASecondServerIsMarkedMovedAndNeverLoggedOn) {
  qorv_test::ServerProcess other;
  SFCServer *here = nullptr, *there = nullptr;
  ASSERT_NO_FATAL_FAILURE(ConnectToTwoServers(other, here, there));
  SFCUser* dave = AddUser(here, here->GetMyOrganization(), "dave");
  ASSERT_NE(dave, nullptr);
  EXPECT_EQ(dave->GetMoved(), 0);
  EXPECT_EQ(dave->GetLastLoginDate(), "");

  ASSERT_EQ(nqrCall(there->GetDescriptor(), "nqsGrantUserMove", "%s~~%s", "dave", "127.0.0.1"), 1)
      << nqrGetLastErrorC(there->GetDescriptor());
  ASSERT_EQ(dave->ExportUserToServer("127.0.0.2", other.port(), 0, nullptr), 1)
      << SFCObject::GetLastError();
  EXPECT_EQ(dave->GetMoved(), 1) << "read again after the move";
  // The user stays on the source server, now inactive (status bit 1) and marked moved.
  EXPECT_EQ(dave->GetStatus() & 1, 1) << "kept here, inactive";

  // A user the server no longer has: the getter fails with the server's text.
  SFCUser* gone = AddUser(here, here->GetMyOrganization(), "gone");
  ASSERT_NE(gone, nullptr);
  // The user is deleted through the stub, behind the object model's back, so the object still
  // exists and its getter fails with a text naming the user.
  ASSERT_EQ(nqsDeleteUser(here->GetDescriptor(), "gone"), 1);
  EXPECT_EQ(gone->GetMoved(), 0);
  EXPECT_NE(SFCObject::GetLastError().find("gone"), std::string::npos) << SFCObject::GetLastError();
}

int g_codes[64];
int g_codeCount = 0;
// The callback keeps the first 64 codes and ignores the rest. It returns 1 each time, so the
// operation goes on.
int RecordCode(int code, char*, unsigned long) {
  if (g_codeCount < 64) g_codes[g_codeCount++] = code;
  return 1;
}

TEST_F(ObjectModelTest, ProgressCallbackSeesItsCodesInOrderDuringAUserExport) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  SFCOrganization* root = server->GetMyOrganization();
  ASSERT_NE(AddUser(server, root, "carol"), nullptr);
  WriteFile(DataDir() / "Users" / "carol" / "a.txt", "one");
  WriteFile(DataDir() / "Users" / "carol" / "b.txt", "two");

  g_codeCount = 0;
  char title[] = "Export carol";
  // The -2 entry is recorded by the test itself. What ExportUser reports follows it: 0, then a 1
  // for each step, then -1.
  RecordCode(-2, title, 0);  // the console titles the window before handing it over
  ASSERT_EQ(root->ExportUser("carol", "Exports\\carol", RecordCode), 1) << SFCObject::GetLastError();
  std::vector<int> codes(g_codes, g_codes + g_codeCount);
  // Four is the least for a full run: the test's -2, the opening 0, at least one 1, and the
  // closing -1.
  ASSERT_GE(codes.size(), 4u);
  EXPECT_EQ(codes.front(), -2);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(codes.back(), -1);
  for (size_t i = 2; i + 1 < codes.size(); ++i) EXPECT_EQ(codes[i], 1) << i;

  // The import of that package under another name fails (the user exists) and still
  // ends the window.
  g_codeCount = 0;
  // The import fails, yet its last code is still -1, so the window is ended on failure too.
  EXPECT_EQ(root->ImportUser("Exports\\carol", RecordCode), 0);
  ASSERT_GE(g_codeCount, 1);
  EXPECT_EQ(g_codes[g_codeCount - 1], -1);
  EXPECT_FALSE(SFCObject::GetLastError().empty());

  std::vector<std::string> rows;
  ASSERT_EQ(server->GetActivityMonitorInfo(rows), 1);
  ASSERT_FALSE(rows.empty());
  // The activity monitor rows are checked only for a "#" in the first one.
  EXPECT_NE(rows.front().find("#"), std::string::npos);
}

// The codes and texts a progress callback is called with.
std::vector<std::pair<int, std::string>> g_calls;
int RecordCall(int code, char* text, unsigned long) {
  // A null text is recorded as empty so the file names can be searched without a check.
  g_calls.emplace_back(code, text != nullptr ? text : "");
  return 1;
}

TEST_F(ObjectModelTest, UserExportedToASecondServerArrivesThereWithWhatItHolds) {
  qorv_test::ServerProcess other;
  SFCServer *here = nullptr, *there = nullptr;
  ASSERT_NO_FATAL_FAILURE(ConnectToTwoServers(other, here, there));

  // The user's configuration exists on both servers; its organization only here.
  for (SFCServer* server : {here, there}) {
    SFCUserConfiguration laptops(server->GetConid(), "Laptops");
    ASSERT_EQ(laptops.Refresh(), 1) << SFCObject::GetLastError();
    ASSERT_EQ(laptops.Save(), 1) << SFCObject::GetLastError();
  }
  auto* sales = new SFCOrganization(here->GetConid(), "Sales");
  if (!here->GetMyOrganization()->Add(sales)) {
    delete sales;
    FAIL() << SFCObject::GetLastError();
  }
  SFCUser* hank = AddUser(here, sales, "hank");
  ASSERT_NE(hank, nullptr);
  ASSERT_EQ(hank->SetConfig("Laptops"), 1) << SFCObject::GetLastError();
  ASSERT_EQ(hank->SetProtected(1), 1) << SFCObject::GetLastError();
  unsigned long id = hank->GetID();
  WriteFile(DataDir() / "Users" / "hank" / "Docs" / "a.txt", "alpha");
  WriteFile(DataDir() / "Users" / "hank" / "b.bin", "beta");
  // The grant on the target names the user and the source host, as in the earlier move test.
  ASSERT_EQ(nqrCall(there->GetDescriptor(), "nqsGrantUserMove", "%s~~%s", "hank", "127.0.0.1"), 1)
      << nqrGetLastErrorC(there->GetDescriptor());

  g_calls.clear();
  char title[] = "Move hank";
  RecordCall(-2, title, 0);  // the console titles the window before handing it over
  ASSERT_EQ(hank->ExportUserToServer("127.0.0.2", other.port(), 0, RecordCall), 1)
      << SFCObject::GetLastError();

  // -2, then 0 creating the window, 1 for each file as it travels, -1 at the end.
  ASSERT_GE(g_calls.size(), 5u);
  EXPECT_EQ(g_calls.front().first, -2);
  EXPECT_EQ(g_calls[1].first, 0);
  EXPECT_EQ(g_calls.back().first, -1);
  std::vector<std::string> shown;
  for (size_t i = 2; i + 1 < g_calls.size(); ++i) {
    EXPECT_EQ(g_calls[i].first, 1) << i;
    shown.push_back(g_calls[i].second);
  }
  auto sawFile = [&](const std::string& name) {
    for (const std::string& text : shown) {
      if (text.find(name) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(sawFile("a.txt"));
  EXPECT_TRUE(sawFile("b.bin"));

  // There: the user with its configuration, organization, id and flags, and its data.
  SFCOrganization* theirs = there->GetMyOrganization();
  ASSERT_EQ(theirs->Refresh(), 1) << SFCObject::GetLastError();
  SFCOrgNode* arrived = theirs->FindNode("hank");
  ASSERT_NE(arrived, nullptr);
  ASSERT_EQ(arrived->GetType(), hank->GetType());
  auto* user = static_cast<SFCUser*>(arrived);
  EXPECT_EQ(user->GetConfig(), "Laptops");
  EXPECT_EQ(user->GetID(), id);
  EXPECT_EQ(user->GetMoved(), 0);
  SFCOrgNode* organization = theirs->FindNode("Sales");
  ASSERT_NE(organization, nullptr) << "the organization came with the user";
  EXPECT_NE(organization->FindNode("hank"), nullptr);
  // The target server's data folder is "data2" under the fixture's prefix, so the user's files are
  // read from there directly.
  fs::path data = prefix_->path() / "data2" / "Users" / "hank";
  auto read = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read(data / "Docs" / "a.txt"), "alpha");
  EXPECT_EQ(read(data / "b.bin"), "beta");
  // Its password came along: the same scrambled text on both servers.
  char password[2][1024], text[1024];
  unsigned long ul = 0;
  int i = 0;
  // The same scratch buffers and integers receive every field but the password, since only the two
  // passwords are compared.
  for (int k = 0; k < 2; ++k) {
    ConnectDescr* cd = (k == 0 ? here : there)->GetDescriptor();
    ASSERT_EQ(nqsGetUserInfo(cd, "hank", password[k], text, text, &ul, &i, &i, &i, text, &i, &ul,
                             &ul, &ul, text, text, &ul, &ul),
              1);
  }
  EXPECT_STRNE(password[0], "");
  EXPECT_STREQ(password[0], password[1]);

  // Here: kept, inactive and marked moved. A second move is refused (the grant was
  // used) and still ends the window.
  EXPECT_EQ(hank->GetMoved(), 1);
  g_calls.clear();
  // The grant was used by the first move, so this export is refused, and the callback still sees
  // -1 last.
  EXPECT_EQ(hank->ExportUserToServer("127.0.0.2", other.port(), 0, RecordCall), 0);
  EXPECT_FALSE(SFCObject::GetLastError().empty());
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls.back().first, -1);
}

TEST_F(ObjectModelTest, MessageLogWalksAndClears) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  ASSERT_NE(AddUser(server, server->GetMyOrganization(), "dave"), nullptr);
  SFCMessageLog* log = server->GetMessageLog();
  ASSERT_EQ(log->Refresh(), 1);
  EXPECT_GT(log->GetCount(), 0);

  log->SetStartPosition();
  int type = -1, entries = 0;
  bool sawDave = false;
  std::string when, source, description, extended;
  // The 10000 cap keeps a walk that never ends from hanging the test; a normal walk stops when
  // GetNextMessage gives false.
  while (entries < 10000 && log->GetNextMessage(type, when, source, description, extended)) {
    ++entries;
    sawDave = sawDave || description.find("dave") != std::string::npos;
  }
  // A walk that simply ends leaves the last error empty, and that tells the end apart from a
  // failure.
  EXPECT_EQ(SFCObject::GetLastError(), "");  // the end, not a failure
  EXPECT_EQ(entries, log->GetCount());
  EXPECT_TRUE(sawDave);

  ASSERT_EQ(log->ClearAllLogEntries(), 1) << SFCObject::GetLastError();
  ASSERT_EQ(log->Refresh(), 1);
  // The clearing may itself be logged, so at most one entry is left.
  EXPECT_LE(log->GetCount(), 1);  // at most the entry that records the clearing
}

TEST_F(ObjectModelTest, MessageLogSettingsStoredByOneConnectionAreReadByAnother) {
  SFCServer* first = Connect(server_, "127.0.0.1");
  SFCServer* second = Connect(server_, "localhost");
  ASSERT_TRUE(first && second);
  SFCMessageLogSettings settings;
  ASSERT_EQ(first->GetMessageLog()->GetSettings(settings), 1) << SFCObject::GetLastError();
  EXPECT_EQ(settings.maxEntries, 10000);
  EXPECT_EQ(settings.fileName, "MessageLog.txt");
  settings.maxEntries = 250;
  settings.logInformation = 0;
  settings.fileName = "Log\\Messages.txt";
  ASSERT_EQ(first->GetMessageLog()->SetSettings(settings), 1) << SFCObject::GetLastError();

  SFCMessageLogSettings seen;
  ASSERT_EQ(second->GetMessageLog()->GetSettings(seen), 1) << SFCObject::GetLastError();
  EXPECT_EQ(seen.maxEntries, 250);
  EXPECT_EQ(seen.logInformation, 0);
  // logWarnings was not changed and reads back 1, so SetSettings keeps the fields the caller left
  // as they were.
  EXPECT_EQ(seen.logWarnings, 1);
  EXPECT_EQ(seen.fileName, "Log\\Messages.txt");

  seen.maxEntries = 0;
  // A maximum of 0 entries is refused with "IDS_BADVALUE".
  EXPECT_EQ(second->GetMessageLog()->SetSettings(seen), 0);
  EXPECT_EQ(SFCObject::GetLastError(), "IDS_BADVALUE");
}

int g_prompts = 0;
// The prompt callback counts its calls and answers 0, which the restore takes as keep the existing
// file.
int KeepExisting(const char*) {
  ++g_prompts;
  return 0;
}

TEST_F(ObjectModelTest, RestoreRunsOnTheServerAndAsksBeforeReplacing) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  SFCUser* erin = AddUser(server, server->GetMyOrganization(), "erin");
  ASSERT_NE(erin, nullptr);
  WriteFile(DataDir() / "Users" / "erin" / "docs" / "a.txt", "A1");
  WriteFile(DataDir() / "Users" / "erin" / "docs" / "b.doc", "B1");

  SFCRestoreRequest request;
  request.source = "docs";
  request.pattern = "*.txt";
  g_codeCount = 0;
  // Only files under "docs" that match "*.txt" are restored, into Restore/erin in the data folder.
  // b.doc stays behind, and the callback ends with -1.
  ASSERT_EQ(erin->Restore(request, RecordCode, KeepExisting), 1) << SFCObject::GetLastError();
  fs::path target = DataDir() / "Restore" / "erin";
  std::ifstream restored(target / "a.txt");
  std::string text;
  restored >> text;
  EXPECT_EQ(text, "A1");
  EXPECT_FALSE(fs::exists(target / "b.doc"));
  ASSERT_GE(g_codeCount, 2);
  EXPECT_EQ(g_codes[g_codeCount - 1], -1);

  WriteFile(DataDir() / "Users" / "erin" / "docs" / "a.txt", "A2");
  g_prompts = 0;
  // The source now differs and a.txt already exists at the target, so the prompt is asked once.
  // Its keep answer leaves "A1". A null progress callback is accepted.
  ASSERT_EQ(erin->Restore(request, nullptr, KeepExisting), 1) << SFCObject::GetLastError();
  EXPECT_EQ(g_prompts, 1);
  std::ifstream kept(target / "a.txt");
  kept >> text;
  EXPECT_EQ(text, "A1") << "the prompt answered keep";

  request.destination = "..\\outside";
  g_codeCount = 0;
  // A destination that climbs out with ".." is refused. The callback gets exactly one code, the
  // closing -1.
  EXPECT_EQ(erin->Restore(request, RecordCode, nullptr), 0);
  EXPECT_FALSE(SFCObject::GetLastError().empty());
  ASSERT_EQ(g_codeCount, 1) << "a refused request still ends the window";
  EXPECT_EQ(g_codes[0], -1);
}

TEST_F(ObjectModelTest, BackupLogsListReadAndDelete) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  ASSERT_NE(AddUser(server, server->GetMyOrganization(), "erin"), nullptr);
  fs::path logs = DataDir() / "Users" / "erin" / "Logs";
  WriteFile(logs / "log_1A2b", "started\nfinished\n");
  WriteFile(logs / "log_1A2c", "only line\n");

  SFCBackupLogs backups(server->GetConid(), "erin");
  ASSERT_EQ(backups.Refresh(), 1) << SFCObject::GetLastError();
  std::vector<std::string> names;
  // GetListOfBackups returns the count of logs, two here, in name order.
  ASSERT_EQ(backups.GetListOfBackups(names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"log_1A2b", "log_1A2c"}));
  std::vector<std::string> lines;
  ASSERT_EQ(backups.GetBackupLog(0, lines), 1) << SFCObject::GetLastError();
  EXPECT_EQ(lines, (std::vector<std::string>{"started", "finished"}));
  // Only indexes 0 and 1 exist, so index 2 is refused with "IDS_BADINDEX".
  EXPECT_EQ(backups.GetBackupLog(2, lines), 0);
  EXPECT_EQ(SFCObject::GetLastError(), "IDS_BADINDEX");

  ASSERT_EQ(backups.DeleteLog(0), 1) << SFCObject::GetLastError();
  // Index 0 is "log_1A2b", so that is the file removed from the user's Logs folder.
  EXPECT_FALSE(fs::exists(logs / "log_1A2b"));
  ASSERT_EQ(backups.Refresh(), 1);
  EXPECT_EQ(backups.GetListOfBackups(names), 1);
}

TEST_F(ObjectModelTest, ReportsOfTheWholeServerAreJoined) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  SFCOrganization* root = server->GetMyOrganization();
  ASSERT_NE(AddUser(server, root, "frank"), nullptr);
  SFCReportOptions options;
  ASSERT_EQ(root->DoOrganizationReport({"__$&$§!__"}, options), 1) << SFCObject::GetLastError();
  std::string organization = root->GetLastReportXMLFile();
  ASSERT_TRUE(fs::exists(organization)) << organization;
  // The report names the stylesheet of its kind, and it is there.
  std::ifstream report(organization);
  std::string line, stylesheet;
  while (stylesheet.empty() && std::getline(report, line)) {
    size_t href = line.find("href=\"");
    if (line.find("xml-stylesheet") == std::string::npos || href == std::string::npos) continue;
    // The 6 skipped after href is the length of `href="`, so the substring runs from just after it
    // to the next quote.
    stylesheet = line.substr(href + 6, line.find('"', href + 6) - href - 6);
  }
  EXPECT_EQ(fs::path(stylesheet).filename(), "organization.xsl");
  EXPECT_TRUE(fs::exists(stylesheet)) << stylesheet;
  ASSERT_EQ(root->DoConfigurationReport({"frank"}, options), 1) << SFCObject::GetLastError();
  std::string configuration = root->GetLastReportXMLFile();
  EXPECT_NE(configuration, organization);
  // The configuration report is a different file from the organization report, and sfcxmlcat joins
  // the two.
  ASSERT_EQ(SFCServer::sfcxmlcat(organization, configuration), 1) << SFCObject::GetLastError();

  // A report kind the server does not know is refused with "Unknown report type".
  EXPECT_EQ(root->DoReport("no such kind", {"frank"}, options), 0);
  EXPECT_NE(SFCObject::GetLastError().find("Unknown report type"), std::string::npos);
}

// A report file's column names and rows (each "<val>" line of a "<rec>", unescaped
// only as far as these tests need), and the stylesheet it names.
struct ReportRows {
  std::string stylesheet;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;

  // The value of column `name` in `row`; "?" when there is no such column.
  std::string At(const std::vector<std::string>& row, const std::string& name) const {
    // Columns and values are matched by position, so only as many columns as the row has values
    // are searched.
    for (size_t i = 0; i < columns.size() && i < row.size(); ++i) {
      if (columns[i] == name) return row[i];
    }
    return "?";
  }
  // The one row whose column `name` holds `value`; an empty row (a test failure) when
  // there is none or more than one.
  std::vector<std::string> OnlyRow(const std::string& name, const std::string& value) const {
    std::vector<std::vector<std::string>> found = Where(name, value);
    if (found.size() == 1) return found[0];
    ADD_FAILURE() << found.size() << " rows with " << name << " " << value;
    return {};
  }
  // The rows whose column `name` holds `value`.
  std::vector<std::vector<std::string>> Where(const std::string& name,
                                              const std::string& value) const {
    std::vector<std::vector<std::string>> found;
    for (const auto& row : rows) {
      if (At(row, name) == value) found.push_back(row);
    }
    return found;
  }
};

ReportRows ReadReport(const std::string& path) {
  ReportRows report;
  std::ifstream in(path);
  std::string line;
  auto between = [&](const std::string& open, const std::string& close) {
    size_t start = line.find(open) + open.size();
    return line.substr(start, line.find(close, start) - start);
  };
  // Lines are read one at a time, and the stylesheet test comes first. A "<val>" line is kept only
  // after a "<rec>" has opened a row, so values outside any record are dropped.
  while (std::getline(in, line)) {
    if (line.find("xml-stylesheet") != std::string::npos) {
      report.stylesheet = between("href=\"", "\"");
    } else if (line.find("<col ") != std::string::npos) {
      report.columns.push_back(between("NAME=\"", "\""));
    } else if (line.find("<rec>") != std::string::npos) {
      report.rows.emplace_back();
    } else if (line.find("<val>") != std::string::npos && !report.rows.empty()) {
      report.rows.back().push_back(between("<val>", "</val>"));
    }
  }
  return report;
}

// The report of one kind for the whole server, read back; its stylesheet is the one of
// its kind and is installed beside the server stub.
ReportRows WholeServerReport(SFCOrganization* root,
                             int (SFCOrganization::*report)(const std::vector<std::string>&,
                                                            const SFCReportOptions&),
                             const std::string& kind, int detailLevel) {
  SFCReportOptions options;
  options.detailLevel = detailLevel;
  // The report is called through a member pointer, so one helper serves every kind. A failure
  // gives an empty ReportRows after recording the failure.
  if ((root->*report)({"__$&$§!__"}, options) != 1) {
    ADD_FAILURE() << kind << ": " << SFCObject::GetLastError();
    return {};
  }
  ReportRows rows = ReadReport(root->GetLastReportXMLFile());
  EXPECT_EQ(fs::path(rows.stylesheet).filename(), kind + ".xsl");
  EXPECT_TRUE(fs::exists(rows.stylesheet)) << rows.stylesheet;
  return rows;
}

TEST_F(ObjectModelTest, ApplicationsHardwareMigratedGrowthAndAnalyzerReportsShowTheServersData) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  SFCOrganization* root = server->GetMyOrganization();
  ConnectDescr* cd = server->GetDescriptor();

  // A configuration that collects hardware and software information and protects an
  // application, and a user of it with a large file and migrated files.
  SFCUserConfiguration laptops(server->GetConid(), "Laptops");
  ASSERT_EQ(laptops.Refresh(), 1) << SFCObject::GetLastError();
  laptops.GetAssetTracker()->SetCollectHardwareInfoEnabled(1);
  laptops.GetAssetTracker()->SetCollectSoftwareInfoEnabled(1);
  laptops.GetAssetTracker()->SetTrackedTypes("*.doc");
  ASSERT_EQ(laptops.Save(), 1) << SFCObject::GetLastError();
  // The save-set profile "Mail" of Laptops is written through the client stub with two
  // applications, and these are what the applications report lists.
  nqcInitSaveSetProfile(cd, "Laptops", "Mail", 0);
  nqcAddSaveSetNextAppList(cd, "Outlook", "PST files");
  nqcAddSaveSetNextAppList(cd, "Thunderbird", "Profiles");
  ASSERT_EQ(nqcWriteSaveSetProfile(cd), 1) << nqcGetLastError();
  SFCUser* frank = AddUser(server, root, "frank");
  ASSERT_NE(frank, nullptr);
  ASSERT_EQ(frank->SetConfig("Laptops"), 1) << SFCObject::GetLastError();
  WriteFile(DataDir() / "Users" / "frank" / "notes.txt", "twelve bytes");
  // 2 << 20 is 2097152 bytes, 2 MB. The analyzer report below counts it under "doc", so the
  // upper-case extension is listed in lower case.
  WriteFile(DataDir() / "Users" / "frank" / "Docs" / "big.DOC", std::string(2 << 20, 'x'));
  // The file under Logs appears in no report below; the analyzer lists only doc, txt and pst.
  WriteFile(DataDir() / "Users" / "frank" / "Logs" / "log_1", "not data");
  WriteFile(DataDir() / "Migrated" / "Users" / "frank" / "Old" / "mail.pst", "0123456789");
  WriteFile(DataDir() / "Migrated" / "Users" / "frank" / "old.txt", "abc");
  // A user of the default configuration that was added with its computer's name.
  unsigned long id = nqsGetNewUserID(cd);
  ASSERT_NE(id, 0u);
  ASSERT_EQ(nqsAddNewUser(cd, "gina", "", "Default", "GINA-PC", id, 0, 0, 0, 0,
                          "My Organization", 0),
            1);
  WriteFile(DataDir() / "Users" / "gina" / "todo.txt", "four");
  // The data growth job: a period of 7 days, a limit of 1000 KB, the first and the
  // seventh day at 22:30.
  ASSERT_EQ(server->SetDataGrowthScheduleAndFilter({"7", "1000", "65", "22", "30"}), 1)
      << SFCObject::GetLastError();

  ReportRows apps = WholeServerReport(root, &SFCOrganization::DoApplicationsReport,
                                      "applications", 1);
  ASSERT_EQ(apps.rows.size(), 2u);
  // The first detail row has seven values: frank, his configuration, the set, the application with
  // its text, "Yes" and an empty last field.
  EXPECT_EQ(apps.rows[0], (std::vector<std::string>{"frank", "Laptops", "Mail", "Outlook",
                                                    "PST files", "Yes", ""}));
  EXPECT_EQ(apps.At(apps.rows[1], "APPLICATION"), "Thunderbird");
  ReportRows appTotals = WholeServerReport(root, &SFCOrganization::DoApplicationsReport,
                                           "applications", 0);
  // At detail level 0 there is one row for each application, with a user count of 1 for each.
  EXPECT_EQ(appTotals.columns, (std::vector<std::string>{"APPLICATION", "USERS", "SOFTWAREINFO"}));
  EXPECT_EQ(appTotals.rows, (std::vector<std::vector<std::string>>{{"Outlook", "1", "1"},
                                                                   {"Thunderbird", "1", "1"}}));

  ReportRows hardware =
      WholeServerReport(root, &SFCOrganization::DoHardwareReport, "hardware", 0);
  auto gina = hardware.OnlyRow("USER", "gina");
  EXPECT_EQ(hardware.At(gina, "HOST"), "GINA-PC");
  EXPECT_EQ(hardware.At(gina, "HARDWAREINFO"), "No");
  auto frankRow = hardware.OnlyRow("USER", "frank");
  EXPECT_EQ(hardware.At(frankRow, "CONFIGURATION"), "Laptops");
  EXPECT_EQ(hardware.At(frankRow, "HARDWAREINFO"), "Yes");
  EXPECT_EQ(hardware.At(frankRow, "TRACKEDTYPES"), "*.doc");
  EXPECT_EQ(hardware.At(frankRow, "LASTLOGIN"), "") << "never logged on";

  ReportRows migrated =
      WholeServerReport(root, &SFCOrganization::DoMigratedFilesReport, "migratedfiles", 1);
  EXPECT_EQ(migrated.columns, (std::vector<std::string>{"USER", "FILE", "SIZE", "MIGRATED"}));
  ASSERT_EQ(migrated.rows.size(), 2u);
  // Migrated paths are relative to the user's migrated folder. mail.pst is 10 bytes
  // ("0123456789").
  EXPECT_EQ(migrated.rows[0][1], "Old\\mail.pst");
  EXPECT_EQ(migrated.rows[0][2], "10");
  EXPECT_EQ(migrated.rows[1][1], "old.txt");
  ReportRows migratedTotals =
      WholeServerReport(root, &SFCOrganization::DoMigratedFilesReport, "migratedfiles", 0);
  // The total row for frank: 2 files, 10 + 3 = 13 bytes.
  EXPECT_EQ(migratedTotals.rows,
            (std::vector<std::vector<std::string>>{{"frank", "2", "13"}}));
  // Restored, the files leave the report.
  ASSERT_EQ(frank->RestoreMigratedFiles("Users\\frank\\Old"), 1) << SFCObject::GetLastError();
  migratedTotals =
      WholeServerReport(root, &SFCOrganization::DoMigratedFilesReport, "migratedfiles", 0);
  EXPECT_EQ(migratedTotals.rows, (std::vector<std::vector<std::string>>{{"frank", "1", "3"}}));

  ReportRows growth =
      WholeServerReport(root, &SFCOrganization::DoDataGrowthJobsReport, "datagrowthjobs", 0);
  auto frankGrowth = growth.OnlyRow("USER", "frank");
  EXPECT_EQ(growth.At(frankGrowth, "DAYS"), "1-----7");
  EXPECT_EQ(growth.At(frankGrowth, "TIME"), "22:30");
  EXPECT_EQ(growth.At(frankGrowth, "PERIOD"), "7");
  // The limit was given as 1000 KB, and 1000 × 1024 = 1024000 bytes. frank's 2 MB file alone puts
  // him over it.
  EXPECT_EQ(growth.At(frankGrowth, "LIMIT"), "1024000");
  EXPECT_EQ(growth.At(frankGrowth, "FILES"), "3") << "notes, big.DOC and the restored mail.pst";
  EXPECT_EQ(growth.At(frankGrowth, "STATUS"), "Over the limit");
  auto ginaGrowth = growth.OnlyRow("USER", "gina");
  EXPECT_EQ(growth.At(ginaGrowth, "GROWTH"), "4");
  EXPECT_EQ(growth.At(ginaGrowth, "STATUS"), "Within the limit");

  ReportRows types = WholeServerReport(root, &SFCOrganization::DoAnalyzerReport, "analyzer", 0);
  EXPECT_EQ(types.columns,
            (std::vector<std::string>{"TYPE", "FILES", "SIZE", "LARGEST", "USERS"}));
  ASSERT_EQ(types.rows.size(), 3u);
  EXPECT_EQ(types.rows[0], (std::vector<std::string>{"doc", "1", std::to_string(2 << 20),
                                                     std::to_string(2 << 20), "1"}));
  EXPECT_EQ(types.Where("TYPE", "txt"),
            (std::vector<std::vector<std::string>>{{"txt", "2", "16", "12", "2"}}));
  EXPECT_EQ(types.Where("TYPE", "pst").size(), 1u);
  SFCReportOptions options;
  options.detailLevel = 1;
  // Limited to gina, the detail report has one row: her single 4-byte txt file.
  ASSERT_EQ(root->DoAnalyzerReport({"gina"}, options), 1) << SFCObject::GetLastError();
  EXPECT_EQ(ReadReport(root->GetLastReportXMLFile()).rows,
            (std::vector<std::vector<std::string>>{{"gina", "txt", "1", "4", "4"}}));
  // A size range: only files of at least 1 MB.
  options.sizeRange = 1;
  options.sizeMin = 1;
  ASSERT_EQ(root->DoAnalyzerReport({"__$&$§!__"}, options), 1) << SFCObject::GetLastError();
  ReportRows large = ReadReport(root->GetLastReportXMLFile());
  // Only big.DOC is 1 MB or more, so a single "doc" row remains.
  ASSERT_EQ(large.rows.size(), 1u);
  EXPECT_EQ(large.At(large.rows[0], "TYPE"), "doc");

  // The five join with the others into one document.
  SFCReportOptions none;
  ASSERT_EQ(root->DoOrganizationReport({"__$&$§!__"}, none), 1);
  std::string joined = root->GetLastReportXMLFile();
  ASSERT_EQ(root->DoHardwareReport({"__$&$§!__"}, none), 1);
  ASSERT_EQ(SFCServer::sfcxmlcat(joined, root->GetLastReportXMLFile()), 1)
      << SFCObject::GetLastError();
  // The joined file holds the rows of both reports, four in all.
  EXPECT_EQ(ReadReport(joined).rows.size(), 4u);
}

TEST_F(ObjectModelTest, DataOptionsStoredByOneConnectionAreReadByAnother) {
  SFCServer* first = Connect(server_, "127.0.0.1");
  SFCServer* second = Connect(server_, "localhost");
  ASSERT_TRUE(first && second);
  // The getters on the second connection map these positions to fields: tapeServer is the first,
  // serverPassword the third and localPassword the fifth.
  ASSERT_EQ(first->SetDataProtectionSecurityData({"TAPE1", "b", "pw1", "d", "pw2"}), 1)
      << SFCObject::GetLastError();
  ASSERT_EQ(first->SetDataGrowthScheduleAndFilter({"7", "3072", "65", "22", "30"}), 1)
      << SFCObject::GetLastError();
  ASSERT_EQ(first->SetMediaManagementOptions({"FIRST", "SECOND", "3"}), 1)
      << SFCObject::GetLastError();

  SFCDataProtection protection;
  ASSERT_EQ(second->GetDataProtectionSecurityData(protection), 1) << SFCObject::GetLastError();
  EXPECT_EQ(protection.tapeServer, "TAPE1");
  EXPECT_EQ(protection.serverPassword, "pw1");
  EXPECT_EQ(protection.localPassword, "pw2");
  SFCDataGrowth growth;
  ASSERT_EQ(second->GetDataGrowthScheduleAndFilter(growth), 1);
  EXPECT_EQ(growth.sizeLimit, "3072");
  EXPECT_EQ(growth.days, "65");
  EXPECT_EQ(growth.minute, "30");
  SFCMediaManagement media;
  ASSERT_EQ(second->GetMediaManagementOptions(media), 1);
  EXPECT_EQ(media.second, "SECOND");
  EXPECT_EQ(media.count, "3");

  SFCServerConnectionPreferences* protocols = first->GetServerConnectionPreferences();
  ASSERT_NE(protocols, nullptr) << SFCObject::GetLastError();
  protocols->SetTCPIPEnabled(1);
  // An index equal to the current count adds an entry at the end. One past it is refused, and so
  // is a 100-character address.
  ASSERT_EQ(protocols->SetTCPIPConnection(protocols->GetNTCPIP(), 1, "127.0.0.1", 5000, 5010, 4096),
            1);
  EXPECT_EQ(protocols->SetTCPIPConnection(protocols->GetNTCPIP() + 1, 1, "x", 1, 2, 0), 0);
  EXPECT_EQ(protocols->SetTCPIPConnection(0, 1, std::string(100, 'a'), 1, 2, 0), 0);
  protocols->SetSharedFoldersEnabled(1);
  protocols->SetSharedFolders({"Watched"});
  ASSERT_EQ(protocols->Save(), 1) << SFCObject::GetLastError();
  SFCServerConnectionPreferences* seenProtocols = second->GetServerConnectionPreferences();
  ASSERT_NE(seenProtocols, nullptr) << SFCObject::GetLastError();
  EXPECT_EQ(seenProtocols->GetTCPIPEnabled(), 1);
  // The entry added above is the last one, at count − 1. One past it gives an empty address with
  // "IDS_BADINDEX".
  int last = seenProtocols->GetNTCPIP() - 1;
  ASSERT_GE(last, 0);
  EXPECT_EQ(seenProtocols->GetTCPIPAddress(last), "127.0.0.1");
  int firstPort = 0, lastPort = 0;
  ASSERT_EQ(seenProtocols->GetTCPIPPorts(last, firstPort, lastPort), 1);
  EXPECT_EQ(firstPort, 5000);
  EXPECT_EQ(lastPort, 5010);
  EXPECT_EQ(seenProtocols->GetTCPIPPacketSize(last), 4096);
  EXPECT_EQ(seenProtocols->GetTCPIPAddress(last + 1), "");
  EXPECT_EQ(SFCObject::GetLastError(), "IDS_BADINDEX");
  std::vector<std::string> folders;
  ASSERT_EQ(seenProtocols->GetSharedFolders(folders), 1);
  // The stored folder is checked only for containing "Watched", since the stored form may be
  // longer.
  EXPECT_NE(folders[0].find("Watched"), std::string::npos) << folders[0];
  EXPECT_EQ(seenProtocols->GetSharedFoldersEnabled(), 1);

  SFCBackupDrive* drive = second->GetBackupDrive();
  ASSERT_NE(drive, nullptr) << SFCObject::GetLastError();
  EXPECT_FALSE(drive->GetLocation().empty());
  // Free and used space come back as texts that contain " MB".
  EXPECT_NE(drive->GetDiskFree().find(" MB"), std::string::npos);
  EXPECT_NE(drive->GetDiskInUse().find(" MB"), std::string::npos);

  std::string domain;
  int member = -1;
  EXPECT_EQ(second->GetServerDomain(domain, member), 1) << SFCObject::GetLastError();
  EXPECT_TRUE(member == 0 || member == 1);
}

TEST_F(ObjectModelTest, ServerOptionsKeepEachOthersValues) {
  SFCServer* first = Connect(server_, "127.0.0.1");
  SFCServer* second = Connect(server_, "localhost");
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->SetCreateUserParams(3, "Users\\New"), 1) << SFCObject::GetLastError();
  ASSERT_EQ(first->SetBackupOptions(1, 2, 3, 4), 1) << SFCObject::GetLastError();
  ASSERT_EQ(first->SetRestoreOptions("C:\\Restored", 1), 1) << SFCObject::GetLastError();
  // A 1024-character restore location is refused, and the location stored just before is what the
  // second connection reads.
  EXPECT_EQ(first->SetRestoreOptions(std::string(1024, 'x'), 0), 0);

  int o[4] = {};
  ASSERT_EQ(second->GetBackupOptions(o[0], o[1], o[2], o[3]), 1) << SFCObject::GetLastError();
  EXPECT_EQ(std::vector<int>(o, o + 4), (std::vector<int>{1, 2, 3, 4}));
  std::string location;
  int prompt = 0;
  ASSERT_EQ(second->GetRestoreOptions(location, prompt), 1);
  EXPECT_EQ(location, "C:\\Restored");
  EXPECT_EQ(prompt, 1);
  std::string text;
  int value = 0;
  ASSERT_EQ(second->GetCreateUserParams(value, text), 1);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(text, "Users\\New");
}

TEST_F(ObjectModelTest, TapeServersFolderAndRefreshOfTheServerConfiguration) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  std::vector<std::string> names = {"stale"};
  // Whatever names holds is replaced: "stale" is gone, and one entry is left. Once a tape server
  // is set, it is listed second.
  ASSERT_EQ(server->GetMerovantServers(names), 1) << SFCObject::GetLastError();
  ASSERT_EQ(names.size(), 1u) << "this computer only";
  ASSERT_EQ(server->SetDataProtectionSecurityData({"TAPE9", "", "", "", ""}), 1);
  ASSERT_EQ(server->GetMerovantServers(names), 1);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(names.back(), "TAPE9");

  std::string folder;
  ASSERT_EQ(server->GetRemoteFolder(folder), 1) << SFCObject::GetLastError();
  EXPECT_NE(folder.find("Packages"), std::string::npos) << folder;

  SFCServerConnectionPreferences* protocols = server->GetServerConnectionPreferences();
  ASSERT_NE(protocols, nullptr);
  protocols->SetTCPIPEnabled(1 - protocols->GetTCPIPEnabled());  // not saved
  // The toggle above was not saved, so the stored value is its opposite.
  // RefreshServerConfigurations brings that back into the same preferences object.
  int stored = 1 - protocols->GetTCPIPEnabled();
  ASSERT_EQ(server->RefreshServerConfigurations(), 1) << SFCObject::GetLastError();
  EXPECT_EQ(protocols->GetTCPIPEnabled(), stored);
}

TEST_F(ObjectModelTest, TcpIpTestOfAConfigurationReachesOnlyAListeningPort) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  SFCClientConnectionPreferences prefs;
  prefs.SetTCPIPConnectionProperties("127.0.0.1", "", server->GetPort(), 4096, "");
  EXPECT_EQ(prefs.TestTCPIPConnection(), 1) << SFCObject::GetLastError();
  prefs.SetTCPIPConnectionProperties("", "", server->GetPort(), 4096, "");
  // With neither an address nor a server name there is nothing to connect to, so the test fails.
  EXPECT_EQ(prefs.TestTCPIPConnection(), 0) << "no address and no server name";
  // A port nobody listens on: one the system gave a socket that is closed again.
  int closedPort = 0;
  {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 in the zeroed address lets the system choose a free port, and getsockname reads it.
    // No listen is ever called, and the socket is closed at once.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    closedPort = ntohs(address.sin_port);
    close(fd);
  }
  prefs.SetTCPIPConnectionProperties("127.0.0.1", "", closedPort, 4096, "");
  EXPECT_EQ(prefs.TestTCPIPConnection(), 0);
  // The failure text names the address and port that were tried.
  EXPECT_NE(SFCObject::GetLastError().find("127.0.0.1:" + std::to_string(closedPort)),
            std::string::npos)
      << SFCObject::GetLastError();
  EXPECT_EQ(prefs.TestModemConnection(), 0);
  EXPECT_FALSE(SFCObject::GetLastError().empty());
}

TEST_F(ObjectModelTest, DeploymentBuildRunsToTheEnd) {
  SFCServer* server = Connect(server_, "127.0.0.1");
  ASSERT_NE(server, nullptr);
  fs::path list = prefix_->path() / "clients.txt";
  // Lines end in CRLF, and the second line starts with a comma, so its client name is taken from
  // the second field.
  WriteFile(list, "PC-ONE\r\n,PC-TWO,user\r\n");
  SFCDeploymentRequest request;
  request.clientListFile = list.string();
  request.configuration = "Default";
  request.organization = "My Organization";
  request.packageDir = "Packages";
  std::string message;
  SFCAutoClientInstaller* installer = server->GetAutoClientInstaller();
  ASSERT_GE(installer->ManageSend(request, message), 0) << SFCObject::GetLastError();
  int percent = 0;
  // Polling stops at 100, at a negative value or after 200 rounds of 50 ms, about ten seconds.
  for (int i = 0; i < 200 && percent >= 0 && percent < 100; ++i) {
    percent = installer->GetProgress(0, message);
    if (percent < 100) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(percent, 100) << message << " / " << SFCObject::GetLastError();
  int found = 0;
  for (const auto& entry : fs::recursive_directory_iterator(DataDir() / "Packages")) {
    std::string name = entry.path().filename().string();
    found += name == "PC-ONE.pkg" || name == "PC-TWO.pkg";
  }
  EXPECT_EQ(found, 2) << "a line starting with \",\" names its client in the second field";

  request.clientListFile = (prefix_->path() / "missing.txt").string();
  request.configuration = "No such configuration";
  // A missing client list and an unknown configuration make ManageSend return -1 with a text.
  EXPECT_EQ(installer->ManageSend(request, message), -1);
  EXPECT_FALSE(SFCObject::GetLastError().empty());
}

TEST_F(ObjectModelTest, ObjectsOfAClosedConnectionFailCleanly) {
  auto server = std::make_unique<SFCServer>();
  ASSERT_EQ(server->Connect("127.0.0.1", server_.port()), 1);
  ASSERT_EQ(server->Login("admin", "secret"), 1);
  SFCUser user(server->GetConid(), "ghost");
  // The user is marked stored without being added. Destroying the server object then closes its
  // connection, so the user's Refresh fails with the not-connected text.
  user.MarkStored();
  server.reset();
  EXPECT_EQ(user.Refresh(), 0);
  EXPECT_EQ(SFCObject::GetLastError(), "Not connected to the server");

  SFCServer* live = Connect(server_, "localhost");
  ASSERT_NE(live, nullptr);
  // Stopping the fixture's server makes isServerRunning give 0 with a failure text on a connection
  // that was live.
  server_.Stop();
  EXPECT_EQ(live->isServerRunning(), 0);
  EXPECT_FALSE(SFCObject::GetLastError().empty());
}

}  // namespace
}  // namespace harrow_test
