// The transport's trace lines. The library build writes them through nqtTrace; the
// build inside the command-line program (NQRPC_NO_TRACE) writes none and does not use
// the trace library at all.
#pragma once

#ifdef NQRPC_NO_TRACE
// Never called: keeps the arguments referenced (no unused-variable warnings) while
// nothing is evaluated or written.
inline void NqrNoTrace(const char*, ...) {}
#define NQR_TRACE(...) (false ? NqrNoTrace(__VA_ARGS__) : (void)0)
#define NQR_SET_LOCAL_TRACE(on) ((void)(on))
#else
#include "trace/nqtrace.h"
#define NQR_TRACE(...) nqtTrace(__VA_ARGS__)
#define NQR_SET_LOCAL_TRACE(on) nqtSetTrace(on)
#endif

// Descriptors appear in trace lines as "%d", as they always have.
#define NQR_CD(cd) static_cast<int>(reinterpret_cast<unsigned long>(cd))
