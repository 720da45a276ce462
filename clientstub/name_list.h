// Reading a list of names (a count, then that many names) from the current reply of a
// connection into an array of separately allocated strings.
#pragma once

#include "transport/nqrpc.h"

namespace clientstub {

// Reads at most `maxNames` names into *list, allocating an array when *list is null
// (then of min(count, maxNames) entries, at least one). *count is the number of names
// stored, also on failure: those stay allocated for nqcFreeNameList. Fails with message
// 20132 (count missing or negative), 40002 (more than maxNames) or 20131 (a name
// missing), each with the detail "nqcGetNameList". Names are cut to 259 characters.
bool ReadNameList(ConnectDescr* cd, int maxNames, char*** list, int* count);

// A copy of `text` in a block that nqcFree / nqcFreeNameList release.
char* DuplicateText(const char* text);

}  // namespace clientstub
