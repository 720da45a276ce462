// The message-text module of a library, and error codes turned into text.
// common is linked statically into each library, so each library (or program) gets
// its own module, loaded beside its own file.
#pragma once

#include <string>

#include "platform/message_module.h"

namespace common {

// The message-text module of the library or program this code is linked into, loaded
// once on first use: "QorvRes.<LLL>" (fallback "QorvRes.ENU") beside its file, or, for
// a program in bin/, in the lib/ folder beside bin/, else in share/qorv beside bin/ or
// lib/ (an installation). When none loads, every text is "".
const platform::MessageModule& LibraryMessages();

// Loads the module again by the same rules (a stub library's start does this). Not
// to be called while another thread reads texts.
void ReloadLibraryMessages();

// Message `number` of this library's module; "" when absent.
std::string MessageText(unsigned number);

// The text for an error code: 9999 or less from the system's message table ("Message
// not found for errorcode :<code>" when it has none; 0 means the calling thread's
// last error), larger from the message-text module by number.
std::string ErrorTextForCode(int code, const platform::MessageModule& module);

// The same with this library's module.
std::string ErrorTextForCode(int code);

}  // namespace common
