// nqServerStub: one exported function per administration operation of a backup server.
// Each remote operation borrows the caller's logged-on connection (`cd`), sends one
// request and reads the reply fields in a fixed order into the caller's outputs.
//
// Results: 1 success, 0 failure unless stated. After a failure the reason is the
// module-wide nqsGetLastError() text; a success does not clear it. Output texts are
// caller buffers of 1024 bytes unless stated; a longer server text is cut, never
// overflows. The library is not thread-safe: the host makes one call at a time.
// A lost connection escapes remote calls as the transport's NqrConnectionLost.
#pragma once

#include "transport/nqrpc.h"

#define NQS_EXPORT __attribute__((visibility("default")))

// One COM port of the modem protocol.
struct ModemPortSetting {
  char name[20];   // "COM<n>"
  int enabled;     // 1 or 0
  int speed;       // bits per second as stored
  int packetSize;  // 1024, 2048, 4096 or 8192
};

// One listening address of the TCP/IP protocol.
struct TcpIpAddressSetting {
  int enabled;
  char address[100];
  int startingPort;
  int endingPort;
  int packetSize;
};

// Answers a server's "may this file be overwritten?" during a restore.
typedef int (*NqsOverwritePrompt)(const char* fileName);

extern "C" {

// ---- Frame ----

// Traces the start and this library's version record, reloads the message texts and
// deletes "Qorv*.doc" in the temporary folder. Returns 1.
NQS_EXPORT int nqsStartNQServer(int callerIsServer, const char* database);
// Releases the message texts. Returns nonzero.
NQS_EXPORT int nqsStopNQServer();
// The text of the most recent failure of any nqs* call (never null).
NQS_EXPORT const char* nqsGetLastError();
// Composes the last-error text: `text` (null: the system text of the last system
// error), its trailing CR LF cut, then ": " and `detail` when `detail` is not null.
NQS_EXPORT void nqsSetLastError(const char* text, const char* detail);
// Frees list[0] .. list[count-1] (strings this library allocated); not the array.
NQS_EXPORT void nqsFreeNameList(int count, char** list);
// Writes a DOS date and time in the user's locale into `out` (1024 bytes). Low byte
// of `mode`: 0 date and time, 1 date, 2 time, other: `out` unchanged; bit 0x100 adds
// the seconds. Returns 0.
NQS_EXPORT int nqsDateTimeToString(unsigned long dosDateTime, char* out, int mode);
// The current local date and time, DOS-packed; 0 when unreadable.
NQS_EXPORT unsigned long nqsGetCurrentDosDateTime();
// The local ANSI code page when the server was asked (*codepage: the server's, 0 when
// it is the local one); 0 otherwise (*codepage 0). Sets no last-error text.
NQS_EXPORT int nqsGetServerCodepage(ConnectDescr* cd, int* codepage);
// The server computer's name cut to size - 1 characters; empty on failure. Returns out.
NQS_EXPORT char* nqsGetComputerName(ConnectDescr* cd, char* out, int size);

// ---- Users and organizations ----

NQS_EXPORT int nqsAddNewOrganization(ConnectDescr* cd, const char* name, const char* parent);
// A "1.1" server is not sent `userFlags`.
NQS_EXPORT int nqsAddNewUser(ConnectDescr* cd, const char* name, const char* password,
                             const char* configuration, const char* text4, unsigned long userId,
                             int int6, int int7, unsigned long unsigned8, int int9,
                             const char* organization, unsigned long userFlags);
// The new id; 0 on failure.
NQS_EXPORT unsigned long nqsGetNewUserID(ConnectDescr* cd);
NQS_EXPORT int nqsDeleteUser(ConnectDescr* cd, const char* name);
NQS_EXPORT int nqsDeleteAllUsers(ConnectDescr* cd);
NQS_EXPORT int nqsDeleteOrganization(ConnectDescr* cd, const char* name);
NQS_EXPORT int nqsRenameUser(ConnectDescr* cd, const char* oldName, const char* newName);
NQS_EXPORT int nqsRenameOrganization(ConnectDescr* cd, const char* oldName, const char* newName);
NQS_EXPORT int nqsMoveNode(ConnectDescr* cd, const char* node, const char* targetOrganization);
// `out` (1024 bytes) is emptied first.
NQS_EXPORT void nqsGetRootOrganization(ConnectDescr* cd, char* out);
// Reads a user. Text outputs 1024 bytes; `password` comes back unscrambled; a
// `codepage` equal to the local ANSI code page reads 0; `u16` is not read from a
// "1.1" server.
NQS_EXPORT int nqsGetUserInfo(ConnectDescr* cd, const char* name, char* password, char* text2,
                              char* text3, unsigned long* u4, int* i5, int* i6, int* i7,
                              char* text8, int* codepage, unsigned long* u10, unsigned long* u11,
                              unsigned long* u12, char* text13, char* text14, unsigned long* u15,
                              unsigned long* u16);
// The password travels scrambled (at most 39 characters).
NQS_EXPORT int nqsSetUserInfo(ConnectDescr* cd, const char* name, const char* password,
                              const char* configuration, const char* dataPath, const char* text5,
                              unsigned long userId, int int7, int int8, unsigned long unsigned9);
NQS_EXPORT void nqsGetNUsers(ConnectDescr* cd, int* count1, int* count2, int* count3);
NQS_EXPORT void nqsCountActiveUsers(ConnectDescr* cd, int value);
NQS_EXPORT int nqsSetActive(ConnectDescr* cd, const char* name, int flag);
NQS_EXPORT int nqsSetProtected(ConnectDescr* cd, const char* name, int flag);
NQS_EXPORT void nqsClearPassword(ConnectDescr* cd, const char* name);
// The tree list text (valid until the next call) with its number in *inout; null on
// failure (reason: nqrGetLastErrorC(cd); the library's text is left alone).
NQS_EXPORT const char* nqsGetTreeList(ConnectDescr* cd, unsigned long* inout);
// The next item of the last nqsGetTreeList reply on `cd` (no other call in between);
// null, *out unchanged, when none is left.
NQS_EXPORT const char* nqsGetTreeListNext(ConnectDescr* cd, int* out);

// ---- Protocol settings (files fetched, edited locally and sent back) ----

// *count is the number of strings stored in paths[] (at most `capacity`); the caller
// frees them with nqsFreeNameList(*count, paths). Defaults when the file cannot be
// fetched: enabled 0, timeOut 5, count 0.
NQS_EXPORT void nqsGetServerFolderProtocol(ConnectDescr* cd, int* enabled, int* timeOut,
                                           int capacity, int* count, char** paths);
// Sends "folder.ini" and asks the server to take over the paths.
NQS_EXPORT void nqsSetServerFolderProtocol(ConnectDescr* cd, int enabled, int timeOut, int count,
                                           char** paths);
// Defaults when the file cannot be fetched: enabled 0, timeOut 30, count 0.
NQS_EXPORT void nqsGetServerModemProtocol(ConnectDescr* cd, int* enabled, int* timeOut,
                                          int capacity, int* count, ModemPortSetting* ports);
// The result of sending "modem.ini".
NQS_EXPORT int nqsSetServerModemProtocol(ConnectDescr* cd, int enabled, int timeOut, int count,
                                         const ModemPortSetting* ports);
NQS_EXPORT void nqsGetServerTCPIPProtocol(ConnectDescr* cd, int* enabled, int capacity, int* count,
                                          TcpIpAddressSetting* addresses);
// The result of sending "tcpip.ini".
NQS_EXPORT int nqsSetServerTCPIPProtocol(ConnectDescr* cd, int enabled, int count,
                                         const TcpIpAddressSetting* addresses);
// 0 on success, -1 on failure.
NQS_EXPORT int nqsServerUpdateComPorts(ConnectDescr* cd);
NQS_EXPORT int nqsServerUpdatePorts(ConnectDescr* cd);
NQS_EXPORT int nqsAutoDetectModems(ConnectDescr* cd);

// ---- Server settings ----

NQS_EXPORT int nqsGetServerOptions(ConnectDescr* cd, char* optionText1, int* option2, int* option3,
                                   int* option4, int* option5, int* option6, int* option7,
                                   char* optionText8);
NQS_EXPORT int nqsSetServerOptions(ConnectDescr* cd, const char* optionText1, int option2,
                                   int option3, int option4, int option5, int option6, int option7,
                                   const char* optionText8);
NQS_EXPORT int nqsGetMessageLogSettings(ConnectDescr* cd, int* v1, int* v2, int* v3, int* v4,
                                        char* t5, int* v6, int* v7, int* v8, int* v9, char* t10,
                                        int* v11, int* v12, int* v13, int* v14);
NQS_EXPORT int nqsSetMessageLogSettings(ConnectDescr* cd, int v1, int v2, int v3, int v4,
                                        const char* t5, int v6, int v7, int v8, int v9,
                                        const char* t10, int v11, int v12, int v13, int v14);
NQS_EXPORT int nqsGetMediaManagementCurrentValues(ConnectDescr* cd, char* t1, char* t2, char* t3,
                                                  char* t4, char* t5);
NQS_EXPORT int nqsSetMediaManagementCurrentValues(ConnectDescr* cd, const char* t1, const char* t2,
                                                  const char* t3, const char* t4, const char* t5);
NQS_EXPORT int nqsGetMediaManagementOptions(ConnectDescr* cd, char* t1, char* t2, char* t3);
NQS_EXPORT int nqsSetMediaManagementOptions(ConnectDescr* cd, const char* t1, const char* t2,
                                            const char* t3);
NQS_EXPORT int nqsGetDataGrowthScheduleAndFilter(ConnectDescr* cd, char* t1, char* t2, char* t3,
                                                 char* t4, char* t5);
NQS_EXPORT int nqsSetDataGrowthScheduleAndFilter(ConnectDescr* cd, const char* t1, const char* t2,
                                                 const char* t3, const char* t4, const char* t5);
// Passwords are unscrambled into the caller's buffers (1024 bytes); all five outputs
// are emptied first.
NQS_EXPORT int nqsGetDataProtectionSecurityData(ConnectDescr* cd, char* text1, char* text2,
                                                char* serverPassword, char* text4,
                                                char* localPassword);
NQS_EXPORT int nqsSetDataProtectionSecurityData(ConnectDescr* cd, const char* text1,
                                                const char* text2, const char* serverPassword,
                                                const char* text4, const char* localPassword);
// The bare name of the default configuration (the last one known after a failure).
NQS_EXPORT int nqsGetDefaultConfigName(ConnectDescr* cd, char* out);
NQS_EXPORT int nqsSetDefaultConfigName(ConnectDescr* cd, const char* name);
// Deletes configuration `name` with its values and backup sets. The server refuses
// its default configuration, the unassigned one and one that users still use.
NQS_EXPORT int nqsDeleteConfiguration(ConnectDescr* cd, const char* name);
// The integer read; 0 on failure.
NQS_EXPORT int nqsGetNextConfigFileName(ConnectDescr* cd, char* out);
NQS_EXPORT void nqsSaveNQServer(ConnectDescr* cd);
NQS_EXPORT void nqsGetDatabaseDir(ConnectDescr* cd, char* out);
NQS_EXPORT void nqsGetInstallDir(ConnectDescr* cd, char* out);
NQS_EXPORT void nqsGetServerDBPathName(ConnectDescr* cd, char* out);
NQS_EXPORT int nqsGetNameOfUserDB(ConnectDescr* cd, const char* user, char* out);
NQS_EXPORT int nqsIsServerMemberOfDomain(ConnectDescr* cd, char* domain, int* isMember);
// 0 on success, -1 on failure.
NQS_EXPORT int nqsHWDiskGetTotal(ConnectDescr* cd, const char* drive, unsigned long* value1,
                                 unsigned long* value2);
NQS_EXPORT int nqsHWDiskGetFree(ConnectDescr* cd, const char* drive, unsigned long* value1,
                                unsigned long* value2);
NQS_EXPORT int nqsGetLogicalDriveStrings(ConnectDescr* cd, char* out, int value);
NQS_EXPORT int nqsGetSubDirs(ConnectDescr* cd, const char* folder, char* out, int value1,
                             int value2, int* count);
NQS_EXPORT int nqsGetDesktopFolders(ConnectDescr* cd, char* out);
// Sends `inout` and reads the answer back into it (1024 bytes).
NQS_EXPORT int nqsGetFolderPath(ConnectDescr* cd, char* inout);
// For a path with a backslash: the part after the last one without its extension;
// otherwise the path itself. `out` holds 1024 bytes.
NQS_EXPORT void nqsGetFileName(const char* path, char* out);

// ---- Logs, reports and discovery ----

// The next message-log entry; 0 at the end (last-error text emptied) or on failure.
NQS_EXPORT int nqsGetNextMessage(ConnectDescr* cd, int* number, char* text1, char* text2,
                                 char* text3, char* text4);
NQS_EXPORT int nqsGetMessageLogCount(ConnectDescr* cd);
NQS_EXPORT void nqsSetStartPositionInMessageLog(ConnectDescr* cd);
NQS_EXPORT void nqsClearMessageLog(ConnectDescr* cd);
NQS_EXPORT int nqsGetNextActivityItem(ConnectDescr* cd, char* t1, char* t2, char* t3, char* t4,
                                      char* t5, int* value);
NQS_EXPORT void nqsSetStartPositionInActivityLog(ConnectDescr* cd);
NQS_EXPORT int nqsGetNextConnectivityItem(ConnectDescr* cd, char* t1, char* t2, char* t3, char* t4,
                                          char* t5, char* t6, int* value);
NQS_EXPORT void nqsSetStartPositionInConnectivityLog(ConnectDescr* cd);
NQS_EXPORT int nqsGetBackupLog(ConnectDescr* cd, const char* user, const char* logName, char* out,
                               int value, int* count);
NQS_EXPORT int nqsGetLogFileNames(ConnectDescr* cd, const char* user, char* out, int value,
                                  int* count);
// The next data folder; as nqsGetNextMessage.
NQS_EXPORT int nqsGetNextDataFolder(ConnectDescr* cd, char* out);
// As nqsGetTreeList / nqsGetTreeListNext.
NQS_EXPORT const char* nqsGetDiscoveryTable(ConnectDescr* cd);
NQS_EXPORT const char* nqsGetNextDiscoveryTableItem(ConnectDescr* cd);
// Has the server generate a report on the null-terminated `userList`, fetches it
// into the temporary folder and points its stylesheet at "Reports" beside this
// library. `reportPathOut` (260 bytes, may be null) receives the local path.
NQS_EXPORT int nqsReport(ConnectDescr* cd, const char* reportTypeName, const char* reportName,
                         char** userList, int detailLevel, int sizeRange, int sizeMin, int sizeMax,
                         int dateRange, int startDay, int startMonth, int startYear, int endDay,
                         int endMonth, int endYear, int reserved, char* reportPathOut);
// Appends the records of report file `second` to report file `target`.
NQS_EXPORT int xmlcat(const char* target, const char* second);

// ---- Data operations, restore and client deployment ----

// Long operations: the server's progress messages go to `display` (may be null).
NQS_EXPORT int nqsExportUserToServer(ConnectDescr* cd, const char* user, const char* configuration,
                                     const char* organization, const char* targetServer,
                                     int targetPort, int moveMode, NqrDisplayProc display);
NQS_EXPORT int nqsImportUserFromServer(ConnectDescr* cd, const char* text1, const char* text2,
                                       const char* text3, const char* text4, int value5,
                                       NqrDisplayProc display);
NQS_EXPORT int nqsImportUser(ConnectDescr* cd, const char* text1, const char* text2, int value3,
                             NqrDisplayProc display);
NQS_EXPORT int nqsExportUser(ConnectDescr* cd, const char* text1, const char* text2, int value3,
                             NqrDisplayProc display);
NQS_EXPORT int nqsMoveUserData(ConnectDescr* cd, const char* user, const char* target,
                               NqrDisplayProc display);
NQS_EXPORT int nqsExportData(ConnectDescr* cd, const char* user, const char* target,
                             NqrDisplayProc display);
// 1 when the server ended the restore with "quit".
NQS_EXPORT int nqsRestore(ConnectDescr* cd, const char* request, NqrDisplayProc display,
                          NqsOverwritePrompt overwritePrompt);
NQS_EXPORT int nqsRestoreMigratedFiles(ConnectDescr* cd, const char* path);
NQS_EXPORT int nqsSetupRestoreUser(ConnectDescr* cd, const char* text1, const char* text2,
                                   unsigned long value3, const char* text4, int value5,
                                   const char* text6, int value7, const char* text8, int value9);
NQS_EXPORT int nqsCopyConfigFromServer(ConnectDescr* cd, const char* name, const char* file,
                                       int value1, int value2);
NQS_EXPORT int nqsCopyConfigToServer(ConnectDescr* cd, const char* name, const char* file,
                                     int value1, int value2);
NQS_EXPORT int nqsCopyBSFromServer(ConnectDescr* cd, const char* name, const char* file, int value1,
                                   int value2);
NQS_EXPORT int nqsCopyBSToServer(ConnectDescr* cd, const char* name, const char* file, int value1,
                                 int value2);
NQS_EXPORT int nqsDeleteFile(ConnectDescr* cd, const char* path);
// Names equal but for case succeed without a remote call.
NQS_EXPORT int nqsRenameFile(ConnectDescr* cd, const char* oldPath, const char* newPath);
// The percentage (100 finished, -1 failed); -1 when the call fails.
NQS_EXPORT int nqsACIGetProgress(ConnectDescr* cd, int request, char* message);
// Uploads the client list file under its bare name and requests a deployment build.
// The server's integer answer; -1 on failure.
NQS_EXPORT int nqsACIManageSend(ConnectDescr* cd, const char* listFile, int protectUsers,
                                const char* configuration, const char* organization,
                                const char* clientInstallDir, const char* clientDataDir,
                                const char* packageDir, int f8, int f9, int installFlags,
                                int useMapi, const char* smtpServer, int smtpPort,
                                int storeInFolder, const char* storeFolder, int installDirectly,
                                const char* sender, const char* subject, const char* body,
                                int receipt, int storeFlag, int optionBits, char* message);

}  // extern "C"
