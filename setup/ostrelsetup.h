// The console plug-in setup library (module OSTREL21STP): product installers call it to
// make sure the management console is installed, to register and deregister plug-ins
// with it, and to ask about the installed console. Everything it knows about the console
// lives in the machine-wide registry. Strings are 8-bit; output buffers belong to the
// caller and must hold kOstrelPathSize characters.
#pragma once

#include <stdint.h>

#define OSTRELSETUP_API extern "C" __attribute__((visibility("default")))

constexpr int kOstrelPathSize = 260;

// Filled by GetOstrelDiskSpaceRequired.
struct OstrelDiskSpace {
  char drive[1300];  // root of the drive of the shared-applications folder, "D:\"
  uint32_t count;    // 0 when the console is installed, else 1300
};

// Nonzero when the console's key exists.
OSTRELSETUP_API int IsOstrelInstalled(void);
// Copies the console's "Version" into `version`. 0 when it cannot be read or does not fit.
OSTRELSETUP_API int GetOstrelVersion(char* version);
// Installs the console when needed and registers the plug-in for `language` (2 or 3
// letters). Returns 0 or the installer's exit code (low four bits) on registration;
// 1 bad language code (or plug-in name), 11 registry write failed, 12 response file not
// written, 13 installer not started and no console, 257 browser too old, 258 system not
// supported. `installerFolder` may be null: the folder of this library is used.
OSTRELSETUP_API int RegisterOstrelPlugin(const char* pluginName, const char* language,
                                         uint32_t flags, const char* pluginDll,
                                         const char* resourceDll, const char* helpFile,
                                         const char* messageHelpFile, const char* installerFolder);
// Removes the plug-in (one language of it when `language` is given) and uninstalls the
// console when no plug-in remains. Bit 0 of `flags` clear: the previous console version
// is cleaned the same way first. Always 1.
OSTRELSETUP_API int DeregisterOstrelPlugin(const char* pluginName, const char* language,
                                           uint32_t flags);
// Copies the console's "ExePath" / "Path" into the buffer. 0 on failure.
OSTRELSETUP_API int GetOstrelCoreExecutable(char* path);
OSTRELSETUP_API int GetOstrelPath(char* path);
// The number of registered plug-ins (0 when none or no console).
OSTRELSETUP_API int GetOstrelPluginNum(void);
// Nonzero when the plug-in (with `language`, that language of it) is registered.
OSTRELSETUP_API int IsOstrelPluginInstalled(const char* pluginName, const char* language);
// 0 when the console can be installed; 257 browser too old or missing, 258 unsupported
// operating system.
OSTRELSETUP_API int CheckOstrelPreReqs(void);
// Has the console installer copy its installation image to `destination`. 1 when
// `destination` is absent, 12 response file not written, 13 installer not started, else
// the installer's exit code (low four bits).
OSTRELSETUP_API int CopyOstrelImage(const char* destination, const char* installerFolder);
// Fills the record. 0 when `record` is null, else 1.
OSTRELSETUP_API int GetOstrelDiskSpaceRequired(OstrelDiskSpace* record);

// The functions by ordinal: entry i is the function of ordinal i (1-11), entry 0 is
// null. Callers cast an entry back to the function's own type.
using OstrelSetupEntry = void (*)(void);
constexpr int kOstrelSetupOrdinals = 12;
extern "C" __attribute__((visibility("default")))
const OstrelSetupEntry OstrelSetupOrdinalTable[kOstrelSetupOrdinals];

// Ordinals of the functions.
enum OstrelSetupOrdinal {
  kOrdIsOstrelInstalled = 1,
  kOrdGetOstrelVersion = 2,
  kOrdRegisterOstrelPlugin = 3,
  kOrdDeregisterOstrelPlugin = 4,
  kOrdGetOstrelCoreExecutable = 5,
  kOrdGetOstrelPath = 6,
  kOrdGetOstrelPluginNum = 7,
  kOrdIsOstrelPluginInstalled = 8,
  kOrdCheckOstrelPreReqs = 9,
  kOrdCopyOstrelImage = 10,
  kOrdGetOstrelDiskSpaceRequired = 11,
};
