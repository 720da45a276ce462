#include "trace/module_path.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <memory>

#include "platform/paths.h"

namespace nqtrace {
namespace {

std::string ProgramPath() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return "";
  return std::string(buffer, static_cast<size_t>(n));
}

struct DlClose {
  void operator()(void* handle) const { dlclose(handle); }
};

// A dlopen handle is the module's entry in the dynamic linker's list of loaded
// modules; it is recognised by comparing addresses with that list, never by reading
// through the caller's pointer.
bool FindLoadedModule(const void* handle, std::string& path) {
  std::unique_ptr<void, DlClose> program(dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD));
  if (!program) return false;
  link_map* entry = nullptr;
  if (dlinfo(program.get(), RTLD_DI_LINKMAP, &entry) != 0 || entry == nullptr) return false;
  while (entry->l_prev != nullptr) entry = entry->l_prev;
  for (; entry != nullptr; entry = entry->l_next) {
    if (static_cast<const void*>(entry) != handle) continue;
    // The program's own entry carries no name.
    path = entry->l_name != nullptr && entry->l_name[0] != '\0' ? entry->l_name : ProgramPath();
    return !path.empty();
  }
  return false;
}

}  // namespace

bool ModulePath(const void* handle, std::string& path) {
  if (handle == nullptr) {
    path = ProgramPath();
    return !path.empty();
  }
  if (FindLoadedModule(handle, path)) return true;
  path = platform::ModuleFileName(handle);
  return !path.empty();
}

}  // namespace nqtrace
