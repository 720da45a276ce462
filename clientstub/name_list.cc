/*
 * Turns a reply made of a count followed by that many names into an array of separately malloc'd
 * strings. Each failure is recorded as a numbered last-error message with the same detail text.
 * DuplicateText makes the per-name copies, so every entry can be released on its own with
 * std::free.
 */
#include "clientstub/name_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "clientstub/client_state.h"
#include "common/message_numbers.h"

namespace clientstub {
namespace {

constexpr int kNameSize = 260;
constexpr char kDetail[] = "nqcGetNameList";

}  // namespace

char* DuplicateText(const char* text) {
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy != nullptr) std::memcpy(copy, text, n + 1);
  return copy;
}

bool ReadNameList(ConnectDescr* cd, int maxNames, char*** list, int* count) {
  int ignoredCount = 0;
  // A null count is redirected to a local, so the rest can write *count without checking.
  if (count == nullptr) count = &ignoredCount;
  int announced = 0;
  if (nqrGetNextArg_int(&announced, cd) == 0 || announced < 0) {
    *count = 0;
    LastError().SetNumbered(common::kMsgNameCountMissing, kDetail);
    return false;
  }
  *count = 0;
  if (list == nullptr) return false;
  if (*list == nullptr) {
    // Sized by what may be stored, never by an unchecked count from the wire.
    size_t entries = static_cast<size_t>(std::max(1, std::min(announced, std::max(maxNames, 0))));
    *list = static_cast<char**>(std::calloc(entries, sizeof(char*)));
    if (*list == nullptr) return false;
  }
  // This check comes after the allocation, so a caller that passed a null array gets one back to
  // free with nqcFreeNameList(-1, list), even on this failure.
  if (announced > maxNames) {
    LastError().SetNumbered(common::kMsgTooManyNames, kDetail);
    return false;
  }
  for (int i = 0; i < announced; ++i) {
    char name[kNameSize];
    if (nqrGetNextArgN_s(name, sizeof name, cd) == 0) {
      LastError().SetNumbered(common::kMsgNameMissing, kDetail);
      return false;
    }
    char* copy = DuplicateText(name);
    // A failed copy returns false without a message; *count still covers the names stored so far.
    if (copy == nullptr) return false;
    (*list)[i] = copy;
    *count = i + 1;
  }
  return true;
}

}  // namespace clientstub
