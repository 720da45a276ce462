// The exported functions: thin calls into the trace state. nqtTrace itself is in
// trace_entry*.cc.
#include "trace/nqtrace.h"

#include <string>

#include "trace/module_path.h"
#include "trace/startup.h"
#include "trace/trace_state.h"
#include "trace/version_info.h"

extern "C" {

void nqtSetTrace(int on) {
  nqtrace::SetTraceSwitch(on);
}

int nqtGetTrace(void) {
  return nqtraceSwitch.load(std::memory_order_relaxed);
}

int nqtSetTraceFile(const char* path) {
  return nqtrace::SetTraceFile(path);
}

void nqtStartUpTracingFromIni(const char* path, const char* defaultFile) {
  nqtrace::StartUpFromIni(path, defaultFile);
}

void nqtStartUpTracing(const char* defaultFile) {
  nqtrace::StartUpFromIni(nullptr, defaultFile);
}

void nqtStartUpTracingFromHandle(void* moduleHandle, const char* defaultFile) {
  std::string path;
  // A handle that names no module reads the ini beside this library.
  bool known = nqtrace::ModulePath(moduleHandle, path);
  nqtrace::StartUpFromIni(known ? path.c_str() : nullptr, defaultFile);
}

void nqtTraceFileVersionInfo(const char* file) {
  nqtrace::TraceFileVersionInfo(file);
}

void nqtTraceFileVersionInfoFromHandle(void* moduleHandle) {
  nqtrace::TraceModuleVersionInfo(moduleHandle);
}

}  // extern "C"
