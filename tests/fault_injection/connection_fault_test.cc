// QorvServer when clients vanish: in the middle of a request frame, of an upload's
// bytes, of a long operation's messages; and when the server itself is killed with
// SIGKILL during a burst of changes and started again on the same data folder.
// Nothing answered "1" may be lost, nothing may be half stored, and the server must go
// on serving.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "peers/server/admins.h"
#include "peers/server/tests/server_test_support.h"
#include "transport/codec/crc32.h"
#include "transport/codec/frame.h"

namespace {

using qorv::server::testing::TestClient;
using qorv::server::testing::TestServer;

const char kAddUserFields[] = "~~pw~~~~text~~0~~0~~0~~0~~0~~My Organization~~0";

// Waits (bounded) until the server has no client connection left.
bool NoConnections(TestServer& server) {
  for (int i = 0; i < 500; ++i) {
    if (server.server().connection_count() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void ExpectStillServing(TestServer& server) {
  TestClient client(server.port());
  EXPECT_EQ(client.Login(), "1");
  EXPECT_EQ(client.Call("nqsGetNUsers").substr(0, 1), "1");
}

TEST(ClientVanishes, MidRequestFrame) {
  TestServer server;
  for (const std::string& cut : {std::string("00000"), std::string("0000000100nqsAddNewUser~~x")}) {
    {
      TestClient client(server.port());
      ASSERT_EQ(client.Login(), "1");
      ASSERT_TRUE(client.SendRaw(cut));
    }  // closes with the frame unfinished
    EXPECT_TRUE(NoConnections(server)) << cut;
  }
  ExpectStillServing(server);
}

TEST(ClientVanishes, MidUpload) {
  TestServer server;
  const std::string data(100000, 'u');
  {
    TestClient client(server.port());
    ASSERT_EQ(client.Login(), "1");
    std::string fields = "8~~\\vanish.bin~~" + std::to_string(data.size()) + "~~" +
                         std::to_string(codec::Crc32(data));
    ASSERT_EQ(client.Call("nqrReceiveFileFromServer", fields).substr(0, 1), "1");
    ASSERT_TRUE(client.SendFrame("1~~"));
    ASSERT_TRUE(client.SendRaw(data.substr(0, data.size() / 2)));
  }
  EXPECT_TRUE(NoConnections(server));
  // Nothing half-received is stored under the file's name.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(server.data_dir())) {
    EXPECT_NE(entry.path().filename().string(), "vanish.bin") << entry.path();
  }
  ExpectStillServing(server);
}

TEST(ClientVanishes, MidLongOperation) {
  TestServer server;
  {
    TestClient client(server.port());
    ASSERT_EQ(client.Login(), "1");
    ASSERT_EQ(client.Call("nqsAddNewUser", std::string("gone") + kAddUserFields), "1");
    ASSERT_TRUE(client.SendFrame("nqsExportUser~~gone~~exported~~0"));
    std::string body;
    ASSERT_TRUE(client.ReadFrame(body));
    ASSERT_EQ(body.substr(0, 1), "1") << body;
    ASSERT_TRUE(client.ReadFrame(body));  // the first progress message
    ASSERT_EQ(body.rfind("DisplayProc", 0), 0u) << body;
  }  // gone without answering
  EXPECT_TRUE(NoConnections(server));
  EXPECT_FALSE(std::filesystem::exists(server.data_dir() + "/Files/exported"))
      << "an unfinished export was left in place";
  ExpectStillServing(server);
}

// ---- SIGKILL during a burst of changes ----

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

Child StartServer(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<std::string> copy = args;
    std::string program = QORV_SERVER_BINARY;
    std::vector<char*> argv{program.data()};
    for (std::string& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  return {pid, fdopen(fds[0], "r")};
}

int WaitExit(Child& child) {
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (child.out != nullptr) fclose(child.out);
  child.out = nullptr;
  return status;
}

int ListeningPort(Child& child) {
  char line[256] = {};
  if (child.out == nullptr || fgets(line, sizeof line, child.out) == nullptr) return -1;
  std::string text = line;
  const std::string prefix = "QorvServer listening on port ";
  if (text.rfind(prefix, 0) != 0) return -1;
  return std::stoi(text.substr(prefix.size()));
}

std::string IntegrityCheck(const std::string& data) {
  std::string path = data + "/QorvServer.db";
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
      result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

TEST(ServerKilled, DuringABurstOfChanges) {
  qorv::testing::TempPrefix temp("qorv_server");
  std::string data = temp.path().string() + "/data";
  Child add = StartServer({"--data", data, "--add-admin", "admin", "secret"});
  ASSERT_EQ(WaitExit(add), 0);

  Child server = StartServer({"--data", data, "--port", "0", "--bind", "127.0.0.1"});
  int port = ListeningPort(server);
  ASSERT_GT(port, 0);

  constexpr int kClients = 4;
  std::mutex mutex;
  std::set<std::string> answered;  // "1" came back
  std::set<std::string> inDoubt;   // sent, no answer before the kill
  std::atomic<int> count{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      TestClient client(port);
      if (client.Login() != "1") return;
      for (int i = 0; i < 100000; ++i) {
        std::string name = "k" + std::to_string(c) + "_" + std::to_string(i);
        {
          std::lock_guard lock(mutex);
          inDoubt.insert(name);
        }
        std::string reply = client.Call("nqsAddNewUser", name + kAddUserFields);
        if (reply == "<closed>") return;
        std::lock_guard lock(mutex);
        inDoubt.erase(name);
        if (reply == "1") answered.insert(name);
        count.fetch_add(1);
      }
    });
  }
  // Kill once a good number of changes have been answered.
  for (int i = 0; i < 3000 && count.load() < 60; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(kill(server.pid, SIGKILL), 0);
  WaitExit(server);
  for (std::thread& t : clients) t.join();
  ASSERT_GT(answered.size(), 0u);

  EXPECT_EQ(IntegrityCheck(data), "ok");
  Child again = StartServer({"--data", data, "--port", "0", "--bind", "127.0.0.1"});
  port = ListeningPort(again);
  ASSERT_GT(port, 0);
  {
    TestClient client(port);
    ASSERT_EQ(client.Login(), "1");
    for (const std::string& name : answered) {
      EXPECT_EQ(client.Call("nqsGetUserInfo", name).substr(0, 1), "1")
          << name << " was answered 1 but is gone";
    }
    // A change that was cut off is wholly there or wholly absent: a user that exists
    // can be read and deleted like any other.
    for (const std::string& name : inDoubt) {
      std::string info = client.Call("nqsGetUserInfo", name);
      if (info.substr(0, 1) == "1") {
        EXPECT_EQ(client.Call("nqsDeleteUser", name).substr(0, 1), "1") << name;
      }
    }
    std::string total = client.Call("nqsGetNUsers");
    EXPECT_EQ(total.substr(0, 1), "1") << total;
  }
  kill(again.pid, SIGTERM);
  WaitExit(again);
}

}  // namespace
