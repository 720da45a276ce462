// The service browse list through the Avahi daemon.
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>
#include <netdb.h>

#include <chrono>
#include <memory>

#include "peers/console/discovery/service_browse.h"

namespace discovery {
namespace {

// Shared by BrowseServices and both callbacks through Avahi's userdata pointer. The wait loop ends
// once `failed` is set, or once `allForNow` is set and `pendingResolvers` is back at zero.
struct BrowseState {
  AvahiClient* client = nullptr;
  std::vector<ProbeTarget> found;
  int pendingResolvers = 0;
  bool allForNow = false;
  bool failed = false;
};

// Asks the system resolver for IPv4 only, matching the AVAHI_PROTO_INET lookups below. Only
// success matters, so the result list is freed at once.
bool NameResolves(const char* host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0) return false;
  ::freeaddrinfo(found);
  return true;
}

// Runs once per resolver, on success or failure alike. It always lowers the pending count and
// frees its resolver, so the wait loop can see the count reach zero.
void OnResolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                const char*, const char*, const char*, const char* host, const AvahiAddress* address,
                uint16_t port, AvahiStringList*, AvahiLookupResultFlags, void* data) {
  auto* state = static_cast<BrowseState*>(data);
  if (event == AVAHI_RESOLVER_FOUND && address != nullptr) {
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    avahi_address_snprint(text, sizeof text, address);
    // The console connects by this text later: a name only when it resolves here.
    std::string target = host != nullptr && NameResolves(host) ? host : text;
    bool seen = false;
    // One service seen on several interfaces resolves more than once. A linear search keeps only
    // the first host and port pair.
    for (const ProbeTarget& t : state->found) seen = seen || (t.host == target && t.port == port);
    if (!seen) state->found.push_back(ProbeTarget{target, port});
  }
  --state->pendingResolvers;
  avahi_service_resolver_free(resolver);
}

// A new service starts a resolver that asks for an IPv4 address. Removal and cache events fall to
// the default case and are ignored.
void OnBrowse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
              AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
              AvahiLookupResultFlags, void* data) {
  auto* state = static_cast<BrowseState*>(data);
  switch (event) {
    case AVAHI_BROWSER_NEW:
      if (avahi_service_resolver_new(state->client, interface, protocol, name, type, domain,
                                     AVAHI_PROTO_INET, AvahiLookupFlags(0), OnResolved, state)) {
        // Counted only when the resolver was created, since only then will OnResolved run and
        // lower the count again.
        ++state->pendingResolvers;
      }
      break;
    case AVAHI_BROWSER_ALL_FOR_NOW:
      state->allForNow = true;
      break;
    case AVAHI_BROWSER_FAILURE:
      state->failed = true;
      break;
    default:
      break;
  }
}

}  // namespace

bool ServiceBrowseAvailable() { return true; }

std::vector<ProbeTarget> BrowseServices(int waitMs, std::string& note) {
  std::unique_ptr<AvahiSimplePoll, decltype(&avahi_simple_poll_free)> poll(avahi_simple_poll_new(),
                                                                            avahi_simple_poll_free);
  if (!poll) {
    note = "The service browse list cannot be read";
    return {};
  }
  BrowseState state;
  int error = 0;
  // `client` is declared after `poll` and after `state`, so it is destroyed first. No callback can
  // then run against a freed poll or a dead `state`.
  std::unique_ptr<AvahiClient, decltype(&avahi_client_free)> client(
      avahi_client_new(avahi_simple_poll_get(poll.get()), AvahiClientFlags(0), nullptr, nullptr, &error),
      avahi_client_free);
  if (!client) {
    note = std::string("The service browse list cannot be read: ") + avahi_strerror(error);
    return {};
  }
  state.client = client.get();
  AvahiServiceBrowser* browser =
      avahi_service_browser_new(client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, kServiceType,
                                nullptr, AvahiLookupFlags(0), OnBrowse, &state);
  if (browser == nullptr) {
    note = std::string("The service browse list cannot be read: ") +
           avahi_strerror(avahi_client_errno(client.get()));
    return {};
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  while (!state.failed && !(state.allForNow && state.pendingResolvers == 0)) {
    // The time left is recomputed on each pass, so `waitMs` caps the whole browse. For example,
    // with 2000 ms and 1500 already spent, the next iterate waits at most 500 ms. A nonzero return
    // from iterate ends the loop with what was found so far.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (avahi_simple_poll_iterate(poll.get(), static_cast<int>(left)) != 0) break;
  }
  // Freeing the client frees the browser and the resolvers still running.
  if (state.failed) note = "The service browse list could not be read completely";
  // Whatever was found is returned even after a failure or a timeout. A timeout sets no note.
  return state.found;
}

}  // namespace discovery
