#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

#include "peers/console/envs/env.h"
#include "peers/console/envs/event_observer.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "platform/codepage.h"
#include "transport/nqrpc.h"

namespace {

// How long the notifier thread waits for the UI thread's answer to an event. A UI
// thread held up longer still delivers the event later; the notifier goes on.
constexpr auto kAnswerWait = std::chrono::seconds(10);

}  // namespace

// Touched on the UI thread only: by this object and by the tasks the relay posts.
struct CServerEnv::Shared {
  std::string host;  // the connection's host name, for the event observer
  bool deleted = false;
  int nextKey = 1;
  std::map<std::string, ISubscriber*> serverSubscribers;  // key order = subscription order
  std::map<std::string, ISubscriber*> subscribers;
  // An event some server subscribers refused: only they get it when it comes again.
  struct Refused {
    int event;
    std::string text;
    std::vector<std::string> keys;
  };
  std::optional<Refused> refused;

  std::string NewKey(char kind) {
    char key[32];
    std::snprintf(key, sizeof key, "%c%010d", kind, nextKey++);
    return key;
  }

  void Observe(int event, const std::string& text) const {
    if (IEventObserver* observer = GetEventObserver()) observer->OnServerEvent(host, event, text);
  }

  using List = std::map<std::string, ISubscriber*>;

  static std::vector<std::string> Keys(const List& list) {
    std::vector<std::string> keys;
    for (const auto& [key, subscriber] : list) keys.push_back(key);
    return keys;
  }

  // Calls `call(key, subscriber)` for the subscribers of `keys` in order. A subscriber
  // may unsubscribe, or delete the environment, from its call: those left are skipped.
  template <class Call>
  void ForEach(List& list, const std::vector<std::string>& keys, Call call) {
    for (const std::string& key : keys) {
      auto it = list.find(key);
      if (deleted || it == list.end()) continue;
      call(key, it->second);
    }
  }

  // Offers an event with text to the server subscribers; 1 when all took it.
  int DeliverText(int event, const std::string& text) {
    if (deleted) return 1;
    bool again = refused && refused->event == event && refused->text == text;
    if (!again) Observe(event, text);
    std::vector<std::string> refusedBy;
    ForEach(serverSubscribers, again ? refused->keys : Keys(serverSubscribers),
            [&](const std::string& key, ISubscriber* subscriber) {
              if (subscriber->OnEventText(event, text) == 0) refusedBy.push_back(key);
            });
    if (refusedBy.empty()) {
      refused.reset();
      return 1;
    }
    refused = Refused{event, text, refusedBy};
    return 0;
  }

  void Deliver(int event) {
    Observe(event, "");
    ForEach(serverSubscribers, Keys(serverSubscribers),
            [&](const std::string&, ISubscriber* subscriber) { subscriber->OnEvent(event); });
  }
};

// The notification sink: runs on the notifier thread and hands each event to the UI
// thread. It lives for the process, as the notifier thread may outlive the
// environment; once detached it drops what still arrives.
class CServerEnv::Relay final : public INotificationSink {
 public:
  explicit Relay(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  int OnEventText(int code, const wchar_t* text) override {
    std::shared_ptr<Shared> shared = Attached();
    IUiDispatcher* ui = GetUiDispatcher();
    if (shared == nullptr || ui == nullptr) return 1;
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> future = answer->get_future();
    std::string utf8 =
        platform::WideToMultiByte(text != nullptr ? text : L"", platform::kCodePageUtf8);
    if (!ui->Post([shared, code, utf8, answer] { answer->set_value(shared->DeliverText(code, utf8)); })) {
      return 1;
    }
    if (future.wait_for(kAnswerWait) != std::future_status::ready) return 1;
    return future.get();
  }

  void OnEvent(int code) override {
    std::shared_ptr<Shared> shared = Attached();
    IUiDispatcher* ui = GetUiDispatcher();
    if (shared == nullptr || ui == nullptr) return;
    ui->Post([shared, code] {
      if (!shared->deleted) shared->Deliver(code);
    });
  }

  void Detach() {
    std::lock_guard guard(lock_);
    shared_.reset();
  }

 private:
  std::shared_ptr<Shared> Attached() {
    std::lock_guard guard(lock_);
    return shared_;
  }

  std::mutex lock_;
  std::shared_ptr<Shared> shared_;  // null once detached
};

namespace {

// Relays are kept, reachable, for the process: a notifier thread ends on its own time.
void KeepForProcess(INotificationSink* relay) {
  static std::mutex* lock = new std::mutex;
  static auto* kept = new std::vector<INotificationSink*>;
  std::lock_guard guard(*lock);
  kept->push_back(relay);
}

}  // namespace

CServerEnv::CServerEnv(SFCServer* server)
    : server_(server), shared_(std::make_shared<Shared>()), relay_(new Relay(shared_)) {
  KeepForProcess(relay_);
  if (server_ != nullptr) shared_->host = server_->GetHostName();
  notifying_ = server_ != nullptr && server_->StartEventNotifier(relay_) != 0;
}

CServerEnv::~CServerEnv() { SetDeleted(); }

std::string CServerEnv::SubscribeServer(ISubscriber* subscriber) {
  std::string key = shared_->NewKey('S');
  shared_->serverSubscribers[key] = subscriber;
  return key;
}

int CServerEnv::UnSubscribeServer(const std::string& key) {
  return shared_->serverSubscribers.erase(key) != 0 ? 1 : 0;
}

std::string CServerEnv::Subscribe(ISubscriber* subscriber) {
  std::string key = shared_->NewKey('N');
  shared_->subscribers[key] = subscriber;
  return key;
}

int CServerEnv::UnSubscribe(const std::string& key) {
  return shared_->subscribers.erase(key) != 0 ? 1 : 0;
}

void CServerEnv::NotifySubscribers(int event, const std::string& text) {
  shared_->ForEach(shared_->subscribers, Shared::Keys(shared_->subscribers),
                   [&](const std::string&, ISubscriber* subscriber) {
                     subscriber->OnEventText(event, text);
                   });
}

void CServerEnv::NotifySubscribers(int event) {
  shared_->ForEach(shared_->subscribers, Shared::Keys(shared_->subscribers),
                   [&](const std::string&, ISubscriber* subscriber) { subscriber->OnEvent(event); });
}

void CServerEnv::SetDeleted() {
  shared_->deleted = true;
  relay_->Detach();
}
