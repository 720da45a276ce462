// Users and organizations.
#include <cstring>
#include <string>

#include "serverstub/nqserver.h"
#include "serverstub/reply.h"

using namespace serverstub;

namespace {

// Size of the buffer that receives the scrambled hex password from a reply, kept separate from the
// caller's password buffer.
constexpr int kScrambledSize = 84;

// Module-wide buffers behind the pointers that nqsGetTreeList and nqsGetTreeListNext return. Each
// stays as returned until the next call of the same function, on any connection.
char g_treeList[kTextSize] = "";
char g_treeItem[kTextSize] = "";

// A call without result fields.
int Plain(ConnectDescr* cd, bool called) {
  // As the tests show, this yields 1 for a "1" reply and 0 for a refusal, whose text becomes the
  // last error.
  return Finish(cd, called);
}

}  // namespace

extern "C" {

int nqsAddNewOrganization(ConnectDescr* cd, const char* name, const char* parent) {
  return Plain(cd, nqrCall(cd, "nqsAddNewOrganization", "%s~~%s", Str(name), Str(parent)) != 0);
}

int nqsAddNewUser(ConnectDescr* cd, const char* name, const char* password,
                  const char* configuration, const char* text4, unsigned long userId, int int6,
                  int int7, unsigned long unsigned8, int int9, const char* organization,
                  unsigned long userFlags) {
  int called;
  // Servers of version 1.1 get the request without the trailing user flags field; every other
  // version gets all eleven fields.
  if (IsOldestServer(cd)) {
    called = nqrCall(cd, "nqsAddNewUser", "%s~~%s~~%s~~%s~~%lu~~%d~~%d~~%lu~~%d~~%s", Str(name),
                     Str(password), Str(configuration), Str(text4), userId, int6, int7, unsigned8,
                     int9, Str(organization));
  } else {
    called = nqrCall(cd, "nqsAddNewUser", "%s~~%s~~%s~~%s~~%lu~~%d~~%d~~%lu~~%d~~%s~~%lu",
                     Str(name), Str(password), Str(configuration), Str(text4), userId, int6, int7,
                     unsigned8, int9, Str(organization), userFlags);
  }
  return Plain(cd, called != 0);
}

unsigned long nqsGetNewUserID(ConnectDescr* cd) {
  unsigned long id = 0;
  // Returns 0 on any failure, which a caller cannot tell apart from an id of 0.
  if (Finish(cd, Reply(cd, nqrCall(cd, "nqsGetNewUserID", nullptr) != 0).ULong(&id).ok()) == 0) {
    return 0;
  }
  return id;
}

int nqsDeleteUser(ConnectDescr* cd, const char* name) {
  return Plain(cd, nqrCall(cd, "nqsDeleteUser", "%s", Str(name)) != 0);
}

int nqsDeleteAllUsers(ConnectDescr* cd) {
  return Plain(cd, nqrCall(cd, "nqsDeleteAllUsers", nullptr) != 0);
}

int nqsDeleteOrganization(ConnectDescr* cd, const char* name) {
  return Plain(cd, nqrCall(cd, "nqsDeleteOrganization", "%s", Str(name)) != 0);
}

int nqsRenameUser(ConnectDescr* cd, const char* oldName, const char* newName) {
  return Plain(cd, nqrCall(cd, "nqsRenameUser", "%s~~%s", Str(oldName), Str(newName)) != 0);
}

int nqsRenameOrganization(ConnectDescr* cd, const char* oldName, const char* newName) {
  return Plain(cd, nqrCall(cd, "nqsRenameOrganization", "%s~~%s", Str(oldName), Str(newName)) != 0);
}

int nqsMoveNode(ConnectDescr* cd, const char* node, const char* targetOrganization) {
  return Plain(cd, nqrCall(cd, "nqsMoveNode", "%s~~%s", Str(node), Str(targetOrganization)) != 0);
}

void nqsGetRootOrganization(ConnectDescr* cd, char* out) {
  // Emptied first so a failed call leaves an empty string rather than older text.
  Empty(out);
  Finish(cd, Reply(cd, nqrCall(cd, "nqsGetRootOrganization", nullptr) != 0).Text(out).ok());
}

int nqsGetUserInfo(ConnectDescr* cd, const char* name, char* password, char* text2, char* text3,
                   unsigned long* u4, int* i5, int* i6, int* i7, char* text8, int* codepage,
                   unsigned long* u10, unsigned long* u11, unsigned long* u12, char* text13,
                   char* text14, unsigned long* u15, unsigned long* u16) {
  // Only the three text outputs are emptied up front. Numeric outputs keep their values on
  // failure, except those read before the missing field.
  Empty(password);
  Empty(text2);
  Empty(text3);
  bool oldest = IsOldestServer(cd);
  // The scrambled field goes to a local buffer and is decoded into `password` only after the whole
  // reply has been read.
  char scrambled[kScrambledSize] = "";
  Reply reply(cd, nqrCall(cd, "nqsGetUserInfo", "%s", Str(name)) != 0);
  reply.Text(scrambled, sizeof scrambled)
      .Text(text2)
      .Text(text3)
      .ULong(u4)
      .Int(i5)
      .Int(i6)
      .Int(i7)
      .Text(text8)
      .Int(codepage)
      .ULong(u10)
      .ULong(u11)
      .ULong(u12)
      .Text(text13)
      .Text(text14)
      .ULong(u15);
  // A 1.1 server sends one field fewer, so u16 is neither read nor changed for it.
  if (!oldest) reply.ULong(u16);
  if (!reply.ok()) return Finish(cd, false);
  // An empty scrambled field leaves `password` as the empty string set above.
  if (password != nullptr && scrambled[0] != '\0') {
    nqrHexToBinAndDecryptN(scrambled, password, kTextSize);
  }
  // A code page equal to the local ANSI page is reported as 0. 1252 becomes 0 where that is the
  // local page, while 932 stays 932 there.
  if (codepage != nullptr && *codepage == LocalAnsiCodePage()) *codepage = 0;
  return 1;
}

int nqsSetUserInfo(ConnectDescr* cd, const char* name, const char* password,
                   const char* configuration, const char* dataPath, const char* text5,
                   unsigned long userId, int int7, int int8, unsigned long unsigned9) {
  std::string scrambled;
  // A password that cannot be scrambled, such as one of forty characters, ends the call with 0
  // before any request goes out.
  if (!ScramblePassword(password, scrambled)) return 0;
  return Plain(cd, nqrCall(cd, "nqsSetUserInfo", "%s~~%s~~%s~~%s~~%s~~%lu~~%d~~%d~~%lu", Str(name),
                           scrambled.c_str(), Str(configuration), Str(dataPath), Str(text5), userId,
                           int7, int8, unsigned9) != 0);
}

void nqsGetNUsers(ConnectDescr* cd, int* count1, int* count2, int* count3) {
  Finish(cd, Reply(cd, nqrCall(cd, "nqsGetNUsers", nullptr) != 0)
                 .Int(count1)
                 .Int(count2)
                 .Int(count3)
                 .ok());
}

void nqsCountActiveUsers(ConnectDescr* cd, int value) {
  Plain(cd, nqrCall(cd, "nqsCountActiveUsers", "%d", value) != 0);
}

int nqsSetActive(ConnectDescr* cd, const char* name, int flag) {
  return Plain(cd, nqrCall(cd, "nqsSetActive", "%s~~%d", Str(name), flag) != 0);
}

int nqsSetProtected(ConnectDescr* cd, const char* name, int flag) {
  return Plain(cd, nqrCall(cd, "nqsSetProtected", "%s~~%d", Str(name), flag) != 0);
}

void nqsClearPassword(ConnectDescr* cd, const char* name) {
  Plain(cd, nqrCall(cd, "nqsClearPassword", "%s", Str(name)) != 0);
}

const char* nqsGetTreeList(ConnectDescr* cd, unsigned long* inout) {
  // A null `inout` sends node 0.
  unsigned long sent = inout != nullptr ? *inout : 0;
  Reply reply(cd, nqrCall(cd, "nqsGetTreeList", "%lu", sent) != 0);
  // On a failed or short reply the result is null.
  if (!reply.Text(g_treeList, sizeof g_treeList).IntAsULong(inout).ok()) return nullptr;
  return g_treeList;
}

const char* nqsGetTreeListNext(ConnectDescr* cd, int* out) {
  char item[kTextSize];
  int value = 0;
  // Reply(cd) makes no call. It reads on from the reply nqsGetTreeList received, one name and kind
  // pair per call. No Finish runs, so the last error is left alone.
  if (!Reply(cd).Text(item, sizeof item).Int(&value).ok()) return nullptr;
  // Copied only after both fields were read, so a failed read leaves the previous item and `*out`
  // unchanged.
  std::memcpy(g_treeItem, item, sizeof item);
  if (out != nullptr) *out = value;
  return g_treeItem;
}

}  // extern "C"
