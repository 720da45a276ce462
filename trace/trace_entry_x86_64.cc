// nqtTrace for x86-64. A variadic C++ function saves the argument registers before
// its first statement, which would double the cost of a call while tracing is off.
// The entry tests the switch first; when it is on, it jumps to the C++ body with the
// registers, %al (the number of vector arguments) and the stack exactly as the
// caller left them, so the body receives the call as if it had been made to it.
#include <cstdarg>

#include "trace/nqtrace.h"
#include "trace/trace_state.h"

extern "C" __attribute__((visibility("hidden"))) void nqtraceTraceOn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  nqtrace::WriteLine(format, args);
  va_end(args);
}

__asm__(
    "  .text\n"
    "  .globl nqtTrace\n"
    "  .type nqtTrace, @function\n"
    "  .p2align 4\n"
    "nqtTrace:\n"
    "  .cfi_startproc\n"
    "  cmpl $0, nqtraceSwitch(%rip)\n"
    "  jne nqtraceTraceOn\n"
    "  ret\n"
    "  .cfi_endproc\n"
    "  .size nqtTrace, .-nqtTrace\n");
