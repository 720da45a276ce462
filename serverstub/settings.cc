// Server options, message-log settings, media management, data growth, data
// protection and the default configuration name.
#include <cstring>
#include <string>

#include "serverstub/nqserver.h"
#include "serverstub/reply.h"
#include "trace/nqtrace.h"

using namespace serverstub;

namespace {

// The same 84 bytes as the scrambled-password buffer in reply.cc: 83 hex characters and a
// terminator.
constexpr int kScrambledSize = 84;

// The server's path of the default configuration, kept from the last get or set.
char g_defaultConfig[kTextSize] = "";

// Unscrambles `scrambled` into `out`, or traces that the password is missing.
void Unscramble(const char* scrambled, char* out, const char* missingTrace) {
  // An empty scrambled field is only traced; out keeps what it held, which the get function
  // emptied beforehand.
  if (scrambled[0] == '\0') {
    nqtTrace("%s", missingTrace);
    return;
  }
  // kTextSize is passed as the bound of the output.
  if (out != nullptr) nqrHexToBinAndDecryptN(scrambled, out, kTextSize);
}

}  // namespace

extern "C" {

int nqsGetServerOptions(ConnectDescr* cd, char* optionText1, int* option2, int* option3,
                        int* option4, int* option5, int* option6, int* option7, char* optionText8) {
  // The eight fields are read in the order the server writes them; Finish gives 1, or 0 with the
  // last-error text set.
  return Finish(cd, Reply(cd, nqrCall(cd, "nqsGetServerOptions", nullptr) != 0)
                        .Text(optionText1)
                        .Int(option2)
                        .Int(option3)
                        .Int(option4)
                        .Int(option5)
                        .Int(option6)
                        .Int(option7)
                        .Text(optionText8)
                        .ok());
}

int nqsSetServerOptions(ConnectDescr* cd, const char* optionText1, int option2, int option3,
                        int option4, int option5, int option6, int option7,
                        const char* optionText8) {
  // Null texts go out as empty fields; all eight values are joined with "~~" in parameter order.
  return Finish(
      cd, nqrCall(cd, "nqsSetServerOptions", "%s~~%d~~%d~~%d~~%d~~%d~~%d~~%s", Str(optionText1),
                  option2, option3, option4, option5, option6, option7, Str(optionText8)) != 0);
}

int nqsGetMessageLogSettings(ConnectDescr* cd, int* v1, int* v2, int* v3, int* v4, char* t5,
                             int* v6, int* v7, int* v8, int* v9, char* t10, int* v11, int* v12,
                             int* v13, int* v14) {
  nqtTrace("nqServer: nqsGetMessageLogSettings: getting message log settings");
  return Finish(cd, Reply(cd, nqrCall(cd, "nqsGetMessageLogSettings", nullptr) != 0)
                        .Int(v1)
                        .Int(v2)
                        .Int(v3)
                        .Int(v4)
                        .Text(t5)
                        .Int(v6)
                        .Int(v7)
                        .Int(v8)
                        .Int(v9)
                        .Text(t10)
                        .Int(v11)
                        .Int(v12)
                        .Int(v13)
                        .Int(v14)
                        .ok());
}

int nqsSetMessageLogSettings(ConnectDescr* cd, int v1, int v2, int v3, int v4, const char* t5,
                             int v6, int v7, int v8, int v9, const char* t10, int v11, int v12,
                             int v13, int v14) {
  nqtTrace("nqServer: nqsSetMessageLogSettings: saving message log settings");
  // Same field order as the get: integers, with texts in the 5th and 10th places.
  return Finish(cd, nqrCall(cd, "nqsSetMessageLogSettings",
                            "%d~~%d~~%d~~%d~~%s~~%d~~%d~~%d~~%d~~%s~~%d~~%d~~%d~~%d", v1, v2, v3,
                            v4, Str(t5), v6, v7, v8, v9, Str(t10), v11, v12, v13, v14) != 0);
}

int nqsGetMediaManagementCurrentValues(ConnectDescr* cd, char* t1, char* t2, char* t3, char* t4,
                                       char* t5) {
  return Finish(cd, Reply(cd, nqrCall(cd, "nqsGetMediaManagementCurrentValues", nullptr) != 0)
                        .Text(t1)
                        .Text(t2)
                        .Text(t3)
                        .Text(t4)
                        .Text(t5)
                        .ok());
}

int nqsSetMediaManagementCurrentValues(ConnectDescr* cd, const char* t1, const char* t2,
                                       const char* t3, const char* t4, const char* t5) {
  return Finish(cd, nqrCall(cd, "nqsSetMediaManagementCurrentValues", "%s~~%s~~%s~~%s~~%s", Str(t1),
                            Str(t2), Str(t3), Str(t4), Str(t5)) != 0);
}

int nqsGetMediaManagementOptions(ConnectDescr* cd, char* t1, char* t2, char* t3) {
  return Finish(cd, Reply(cd, nqrCall(cd, "nqsGetMediaManagementOptions", nullptr) != 0)
                        .Text(t1)
                        .Text(t2)
                        .Text(t3)
                        .ok());
}

int nqsSetMediaManagementOptions(ConnectDescr* cd, const char* t1, const char* t2, const char* t3) {
  return Finish(cd, nqrCall(cd, "nqsSetMediaManagementOptions", "%s~~%s~~%s", Str(t1), Str(t2),
                            Str(t3)) != 0);
}

int nqsGetDataGrowthScheduleAndFilter(ConnectDescr* cd, char* t1, char* t2, char* t3, char* t4,
                                      char* t5) {
  return Finish(cd, Reply(cd, nqrCall(cd, "nqsGetDataGrowthScheduleAndFilter", nullptr) != 0)
                        .Text(t1)
                        .Text(t2)
                        .Text(t3)
                        .Text(t4)
                        .Text(t5)
                        .ok());
}

int nqsSetDataGrowthScheduleAndFilter(ConnectDescr* cd, const char* t1, const char* t2,
                                      const char* t3, const char* t4, const char* t5) {
  return Finish(cd, nqrCall(cd, "nqsSetDataGrowthScheduleAndFilter", "%s~~%s~~%s~~%s~~%s", Str(t1),
                            Str(t2), Str(t3), Str(t4), Str(t5)) != 0);
}

int nqsGetDataProtectionSecurityData(ConnectDescr* cd, char* text1, char* text2,
                                     char* serverPassword, char* text4, char* localPassword) {
  // Emptied first, so each password output stays "" when the server's scrambled field is empty.
  for (char* out : {text1, text2, serverPassword, text4, localPassword}) Empty(out);
  char server[kScrambledSize] = "";
  char local[kScrambledSize] = "";
  Reply reply(cd, nqrCall(cd, "nqsGetDataProtectionSecurityData", nullptr) != 0);
  // Field order is text1, text2, server password, text4, local password; the two passwords arrive
  // scrambled and go into 84-byte buffers rather than the caller's outputs.
  reply.Text(text1).Text(text2).Text(server, sizeof server).Text(text4).Text(local, sizeof local);
  if (!reply.ok()) return Finish(cd, false);
  Unscramble(server, serverPassword, "nqsGetDataProtectionSecurityData: no ServerPassword");
  Unscramble(local, localPassword, "nqsGetDataProtectionSecurityData: no LocalPassword");
  // Unscrambling has no failure path, so any complete reply gives 1.
  return 1;
}

int nqsSetDataProtectionSecurityData(ConnectDescr* cd, const char* text1, const char* text2,
                                     const char* serverPassword, const char* text4,
                                     const char* localPassword) {
  std::string server, local;
  // Both passwords are scrambled before anything is sent: if either is too long, 0 is returned
  // with ScramblePassword's last-error text and nothing reaches the server. A null password is
  // scrambled as "".
  if (!ScramblePassword(serverPassword, server) || !ScramblePassword(localPassword, local)) {
    return 0;
  }
  return Finish(cd,
                nqrCall(cd, "nqsSetDataProtectionSecurityData", "%s~~%s~~%s~~%s~~%s", Str(text1),
                        Str(text2), server.c_str(), Str(text4), local.c_str()) != 0);
}

int nqsGetDefaultConfigName(ConnectDescr* cd, char* out) {
  Empty(out);
  char answer[kTextSize];
  int result = Finish(cd, Reply(cd, nqrCall(cd, "nqsGetDefaultConfigName", nullptr) != 0)
                              .Text(answer, sizeof answer)
                              .ok());
  // g_defaultConfig is shared by every connection in the process and is replaced by the whole
  // answer buffer only when the call succeeded.
  if (result != 0) std::memcpy(g_defaultConfig, answer, sizeof answer);
  // out is filled from the kept path even when the call failed, so it then shows the name from the
  // last successful get or set, or "" if there was none.
  if (out != nullptr) nqsGetFileName(g_defaultConfig, out);
  return result;
}

int nqsSetDefaultConfigName(ConnectDescr* cd, const char* name) {
  char answer[kTextSize];
  // The reply's text, not the name sent, becomes the kept path used by later gets.
  int result = Finish(cd, Reply(cd, nqrCall(cd, "nqsSetDefaultConfigName", "%s", Str(name)) != 0)
                              .Text(answer, sizeof answer)
                              .ok());
  if (result != 0) std::memcpy(g_defaultConfig, answer, sizeof answer);
  return result;
}

int nqsDeleteConfiguration(ConnectDescr* cd, const char* name) {
  nqtTrace("nqServer: nqsDeleteConfiguration: %s", Str(name));
  return Finish(cd, nqrCall(cd, "nqsDeleteConfiguration", "%s", Str(name)) != 0);
}

int nqsGetNextConfigFileName(ConnectDescr* cd, char* out) {
  Empty(out);
  int value = 0;
  // On success the result is the reply's integer, read after out gets its text; on failure it is
  // 0.
  if (Finish(cd, Reply(cd, nqrCall(cd, "nqsGetNextConfigFileName", nullptr) != 0)
                     .Text(out)
                     .Int(&value)
                     .ok()) == 0) {
    return 0;
  }
  return value;
}

void nqsSaveNQServer(ConnectDescr* cd) {
  // The 1 or 0 result is discarded; a failure shows only in the last-error text.
  Finish(cd, nqrCall(cd, "nqsSaveNQServer", nullptr) != 0);
}

void nqsGetFileName(const char* path, char* out) {
  if (out == nullptr) return;
  std::string text = Str(path);
  // Only backslash separators are recognized, and the extension is removed only when a backslash
  // was found. Example: "C:\Cfg\main.cfg" gives "main", but "main.cfg" and "/cfg/main.cfg" stay
  // whole.
  size_t slash = text.rfind('\\');
  if (slash != std::string::npos) {
    text.erase(0, slash + 1);
    size_t dot = text.rfind('.');
    // The folder part is already erased, so in "C:\v1.2\cfg" no dot remains and the result is
    // "cfg".
    if (dot != std::string::npos) text.resize(dot);
  }
  CopyBounded(text, out, kTextSize);
}

}  // extern "C"
