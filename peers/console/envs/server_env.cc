#include <chrono>
#include <condition_variable>
#include <cstdio>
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

// The UI thread's answer to one event text, given once: by the task that delivers the
// event, or by the relay's detaching, whichever comes first.
class EventAnswer {
 public:
  void Give(int value) {
    std::lock_guard guard(lock_);
    if (given_) return;
    given_ = true;
    value_ = value;
    ready_.notify_all();
  }
  // The answer, or `fallback` when none came within `wait`.
  int Wait(std::chrono::seconds wait, int fallback) {
    std::unique_lock guard(lock_);
    return ready_.wait_for(guard, wait, [this] { return given_; }) ? value_ : fallback;
  }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  bool given_ = false;
  int value_ = 1;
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
    auto answer = std::make_shared<EventAnswer>();
    std::string utf8 =
        platform::WideToMultiByte(text != nullptr ? text : L"", platform::kCodePageUtf8);
    if (!Pend(answer)) return 1;
    if (!ui->Post([shared, code, utf8, answer] { answer->Give(shared->DeliverText(code, utf8)); })) {
      Unpend(answer);
      return 1;
    }
    const int result = answer->Wait(kAnswerWait, 1);
    Unpend(answer);
    return result;
  }

  void OnEvent(int code) override {
    std::shared_ptr<Shared> shared = Attached();
    IUiDispatcher* ui = GetUiDispatcher();
    if (shared == nullptr || ui == nullptr) return;
    ui->Post([shared, code] {
      if (!shared->deleted) shared->Deliver(code);
    });
  }

  // No more events are handed on. A notifier thread waiting for the UI thread's answer
  // is let go at once: the UI thread may be closing the connection right now and wait
  // for that thread to end.
  void Detach() {
    std::lock_guard guard(lock_);
    shared_.reset();
    for (const std::shared_ptr<EventAnswer>& answer : pending_) answer->Give(1);
    pending_.clear();
  }

 private:
  std::shared_ptr<Shared> Attached() {
    std::lock_guard guard(lock_);
    return shared_;
  }
  // Notes an answer being waited for; false once detached.
  bool Pend(const std::shared_ptr<EventAnswer>& answer) {
    std::lock_guard guard(lock_);
    if (shared_ == nullptr) return false;
    pending_.push_back(answer);
    return true;
  }
  void Unpend(const std::shared_ptr<EventAnswer>& answer) {
    std::lock_guard guard(lock_);
    std::erase(pending_, answer);
  }

  std::mutex lock_;
  std::shared_ptr<Shared> shared_;  // null once detached
  std::vector<std::shared_ptr<EventAnswer>> pending_;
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
