// Long data operations followed through the server's display messages, and the plain
// file and copy operations.
#include <cwctype>
#include <string>

#include "platform/codepage.h"
#include "serverstub/nqserver.h"
#include "serverstub/reply.h"

using namespace serverstub;

namespace {

// The request was accepted and the operation ran to "quit".
int Long(ConnectDescr* cd, bool called, NqrDisplayProc display) {
  // A refused request fails without reading display responses; otherwise messages go to `display`
  // until the operation ends, and Finish turns the outcome into the result.
  return Finish(cd, called && nqrGetDisplayResponse(cd, display) != 0);
}

// Sends name, file and both numbers as four "~~"-separated fields.
int Copy(ConnectDescr* cd, const char* function, const char* name, const char* file, int value1,
         int value2) {
  return Finish(cd,
                nqrCall(cd, function, "%s~~%s~~%d~~%d", Str(name), Str(file), value1, value2) != 0);
}

// Equal ignoring case, character by character in the local code page.
bool EqualIgnoringCase(const char* a, const char* b) {
  // Both strings are widened in the local code page so a multi-byte character compares as one;
  // strings of different widened length are unequal.
  std::wstring wa = platform::MultiByteToWide(Str(a), LocalAnsiCodePage());
  std::wstring wb = platform::MultiByteToWide(Str(b), LocalAnsiCodePage());
  if (wa.size() != wb.size()) return false;
  for (size_t i = 0; i < wa.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(wa[i])) != std::towlower(static_cast<wint_t>(wb[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" {

// Six "~~"-separated fields go to the server, then the operation is followed through its display
// messages.
int nqsExportUserToServer(ConnectDescr* cd, const char* user, const char* configuration,
                          const char* organization, const char* targetServer, int targetPort,
                          int moveMode, NqrDisplayProc display) {
  return Long(
      cd,
      nqrCall(cd, "nqsExportUserToServer", "%s~~%s~~%s~~%s~~%d~~%d", Str(user), Str(configuration),
              Str(organization), Str(targetServer), targetPort, moveMode) != 0,
      display);
}

// The sixth field is always sent as 0.
int nqsImportUserFromServer(ConnectDescr* cd, const char* text1, const char* text2,
                            const char* text3, const char* text4, int value5,
                            NqrDisplayProc display) {
  return Long(cd,
              nqrCall(cd, "nqsImportUserFromServer", "%s~~%s~~%s~~%s~~%d~~%d", Str(text1),
                      Str(text2), Str(text3), Str(text4), value5, 0) != 0,
              display);
}

// Three fields, then followed like the other long operations.
int nqsImportUser(ConnectDescr* cd, const char* text1, const char* text2, int value3,
                  NqrDisplayProc display) {
  return Long(cd, nqrCall(cd, "nqsImportUser", "%s~~%s~~%d", Str(text1), Str(text2), value3) != 0,
              display);
}

// Same shape as nqsImportUser, under its own remote name.
int nqsExportUser(ConnectDescr* cd, const char* text1, const char* text2, int value3,
                  NqrDisplayProc display) {
  return Long(cd, nqrCall(cd, "nqsExportUser", "%s~~%s~~%d", Str(text1), Str(text2), value3) != 0,
              display);
}

// User and target, followed through the display messages.
int nqsMoveUserData(ConnectDescr* cd, const char* user, const char* target,
                    NqrDisplayProc display) {
  return Long(cd, nqrCall(cd, "nqsMoveUserData", "%s~~%s", Str(user), Str(target)) != 0, display);
}

// Same shape as nqsMoveUserData, under its own remote name.
int nqsExportData(ConnectDescr* cd, const char* user, const char* target, NqrDisplayProc display) {
  return Long(cd, nqrCall(cd, "nqsExportData", "%s~~%s", Str(user), Str(target)) != 0, display);
}

// A single call without display messages.
int nqsRestoreMigratedFiles(ConnectDescr* cd, const char* path) {
  return Finish(cd, nqrCall(cd, "nqsRestoreMigratedFiles", "%s", Str(path)) != 0);
}

// Nine fields; value3 is sent as an unsigned long.
int nqsSetupRestoreUser(ConnectDescr* cd, const char* text1, const char* text2,
                        unsigned long value3, const char* text4, int value5, const char* text6,
                        int value7, const char* text8, int value9) {
  return Finish(cd, nqrCall(cd, "nqsSetupRestoreUser", "%s~~%s~~%lu~~%s~~%d~~%s~~%d~~%s~~%d",
                            Str(text1), Str(text2), value3, Str(text4), value5, Str(text6), value7,
                            Str(text8), value9) != 0);
}

// The four copy functions share Copy and differ only in the remote function they name.
int nqsCopyConfigFromServer(ConnectDescr* cd, const char* name, const char* file, int value1,
                            int value2) {
  return Copy(cd, "nqsCopyConfigFromServer", name, file, value1, value2);
}

// Same four fields as nqsCopyConfigFromServer.
int nqsCopyConfigToServer(ConnectDescr* cd, const char* name, const char* file, int value1,
                          int value2) {
  return Copy(cd, "nqsCopyConfigToServer", name, file, value1, value2);
}

// Same four fields, under the remote name nqsCopyBSFromServer.
int nqsCopyBSFromServer(ConnectDescr* cd, const char* name, const char* file, int value1,
                        int value2) {
  return Copy(cd, "nqsCopyBSFromServer", name, file, value1, value2);
}

// Same four fields, under the remote name nqsCopyBSToServer.
int nqsCopyBSToServer(ConnectDescr* cd, const char* name, const char* file, int value1,
                      int value2) {
  return Copy(cd, "nqsCopyBSToServer", name, file, value1, value2);
}

// A single call, with the result through Finish.
int nqsDeleteFile(ConnectDescr* cd, const char* path) {
  return Finish(cd, nqrCall(cd, "nqsDeleteFile", "%s", Str(path)) != 0);
}

// "a.txt" to "A.TXT" counts as the same name and returns 1 without any remote call.
int nqsRenameFile(ConnectDescr* cd, const char* oldPath, const char* newPath) {
  // Renaming a file to its own name would make the server delete it as "the target".
  if (EqualIgnoringCase(oldPath, newPath)) return 1;
  // Different names go to the server as two "~~"-separated fields.
  return Finish(cd, nqrCall(cd, "nqsRenameFile", "%s~~%s", Str(oldPath), Str(newPath)) != 0);
}

}  // extern "C"
