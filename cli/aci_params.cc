/*
 * Builds the parameter-file template and reads a filled-in file through the profile reader into
 * AciParameters. Reading checks in a fixed order and stops at the first problem, leaving its
 * message in `error`. The file must open, every required key must be present and the five switches
 * must be yes or no. OS must be one of two names, and each AddOns entry must be known. The add-on
 * bits and the OS code end up together in installFlags.
 */
#include "cli/aci_params.h"

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/paths.h"
#include "platform/profile.h"

namespace cli {
namespace {

constexpr char kSection[] = "ACI";
// What the profile reader returns for a key that is not there.
constexpr char kMissing[] = "XYZ123";

bool EqualNoCase(std::string_view a, const char* b) {
  // Lengths are compared first, so a prefix never matches and "yess" is not "yes"; strncasecmp
  // then reads only a.size() characters, so `a` need not end in a NUL.
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// yes 1, no 0, anything else -1.
int YesNo(std::string_view value) {
  if (EqualNoCase(value, "yes")) return 1;
  if (EqualNoCase(value, "no")) return 0;
  return -1;
}

// Only blanks and tabs are removed: "  x\t" gives "x", and an all-blank text gives an empty
// string.
std::string Trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace

std::string AciTemplateText() {
  struct Pair {
    const char* comment;
    const char* line;
  };
  static constexpr Pair kPairs[] = {
      {"; Full ACI file path", "ACIFile=C:\\temp\\My.aci "},
      {"; use MAPI: yes or no", "UseMAPI=yes "},
      {"; storage locally: yes or no", "LocalStorage=yes "},
      {"; Set users protected: yes or no", "ProtectUsers=no "},
      {"; Compress files: yes or no", "CompressFiles=yes "},
      {"; Name of  a QorvServer configuration file", "ConfigFile=My Documents"},
      {"; Name of an existing QorvServer Organization", "Organization=My Organization"},
      {"; Client installation folder", "ClientInstallDir=C:\\Program Files\\QN\\Tessivane\\Client"},
      {"; Client data folder", "ClientDataDir=D:\\QN_Vandreldata\\Client"},
      {"; use DMSweep: yes or no", "UseDMSweep=no "},
      {"; Existing addons: [Zyrk]", "AddOns=Zyrk "},
      {"; Operating System: WIN_NT or WIN_95", "OS=WIN_NT"},
      {"; Where to store the installation packages", "PackageDir=C:\\temp  "},
  };
  std::string text = "; ACI-Parameter File Template \r\n\r\n[ACI]\r\n";
  const size_t count = sizeof(kPairs) / sizeof(kPairs[0]);
  for (size_t i = 0; i < count; ++i) {
    text += kPairs[i].comment;
    text += "\r\n";
    text += kPairs[i].line;
    text += "\r\n";
    // A blank line separates the pairs but does not follow the last, so the text ends with a
    // single CR LF.
    if (i + 1 < count) text += "\r\n";
  }
  return text;
}

bool WriteAciTemplate(std::string_view folder) {
  const std::string path = platform::JoinPath(folder, kAciTemplateName);
  // Truncates any file of the same name; the failure check comes after close, once the buffered
  // text has been flushed.
  std::ofstream file(platform::LocalPath(path), std::ios::binary | std::ios::trunc);
  if (!file) return false;
  const std::string text = AciTemplateText();
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  return !file.fail();
}

bool ReadAciParameters(std::string_view path, AciParameters& params, std::string& error) {
  // Reset first, so no field from an earlier read survives a failed one.
  params = AciParameters{};
  std::string file(path);
  // A bare name such as "my.ini" becomes ".\my.ini", the form that both the messages and the
  // profile reader get.
  if (file.find_first_of("\\/") == std::string::npos) file = ".\\" + file;
  params.parameterFile = file;
  {
    const std::string localPath = platform::LocalPath(file);
    std::ifstream probe(localPath, std::ios::binary);
    std::error_code ignored;  // a folder opens here too, but is no parameter file
    if (!probe || std::filesystem::is_directory(localPath, ignored)) {
      error = "Can't access ACI Parameter file '" + file + "' ";
      return false;
    }
  }

  auto read = [&](const char* key) {
    return platform::GetProfileString(file, kSection, key, kMissing);
  };
  auto missing = [&](const char* key) {
    error = std::string("ACI Parameter ") + key + " not found in " + file;
    return false;
  };

  params.clientListFile = read("ACIFile");
  // EmailFile is read when ACIFile is absent; when both are missing, the message names ACIFile.
  if (params.clientListFile == kMissing) params.clientListFile = read("EmailFile");
  if (params.clientListFile == kMissing) return missing("ACIFile");

  struct Text {
    const char* key;
    std::string* value;
  };
  std::string os, compress, local, mapi, sweep, protect;
  // All eleven keys are required, and this array's order decides which missing key is reported
  // first; AddOns, read afterwards, is optional.
  const Text texts[] = {
      {"ConfigFile", &params.configFile},
      {"Organization", &params.organization},
      {"ClientInstallDir", &params.clientInstallDir},
      {"ClientDataDir", &params.clientDataDir},
      {"PackageDir", &params.packageDir},
      {"OS", &os},
      {"CompressFiles", &compress},
      {"LocalStorage", &local},
      {"UseMAPI", &mapi},
      {"UseDMSweep", &sweep},
      {"ProtectUsers", &protect},
  };
  for (const Text& text : texts) {
    *text.value = read(text.key);
    if (*text.value == kMissing) return missing(text.key);
  }
  std::string addOns = read("AddOns");
  if (addOns == kMissing) addOns.clear();

  struct Switch {
    const char* key;
    const std::string* value;
    int* out;
  };
  // This order differs from the reading order: with several bad values, ProtectUsers is reported
  // before CompressFiles, and so on.
  const Switch switches[] = {
      {"ProtectUsers", &protect, &params.protectUsers},
      {"CompressFiles", &compress, &params.compressFiles},
      {"UseMAPI", &mapi, &params.useMapi},
      {"UseDMSweep", &sweep, &params.useDmSweep},
      {"LocalStorage", &local, &params.localStorage},
  };
  for (const Switch& s : switches) {
    *s.out = YesNo(*s.value);
    if (*s.out < 0) {
      error = "Value " + *s.value + " of Parameter " + s.key + " in File " + file + " is wrong";
      return false;
    }
  }

  int osCode = 0;
  // WIN_NT gives code 2 and WIN_95 code 1, both compared without regard to case.
  if (EqualNoCase(os, "WIN_NT")) {
    osCode = 2;
  } else if (EqualNoCase(os, "WIN_95")) {
    osCode = 1;
  } else {
    error = "Value " + os + " of Parameter \"OS\" in File " + file + " is wrong";
    return false;
  }

  int addOnBits = 0;
  size_t start = 0;
  // Using `<=` lets the piece after the last bar be read; an empty AddOns runs once with an empty
  // name and sets no bit. Pieces are trimmed and empty ones skipped; the two known names set bits
  // 4 and 8.
  while (start <= addOns.size()) {
    size_t bar = addOns.find('|', start);
    if (bar == std::string::npos) bar = addOns.size();
    const std::string name = Trim(std::string_view(addOns).substr(start, bar - start));
    if (EqualNoCase(name, "Zyrk")) {
      addOnBits |= 4;
    } else if (EqualNoCase(name, "Ostrel")) {
      addOnBits |= 8;
    } else if (!name.empty()) {
      // The message shows the rest of the value from the refused piece on, not only that piece.
      error = "Value " + Trim(std::string_view(addOns).substr(start)) +
              " of Parameter \"AddOns\" in File " + file + " is wrong";
      return false;
    }
    start = bar + 1;
  }
  // Both add-ons with WIN_NT give 4 | 8 | 2 = 14; no add-ons with WIN_95 give 1.
  params.installFlags = addOnBits | osCode;
  return true;
}

std::string AciRemoteName(std::string_view clientListPath) {
  // Either separator counts, so "/data/list.aci" gives "\list.aci" just as a Windows path does.
  const size_t separator = clientListPath.find_last_of("\\/");
  if (separator == std::string_view::npos) return std::string(clientListPath);
  return "\\" + std::string(clientListPath.substr(separator + 1));
}

}  // namespace cli
