// Host services a plug-in calls outside its nodes: tracing, formatting, the host
// clipboard, the wait cursor, the shell's "open" of a file, the application profile.
#pragma once

#include <string>

#include "peers/console/host/node.h"
#include "peers/console/host/ostrel_api.h"

// Plug-in trace lines at or below this level are written (0: none).
OSTREL_API extern int gOstrelPluginTraceLevel;
// Writes "<plug-in id> <source file>(<line>) <node path>: <text>" to the host's trace
// file ($QORV_PREFIX/console/Ostrel21.trace) when gOstrelPluginTraceLevel >= level.
OSTREL_API void OstrelPluginTrace(int pluginId, COstrelTreeListItem* node, const char* sourceFile,
                                  int line, int level, const char* text);
// printf-style formatting into a string of any length.
OSTREL_API std::string OstrelFormatString(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// `text` with &, <, >, " and ' as entities, for pages built from values a server sent.
OSTREL_API std::string OstrelHtmlEscape(const std::string& text);

// Clipboard operations.
enum : int { kOstrelClipCopy = 1, kOstrelClipCut = 2 };
// Puts `items` on the host clipboard in `format` (the nodes' GetClipboardFormat).
OSTREL_API void OstrelSetClipboard(const COstrelTLItemList& items, int operation, int format);
// 1 when the clipboard holds items in `format` put there with `operation` (0: any).
OSTREL_API int CheckItemsOnClipboard(int operation, int format, void* data);
// Fills `list` with the clipboard's nodes that still exist and `operation` with how
// they were put there. Returns the count; a cut is taken off the clipboard.
OSTREL_API int GetItemsFromClipboard(COstrelTLItemList& list, int& operation, void* data,
                                     int format);

// While one lives, the front end shows the wait cursor.
class OSTREL_API COstrelWaitCursor {
 public:
  COstrelWaitCursor();
  ~COstrelWaitCursor();
  COstrelWaitCursor(const COstrelWaitCursor&) = delete;
  COstrelWaitCursor& operator=(const COstrelWaitCursor&) = delete;
};

// The shell's "open" of a file (a report): the front end shows it. False when the
// file does not exist.
OSTREL_API bool OstrelShellOpen(const std::string& path);

// The application profile: sections ("CALVARA", "CALVARA_LOGINS", ...) kept in the
// user hive under "Software\Quintaris\Ostrel2.1\Profile\<section>".
OSTREL_API std::string OstrelGetProfileString(const std::string& section, const std::string& key,
                                              const std::string& fallback);
OSTREL_API bool OstrelWriteProfileString(const std::string& section, const std::string& key,
                                         const std::string& value);
OSTREL_API int OstrelGetProfileInt(const std::string& section, const std::string& key,
                                   int fallback);
OSTREL_API bool OstrelWriteProfileInt(const std::string& section, const std::string& key,
                                      int value);
