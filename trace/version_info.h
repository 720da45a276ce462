// Version records of files and modules, written into the trace.
#pragma once

namespace nqtrace {

// Writes "Version Info for <file>:", its modification time and the three strings of
// its version record (or why there are none) as trace lines. Nothing while off.
void TraceFileVersionInfo(const char* file);

// The same for the file of a loaded module (see module_path.h), or
// "nqtTraceVersionInfo2: <text>" when the handle names no module.
void TraceModuleVersionInfo(const void* handle);

}  // namespace nqtrace
