// "servers.reg" of the command-line discovery, over a loopback list with one live
// QorvServer, imported into the console's server list as a command and through the
// console's menu command on the scripted front end; a crafted file refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/discovery.h"
#include "peers/console/host/console.h"
#include "peers/console/host/file_dialog.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/scripted_frontend.h"
#include "peers/console/host/server_list_import.h"
#include "peers/console/host/ui_queue.h"
#include "platform/file_util.h"
#include "platform/registry.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_prefix.h"

namespace {

using platform::RegRoot;
using qorv_test::ProcessResult;

// Current-user key that holds the console's server list: one subkey per server, each with "Server"
// and "Port" values.
constexpr const char* kListKey = "Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers";

// Each test gets its own prefix and running server. SetUp makes the prefix the current directory,
// so the relative names.txt, servers.reg and crafted.reg resolve there; TearDown switches back.
class ConsoleImportE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefix_.ok());
    std::string error;
    ASSERT_TRUE(server_.Start((prefix_.path() / "data").string(), {}, error)) << error;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(prefix_.path());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

  // QorvServerCLI's Discovery over a live and a dead name; the probe goes to the
  // test's server port in place of 1900.
  std::string DiscoverServersReg() {
    // One name resolves to loopback. The other is under the reserved .invalid domain and cannot
    // resolve, so the discovery result has exactly one server.
    std::ofstream(prefix_.path() / "names.txt") << "127.0.0.1\nnohost.invalid\n";
    std::ostringstream out;
    cli::RunSettings settings;
    settings.discoveryPort = server_.port();
    EXPECT_TRUE(cli::RunDiscovery("names.txt", out, settings).ok) << out.str();
    // The path relies on discovery writing servers.reg into the current directory, which SetUp set
    // to the prefix.
    return (prefix_.path() / "servers.reg").string();
  }
  ProcessResult ImportCommand(const std::string& file) {
    return qorv_test::RunProcess(qorv_test::BinaryPath("Ostrel21"), {"--import", file});
  }
  std::vector<std::pair<std::string, std::string>> List() {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& subkey : platform::RegSubKeys(RegRoot::kCurrentUser, kListKey)) {
      // A missing value reads as empty. That is why the entry written with only a Server shows as
      // "OTHER:".
      std::string key = std::string(kListKey) + "\\" + subkey, server, port;
      platform::RegGetString(RegRoot::kCurrentUser, key, "Server", server);
      platform::RegGetString(RegRoot::kCurrentUser, key, "Port", port);
      entries.emplace_back(subkey, server + ":" + port);
    }
    return entries;
  }
  // The whole current-user hive file. Equal text before and after a step shows that nothing was
  // written.
  std::string Hive() {
    std::string text;
    platform::ReadWholeFile(platform::HivePath(RegRoot::kCurrentUser), text);
    return text;
  }

  qorv::testing::TempPrefix prefix_{"console_import"};
  qorv_test::ServerProcess server_;
  std::filesystem::path previous_;
};

TEST_F(ConsoleImportE2e, DiscoveredServerImportedAsACommandAndThroughTheMenu) {
  const std::string file = DiscoverServersReg();
  const std::string port = std::to_string(server_.port());
  using Entries = std::vector<std::pair<std::string, std::string>>;

  ProcessResult r = ImportCommand(file);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // In an empty list the first server is named Server1.
  EXPECT_EQ(r.out, "Added 127.0.0.1 (port " + port + ") as Server1.\n1 server added to the server list from " +
                       file + ".\n");
  EXPECT_EQ(List(), (Entries{{"Server1", "127.0.0.1:" + port}}));
  // Again: the server is listed, nothing changes.
  const std::string before = Hive();
  r = ImportCommand(file);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("127.0.0.1 is in the server list already"), std::string::npos) << r.out;
  EXPECT_EQ(Hive(), before);

  // The console's command on the same file, into a list that holds another server.
  ASSERT_EQ(platform::RegDeleteKey(RegRoot::kCurrentUser, kListKey, true), 0);
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, std::string(kListKey) + "\\Server1", "Server",
                                   "OTHER"),
            0);
  OstrelUiLoop loop;
  OstrelScriptedFrontend frontend;
  OstrelConsole console(loop, frontend);
  // The console is expected to open a file dialog first; the script opens the prefix and picks
  // servers.reg. The message box that follows is answered with OK.
  frontend.Expect([this](OstrelWindow& window) {
    auto& dialog = static_cast<COstrelFileDialog&>(window);
    dialog.UserOpenFolder(prefix_.path().string());
    dialog.UserChoose("servers.reg");
  });
  frontend.Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  COstrelTLItemList none;
  EXPECT_EQ(console.RunCommand(none, kOstrelCommandImportServerList), 1);
  EXPECT_NE(frontend.LastMessage().find("Added 127.0.0.1 (port " + port + ") as Server2."), std::string::npos)
      << frontend.LastMessage();
  EXPECT_EQ(List(), (Entries{{"Server1", "OTHER:"}, {"Server2", "127.0.0.1:" + port}}));
}

TEST_F(ConsoleImportE2e, ACraftedFileThatAlsoWritesAnotherKeyIsRefusedWhole) {
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(DiscoverServersReg(), text));
  // Appends a section for a key outside the server list to an otherwise valid file.
  text += "[HKEY_CURRENT_USER\\Software\\Quintaris\\Ostrel2.1\\Profile\\CALVARA_CTD]\n\"Everyone\"=\"Yes\"\n\n";
  std::ofstream(prefix_.path() / "crafted.reg", std::ios::binary) << text;
  const std::string before = Hive();
  // The refusal goes to the error stream.
  ProcessResult r = qorv_test::RunProcess(
      "/bin/sh", {"-c", "exec \"$0\" --import crafted.reg 2>&1", qorv_test::BinaryPath("Ostrel21")});
  // Exit code 4, an unchanged hive and an empty list together show that nothing from the file was
  // imported.
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out,
            "crafted.reg was refused: it writes "
            "[HKEY_CURRENT_USER\\Software\\Quintaris\\Ostrel2.1\\Profile\\CALVARA_CTD], which is not "
            "part of the console's server list; nothing was imported.\n");
  EXPECT_EQ(Hive(), before);
  EXPECT_TRUE(List().empty());
}

}  // namespace
