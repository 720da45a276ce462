// Operations of the client computer's own software (backing up, restoring, testing
// connections, users and the local database): this library has none of them.
#include "clientstub/client_state.h"
#include "clientstub/nqclient.h"
#include "common/message_numbers.h"

using namespace clientstub;

namespace {

int NotAvailable(const char* name) {
  LastError().SetNumbered(common::kMsgNotAvailable, name);
  return 0;
}

}  // namespace

#define QORV_NOT_AVAILABLE(name) \
  int name(...) {                \
    return NotAvailable(#name);  \
  }

extern "C" {

QORV_NOT_AVAILABLE(nqcBackup)
QORV_NOT_AVAILABLE(nqcRestore)
QORV_NOT_AVAILABLE(nqcSetRestoreCallBacks)
QORV_NOT_AVAILABLE(nqcDeleteCaptureNotes)
QORV_NOT_AVAILABLE(nqcTestFileConnection)
QORV_NOT_AVAILABLE(nqcTestModemConnection)
QORV_NOT_AVAILABLE(nqcTestTCPIPConnection)
QORV_NOT_AVAILABLE(nqcSetAutoTCP)
QORV_NOT_AVAILABLE(nqcCheckServer)
QORV_NOT_AVAILABLE(nqcCreateUser)
QORV_NOT_AVAILABLE(nqcGetUserInfo)
QORV_NOT_AVAILABLE(nqcSetUserInfo)
QORV_NOT_AVAILABLE(nqcSetupRestoreUser)
QORV_NOT_AVAILABLE(nqcMoveUserData)

int nqcUserExists(...) {
  return 0;
}
int nqcGetUserFromServer(...) {
  return 0;
}
int nqcRunScheduler(...) {
  return 1;
}
void nqcDeleteLocalDB(...) {}
void nqcGetResponseInfo(...) {}

}  // extern "C"
