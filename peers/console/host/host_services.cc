/*
 * Implements the host services a plug-in calls outside its nodes, on top of the platform layer.
 * Trace lines are appended to a file, and strings can be formatted printf-style or made HTML-safe.
 * A process-wide clipboard holds node handles. The wait cursor and shell open are forwarded to the
 * current console, and profile values are kept in the user registry hive. Clipboard state is
 * touched only from the UI thread, while tracing may come from any thread and is serialized by its
 * own mutex.
 */
#include "peers/console/host/host_services.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

#include "peers/console/host/console.h"
#include "platform/paths.h"
#include "platform/registry.h"

int gOstrelPluginTraceLevel = 0;

namespace {

// Sections are appended to this prefix as they are, so the trailing backslash separates the prefix
// from the section name.
constexpr const char* kProfileKey = "Software\\Quintaris\\Ostrel2.1\\Profile\\";

// Serializes trace appends so lines written from several threads do not interleave in the file.
std::mutex gTraceMutex;

struct Clipboard {
  int operation = 0;
  int format = 0;
  // Handles rather than pointers, so a node destroyed after it was copied or cut is skipped when
  // pasted instead of being dereferenced.
  std::vector<unsigned long> handles;
};
Clipboard gClipboard;  // UI thread only

}  // namespace

void OstrelPluginTrace(int pluginId, COstrelTreeListItem* node, const char* sourceFile, int line,
                       int level, const char* text) {
  if (gOstrelPluginTraceLevel < level) return;
  std::string path = node ? node->Id() : std::string();
  std::lock_guard<std::mutex> lock(gTraceMutex);
  std::string folder = platform::Prefix() + "/console";
  platform::CreateFolders(folder);
  std::ofstream out(folder + "/Ostrel21.trace", std::ios::app);
  out << pluginId << ' ' << (sourceFile ? sourceFile : "") << '(' << line << ") " << path << ": "
      << (text ? text : "") << '\n';
}

std::string OstrelHtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string OstrelFormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures, on a copy of the list because a va_list cannot be consumed
  // twice; a negative result or zero leaves the string empty.
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (length > 0) {
    // One more byte for the terminating null that vsnprintf writes, cut off again two lines below.
    out.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return out;
}

void OstrelSetClipboard(const COstrelTLItemList& items, int operation, int format) {
  gClipboard.operation = operation;
  gClipboard.format = format;
  gClipboard.handles.clear();
  for (COstrelTreeListItem* item : items) gClipboard.handles.push_back(item->Handle());
}

int CheckItemsOnClipboard(int operation, int format, void*) {
  // The format must match exactly, and an operation of 0 accepts either copy or cut: with items
  // copied in format 7, (kOstrelClipCut, 7) gives 0 and (0, 7) gives 1.
  if (gClipboard.handles.empty() || gClipboard.format != format) return 0;
  return operation == 0 || operation == gClipboard.operation ? 1 : 0;
}

int GetItemsFromClipboard(COstrelTLItemList& list, int& operation, void*, int format) {
  list.clear();
  // On a format mismatch `operation` is left as the caller had it.
  if (gClipboard.format != format) return 0;
  for (unsigned long handle : gClipboard.handles) {
    if (COstrelTreeListItem* node = OstrelConsole::FindHandle(handle)) list.push_back(node);
  }
  operation = gClipboard.operation;
  // A cut is handed out once: the reset empties the handles, so the next paste finds nothing.
  if (operation == kOstrelClipCut) gClipboard = Clipboard{};
  return static_cast<int>(list.size());
}

COstrelWaitCursor::COstrelWaitCursor() {
  if (OstrelConsole* console = OstrelConsole::Current()) console->Busy(true);
}

COstrelWaitCursor::~COstrelWaitCursor() {
  if (OstrelConsole* console = OstrelConsole::Current()) console->Busy(false);
}

bool OstrelShellOpen(const std::string& path) {
  OstrelConsole* console = OstrelConsole::Current();
  return console && console->ShellOpen(path);
}

std::string OstrelGetProfileString(const std::string& section, const std::string& key,
                                   const std::string& fallback) {
  std::string value;
  if (platform::RegGetString(platform::RegRoot::kCurrentUser, kProfileKey + section, key, value)) {
    return fallback;
  }
  return value;
}

bool OstrelWriteProfileString(const std::string& section, const std::string& key,
                              const std::string& value) {
  // Profile sections hold logins and stored passwords: the hive is its owner's alone.
  bool ok = platform::RegSetString(platform::RegRoot::kCurrentUser, kProfileKey + section, key,
                                   value) == 0;
  // Runs whether or not the write succeeded; the result reports the registry write alone.
  chmod(platform::HivePath(platform::RegRoot::kCurrentUser).c_str(), 0600);
  return ok;
}

int OstrelGetProfileInt(const std::string& section, const std::string& key, int fallback) {
  std::string text = OstrelGetProfileString(section, key, "");
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // Only leading digits count: "12abc" gives 12, while "" or "abc" gives the fallback.
  return text.empty() || end == text.c_str() ? fallback : static_cast<int>(value);
}

bool OstrelWriteProfileInt(const std::string& section, const std::string& key, int value) {
  return OstrelWriteProfileString(section, key, std::to_string(value));
}
