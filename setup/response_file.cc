/*
 * Builds and writes the response file that tells the console installer what to do, always at the
 * same temporary path. ResponseText lays out the sections for the three kinds, and
 * ResponseFilePath names the file. WriteResponseFile joins them and returns "" when the file
 * cannot be fully written, so callers then skip the installer.
 */
#include "setup/response_file.h"

#include <cstdio>
#include <fstream>

#include "platform/paths.h"
#include "setup/os_version.h"
#include "setup/shared_apps.h"

namespace ostrel {
namespace {

constexpr unsigned kResponseUnique = 6617;
constexpr const char* kResponsePrefix = "OST";

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

std::string ResponseText(ResponseKind kind, std::string_view folder, bool ntFamily) {
  std::string text;
  auto line = [&text](std::string_view l) {
    text += l;
    text += '\n';
  };
  if (kind == ResponseKind::kCopyImage) {
    line("[bypassui]");
    line("[destination_path]");
    line("1," + Quoted(folder));
    line("[always_replace_file]");
    line(Quoted("Yes"));
    line("[qnapps_path]");
    line(Quoted("C:\\QN_APPSW"));  // the fixed default, whatever qni.ini says
    return text;
  }
  std::string digit = ntFamily ? "1" : "2";
  line("[bypassui]");
  line("[bypass_no_write_access]");
  line("[bypass_inuse_message]");
  line("[product_list]");
  line(digit);
  line("[destination_path]");
  line(digit + "," + Quoted(folder));
  line("[always_replace_file]");
  line(Quoted(kind == ResponseKind::kInstall ? "Yes" : "No"));
  line("[qnapps_path]");
  line(Quoted(folder));
  return text;
}

std::string ResponseFilePath() {
  char name[16];
  std::snprintf(name, sizeof name, "%.3s%.4X.TMP", kResponsePrefix, kResponseUnique);
  return platform::TempFolder() + name;
}

std::string WriteResponseFile(ResponseKind kind, std::string_view destination) {
  std::string folder =
      kind == ResponseKind::kCopyImage ? std::string(destination) : SharedAppsFolder();
  std::string path = ResponseFilePath();
  {
    // The stream lives only in this block, so the file is closed before its path is returned for
    // the installer run.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return "";
    out << ResponseText(kind, folder, CurrentOsVersion().ntFamily);
    out.flush();
    if (!out) {
      out.close();
      std::remove(path.c_str());
      return "";
    }
  }
  // The installer expects the shared folder to be there; a failure shows in its run.
  if (kind != ResponseKind::kCopyImage) platform::CreateFolders(folder);
  return path;
}

}  // namespace ostrel
