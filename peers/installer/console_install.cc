/*
 * Installs the console from a parsed response file. ReadResponse groups the file's lines by
 * lowercased section, and DestinationOf takes the folder after the comma of the first
 * destination_path line. InstallConsole then copies the host files from beside the installer,
 * writes an uninstall script, appends to an install log and writes the registry values. CopyImage
 * instead copies the running program and the image script to the destination. Windows-style paths
 * are converted through platform::LocalPath at each file access.
 */
#include "peers/installer/console_install.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace installer {
namespace {

using platform::RegRoot;

constexpr const char* kConsoleKey = "Software\\Quintaris\\Ostrel2.1";
constexpr const char* kConsoleUnicodeKey = "Software\\Quintaris\\Ostrel2.1 Unicode";
constexpr const char* kVersion = "2.1.0.4";
constexpr const char* kInstallLog = "C:\\Windows\\Ostrel21Setup.log";

// Strips spaces, tabs and carriage returns at both ends, so " a b\r" gives "a b"; an all-blank
// line gives "".
std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Removes one pair of surrounding double quotes, only when both ends have one; a lone '"' has size
// 1 and is returned unchanged.
std::string Unquoted(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

// Single quotes stop the shell from expanding anything. An embedded quote closes the string, adds
// an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Writes an executable shell script; an existing one is kept unless `replace`.
bool WriteScript(const std::string& windowsPath, const std::string& body, bool replace) {
  std::string path = platform::LocalPath(windowsPath);
  // When not replacing, an existing script counts as success and is left untouched.
  if (!replace && platform::PathExists(path)) return true;
  {
    // trunc drops the tail of an older, longer script.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "#!/bin/sh\n" << body;
    if (!out.flush()) return false;
  }
  // 0755 lets everyone run the script; a chmod failure fails the whole write.
  return chmod(path.c_str(), 0755) == 0;
}

namespace fs = std::filesystem;

// The console host as built or installed beside this installer: the program and its
// web front end in the installer's own folder, its library there or in ../lib. The
// installer is found through its resolved path, so a link to it works as well.
struct HostFiles {
  fs::path program, library, web;
};

bool FindHostFiles(HostFiles& files) {
  fs::path own = fs::path(platform::ModuleFileName(reinterpret_cast<const void*>(&FindHostFiles)))
                     .parent_path();
  files.program = own / "Ostrel21";
  files.web = own / "ostrel_web";
  files.library = own / "libOstrel21.so";
  // The library beside the program is preferred. ../lib is tried only when it is missing, and that
  // path stays in files even if absent there too, so the check below then fails.
  if (!fs::exists(files.library)) files.library = own.parent_path() / "lib" / "libOstrel21.so";
  return fs::exists(files.program) && fs::exists(files.library) && fs::is_directory(files.web);
}

// Copies the host into `folder`: the program finds its library and web files beside
// itself. Existing files are kept unless `replace`.
bool CopyHost(const HostFiles& files, const std::string& folder, bool replace) {
  fs::path target = platform::LocalPath(folder);
  // With skip_existing, an existing target counts as a successful copy.
  auto options = replace ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing;
  std::error_code error;
  fs::copy_file(files.program, target / "Ostrel21", options, error);
  // Each copy runs only if the previous one left no error, so the first failure stops the rest and
  // decides the result.
  if (!error) fs::copy_file(files.library, target / "libOstrel21.so", options, error);
  // recursive is needed to bring the web folder's subfolders along.
  if (!error) fs::copy(files.web, target / "ostrel_web", options | fs::copy_options::recursive, error);
  return !error;
}

// rmdir removes the shared folder only when it is empty, and its refusal is silenced. printf
// receives the Windows-style folder as its %s argument, so any backslashes or percent signs in it
// are printed as they are rather than read as format.
std::string UninstallScript(const std::string& consoleFolder, const std::string& sharedFolder) {
  std::string log = platform::Prefix() + "/installer/uninstall.log";
  return "# Removes the console's folders.\n"
         "rm -rf " +
         ShellQuoted(platform::LocalPath(consoleFolder)) +
         "\n"
         "rmdir " +
         ShellQuoted(platform::LocalPath(sharedFolder)) +
         " 2>/dev/null\n"
         "mkdir -p " +
         ShellQuoted(platform::DirName(log)) +
         "\n"
         "printf 'uninstalled %s\\n' " +
         ShellQuoted(consoleFolder) + " >> " + ShellQuoted(log) + "\n";
}

// The response file, and so every folder here, is in the system code page, as the
// console's installer reads it; the registry holds UTF-8.
bool SetString(RegRoot root, const char* key, const char* name, const std::string& value) {
  // True only when RegSetString returns 0.
  return platform::RegSetString(root, key, name, platform::AnsiToUtf8(value)) == 0;
}

}  // namespace

bool ReadResponse(const std::string& path, Response& out) {
  std::ifstream in(platform::LocalPath(path), std::ios::binary);
  if (!in) return false;
  std::string line, section;
  // Lines before the first section header are dropped. Section names are lowercased, so
  // "[BypassUI]" matches "bypassui".
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      for (char& c : section) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Creates the section even when it has no lines, so an empty bypassui section still passes
      // the check below.
      out[section];
    } else if (!section.empty()) {
      out[section].push_back(line);
    }
  }
  // A file without a bypassui section is refused, though out keeps what was parsed.
  return out.count("bypassui") > 0;
}

std::string DestinationOf(const Response& response) {
  auto it = response.find("destination_path");
  if (it == response.end() || it->second.empty()) return "";
  const std::string& line = it->second.front();
  size_t comma = line.find(',');
  // Only the first line counts: ` 2 , "D:\Apps" ` gives D:\Apps. A line without a comma gives "",
  // which callers treat as a bad response file.
  return comma == std::string::npos ? "" : Unquoted(Trim(line.substr(comma + 1)));
}

int InstallConsole(const Response& response) {
  std::string shared = DestinationOf(response);
  if (shared.empty()) return kBadResponseFile;
  bool replace = true;
  // Replacing is the default. Only a first always_replace_file line reading exactly No, quoted or
  // not, keeps existing files; "no" still replaces.
  if (auto it = response.find("always_replace_file"); it != response.end() && !it->second.empty()) {
    replace = Unquoted(it->second.front()) != "No";
  }
  const std::string folder = shared + "\\Ostrel";
  const std::string host = folder + "\\Ostrel21";
  const std::string uninstaller = folder + "\\Uninstall";
  HostFiles files;
  if (!FindHostFiles(files)) return kNoConsoleFiles;
  // Files are copied only after the folders exist, and the script is written only after the copy.
  if (!platform::CreateFolders(folder) || !CopyHost(files, folder, replace) ||
      !WriteScript(uninstaller, UninstallScript(folder, shared), replace)) {
    return kWriteFailed;
  }
  // The install log line is best effort: neither this call's result nor the stream's state affects
  // the exit code.
  platform::CreateFolders(platform::WindowsFolder());
  {
    std::ofstream log(platform::LocalPath(kInstallLog), std::ios::app);
    log << "installed " << kVersion << " into " << folder << "\n";
  }
  // The chain stops at the first failed write and leaves earlier values in place; any failure
  // gives kWriteFailed. UninstallString is stored in quotes so a path with spaces stays one path.
  bool written = SetString(RegRoot::kLocalMachine, kConsoleKey, "Version", kVersion) &&
                 SetString(RegRoot::kLocalMachine, kConsoleKey, "Path", folder) &&
                 SetString(RegRoot::kLocalMachine, kConsoleKey, "ExePath", host) &&
                 SetString(RegRoot::kLocalMachine, kConsoleKey, "UninstallString",
                           "\"" + uninstaller + "\"") &&
                 SetString(RegRoot::kLocalMachine, kConsoleKey, "InstallLog", kInstallLog) &&
                 platform::RegCreateKey(RegRoot::kLocalMachine, kConsoleUnicodeKey) == 0 &&
                 // The console keeps its per-user settings here.
                 SetString(RegRoot::kCurrentUser, kConsoleKey, "Version", kVersion);
  return written ? kDone : kWriteFailed;
}

int CopyImage(const Response& response, const std::string& imageScript) {
  std::string destination = DestinationOf(response);
  if (destination.empty()) return kBadResponseFile;
  std::string script = platform::LocalPath(imageScript);
  // The script must exist before any folder is created.
  if (!platform::PathExists(script)) return kNoImageScript;
  if (!platform::CreateFolders(destination)) return kWriteFailed;
  // ModuleFileName on this function's own address gives this program's file, which is copied as
  // Ostrelsetup.exe and always overwrites an existing one.
  std::string self = platform::ModuleFileName(reinterpret_cast<const void*>(&CopyImage));
  std::error_code error;
  auto options = fs::copy_options::overwrite_existing;
  std::string target = platform::LocalPath(destination);
  fs::copy_file(self, target + "/Ostrelsetup.exe", options, error);
  // The script keeps its base name in the destination.
  if (!error) fs::copy_file(script, target + "/" + platform::BaseName(script), options, error);
  return error ? kWriteFailed : kDone;
}

}  // namespace installer
