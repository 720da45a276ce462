// The announcement through the Avahi daemon, on Avahi's own thread.
#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include "peers/server/announce/service_announce.h"
#include "platform/paths.h"

namespace qorv::server {
namespace {

// Owns the threaded poll, the client, the entry group and the current name; the callbacks run on
// Avahi's thread and reach this object through their `data` pointer, so it must outlive that
// thread, which the destructor ensures by stopping the thread before freeing anything.
class AvahiAnnouncement : public ServiceAnnouncement {
 public:
  explicit AvahiAnnouncement(int port) : port_(static_cast<uint16_t>(port)) {
    // The name is copied with avahi_strdup because Rename frees it with avahi_free and replaces it
    // with a string Avahi allocated.
    name_ = avahi_strdup(("QorvServer on " + platform::ComputerName()).c_str());
  }
  ~AvahiAnnouncement() override {
    // Stopping the thread first: no callback runs while the objects go.
    if (poll_) avahi_threaded_poll_stop(poll_);
    if (client_) avahi_client_free(client_);  // frees the entry group as well
    if (poll_) avahi_threaded_poll_free(poll_);
    avahi_free(name_);
  }

  // Creates the poll, attaches the client to it and only then starts the thread. On failure it
  // returns false and AnnounceService drops the object, whose destructor frees whatever was
  // already created.
  bool Start(std::string& note) {
    poll_ = avahi_threaded_poll_new();
    if (!poll_) {
      note = "the server cannot be announced (no memory for Avahi)";
      return false;
    }
    int error = 0;
    // NO_FAIL: without a daemon the client waits for one instead of failing.
    client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AVAHI_CLIENT_NO_FAIL, OnClient, this, &error);
    if (!client_ || avahi_threaded_poll_start(poll_) < 0) {
      note = std::string("the server cannot be announced: ") + avahi_strerror(error);
      return false;
    }
    return true;
  }

 private:
  // RUNNING comes whenever the daemon is up, including one that starts later, and publishes.
  // COLLISION and REGISTERING reset the group so its entries are withdrawn until RUNNING publishes
  // again. The failure and connecting states are ignored.
  static void OnClient(AvahiClient* client, AvahiClientState state, void* data) {
    auto* self = static_cast<AvahiAnnouncement*>(data);
    switch (state) {
      case AVAHI_CLIENT_S_RUNNING:
        self->Publish(client);
        break;
      case AVAHI_CLIENT_S_COLLISION:
      case AVAHI_CLIENT_S_REGISTERING:
        if (self->group_) avahi_entry_group_reset(self->group_);
        break;
      default:
        break;
    }
  }

  // A collision with another host's service picks the next candidate name and publishes again.
  static void OnGroup(AvahiEntryGroup* group, AvahiEntryGroupState state, void* data) {
    auto* self = static_cast<AvahiAnnouncement*>(data);
    if (state == AVAHI_ENTRY_GROUP_COLLISION) {
      self->Rename();
      self->Publish(avahi_entry_group_get_client(group));
    }
  }

  // avahi_alternative_service_name derives the next candidate from the current name; the old
  // string is freed only after the new one exists.
  void Rename() {
    char* next = avahi_alternative_service_name(name_);
    avahi_free(name_);
    name_ = next;
  }

  // The group is created once and reused. A group that already holds entries is left alone, so
  // repeated RUNNING notices add nothing twice. It announces IPv4 on every interface, tries up to
  // 10 names on a local collision, and gives up silently on any other error; commit is what puts
  // the entry on the network.
  void Publish(AvahiClient* client) {
    if (!group_) group_ = avahi_entry_group_new(client, OnGroup, this);
    if (!group_ || !avahi_entry_group_is_empty(group_)) return;
    for (int tries = 0; tries < 10; ++tries) {
      int result = avahi_entry_group_add_service(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, AvahiPublishFlags(0),
                                                 name_, kServiceType, nullptr, nullptr, port_, nullptr);
      if (result == AVAHI_ERR_COLLISION) {
        Rename();
        continue;
      }
      if (result == 0) avahi_entry_group_commit(group_);
      return;
    }
  }

  uint16_t port_;
  char* name_ = nullptr;
  AvahiThreadedPoll* poll_ = nullptr;
  AvahiClient* client_ = nullptr;
  AvahiEntryGroup* group_ = nullptr;
};

}  // namespace

std::unique_ptr<ServiceAnnouncement> AnnounceService(int port, std::string& note) {
  auto announcement = std::make_unique<AvahiAnnouncement>(port);
  if (!announcement->Start(note)) return nullptr;
  return announcement;
}

}  // namespace qorv::server
