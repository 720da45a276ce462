// Server events through CServerEnv: from QorvServer's notifier to subscribers on the
// UI thread, against a real server.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "peers/console/envs/env.h"
#include "peers/console/envs/event_observer.h"
#include "peers/console/envs/tests/queue_ui_thread.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/tests/server_fixture.h"
#include "transport/nqrpc.h"

namespace qorvenvs_test {
namespace {

// The UI thread of this process: the host's lives as long as the process, and so
// does this one, since a notifier thread may still be handing over an event.
QueueUiThread& Ui() {
  static QueueUiThread* ui = [] {
    auto* thread = new QueueUiThread;
    SetUiDispatcher(thread);
    return thread;
  }();
  return *ui;
}

struct Seen {
  int event;
  std::string text;
  std::thread::id thread;
};

class RecordingSubscriber : public ISubscriber {
 public:
  // `refuseFirst`: the first offer of this event is refused, as a busy node does.
  explicit RecordingSubscriber(int refuseFirst = -1) : refuseFirst_(refuseFirst) {}

  int OnEventText(int event, const std::string& text) override {
    Record({event, text, std::this_thread::get_id()});
    if (event == refuseFirst_) {
      refuseFirst_ = -1;
      return 0;
    }
    return 1;
  }
  void OnEvent(int event) override { Record({event, "", std::this_thread::get_id()}); }

  // Waits (at most `seconds`) until an event `event` has been seen.
  bool WaitFor(int event, int seconds) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(seconds), [&] {
      for (const Seen& s : seen_) {
        if (s.event == event) return true;
      }
      return false;
    });
  }

  // The events seen of the kinds in `kinds`, in order.
  std::vector<Seen> Of(std::initializer_list<int> kinds) {
    std::lock_guard guard(lock_);
    std::vector<Seen> out;
    for (const Seen& s : seen_) {
      for (int kind : kinds) {
        if (s.event == kind) out.push_back(s);
      }
    }
    return out;
  }

 private:
  void Record(Seen seen) {
    {
      std::lock_guard guard(lock_);
      seen_.push_back(std::move(seen));
    }
    changed_.notify_all();
  }

  int refuseFirst_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Seen> seen_;
};

// The console's history: every event once, with the connection's host name.
class RecordingObserver : public IEventObserver {
 public:
  void OnServerEvent(const std::string& server, int event, const std::string& text) override {
    std::lock_guard guard(lock_);
    seen_.push_back(server + " " + EventName(event) + " " + text);
  }
  std::vector<std::string> Seen() {
    std::lock_guard guard(lock_);
    return seen_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> seen_;
};

class ServerEnvTest : public harrow_test::ServerFixture {};

TEST_F(ServerEnvTest, UserCreatedRenamedAndDeletedElsewhereArriveInOrderOnTheUiThread) {
  QueueUiThread& ui = Ui();
  SFCServer* watched = Connect(server_, "127.0.0.1");
  SFCServer* other = Connect(server_, "localhost");
  ASSERT_TRUE(watched && other);
  auto env = std::make_unique<CServerEnv>(watched);
  ASSERT_EQ(env->IsNotifying(), 1) << CEnv::GetLastError();
  RecordingSubscriber plain, busy(kNqrEventUserCreated);
  RecordingSubscriber relayedTo;
  RecordingObserver history;
  ui.RunAndWait([&] {
    SetEventObserver(&history);
    env->SubscribeServer(&plain);
    env->SubscribeServer(&busy);
    env->Subscribe(&relayedTo);
  });

  auto* user = new SFCUser(other->GetConid(), "hank");
  ASSERT_EQ(other->GetMyOrganization()->Add(user), 1) << SFCObject::GetLastError();
  ASSERT_EQ(user->SetName("henry"), 1) << SFCObject::GetLastError();
  ASSERT_EQ(user->Delete(), 1) << SFCObject::GetLastError();

  ASSERT_TRUE(plain.WaitFor(kNqrEventUserDeleted, 60));
  ASSERT_TRUE(busy.WaitFor(kNqrEventUserDeleted, 10));
  auto events = [](const std::vector<Seen>& seen) {
    std::vector<std::pair<int, std::string>> out;
    for (const Seen& s : seen) out.push_back({s.event, s.text});
    return out;
  };
  using Events = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(events(plain.Of({1, 22, 23})), (Events{{23, "hank"}, {1, "henry"}, {22, "henry"}}));
  // The busy subscriber was offered the refused event again; the other one was not.
  EXPECT_EQ(events(busy.Of({1, 22, 23})),
            (Events{{23, "hank"}, {23, "hank"}, {1, "henry"}, {22, "henry"}}));
  for (const Seen& s : plain.Of({1, 22, 23})) EXPECT_EQ(s.thread, ui.id());
  // Server events reach only the server subscribers; the rest hear what is relayed.
  EXPECT_TRUE(relayedTo.Of({1, 22, 23}).empty());
  ui.RunAndWait([&] { env->NotifySubscribers(kNqrEventUserModified, "henry"); });
  EXPECT_EQ(events(relayedTo.Of({1})), (Events{{1, "henry"}}));
  // The refused event is in the history once; what is relayed is not seen again.
  std::vector<std::string> seen;
  ui.RunAndWait([&] {
    SetEventObserver(nullptr);
    for (const std::string& line : history.Seen()) {
      if (line.find("user_") != std::string::npos) seen.push_back(line);
    }
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"127.0.0.1 user_created hank",
                                            "127.0.0.1 user_name_change henry",
                                            "127.0.0.1 user_modified henry",
                                            "127.0.0.1 user_deleted henry"}));

  ui.RunAndWait([&] { env->SetDeleted(); });
  ui.RunAndWait([&] { env.reset(); });
}

TEST_F(ServerEnvTest, LostConnectionGives19AndAnUnsubscribedNodeHearsNothing) {
  QueueUiThread& ui = Ui();
  SFCServer* watched = Connect(server_, "127.0.0.1");
  ASSERT_NE(watched, nullptr);
  auto env = std::make_unique<CServerEnv>(watched);
  ASSERT_EQ(env->IsNotifying(), 1) << CEnv::GetLastError();
  RecordingSubscriber node, gone;
  ui.RunAndWait([&] {
    env->SubscribeServer(&node);
    std::string key = env->SubscribeServer(&gone);
    EXPECT_EQ(env->UnSubscribeServer(key), 1);
    EXPECT_EQ(env->UnSubscribeServer(key), 0);
  });

  server_.Stop();
  ASSERT_TRUE(node.WaitFor(kNqrEventInvalidSocket, 30));
  std::vector<Seen> lost = node.Of({kNqrEventInvalidSocket});
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].thread, ui.id());
  EXPECT_TRUE(gone.Of({kNqrEventInvalidSocket}).empty());
  ui.RunAndWait([&] { env.reset(); });
}

TEST_F(ServerEnvTest, NodeEnvironmentsStoreTheirChangesOnTheServer) {
  QueueUiThread& ui = Ui();
  SFCServer* server = Connect(server_, "127.0.0.1");
  SFCServer* check = Connect(server_, "localhost");
  ASSERT_TRUE(server && check);
  CServerEnv env(server);
  SFCOrganization* root = server->GetMyOrganization();

  COrganizationEnv rootEnv(&env, root);
  auto* sales = new SFCOrganization(server->GetConid(), "Sales");
  ASSERT_EQ(rootEnv.Add(sales), 1) << CEnv::GetLastError();
  CUserEnv userEnv(&env, sales);
  EXPECT_EQ(userEnv.Save(), 0);  // no user yet
  auto* user = new SFCUser(server->GetConid(), "jane", 1);
  ASSERT_EQ(userEnv.Add(user), 1) << CEnv::GetLastError();
  EXPECT_EQ(userEnv.GetUser(), user);
  ASSERT_EQ(userEnv.Save(), 1) << CEnv::GetLastError();

  // An organization that holds a user is not deleted; once empty it is.
  COrganizationEnv salesEnv(&env, sales);
  EXPECT_EQ(salesEnv.Delete(), 0);
  EXPECT_FALSE(CEnv::GetLastError().empty());
  ASSERT_EQ(userEnv.Delete(), 1) << CEnv::GetLastError();
  ASSERT_EQ(salesEnv.Delete(), 1) << CEnv::GetLastError();
  ASSERT_EQ(check->GetMyOrganization()->Refresh(), 1);
  EXPECT_EQ(check->GetMyOrganization()->FindNode("Sales"), nullptr);

  SFCUserConfiguration laptops(server->GetConid(), "Laptops");
  ASSERT_EQ(laptops.Refresh(), 1);
  laptops.GetSchedules()->SetIdleTime(9);
  CUserConfigurationEnv configEnv(&env, &laptops);
  ASSERT_EQ(configEnv.SaveConfiguration(), 1) << CEnv::GetLastError();
  ASSERT_EQ(configEnv.SetDefault("Laptops"), 1) << CEnv::GetLastError();
  EXPECT_EQ(check->GetUserConfigurations()->GetDefault(), "Laptops");
  EXPECT_EQ(configEnv.GetAllBackupSets(), server->GetAllBackupSets());
  EXPECT_EQ(CEnv::SupportTools(), 1);
  ui.RunAndWait([&] { env.SetDeleted(); });
}

}  // namespace
}  // namespace qorvenvs_test
