// "Import server list..." of the console's File menu: a ".reg" file (such as the
// "servers.reg" that the command-line discovery writes) merged into the user's server
// list. Only that list is written; a file that reaches beyond it is refused whole.
#pragma once

#include "peers/console/host/node.h"
#include "peers/console/host/ostrel_api.h"

class OstrelConsole;

// The host's own command number, above the numbers plug-ins use.
inline constexpr int kOstrelCommandImportServerList = 57700;
inline constexpr const char kOstrelImportServerListText[] = "Import server list...";

// Appends the item to the "File" menu of an application menu, adding a File menu in
// front when the plug-in has none.
OSTREL_API void OstrelAddImportMenuItem(OstrelMenu& menu);

// The command: an open-file dialog, the import, a message box that says what was
// added or why the file was refused. After an import the root is refreshed (its
// Refresh reads the list again) and its list marked changed for the front end.
// Returns 1 (handled), also when the user cancels.
OSTREL_API int OstrelRunImportServerList(OstrelConsole& console);
