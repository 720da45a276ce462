// The baseline of the trace benchmark: an exported function that does nothing, with
// the signature of nqtTrace so that callers pass the same arguments.
#pragma once

extern "C" __attribute__((visibility("default"))) void qorvBenchEmptyCall(const char* format, ...);
