// What the server computer has: its folders, drives, disks and domain.
#include "serverstub/nqserver.h"
#include "serverstub/reply.h"

using namespace serverstub;

namespace {

// A call without arguments whose one text result goes into `out`.
int OneText(ConnectDescr* cd, const char* function, char* out) {
  // The reply's single text field goes to out; the result is Finish's 1 or 0.
  return Finish(cd, Reply(cd, nqrCall(cd, function, nullptr) != 0).Text(out).ok());
}

// 0 / -1 results of the disk queries.
int DiskValues(ConnectDescr* cd, const char* function, const char* drive, unsigned long* value1,
               unsigned long* value2) {
  Reply reply(cd, nqrCall(cd, function, "%s", Str(drive)) != 0);
  // Both values are read in order, and Finish's 1 or 0 becomes 0 on success and -1 on failure.
  return Finish(cd, reply.ULong(value1).ULong(value2).ok()) != 0 ? 0 : -1;
}

}  // namespace

extern "C" {

void nqsGetDatabaseDir(ConnectDescr* cd, char* out) {
  Empty(out);
  // The 1 or 0 result is dropped here and in the next two functions, so a caller learns of a
  // failure only through the last-error text.
  OneText(cd, "nqsGetDatabaseDir", out);
}

void nqsGetInstallDir(ConnectDescr* cd, char* out) {
  OneText(cd, "nqsGetInstallDir", out);
}

void nqsGetServerDBPathName(ConnectDescr* cd, char* out) {
  OneText(cd, "nqsGetServerDBPathName", out);
}

int nqsGetNameOfUserDB(ConnectDescr* cd, const char* user, char* out) {
  Empty(out);
  return Finish(cd,
                Reply(cd, nqrCall(cd, "nqsGetNameOfUserDB", "%s", Str(user)) != 0).Text(out).ok());
}

int nqsIsServerMemberOfDomain(ConnectDescr* cd, char* domain, int* isMember) {
  // Reply fields come in order: the domain text first, then the membership int.
  return Finish(cd, Reply(cd, nqrCall(cd, "nqsIsServerMemberOfDomain", nullptr) != 0)
                        .Text(domain)
                        .Int(isMember)
                        .ok());
}

int nqsHWDiskGetTotal(ConnectDescr* cd, const char* drive, unsigned long* value1,
                      unsigned long* value2) {
  return DiskValues(cd, "nqsHWDiskGetTotal", drive, value1, value2);
}

int nqsHWDiskGetFree(ConnectDescr* cd, const char* drive, unsigned long* value1,
                     unsigned long* value2) {
  return DiskValues(cd, "nqsHWDiskGetFree", drive, value1, value2);
}

int nqsGetLogicalDriveStrings(ConnectDescr* cd, char* out, int value) {
  return Finish(
      cd, Reply(cd, nqrCall(cd, "nqsGetLogicalDriveStrings", "%d", value) != 0).Text(out).ok());
}

int nqsGetSubDirs(ConnectDescr* cd, const char* folder, char* out, int value1, int value2,
                  int* count) {
  // The folder and both integers go out "~~"-separated; the reply gives a text and then the count.
  Reply reply(cd, nqrCall(cd, "nqsGetSubDirs", "%s~~%d~~%d", Str(folder), value1, value2) != 0);
  return Finish(cd, reply.Text(out).Int(count).ok());
}

int nqsGetDesktopFolders(ConnectDescr* cd, char* out) {
  return OneText(cd, "nqsGetDesktopFolders", out);
}

int nqsGetFolderPath(ConnectDescr* cd, char* inout) {
  // The same buffer carries the argument out and is overwritten by the answer.
  return Finish(cd,
                Reply(cd, nqrCall(cd, "nqsGetFolderPath", "%s", Str(inout)) != 0).Text(inout).ok());
}

}  // extern "C"
