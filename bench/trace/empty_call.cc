/*
 * Defines the baseline function, which ignores every argument and returns at once.
 */
#include "bench/trace/empty_call.h"

void qorvBenchEmptyCall(const char*, ...) {}
