// Registered window messages between the product's processes, in place of a system-wide
// message broadcast to top-level windows. A process registers a message name and gets a
// number for it; a running console host announces the messages it listens to; a
// broadcast reaches every live listener of that message.
//
// Everything lives in $QORV_PREFIX/windows/:
//   <pid>          one file per listening process: the line "start <ticks>" (its start
//                  time, so that a reused process id is not taken for the listener),
//                  then one line "<message name> <signal number>" per message.
//   broadcast.log  one line per broadcast: "<message name>\t<sender pid>\t<reached>",
//                  where <reached> counts the listeners that were signalled.
// A broadcast sends each live listener of the message the signal it asked for and
// deletes the files of listeners that have ended.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The number of a registered message, 0xC000-0xFFFF; the same name (any case) gives the
// same number within a process. 0 for an empty name or when the range is used up.
unsigned RegisterWindowMessage(std::string_view name);

// The name registered for `message`; "" when it is not a registered message.
std::string WindowMessageName(unsigned message);

// Makes the calling process a listener of `name`: a broadcast of it sends `signal`
// (SIGTERM ends a process that has no handler). True when the listener file is written.
bool ListenForWindowMessage(std::string_view name, int signal);

// Removes the calling process's listener file (nothing to do when it has none).
void StopListeningForWindowMessages();

// Posts the registered message to every live listener and records the broadcast in
// broadcast.log. Returns the number of listeners signalled, or -1 when `message` is not
// registered or the broadcast cannot be recorded.
int BroadcastWindowMessage(unsigned message);

// The folder that holds the listener files and the log.
std::string WindowMessageFolder();

}  // namespace platform
