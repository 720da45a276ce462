// The client-deployment request and its progress query.
#include <string>

#include "platform/paths.h"
#include "serverstub/nqserver.h"
#include "serverstub/reply.h"
#include "trace/nqtrace.h"

using namespace serverstub;

namespace {

// Handed to nqrSendFile as its first argument after `cd` when the list file is uploaded.
constexpr int kSendToServerFolder = 8;

}  // namespace

extern "C" {

// The upload comes before the request, so the server already holds the list when it reads the
// list's bare name from the first request field.
int nqsACIManageSend(ConnectDescr* cd, const char* listFile, int protectUsers,
                     const char* configuration, const char* organization,
                     const char* clientInstallDir, const char* clientDataDir,
                     const char* packageDir, int f8, int f9, int installFlags, int useMapi,
                     const char* smtpServer, int smtpPort, int storeInFolder,
                     const char* storeFolder, int installDirectly, const char* sender,
                     const char* subject, const char* body, int receipt, int storeFlag,
                     int optionBits, char* message) {
  nqtTrace("nqServerstub:nqsACIManageSend");
  std::string path = Str(listFile);
  // Only the bare name travels in the request; the full local path is used just for the upload.
  std::string name = platform::BaseName(path);
  // The server reports a missing list itself when it builds the packages.
  nqrSendFile(cd, kSendToServerFolder, path.c_str(), name.c_str(), 0, 0, 1);
  // The format has 22 conversions that match the 22 arguments one for one and in order, joined by
  // "~~". Adding or moving a parameter means editing both lists together, or the server reads
  // every later field under the wrong meaning.
  Reply reply(cd, nqrCall(cd, "nqsACIManageSend",
                          "%s~~%d~~%s~~%s~~%s~~%s~~%s~~%d~~%d~~%d~~%d~~%s~~%d~~%d~~%s~~%d~~%s~~%s~~"
                          "%s~~%d~~%d~~%d",
                          name.c_str(), protectUsers, Str(configuration), Str(organization),
                          Str(clientInstallDir), Str(clientDataDir), Str(packageDir), f8, f9,
                          installFlags, useMapi, Str(smtpServer), smtpPort, storeInFolder,
                          Str(storeFolder), installDirectly, Str(sender), Str(subject), Str(body),
                          receipt, storeFlag, optionBits) != 0);
  int result = 0;
  // Fields are read in reply order, the message text first and then the integer. Any failed step
  // makes Finish yield 0, which becomes -1.
  if (Finish(cd, reply.Text(message).Int(&result).ok()) == 0) return -1;
  return result;
}

int nqsACIGetProgress(ConnectDescr* cd, int request, char* message) {
  nqtTrace("nqServerstub:nqsACIGetProgress");
  int percent = 0;
  Reply reply(cd, nqrCall(cd, "nqsACIGetProgress", "%d", request) != 0);
  // A failed call returns -1, the value the header also gives for a failed deployment, so a
  // polling loop can stop on -1 either way.
  if (Finish(cd, reply.Text(message).Int(&percent).ok()) == 0) return -1;
  return percent;
}

}  // extern "C"
