/*
 * Keeps a mutex-guarded registry, created on first use, that maps class names to node factories
 * and concrete types back to names. OstrelCreateObject copies the factory under the lock and calls
 * it only after releasing the lock, so a factory may itself register or create classes.
 */
#include "peers/console/host/class_registry.h"

#include <map>
#include <mutex>
#include <typeindex>

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, OstrelNodeFactory> factories;  // guarded by mutex
  std::map<std::type_index, std::string> names;        // guarded by mutex
};

// Plug-ins register from their static initializers, possibly before the host's own
// statics; a function-local static is ready whenever it is first asked for.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void OstrelRegisterClass(const std::string& name, const std::type_info& type,
                         OstrelNodeFactory factory) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.factories[name] = std::move(factory);
  // Keying by type_index lets OstrelClassName look up a node's dynamic type. Registering a name
  // again with another type leaves both types mapped to that name.
  registry.names[std::type_index(type)] = name;
}

void OstrelUnregisterClass(const std::string& name) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.factories.erase(name);
  // Erases while iterating by taking the iterator that erase returns, dropping each type entry
  // that maps to this name.
  for (auto it = registry.names.begin(); it != registry.names.end();) {
    it = it->second == name ? registry.names.erase(it) : std::next(it);
  }
}

std::unique_ptr<COstrelTreeListItem> OstrelCreateObject(const std::string& name) {
  OstrelNodeFactory factory;
  {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.factories.find(name);
    if (it == registry.factories.end()) return nullptr;
    factory = it->second;
  }
  return factory();
}

std::string OstrelClassName(const COstrelTreeListItem& node) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.names.find(std::type_index(typeid(node)));
  return it == registry.names.end() ? "" : it->second;
}
