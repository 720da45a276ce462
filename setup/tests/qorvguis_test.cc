// The launcher, run as a program against a fresh registry.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/registry.h"
#include "setup/ostrelsetup.h"
#include "setup/tests/setup_test_support.h"

namespace {

using setup_test::BuildFile;
using setup_test::ReadFile;
using setup_test::SetupWorld;
namespace fs = std::filesystem;

// One HTTP/1.0 GET on loopback; the whole answer (status line, headers, body), or ""
// when nothing answers within two seconds.
std::string HttpGet(int port, const std::string& target, const std::string& cookie = "") {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return "";
  timeval timeout{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" +
                          std::to_string(port) + "\r\n" +
                          (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") + "\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
    }
  }
  close(fd);
  return answer;
}

// The process whose program is `program` (a resolved path), or 0.
pid_t ProcessOf(const fs::path& program) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    fs::path exe = fs::read_symlink(entry.path() / "exe", error);
    if (!error && exe == program) return static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
  }
  return 0;
}

// Ends the console the launcher started when the test ends, however it ends: on
// SIGTERM the console saves its profile, so it is waited for before the prefix goes.
struct ConsoleEnder {
  pid_t pid;
  ~ConsoleEnder() {
    if (pid <= 0 || kill(pid, SIGTERM) != 0) return;
    for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

class QorvGuisTest : public SetupWorld {
 protected:
  void SetUp() override {
    SetupWorld::SetUp();
    // No desktop: the warning goes to standard error only.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) {
      unsetenv(name);
    }
  }

  // Runs the launcher with some arguments (which it ignores); its exit code, and its
  // standard error in `errors`. Its standard output, which the console inherits, goes
  // to launcher.out.
  int RunLauncher(std::string& errors) {
    std::string errorFile = prefix + "/launcher.err";
    std::string command = "'" + BuildFile("bin/QorvGUIS") + "' -x \"some thing\" 2>'" +
                          errorFile + "' >'" + prefix + "/launcher.out'";
    int status = std::system(command.c_str());
    errors = ReadFile(errorFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The URL the console printed once it had loaded its plug-in, or "" after ten seconds.
  std::string WaitForConsoleUrl() {
    std::regex url("is at (http://127\\.0\\.0\\.1:[0-9]+/\\?token=[0-9a-f]+)");
    for (int i = 0; i < 1000; ++i) {
      std::smatch match;
      std::string out = ReadFile(prefix + "/launcher.out");
      if (std::regex_search(out, match, url)) return match[1];
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
};

TEST_F(QorvGuisTest, WithoutConsoleOnlyWarns) {
  std::string errors;
  EXPECT_EQ(RunLauncher(errors), 0);
  EXPECT_EQ(errors, "Unable to start Explorer GUI\n");
  EXPECT_FALSE(std::filesystem::exists(prefix + "/console"));
}

// Registration through the setup library installs the console host; the launcher
// starts it on the registered plug-in (the host's test plug-in under the product's
// name), in the launcher's folder, and the console serves its page.
TEST_F(QorvGuisTest, StartsInstalledConsoleOnRegisteredPlugin) {
  std::string plugin = BuildFile("lib/ostrel_test_plugin");
  ASSERT_EQ(RegisterOstrelPlugin("Calvara Pelloric Server", "ENU", 1,
                                 (plugin + "/libOstrelTestPlugin.so").c_str(),
                                 (plugin + "/test_plugin.ENU").c_str(),
                                 (plugin + "/html/frame.htm").c_str(),
                                 (plugin + "/html/frame.htm").c_str(), installerFolder.c_str()),
            0);
  char console[kOstrelPathSize];
  ASSERT_TRUE(GetOstrelCoreExecutable(console));
  fs::path program = fs::canonical(platform::LocalPath(console));

  std::string errors;
  EXPECT_EQ(RunLauncher(errors), 0);
  std::string url = WaitForConsoleUrl();
  pid_t pid = ProcessOf(program);
  ConsoleEnder ender{pid};
  ASSERT_NE(url, "") << ReadFile(prefix + "/launcher.out") << errors;
  ASSERT_NE(pid, 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"),
            fs::canonical(BuildFile("bin")));
  std::string commandLine = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
  EXPECT_EQ(commandLine, program.string() + '\0' + "-plugin:Calvara Pelloric Server" + '\0');

  int port = std::atoi(url.c_str() + url.rfind(':') + 1);
  std::string token = url.substr(url.find("token=") + 6);
  std::string login = HttpGet(port, url.substr(url.find("/?")));
  EXPECT_NE(login.find("ostrel_token=" + token), std::string::npos) << login;
  std::string page = HttpGet(port, "/", "ostrel_token=" + token);
  EXPECT_NE(page.find(" 200 OK"), std::string::npos) << page;
  EXPECT_NE(page.find("<title>Console</title>"), std::string::npos);
  EXPECT_NE(HttpGet(port, "/app/js/main.js", "ostrel_token=" + token).find("200 OK"),
            std::string::npos);
}

TEST_F(QorvGuisTest, ConsoleThatCannotStartIsNotReported) {
  platform::RegSetString(platform::RegRoot::kLocalMachine, "Software\\Quintaris\\Ostrel2.1",
                         "ExePath", "C:\\Nowhere\\Ostrel21");
  std::string errors;
  EXPECT_EQ(RunLauncher(errors), 0);
  EXPECT_EQ(errors, "");
}

}  // namespace
