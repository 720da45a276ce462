// What the server tells systemd: readiness and stop on the notification socket, and
// log lines with the journal's priority prefix only when standard error is a journal
// stream.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "peers/server/service_log.h"
#include "peers/server/service_notify.h"
#include "peers/server/tests/server_test_support.h"

namespace qorv::server::testing {
namespace {

// A datagram socket standing in for systemd's, named by NOTIFY_SOCKET while it lives.
class NotifySocket {
 public:
  explicit NotifySocket(const std::string& folder) {
    path_ = folder + "/notify";
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    timeval limit{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setenv("NOTIFY_SOCKET", path_.c_str(), 1);
  }
  ~NotifySocket() {
    unsetenv("NOTIFY_SOCKET");
    close(fd_);
  }
  bool bound() const { return bound_; }
  // The next message; "" after 5 s without one.
  std::string Receive() {
    char buffer[512];
    ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

TEST(Service, ReadinessAndStopReachTheNotificationSocket) {
  TempDir temp;
  NotifySocket manager(temp.path());
  ASSERT_TRUE(manager.bound());
  NotifyReady(1901);
  EXPECT_EQ(manager.Receive(), "READY=1\nSTATUS=Listening on port 1901");
  NotifyStopping();
  EXPECT_EQ(manager.Receive(), "STOPPING=1\nSTATUS=Finishing the calls in progress");
}

TEST(Service, WithoutAManagerNotifyingDoesNothing) {
  unsetenv("NOTIFY_SOCKET");
  NotifyReady(1900);  // must neither fail nor block
  NotifyStopping();
}

TEST(Service, JournalStreamIsRecognisedOnlyForItsOwnFile) {
  TempDir temp;
  std::FILE* file = std::fopen((temp.path() + "/stream").c_str(), "w");
  ASSERT_NE(file, nullptr);
  struct stat status {};
  ASSERT_EQ(fstat(fileno(file), &status), 0);
  std::string own = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  std::string other = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino + 1);
  std::string trailing = own + "x";
  struct Case {
    const char* value;
    bool journal;
  };
  const Case kCases[] = {
      {own.c_str(), true},  {other.c_str(), false}, {nullptr, false},
      {"", false},          {"12", false},          {trailing.c_str(), false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(IsJournalStream(fileno(file), c.value), c.journal) << (c.value ? c.value : "null");
  }
  std::fclose(file);
}

TEST(Service, LogLinesCarryThePriorityOnlyForTheJournal) {
  EXPECT_EQ(LogLineText(LogLevel::kError, "cannot bind", true), "<3>cannot bind");
  EXPECT_EQ(LogLineText(LogLevel::kInfo, "stopped", true), "<6>stopped");
  EXPECT_EQ(LogLineText(LogLevel::kError, "cannot bind", false), "QorvServer: cannot bind");
  EXPECT_EQ(LogLineText(LogLevel::kWarning, "two\nlines", true), "<4>two lines");
}

}  // namespace
}  // namespace qorv::server::testing
