// QorvPluginRegister: registers the plug-in with the console as the product's installer
// does, through the setup library: its library, its English resource file and its help
// files.
//   QorvPluginRegister [--folder DIR]   register the plug-in found in DIR
//                                       (default: <this program's folder>/../lib/qorvPluginS)
//   QorvPluginRegister --remove         remove the registration
// Exit code: 0, or the setup library's status code.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/paths.h"
#include "setup/ostrelsetup.h"

namespace {

constexpr const char* kPluginName = "Calvara Pelloric Server";
constexpr const char* kLanguage = "ENU";

std::string OwnFolder() {
  return platform::DirName(platform::ModuleFileName(reinterpret_cast<const void*>(&OwnFolder)));
}

using RegisterFunction = int (*)(const char*, const char*, uint32_t, const char*, const char*,
                                 const char*, const char*, const char*);
using DeregisterFunction = int (*)(const char*, const char*, uint32_t);

// The setup library beside our libraries, as an installer finds it. nullptr when absent.
const OstrelSetupEntry* SetupTable(const std::string& ownFolder) {
  for (const std::string& candidate :
       {ownFolder + "/../lib/libOSTREL21STP.so", ownFolder + "/libOSTREL21STP.so",
        std::string("libOSTREL21STP.so")}) {
    if (void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      return static_cast<const OstrelSetupEntry*>(dlsym(library, "OstrelSetupOrdinalTable"));
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::string own = OwnFolder();
  std::string folder = own + "/../lib/qorvPluginS";
  bool remove = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--remove") == 0) {
      remove = true;
    } else if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
      folder = argv[++i];
    } else {
      std::fprintf(stderr, "usage: QorvPluginRegister [--folder DIR] | --remove\n");
      return 1;
    }
  }
  const OstrelSetupEntry* table = SetupTable(own);
  if (!table || !table[kOrdRegisterOstrelPlugin] || !table[kOrdDeregisterOstrelPlugin]) {
    std::fprintf(stderr, "QorvPluginRegister: the setup library libOSTREL21STP.so was not found\n");
    return 13;
  }
  if (remove) {
    reinterpret_cast<DeregisterFunction>(table[kOrdDeregisterOstrelPlugin])(kPluginName, kLanguage, 1);
    std::printf("removed \"%s\"\n", kPluginName);
    return 0;
  }
  std::string library = folder + "/libqorvPluginS.so";
  if (!platform::PathExists(library)) {
    std::fprintf(stderr, "QorvPluginRegister: %s does not exist\n", library.c_str());
    return 1;
  }
  auto registerPlugin = reinterpret_cast<RegisterFunction>(table[kOrdRegisterOstrelPlugin]);
  int status = registerPlugin(kPluginName, kLanguage, 1, library.c_str(),
                              (folder + "/qorvPluginS.ENU").c_str(), (folder + "/html/help/index.htm").c_str(),
                              (folder + "/html/help/messages.htm").c_str(), own.c_str());
  if (status != 0) {
    std::fprintf(stderr, "QorvPluginRegister: the registration failed with status %d\n", status);
    return status;
  }
  std::printf("registered \"%s\" from %s\n", kPluginName, folder.c_str());
  return 0;
}
