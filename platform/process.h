// Processes: start, wait with a limit, exit code, start detached.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a Windows-style command line into arguments: blanks separate, double quotes
// group ("\"-plugin:Calvara Pelloric Server\" x" gives two arguments), \" is a quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts argv[0] (a path in either form, or a name searched on PATH) with `argv`, in
// `workingFolder` when not empty. Returns the process id, or -1 with the last error
// set (2 when the program does not exist).
pid_t StartProcess(const std::vector<std::string>& argv, std::string_view workingFolder = "");

enum class WaitResult { kExited, kTimedOut, kFailed };

// Waits for a process started by StartProcess for at most `timeoutMs` (negative:
// no limit). On kExited `*exitCode` holds its exit code (128+signal when killed).
WaitResult WaitProcess(pid_t pid, int timeoutMs, int* exitCode);

// Starts a program that is not waited for and does not outlive as a zombie.
bool StartDetached(const std::vector<std::string>& argv, std::string_view workingFolder = "");

// Sends SIGTERM to a process started by StartProcess.
bool TerminateProcess(pid_t pid);

}  // namespace platform
