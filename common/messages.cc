#include "common/messages.h"

#include <mutex>

#include "platform/errors.h"
#include "platform/paths.h"

namespace common {
namespace {

std::mutex g_mutex;

platform::MessageModule& Storage() {
  static platform::MessageModule module;
  return module;
}

// Loads beside the file this copy of common is linked into, else from lib/ next to
// a program's bin/ folder (where the build puts the catalogues), else from
// share/qorv beside the bin/ or lib/ folder (where an installation puts them).
platform::MessageModule Load() {
  platform::MessageModule module;
  const void* self = reinterpret_cast<const void*>(&LibraryMessages);
  if (module.LoadBeside(self)) return module;
  std::string folder = platform::DirName(platform::ModuleFileName(self));
  if (folder.empty()) return module;
  std::string prefix = platform::DirName(folder);
  if (module.LoadFromFolder(prefix + "/lib")) return module;
  module.LoadFromFolder(prefix + "/share/qorv");
  return module;
}

}  // namespace

const platform::MessageModule& LibraryMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::MessageModule loaded = Load();
    std::lock_guard<std::mutex> lock(g_mutex);
    Storage() = std::move(loaded);
  });
  return Storage();
}

void ReloadLibraryMessages() {
  LibraryMessages();  // the first load must not run after this one
  platform::MessageModule loaded = Load();
  std::lock_guard<std::mutex> lock(g_mutex);
  Storage() = std::move(loaded);
}

std::string MessageText(unsigned number) {
  return LibraryMessages().Text(number);
}

std::string ErrorTextForCode(int code, const platform::MessageModule& module) {
  if (code == 0) code = platform::GetLastError();
  if (code <= 9999) {
    if (platform::SystemErrorTextKnown(code)) return platform::SystemErrorText(code);
    std::string text = "Message not found for errorcode :";
    text += std::to_string(static_cast<unsigned>(code));
    return text;
  }
  return module.Text(static_cast<unsigned>(code));
}

std::string ErrorTextForCode(int code) {
  return ErrorTextForCode(code, LibraryMessages());
}

}  // namespace common
