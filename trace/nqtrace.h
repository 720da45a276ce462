// nqtrace: the process-wide trace every library of the system writes its diagnostic
// lines to. One switch, one trace file (opened and closed around every line, so that
// several processes can append to it), one lock. Settings come from "nqTrace.ini".
#pragma once

#define NQT_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Writes one line "dd/mm/yy HH:MM:SS:mmm pid tid <message>\n" (at most 4095
// characters; a longer message is cut) to the debug output and the trace file. Every
// '%' inside a "%s" argument appears as '_'. Does nothing, at the cost of one test,
// while tracing is off.
NQT_EXPORT void nqtTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sets the trace switch (nonzero: on). Switching off also forgets the trace file name,
// as nqtSetTraceFile(nullptr) does, so that lines go to the default file
// "c:\nqTrace.log" when tracing is switched on again before a name is set.
NQT_EXPORT void nqtSetTrace(int on);

// The trace switch.
NQT_EXPORT int nqtGetTrace(void);

// Names the trace file (either path form, up to 259 characters kept) and enables
// writing to a file again. Returns 1 for a path (there is no console title to set
// here) and 0 for nullptr, which empties the name so that the default file is used.
NQT_EXPORT int nqtSetTraceFile(const char* path);

// Applies the section "nqTrace" of an ini file: "tracefile" (default `defaultFile`,
// else "c:\nqTrace.log"), then "maxfilesize" in KiB (absent: keep the limit; zero or
// negative: no limit), then "trace" ("1" on, anything else off). The ini file is
// `path` when it ends in ".ini", else "nqTrace.ini" in the folder of `path`; with no
// path, "nqTrace.ini" beside this library.
NQT_EXPORT void nqtStartUpTracingFromIni(const char* path, const char* defaultFile);

// nqtStartUpTracingFromIni with "nqTrace.ini" beside this library.
NQT_EXPORT void nqtStartUpTracing(const char* defaultFile);

// nqtStartUpTracingFromIni with the file of a loaded module: `moduleHandle` is a
// handle from dlopen, or any address inside the module (a function or variable of
// it); nullptr means the program. An unknown handle uses the ini beside this library.
NQT_EXPORT void nqtStartUpTracingFromHandle(void* moduleHandle, const char* defaultFile);

// Writes the version record of a file (its "ProductVersion", "FileVersion" and
// "SpecialBuild") into the trace, with its modification time; a file without a
// record gives "nqtTraceVersionInfo: no version info in dll".
NQT_EXPORT void nqtTraceFileVersionInfo(const char* file);

// nqtTraceFileVersionInfo for the file of a loaded module (handle as for
// nqtStartUpTracingFromHandle).
NQT_EXPORT void nqtTraceFileVersionInfoFromHandle(void* moduleHandle);

#ifdef __cplusplus
}
#endif
