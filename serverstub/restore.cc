// Restore: the server leads the operation with display messages and overwrite prompts,
// which the stub answers one by one until the server ends it.
#include <cstring>
#include <string>

#include "common/message_numbers.h"
#include "serverstub/nqserver.h"
#include "serverstub/reply.h"

using namespace serverstub;

namespace {

constexpr int kMessageSize = 1024;

}  // namespace

extern "C" int nqsRestore(ConnectDescr* cd, const char* request, NqrDisplayProc display,
                          NqsOverwritePrompt overwritePrompt) {
  // The two integer fields are not given by the caller; the server reads them as 0.
  if (nqrCall(cd, "nqsRestore", "%s~~%d~~%d", Str(request), 0, 0) == 0) return Finish(cd, false);
  for (;;) {
    char message[kMessageSize] = "";
    if (nqrReceiveMessageN(message, sizeof message, cd) == 0) return Finish(cd, false);
    nqrSetStringToParseC(message, cd);
    char first[kMessageSize];
    if (nqrGetNextArgN_s(first, sizeof first, cd) == 0) {
      LastError().SetNumbered(common::kMsgUnexpectedMessage, message);
      return 0;
    }
    if (std::strcmp(first, "DisplayProc") == 0) {
      int code = 0;
      char text[kMessageSize];
      unsigned long value = 0;
      if (Reply(cd).Int(&code).Text(text, sizeof text).ULong(&value).ok()) {
        int answer = display != nullptr ? display(code, text, value) : 0;
        nqrSendMessageC(std::to_string(answer).c_str(), cd);
        continue;
      }
    } else if (std::strcmp(first, "RetrieveOverwritePrompt") == 0) {
      char fileName[kMessageSize];
      if (Reply(cd).Text(fileName, sizeof fileName).ok()) {
        int answer = overwritePrompt != nullptr ? overwritePrompt(fileName) : 1;
        nqrSendMessageC(std::to_string(answer).c_str(), cd);
        continue;
      }
    }
    if (std::strncmp(first, "quit_false", 10) == 0) {
      // The error text follows one separator character; a bare "quit_false" has none.
      LastError().Set(std::strlen(first) > 11 ? first + 11 : "", nullptr);
      return 0;
    }
    if (std::strcmp(first, "quit") == 0) return 1;
    LastError().SetNumbered(common::kMsgUnexpectedMessage, message);
    return 0;
  }
}
