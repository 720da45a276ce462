// Library start and stop, the last-error text, blocks and name lists, the install
// folder, and the calls that only bracket the caller's own connection.
#include <cstdlib>
#include <cstring>
#include <string>

#include "clientstub/client_state.h"
#include "clientstub/nqclient.h"
#include "clientstub/special_folders.h"
#include "common/messages.h"
#include "platform/paths.h"
#include "trace/nqtrace.h"

using namespace clientstub;

namespace {

// Loads the message texts and fixes the library folder when the library is loaded.
[[maybe_unused]] const bool g_loaded = [] {
  // Running these from a namespace-scope initializer makes them happen once, while the library's
  // static objects are set up at load, so later calls find the messages loaded and the folder
  // fixed.
  common::LibraryMessages();
  LibraryFolder();
  return true;
}();

}  // namespace

extern "C" {

int nqcStartClient(int /*callerFlag*/) {
  nqtTrace("nqClient:nqcStartClient called ");
  // This function's own address is passed as the handle, so the version record traced is that of
  // the module holding this code.
  nqtTraceFileVersionInfoFromHandle(reinterpret_cast<void*>(&nqcStartClient));
  // Clearing both here lets a caller stop and start again without an earlier error text or cached
  // special folders carrying into the new run.
  LastError().Clear();
  ForgetSpecialFolders();
  return 1;
}

int nqcStopClient() {
  nqtTrace("nqClient:nqcStopClient: shutting down client...");
  int open = nqrGetNrOfMadeConnections();
  // Any connection still counted blocks the stop: the count goes back to the caller and the
  // special-folder names stay, so nqcStopClient can be called again after disconnecting.
  if (open > 0) return open;
  FreeSpecialFolders();
  return 0;
}

int nqcConnectToServer(...) {
  return 1;
}

void nqcDisconnect(...) {}

void nqcReset(ConnectDescr* cd) {
  Finish(cd, nqrCall(cd, "nqcReset", nullptr) != 0);
}

int nqcCriticalSection(ConnectDescr* cd, int section) {
  nqtTrace("nqClient:nqcCriticalSection: Section: %d", section);
  return Finish(cd, nqrCall(cd, "nqcCriticalSection", "%d", section) != 0);
}

const char* nqcGetLastError() {
  return LastError().text();
}

void nqcSetLastError(const char* text, const char* detail) {
  LastError().Set(text, detail);
}

void nqcFree(void* p) {
  std::free(p);
}

void nqcFreeNameList(int count, char** list) {
  if (list == nullptr) return;
  // A negative count marks the second call, and only the array goes. A call with count 3 frees
  // list[0..2] and sets them to null, which std::free ignores on a later call, and leaves the
  // array for nqcFreeNameList(-1, list).
  if (count < 0) {
    std::free(list);
    return;
  }
  for (int i = 0; i < count; ++i) {
    std::free(list[i]);
    list[i] = nullptr;
  }
}

char* nqcGetInstallDir(char* out, int size) {
  // A null buffer or a size below 1 writes nothing. When the folder is shorter than size, strncpy
  // fills the rest of the buffer with zero bytes.
  if (out == nullptr || size < 1) return out;
  // Terminated only when the folder is shorter than `size`, as the callers expect.
  std::strncpy(out, LibraryFolder().c_str(), static_cast<size_t>(size));
  return out;
}

int nqcGetNameOfUserDB(char* out) {
  CopyBounded(platform::JoinPath(platform::JoinPath(LibraryFolder(), "data"), "local.cdb"), out,
              kPathSize);
  return 0;
}

void nqcGetDataDir(...) {}

void nqcGetClientProtocols(ConnectDescr* cd, char* s1, char* s2, int* i3, char* s4, char* s5,
                           int* i6, int* i7, char* s8, int* i9, int* i10, char* s11, char* s12,
                           int* i13, int* i14, char* s15, int* i16, int* i17, int* i18, int* i19,
                           int* i20, int* i21, int* i22, int* i23, int* i24) {
  // The reads must follow the order in which the server sends the 24 fields; Finish then gets
  // reply.ok() for the call and all the reads together.
  Reply reply(cd, nqrCall(cd, "nqcGetClientProtocols", nullptr) != 0);
  reply.Text(s1).Text(s2).Int(i3).Text(s4).Text(s5).Int(i6).Int(i7).Text(s8).Int(i9).Int(i10);
  reply.Text(s11).Text(s12).Int(i13).Int(i14).Text(s15).Int(i16).Int(i17).Int(i18).Int(i19);
  reply.Int(i20).Int(i21).Int(i22).Int(i23).Int(i24);
  Finish(cd, reply.ok());
}

void nqcSetClientProtocols(ConnectDescr* cd, const char* s1, const char* s2, int i3, const char* s4,
                           const char* s5, int i6, int i7, const char* s8, int i9, int i10,
                           const char* s11, const char* s12, int i13, int i14, const char* s15,
                           int i16, int i17, int i18, int i19, int i20, int i21, int i22, int i23,
                           int i24) {
  Finish(cd,
         nqrCall(cd, "nqcSetClientProtocols",
                 "%s~~%s~~%d~~%s~~%s~~%d~~%d~~%s~~%d~~%d~~%s~~%s~~%d~~%d~~%s~~%d~~%d~~%d~~%d~~%"
                 "d~~%d~~%d~~%d~~%d",
                 Str(s1), Str(s2), i3, Str(s4), Str(s5), i6, i7, Str(s8), i9, i10, Str(s11),
                 Str(s12), i13, i14, Str(s15), i16, i17, i18, i19, i20, i21, i22, i23, i24) != 0);
}

}  // extern "C"
