// The QorvServer program: administrators from the command line, the port line,
// the installation record of --register, bad options, clean stop on SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "peers/server/registration.h"
#include "peers/server/tests/server_test_support.h"
#include "tests/support/temp_prefix.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace qorv::server::testing {
namespace {

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;  // the child's stdout
};

// Forks and execs the server binary with its stdout sent into a pipe; the parent keeps the read
// end as a FILE* for Line. After dup2 the child closes both pipe descriptors, so the reader sees
// end of file once the program exits. If pipe fails, the result has pid -1 and no stream.
Child Start(const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> argv;
    std::string program = QORV_SERVER_BINARY;
    argv.push_back(program.data());
    // execv needs char* pointers into strings that stay alive until the call. args is copied into
    // a local vector whose strings stay in place, and the program path is argv[0].
    std::vector<std::string> copy = args;
    for (std::string& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; 127 tells the parent the binary never ran.
    _exit(127);
  }
  close(pipe_fds[1]);
  return {pid, fdopen(pipe_fds[0], "r")};
}

// The exit code, or -1 when it did not end within 10 s (it is then killed).
int Wait(Child& child) {
  int status = 0;
  // Polls every 10 ms, 1000 times, which makes the 10 s bound.
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
      if (child.out) fclose(child.out);
      child.out = nullptr;
      // A death by signal is reported as 128 plus the signal number, so a SIGKILL compares as 128
      // + SIGKILL.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    usleep(10 * 1000);
  }
  kill(child.pid, SIGKILL);
  waitpid(child.pid, &status, 0);
  return -1;
}

// Reads one line with its newline, at most 255 characters. Returns empty when there is no stream
// or at end of file.
std::string Line(Child& child) {
  char buffer[256] = {};
  if (!child.out || !fgets(buffer, sizeof(buffer), child.out)) return {};
  return buffer;
}

TEST(ServerProgram, AddAdminRegisterServeAndStop) {
  qorv::testing::TempPrefix temp("qorv_server");
  std::string data = temp.path().string() + "/data";
  // The first --add-admin creates root with the password wrong, and the second replaces it with
  // s3cret. The later login with wrong must therefore fail.
  Child add = Start({"--data", data, "--add-admin", "root", "wrong"});
  EXPECT_EQ(Line(add), "Administrator root set\n");
  ASSERT_EQ(Wait(add), 0);
  Child change = Start({"--data", data, "--add-admin", "root", "s3cret"});
  EXPECT_EQ(Line(change), "Administrator root already existed: password changed\n");
  ASSERT_EQ(Wait(change), 0);

  Child server = Start({"--data", data, "--port", "0", "--register", "--bind", "127.0.0.1"});
  std::string line = Line(server);
  ASSERT_TRUE(line.starts_with("QorvServer listening on port ")) << line;
  // 29 is the length of "QorvServer listening on port ", so the port digits start there; stoi
  // stops at the trailing newline.
  int port = std::stoi(line.substr(29));
  TestClient client(port);
  EXPECT_EQ(client.Login("root", "s3cret"), "1");
  EXPECT_EQ(client.Login("root", "wrong"), "0~~Invalid user name or password");

  std::string install_dir;
  // --register writes an installation record. Its InstallDir is the data folder with a trailing
  // slash, and the HrwServer.ini found there holds the listening port under HRWServer, Port.
  ASSERT_EQ(platform::RegGetString(platform::RegRoot::kLocalMachine, kServerKey, "InstallDir",
                                   install_dir),
            0);
  EXPECT_EQ(install_dir, data + "/");
  std::string name;
  EXPECT_EQ(
      platform::RegGetString(platform::RegRoot::kLocalMachine, kServerKey, "ServerName", name), 0);
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(platform::GetProfileString(install_dir + "HrwServer.ini", "HRWServer", "Port", ""),
            std::to_string(port));

  // SIGTERM with a client still connected: a clean stop.
  kill(server.pid, SIGTERM);
  // SIGTERM must end the program with exit code 0 even while the client above is still connected.
  EXPECT_EQ(Wait(server), 0);
}

// --tls-generate makes what --tls-cert and --tls-key take; the server then serves
// TLS alone and tells the fingerprint that --tls-generate printed.
TEST(ServerProgram, GeneratedCertificateServesTlsOnly) {
  qorv::testing::TempPrefix temp("qorv_server");
  std::string dir = temp.path().string() + "/tls";
  Child generate = Start({"--tls-generate", dir});
  EXPECT_EQ(Line(generate), "Certificate " + dir + "/QorvServer.crt and key " + dir +
                                "/QorvServer.key written\n");
  std::string fingerprint = Line(generate);
  ASSERT_EQ(Wait(generate), 0);
  ASSERT_TRUE(fingerprint.starts_with("SHA-256 fingerprint ")) << fingerprint;
  // 20 is the length of "SHA-256 fingerprint ". 32 bytes as two hex digits each, joined by 31
  // colons, give 64 + 31 = 95.
  EXPECT_EQ(fingerprint.size(), 20u + 95u + 1u) << fingerprint;  // 32 bytes "AB:" and "\n"
  struct stat key {};
  ASSERT_EQ(stat((dir + "/QorvServer.key").c_str(), &key), 0);
  EXPECT_EQ(key.st_mode & 0777, 0600u) << "the key is the server user's alone";

  Child server = Start({"--data", temp.path().string() + "/data", "--bind", "127.0.0.1",
                        "--tls-port", "0", "--no-plain", "--tls-cert", dir + "/QorvServer.crt",
                        "--tls-key", dir + "/QorvServer.key"});
  std::string line = Line(server);
  EXPECT_TRUE(line.starts_with("QorvServer listening on TLS port ")) << line;
  // Line keeps the newline, and so does fingerprint, so the server's second line must equal the
  // printed fingerprint line in full.
  EXPECT_EQ(Line(server), "TLS certificate " + fingerprint);
  kill(server.pid, SIGTERM);
  EXPECT_EQ(Wait(server), 0);

  // A key file that does not exist makes startup fail with exit code 1, apart from the 2 given for
  // a bad command line.
  Child wrong_key = Start({"--data", temp.path().string() + "/data", "--tls-port", "0",
                           "--tls-cert", dir + "/QorvServer.crt", "--tls-key",
                           dir + "/missing.key"});
  EXPECT_EQ(Wait(wrong_key), 1);
}

// A reply of "1" must mean the change is already on disk. After a SIGKILL and a restart on the
// same data folder, the organization and user added before the kill must still be listed.
TEST(ServerProgram, AcknowledgedChangesSurviveAKill) {
  qorv::testing::TempPrefix temp("qorv_server");
  std::string data = temp.path().string() + "/data";
  Child add = Start({"--data", data, "--add-admin", "admin", "secret"});
  ASSERT_EQ(Wait(add), 0);
  Child server = Start({"--data", data, "--port", "0", "--bind", "127.0.0.1"});
  std::string line = Line(server);
  ASSERT_TRUE(line.starts_with("QorvServer listening on port ")) << line;
  {
    TestClient client(std::stoi(line.substr(29)));
    ASSERT_EQ(client.Login(), "1");
    ASSERT_EQ(client.Call("nqsAddNewOrganization", "Sales~~My Organization"), "1");
    ASSERT_EQ(client.AddUser("alice", "Sales"), "1");
    kill(server.pid, SIGKILL);  // no chance to close anything
    EXPECT_EQ(Wait(server), 128 + SIGKILL);
  }
  Child again = Start({"--data", data, "--port", "0", "--bind", "127.0.0.1"});
  line = Line(again);
  ASSERT_TRUE(line.starts_with("QorvServer listening on port ")) << line;
  TestClient client(std::stoi(line.substr(29)));
  ASSERT_EQ(client.Login(), "1");
  EXPECT_EQ(client.Call("nqsGetTreeList", "0"), "1~~My Organization~~1~~Sales~~17~~alice~~34");
  // SIGINT, like SIGTERM, must end the server with exit code 0.
  kill(again.pid, SIGINT);
  EXPECT_EQ(Wait(again), 0);
}

// A datagram socket standing in for systemd's, named by NOTIFY_SOCKET while it lives.
class NotifySocket {
 public:
  // Binds a Unix datagram socket at folder/notify and names it in NOTIFY_SOCKET, so a child
  // started while this object lives inherits the variable. The 10 s receive timeout keeps Receive
  // from blocking forever.
  explicit NotifySocket(const std::string& folder) {
    std::string path = folder + "/notify";
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    timeval limit{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setenv("NOTIFY_SOCKET", path.c_str(), 1);
  }
  ~NotifySocket() {
    // The variable is removed first, so children started later in the same test process get no
    // path to a closed socket.
    unsetenv("NOTIFY_SOCKET");
    close(fd_);
  }
  bool bound() const { return bound_; }
  // The next message; "" after 10 s without one.
  std::string Receive() {
    char buffer[512];
    // With SO_RCVTIMEO set, recv returns -1 when the timeout passes. Each datagram is one message,
    // and at most 512 bytes of it are read.
    ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

// The server must send READY with the port it listens on, then STOPPING after SIGTERM, before
// exiting with 0. The two Receive calls in sequence require exactly that order.
TEST(ServerProgram, ReadinessAndStopAreReportedToTheServiceManager) {
  qorv::testing::TempPrefix temp("qorv_server");
  NotifySocket manager(temp.path().string());
  ASSERT_TRUE(manager.bound());
  Child server = Start({"--data", temp.path().string() + "/data", "--port", "0", "--bind", "127.0.0.1"});
  std::string line = Line(server);
  ASSERT_TRUE(line.starts_with("QorvServer listening on port ")) << line;
  int port = std::stoi(line.substr(29));
  EXPECT_EQ(manager.Receive(), "READY=1\nSTATUS=Listening on port " + std::to_string(port));
  kill(server.pid, SIGTERM);
  EXPECT_EQ(manager.Receive(), "STOPPING=1\nSTATUS=Finishing the calls in progress");
  EXPECT_EQ(Wait(server), 0);
}

TEST(ServerProgram, FailuresGoToTheJournalWithTheirPriority) {
  qorv::testing::TempPrefix temp("qorv_server");
  // Standard error appended to a file that JOURNAL_STREAM names, as systemd does it.
  std::string log = temp.path().string() + "/journal";
  std::fclose(std::fopen(log.c_str(), "w"));
  struct stat status {};
  ASSERT_EQ(stat(log.c_str(), &status), 0);
  std::string command = std::string("'") + QORV_SERVER_BINARY + "' --data '" + temp.path().string() +
                        "/data' --port 0 --bind 999.0.0.1 2>>'" + log + "' >/dev/null";
  setenv("JOURNAL_STREAM",
         (std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino)).c_str(), 1);
  int journal_status = std::system(command.c_str());
  unsetenv("JOURNAL_STREAM");
  int plain_status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(journal_status) && WIFEXITED(plain_status));
  EXPECT_EQ(WEXITSTATUS(journal_status), 1);
  EXPECT_EQ(WEXITSTATUS(plain_status), 1);
  std::string text = ReadFile(log);
  size_t split = text.find('\n');
  ASSERT_NE(split, std::string::npos) << text;
  EXPECT_TRUE(text.starts_with("<3>")) << text;
  EXPECT_EQ(text.substr(split + 1, 12), "QorvServer: ") << text;
  // The first line after its three-character "<3>" prefix must equal the second line after
  // "QorvServer: " (12 characters, hence split + 13). The journal form swaps the program name for
  // a priority prefix and keeps the message itself.
  EXPECT_EQ(text.substr(3, split - 3), text.substr(split + 13, split - 3)) << text;
}

// Every bad argument list must end the program with exit code 2. --help prints to stdout and exits
// with 0.
TEST(ServerProgram, BadCommandLinesExitWithUsage) {
  qorv::testing::TempPrefix temp("qorv_server");
  const std::vector<std::vector<std::string>> kBad = {
      {},
      {"--data"},
      {"--data", temp.path().string(), "--port", "70000"},
      {"--data", temp.path().string(), "--port", "x"},
      {"--data", temp.path().string(), "--add-admin", "only-name"},
      {"--data", temp.path().string(), "--what"},
      {"--data", temp.path().string(), "--workers", "0"},
      {"--data", temp.path().string(), "--max-connections", "many"},
      {"--data", temp.path().string(), "--idle-limit"},
  };
  for (const auto& args : kBad) {
    Child child = Start(args);
    EXPECT_EQ(Wait(child), 2) << (args.empty() ? "" : args.back());
  }
  Child help = Start({"--help"});
  EXPECT_TRUE(Line(help).starts_with("QorvServer: the reference")) << "the help goes to stdout";
  EXPECT_EQ(Wait(help), 0);
}

}  // namespace
}  // namespace qorv::server::testing
