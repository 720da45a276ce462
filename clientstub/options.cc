// Backup and restore options, schedules, network throttling and asset management of the
// loaded configuration, with the defaults older servers leave to the client.
#include "clientstub/client_state.h"
#include "clientstub/nqclient.h"

using namespace clientstub;

namespace {

// Writes values[i] through each non-null outs[i] and skips null ones, so a caller may leave out
// any output. With outs {&a, nullptr} and values {0, 1}, only a becomes 0.
void SetAll(int* const* outs, const int* values, int n) {
  for (int i = 0; i < n; ++i) {
    if (outs[i] != nullptr) *outs[i] = values[i];
  }
}

}  // namespace

extern "C" {

void nqcGetBackupOptions(ConnectDescr* cd, int* b1, long* b2, int* b3, int* b4, int* b5, int* b6,
                         int* b7, int* b8, int* b9, int* b10, int* b11, int* b12, int* b13) {
  // The format is fetched before the call; every format except kNewest takes the seven-value form,
  // here and in nqcSetBackupOptions.
  bool shortForm = ServerFormat(cd) != Format::kNewest;
  Reply reply(cd, nqrCall(cd, "nqcGetBackupOptions", nullptr) != 0);
  // b2 is read as a long, matching the %ld it is sent with.
  reply.Int(b1).Long(b2).Int(b3).Int(b4).Int(b5).Int(b6).Int(b7);
  if (shortForm) {
    // Options 8 to 13 are newer than these servers: 0, whether or not the call succeeded.
    int* const later[] = {b8, b9, b10, b11, b12, b13};
    const int zeros[6] = {};
    SetAll(later, zeros, 6);
  } else {
    reply.Int(b8).Int(b9).Int(b10).Int(b11).Int(b12).Int(b13);
  }
  Finish(cd, reply.ok());
}

void nqcSetBackupOptions(ConnectDescr* cd, int b1, long b2, int b3, int b4, int b5, int b6, int b7,
                         int b8, int b9, int b10, int b11, int b12, int b13) {
  const char* function = "nqcSetBackupOptions";
  // The field count sent must be the one the server format reads: older servers get b1 to b7, and
  // b8 to b13 are dropped.
  int sent = ServerFormat(cd) != Format::kNewest
                 ? nqrCall(cd, function, "%d~~%ld~~%d~~%d~~%d~~%d~~%d", b1, b2, b3, b4, b5, b6, b7)
                 : nqrCall(cd, function, "%d~~%ld~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d", b1,
                           b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13);
  Finish(cd, sent != 0);
}

void nqcGetRestoreOptions(ConnectDescr* cd, char* text, int* value) {
  Reply reply(cd, nqrCall(cd, "nqcGetRestoreOptions", nullptr) != 0);
  Finish(cd, reply.Text(text).Int(value).ok());
}

void nqcSetRestoreOptions(ConnectDescr* cd, const char* text, int value) {
  Finish(cd, nqrCall(cd, "nqcSetRestoreOptions", "%s~~%d", Str(text), value) != 0);
}

void nqcGetSchedules(ConnectDescr* cd, int* c1, int* c2, int* c3, int* c4, int* c5, int* c6,
                     int* c7, int* c8, int* c9, int* c10, int* c11, int* c12, int* c13, int* c14,
                     int* c15, int* c16, int* c17, int* c18, int* c19, int* c20, int* c21, int* c22,
                     int* c23, int* c24, int* c25, int* c26, int* c27, int* c28, int* c29, int* c30,
                     int* c31, int* c32, int* c33, int* c34, int* c35, int* c36, int* c37) {
  int* const outs[] = {c1,  c2,  c3,  c4,  c5,  c6,  c7,  c8,  c9,  c10, c11, c12, c13,
                       c14, c15, c16, c17, c18, c19, c20, c21, c22, c23, c24, c25, c26,
                       c27, c28, c29, c30, c31, c32, c33, c34, c35, c36, c37};
  bool oldest = ServerFormat(cd) == Format::kOldest;
  // Only kOldest uses the 33-value form; the intermediate and newest formats both exchange all 37.
  int known = oldest ? 33 : 37;
  Reply reply(cd, nqrCall(cd, "nqcGetSchedules", nullptr) != 0);
  for (int i = 0; i < known; ++i) reply.Int(outs[i]);
  // Unlike the backup options, the defaults for c34 to c37 are written only when the reply was
  // read without failure, so a failed call leaves them as the caller had them. On success from a
  // kOldest server, c34 is 0, c35 and c36 are 1, and c37 is 10.
  if (oldest && reply.ok()) {
    const int defaults[] = {0, 1, 1, 10};
    SetAll(outs + 33, defaults, 4);
  }
  Finish(cd, reply.ok());
}

void nqcSetSchedules(ConnectDescr* cd, int c1, int c2, int c3, int c4, int c5, int c6, int c7,
                     int c8, int c9, int c10, int c11, int c12, int c13, int c14, int c15, int c16,
                     int c17, int c18, int c19, int c20, int c21, int c22, int c23, int c24,
                     int c25, int c26, int c27, int c28, int c29, int c30, int c31, int c32,
                     int c33, int c34, int c35, int c36, int c37) {
  const char* function = "nqcSetSchedules";
  int sent = 0;
  // Mirrors nqcGetSchedules: a kOldest server gets c1 to c33, and c34 to c37 are not sent.
  if (ServerFormat(cd) == Format::kOldest) {
    sent = nqrCall(cd, function,
                   "%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~"
                   "~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d",
                   c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18,
                   c19, c20, c21, c22, c23, c24, c25, c26, c27, c28, c29, c30, c31, c32, c33);
  } else {
    sent = nqrCall(cd, function,
                   "%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~"
                   "~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d",
                   c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18,
                   c19, c20, c21, c22, c23, c24, c25, c26, c27, c28, c29, c30, c31, c32, c33, c34,
                   c35, c36, c37);
  }
  Finish(cd, sent != 0);
}

int nqcGetNetworkThrottlingProperties(ConnectDescr* cd, int* t1, int* t2, int* t3, int* t4, int* t5,
                                      int* t6, int* t7, int* t8, int* t9) {
  int* const outs[] = {t1, t2, t3, t4, t5, t6, t7, t8, t9};
  Reply reply(cd, nqrCall(cd, "nqcGetNetworkThrottlingProperties", nullptr) != 0);
  for (int* out : outs) reply.Int(out);
  // After a failure all nine outputs are overwritten with the defaults, including the ones read
  // before the failure: t2 becomes 100, t4 24, t6 10, t8 16, and the rest 0.
  if (!reply.ok()) {
    const int defaults[] = {0, 100, 0, 24, 0, 10, 0, 16, 0};
    SetAll(outs, defaults, 9);
    Finish(cd, false);
  }
  // The result is 1 either way, so a caller learns of a failure only through the defaults and what
  // Finish records.
  return 1;
}

int nqcSetNetworkThrottlingProperties(ConnectDescr* cd, int t1, int t2, int t3, int t4, int t5,
                                      int t6, int t7, int t8, int t9) {
  Finish(cd, nqrCall(cd, "nqcSetNetworkThrottlingProperties", "%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d",
                     t1, t2, t3, t4, t5, t6, t7, t8, t9) != 0);
  // Also 1, whether or not the call went through.
  return 1;
}

void nqcGetAssetManagement(ConnectDescr* cd, char* text, int* a1, int* a2, int* a3) {
  Reply reply(cd, nqrCall(cd, "nqcGetAssetManagement", nullptr) != 0);
  // The four reads are chained and Finish gets their combined outcome, so a failure anywhere in
  // the reply counts as one failure.
  Finish(cd, reply.Text(text).Int(a1).Int(a2).Int(a3).ok());
}

void nqcSetAssetManagement(ConnectDescr* cd, const char* text, int a1, int a2, int a3) {
  Finish(cd, nqrCall(cd, "nqcSetAssetManagement", "%s~~%d~~%d~~%d", Str(text), a1, a2, a3) != 0);
}

}  // extern "C"
