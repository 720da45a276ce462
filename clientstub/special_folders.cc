// Special folders: "nqcInitSpecialFolderNames" answers the include list, then the
// exclude list, each a count and that many names.
#include "clientstub/special_folders.h"

#include <cstdlib>
#include <cwctype>
#include <string>

#include "clientstub/client_state.h"
#include "clientstub/name_list.h"
#include "clientstub/nqclient.h"
#include "platform/codepage.h"
#include "platform/locale.h"

using namespace clientstub;

namespace {

constexpr int kMaxFolders = 41;

struct FolderList {
  char* names[kMaxFolders] = {};
  int count = 0;
};

FolderList g_include;
FolderList g_exclude;

void FreeList(FolderList& list) {
  for (char*& name : list.names) {
    std::free(name);
    name = nullptr;
  }
  list.count = 0;
}

// Fills both lists when the include list is empty. A failed fill leaves both empty,
// so that the next call asks again.
void FillCache(ConnectDescr* cd) {
  if (g_include.count > 0) return;
  FreeList(g_include);
  FreeList(g_exclude);
  if (nqrCall(cd, "nqcInitSpecialFolderNames", nullptr) == 0) {
    Finish(cd, false);
    return;
  }
  char** include = g_include.names;
  char** exclude = g_exclude.names;
  if (!ReadNameList(cd, kMaxFolders, &include, &g_include.count) ||
      !ReadNameList(cd, kMaxFolders, &exclude, &g_exclude.count)) {
    FreeList(g_include);
    FreeList(g_exclude);
  }
}

void Publish(const FolderList& list, const char** out) {
  if (out == nullptr) return;
  for (int i = 0; i < list.count; ++i) out[i] = list.names[i];
  out[list.count] = nullptr;
}

// Folds ASCII and Latin-1 letters; the texts are compared as characters, not bytes,
// so a lead byte of a multi-byte character is never folded on its own.
wchar_t Fold(wchar_t c) {
  if (c < 0x80) return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 0x20);
  return c;
}

bool SameNameIgnoringCase(const char* a, const char* b) {
  int codePage = platform::CurrentLocale().ansiCodePage;
  std::wstring wa = platform::MultiByteToWide(a, codePage);
  std::wstring wb = platform::MultiByteToWide(b, codePage);
  if (wa.size() != wb.size()) return false;
  for (size_t i = 0; i < wa.size(); ++i) {
    if (Fold(wa[i]) != Fold(wb[i])) return false;
  }
  return true;
}

int Contains(const FolderList& list, const char* name) {
  if (name == nullptr) return 0;
  for (int i = 0; i < list.count; ++i) {
    if (SameNameIgnoringCase(list.names[i], name)) return 1;
  }
  return 0;
}

}  // namespace

namespace clientstub {

void ForgetSpecialFolders() {
  g_include.count = 0;
  g_exclude.count = 0;
}

void FreeSpecialFolders() {
  FreeList(g_include);
  FreeList(g_exclude);
}

}  // namespace clientstub

extern "C" {

void nqcGetIncludeSpecialFolders(ConnectDescr* cd, const char** out) {
  FillCache(cd);
  Publish(g_include, out);
}

void nqcGetExcludeSpecialFolders(ConnectDescr* cd, const char** out) {
  FillCache(cd);
  Publish(g_exclude, out);
}

int nqcCheckIncSpecialFolder(ConnectDescr* cd, const char* name) {
  FillCache(cd);
  return Contains(g_include, name);
}

int nqcCheckExcSpecialFolder(ConnectDescr* cd, const char* name) {
  FillCache(cd);
  return Contains(g_exclude, name);
}

}  // extern "C"
