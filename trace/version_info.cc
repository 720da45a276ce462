/*
 * Writes the version record of a file, or of a loaded module's file, as trace lines: a header, the
 * modification time from stat, then for each translation every key in kVersionKeys looked up under
 * "\StringFileInfo\<language><code page>\<key>". ReadVersionRecord does all reading of the file;
 * this code only formats its result, so a missing record or a read error each end the output with
 * one explanatory line. TraceModuleVersionInfo turns the handle into a path with ModulePath and
 * then takes the same path. Nothing is read while tracing is off.
 */
#include "trace/version_info.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "platform/errors.h"
#include "platform/paths.h"
#include "trace/module_path.h"
#include "trace/trace_state.h"
#include "trace/version_record.h"

namespace nqtrace {
namespace {

// The codes the original system services give for these failures.
constexpr int kErrorModuleNotFound = 126;
constexpr int kErrorResourceTypeNotFound = 1813;

constexpr const char* kVersionKeys[] = {"ProductVersion", "FileVersion", "SpecialBuild"};

}  // namespace

void TraceFileVersionInfo(const char* file) {
  if (!TraceOn()) return;  // reading the file would be wasted
  // A null file is traced as an empty name, so formatting and LocalPath always get a valid string.
  if (file == nullptr) file = "";
  WriteLinef("Version Info for %s:", file);
  std::string local = platform::LocalPath(file);

  struct stat status {};
  char modified[64];
  // ctime_r writes a text ending in "\n"; the loop turns it into a space so the trace line has no
  // break before the one BuildLine adds.
  if (stat(local.c_str(), &status) == 0 && ctime_r(&status.st_mtime, modified) != nullptr) {
    for (char* c = modified; *c != '\0'; ++c) {
      if (*c == '\n') *c = ' ';
    }
    WriteLinef("   Time modified: %s", modified);
  }

  VersionRecord record;
  int error = 0;
  switch (ReadVersionRecord(local, record, &error)) {
    case VersionReadStatus::kNone:
      WriteLinef("nqtTraceVersionInfo: no version info in dll");
      return;
    case VersionReadStatus::kReadError:
      WriteLinef("nqtTraceVersionInfo:GetFileVersionInfo: %s",
                 platform::SystemErrorText(error).c_str());
      return;
    case VersionReadStatus::kFound:
      break;
  }
  for (const Translation& translation : record.translations()) {
    for (const char* key : kVersionKeys) {
      // With language 0x0409, code page 0x04b0 and "ProductVersion" this is
      // "\StringFileInfo\040904b0\ProductVersion", 39 characters, well inside 80.
      char subBlock[80];
      snprintf(subBlock, sizeof subBlock, "\\StringFileInfo\\%04x%04x\\%s", translation.language,
               translation.codePage, key);
      std::string value;
      if (record.Query(subBlock, value)) {
        WriteLinef("   %s: %s", key, value.c_str());
      } else {
        // A key the record lacks gives one line with the kErrorResourceTypeNotFound text, per key
        // and per translation.
        WriteLinef("nqtTraceVersionInfo:VerQueryValue: %s",
                   platform::SystemErrorText(kErrorResourceTypeNotFound).c_str());
      }
    }
  }
}

void TraceModuleVersionInfo(const void* handle) {
  if (!TraceOn()) return;
  std::string path;
  if (!ModulePath(handle, path)) {
    WriteLinef("nqtTraceVersionInfo2: %s", platform::SystemErrorText(kErrorModuleNotFound).c_str());
    return;
  }
  TraceFileVersionInfo(path.c_str());
}

}  // namespace nqtrace
