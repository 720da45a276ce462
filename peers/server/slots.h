// Type-keyed state slots: a family keeps its own per-connection or per-server state
// in a struct of its own (Slot<MyState>()), without the core knowing the type.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace qorv::server {

class Slots {
 public:
  // The instance of T kept here, default-constructed on first use. The reference
  // stays valid as long as this object. Thread-safe lookup; T guards itself.
  template <typename T>
  T& Get() {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = slots_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(std::make_shared<T>());
    return *static_cast<T*>(slot.get());
  }

 private:
  std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> slots_;
};

}  // namespace qorv::server
