// The copy of a configuration or a backup set to other servers: the server picker
// (CPSNewServer in a copy-target mode) lets the user choose the servers, and its
// message list shows the copy server by server.
#pragma once

#include <functional>
#include <string>

struct ServerEntry;

// Copies one thing to `target` with the picker's two options; 1, or 0 with
// SFCObject::GetLastError set.
using CopyOneFunction = std::function<int(const ServerEntry& target, bool option1, bool option2)>;

// Opens the picker in `mode` (CPSNewServer::kCopyConfiguration or kCopyBackupSet)
// without `thisHost` among the servers offered, and on OK runs `copyOne` for each
// chosen server in list order, writing a start line and then the failure text or a
// done line for each; a failure does not stop the run, the user's close does. Returns
// the number of servers copied to. Call inside the plug-in's resource stack.
int CopyToOtherServers(int mode, const std::string& thisHost, const CopyOneFunction& copyOne);
