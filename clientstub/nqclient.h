// nqClientStub: the calls that edit one user's client configuration on a backup server
// (options, schedules, protocols, throttling, asset management) and its save sets.
//
// Every remote function takes a descriptor the caller opened and logged on with
// nqrConnect / nqrLogin, and calls the server function of its own name. The server
// keeps the editing state (loaded configuration, loaded save set, list positions) for
// that connection. Results: 1 success, 0 failure unless stated; after a failure the
// text is nqcGetLastError(). Functions that return nothing report only through that
// text. A lost connection throws the transport's NqrConnectionLost through.
//
// Not thread-safe: the last-error text and the special-folder cache are module-wide.
// Caller text buffers hold 1024 bytes unless stated; longer server texts are cut.
#pragma once

#include "transport/nqrpc.h"

#define NQC_EXPORT __attribute__((visibility("default")))

extern "C" {

// ---- Frame ----

// Traces the start and this library's version record, empties the last-error text and
// the special-folder cache counts. Returns 1.
NQC_EXPORT int nqcStartClient(int callerFlag);
// With connections still open returns their number and keeps the cache; otherwise frees
// the special-folder names and returns 0.
NQC_EXPORT int nqcStopClient();
// Return 1 / do nothing: the caller owns the connection. Any arguments are ignored.
NQC_EXPORT int nqcConnectToServer(...);
NQC_EXPORT void nqcDisconnect(...);
// Drops the server's editing state of this connection.
NQC_EXPORT void nqcReset(ConnectDescr* cd);
// Enters (nonzero) or leaves (0) the server's editing section of this connection.
NQC_EXPORT int nqcCriticalSection(ConnectDescr* cd, int section);

// The last-error text (never null, at most 259 characters).
NQC_EXPORT const char* nqcGetLastError();
// Composes the last-error text: `text` (null: the system text of the last error code),
// then ": " and `detail` when given; cut to 259 characters.
NQC_EXPORT void nqcSetLastError(const char* text, const char* detail);
// Frees one block this library allocated (nqcGetAllConfigsForABackup's text).
NQC_EXPORT void nqcFree(void* p);
// count >= 0: frees list[0..count-1]; count < 0: frees the array itself (null: nothing).
NQC_EXPORT void nqcFreeNameList(int count, char** list);

// Copies this library's folder (with a trailing separator) into `out`, at most `size`
// bytes; terminated only when the folder is shorter than `size`. Returns `out`.
NQC_EXPORT char* nqcGetInstallDir(char* out, int size);
// Writes the library folder and "data\local.cdb" into `out` (260 bytes). Returns 0.
NQC_EXPORT int nqcGetNameOfUserDB(char* out);
NQC_EXPORT void nqcGetDataDir(...);

// The 24 connection-protocol fields of the loaded configuration, passed through.
NQC_EXPORT void nqcGetClientProtocols(ConnectDescr* cd, char* s1, char* s2, int* i3, char* s4,
                                      char* s5, int* i6, int* i7, char* s8, int* i9, int* i10,
                                      char* s11, char* s12, int* i13, int* i14, char* s15, int* i16,
                                      int* i17, int* i18, int* i19, int* i20, int* i21, int* i22,
                                      int* i23, int* i24);
NQC_EXPORT void nqcSetClientProtocols(ConnectDescr* cd, const char* s1, const char* s2, int i3,
                                      const char* s4, const char* s5, int i6, int i7,
                                      const char* s8, int i9, int i10, const char* s11,
                                      const char* s12, int i13, int i14, const char* s15, int i16,
                                      int i17, int i18, int i19, int i20, int i21, int i22, int i23,
                                      int i24);

// "ddmmyyyy hhmm[ss]" to a DOS date and time; "" gives 0; shorter than 13 characters
// gives 0 with message 360 (detail: the text).
NQC_EXPORT unsigned long nqcConvertToDosDateTime(const char* text);
// Writes "ddmmyyyy hhmmss" (16 bytes with the terminator); returns 15.
NQC_EXPORT int nqcConvertFromDosDateTime(unsigned long value, char* out);
// Up to 8 hex digits of a DOS value to the local short date, two blanks and the time
// with seconds. Returns 0.
NQC_EXPORT int nqcConvertHexToDate(const char* hex, char* out);

// ---- Configurations ----

NQC_EXPORT int nqcReadConfigInfo(ConnectDescr* cd, const char* name);
NQC_EXPORT int nqcWriteConfigInfo(ConnectDescr* cd, const char* name);
NQC_EXPORT int nqcCheckConfigFile(ConnectDescr* cd, const char* name);
// The names of every configuration of the server (the unassigned one among them), as a
// name list of at most maxNames names; free as the lists of nqcGetListOfBackups.
NQC_EXPORT int nqcGetConfigList(ConnectDescr* cd, int maxNames, char*** list, int* count);
NQC_EXPORT int nqcImportConfig(...);  // 1, nothing done
NQC_EXPORT int nqcExportConfig(...);  // 0, nothing done

// ---- Save sets (lists are walked with server-side positions) ----

NQC_EXPORT void nqcInitSaveSetProfile(ConnectDescr* cd, const char* text1, const char* text2,
                                      int value);
NQC_EXPORT int nqcReadSaveSetProfile(ConnectDescr* cd, const char* text1, const char* text2);
NQC_EXPORT int nqcWriteSaveSetProfile(ConnectDescr* cd);
// The ten general values; an "11.0" server knows m1-m8 and m10 (m9 read as 0), a "1.1"
// server m1-m8 (m10 read as 0, m9 untouched).
NQC_EXPORT int nqcGetSaveSetMiscInfo(ConnectDescr* cd, int* m1, int* m2, int* m3, int* m4, int* m5,
                                     int* m6, int* m7, int* m8, int* m9, int* m10);
NQC_EXPORT void nqcSetSaveSetMiscInfo(ConnectDescr* cd, int m1, int m2, int m3, int m4, int m5,
                                      int m6, int m7, int m8, int m9, int m10);
NQC_EXPORT int nqcGetSaveSetAppListSize(ConnectDescr* cd);  // 0 on failure
// Returns the integer the server answers first (0 at the end of the list or failure).
NQC_EXPORT int nqcGetSaveSetNextAppList(ConnectDescr* cd, char* text1, char* text2);
NQC_EXPORT void nqcAddSaveSetNextAppList(ConnectDescr* cd, const char* text1, const char* text2);
NQC_EXPORT int nqcGetSaveSetPathListSize(ConnectDescr* cd);  // 0 on failure
NQC_EXPORT int nqcGetSaveSetNextExtensionPathList(ConnectDescr* cd, char* path, int* value);
NQC_EXPORT void nqcAddSaveSetNextExtensionPathList(ConnectDescr* cd, const char* path, int value1,
                                                   int value2);
NQC_EXPORT int nqcGetSaveSetNextFilesPath(ConnectDescr* cd, char* path, int* value1, int* value2);
NQC_EXPORT void nqcAddSaveSetNextFilesPathList(ConnectDescr* cd, const char* path, int value1,
                                               int value2, int value3);
NQC_EXPORT int nqcGetSaveSetNextFilesPathFile(ConnectDescr* cd, char* text1, char* text2,
                                              char* text3, unsigned long* value);
NQC_EXPORT void nqcSetSaveSetNextFilesPathFile(ConnectDescr* cd, const char* path,
                                               unsigned long value1, unsigned long value2,
                                               unsigned long value3);
NQC_EXPORT int nqcGetNumBackupSetIncWildCard(ConnectDescr* cd);  // 0 on failure
NQC_EXPORT int nqcGetNumBackupSetExcWildCard(ConnectDescr* cd);  // 0 on failure
NQC_EXPORT int nqcGetNextBackupSetIncWildCard(ConnectDescr* cd, char* t1, char* t2, char* t3,
                                              char* t4, int* value);
NQC_EXPORT int nqcGetNextBackupSetExcWildCard(ConnectDescr* cd, char* t1, char* t2, char* t3,
                                              char* t4, int* value);
NQC_EXPORT void nqcAddNextBackupSetIncWildCard(ConnectDescr* cd, const char* t1, const char* t2,
                                               const char* t3, const char* t4, int value);
NQC_EXPORT void nqcAddNextBackupSetExcWildCard(ConnectDescr* cd, const char* t1, const char* t2,
                                               const char* t3, const char* t4, int value);

// ---- Backup-set list ----

NQC_EXPORT void nqcReadBackupSetList(ConnectDescr* cd, const char* name);
NQC_EXPORT int nqcGetNextBackupSetList(ConnectDescr* cd, char* out);
// 1 when the server answers that the set exists, else 0.
NQC_EXPORT int nqcBackupSetExists(ConnectDescr* cd, const char* text1, const char* text2);
// The configurations using `backupSet` as one text in a new block (*out; free it with
// nqcFree, also when 0 came back after the block was stored). 1 when the text's
// announced length is not 0.
NQC_EXPORT int nqcGetAllConfigsForABackup(ConnectDescr* cd, const char* backupSet, char** out);

// ---- Special folders (cached until nqcStopClient) ----

// Writes the cached names into out[0..n-1] and null into out[n]; `out` holds 42 entries.
NQC_EXPORT void nqcGetIncludeSpecialFolders(ConnectDescr* cd, const char** out);
NQC_EXPORT void nqcGetExcludeSpecialFolders(ConnectDescr* cd, const char** out);
// 1 when `name` equals a cached name without regard to case.
NQC_EXPORT int nqcCheckIncSpecialFolder(ConnectDescr* cd, const char* name);
NQC_EXPORT int nqcCheckExcSpecialFolder(ConnectDescr* cd, const char* name);

// ---- Options, schedules, throttling, asset management ----

// 13 values; from an "11.0" or "1.1" server only b1-b7, and b8-b13 are set to 0.
NQC_EXPORT void nqcGetBackupOptions(ConnectDescr* cd, int* b1, long* b2, int* b3, int* b4, int* b5,
                                    int* b6, int* b7, int* b8, int* b9, int* b10, int* b11,
                                    int* b12, int* b13);
NQC_EXPORT void nqcSetBackupOptions(ConnectDescr* cd, int b1, long b2, int b3, int b4, int b5,
                                    int b6, int b7, int b8, int b9, int b10, int b11, int b12,
                                    int b13);
NQC_EXPORT void nqcGetRestoreOptions(ConnectDescr* cd, char* text, int* value);
NQC_EXPORT void nqcSetRestoreOptions(ConnectDescr* cd, const char* text, int value);
// 37 values; a "1.1" server answers 33 and c34-c37 become 0, 1, 1, 10.
NQC_EXPORT void nqcGetSchedules(ConnectDescr* cd, int* c1, int* c2, int* c3, int* c4, int* c5,
                                int* c6, int* c7, int* c8, int* c9, int* c10, int* c11, int* c12,
                                int* c13, int* c14, int* c15, int* c16, int* c17, int* c18,
                                int* c19, int* c20, int* c21, int* c22, int* c23, int* c24,
                                int* c25, int* c26, int* c27, int* c28, int* c29, int* c30,
                                int* c31, int* c32, int* c33, int* c34, int* c35, int* c36,
                                int* c37);
NQC_EXPORT void nqcSetSchedules(ConnectDescr* cd, int c1, int c2, int c3, int c4, int c5, int c6,
                                int c7, int c8, int c9, int c10, int c11, int c12, int c13, int c14,
                                int c15, int c16, int c17, int c18, int c19, int c20, int c21,
                                int c22, int c23, int c24, int c25, int c26, int c27, int c28,
                                int c29, int c30, int c31, int c32, int c33, int c34, int c35,
                                int c36, int c37);
// Always 1; on failure the nine defaults 0, 100, 0, 24, 0, 10, 0, 16, 0 and the text.
NQC_EXPORT int nqcGetNetworkThrottlingProperties(ConnectDescr* cd, int* t1, int* t2, int* t3,
                                                 int* t4, int* t5, int* t6, int* t7, int* t8,
                                                 int* t9);
NQC_EXPORT int nqcSetNetworkThrottlingProperties(ConnectDescr* cd, int t1, int t2, int t3, int t4,
                                                 int t5, int t6, int t7, int t8, int t9);
NQC_EXPORT void nqcGetAssetManagement(ConnectDescr* cd, char* text, int* a1, int* a2, int* a3);
NQC_EXPORT void nqcSetAssetManagement(ConnectDescr* cd, const char* text, int a1, int a2, int a3);

// ---- Backups of a user ----

// Name lists of at most maxNames names (the array is allocated when *list is null);
// free with nqcFreeNameList(count, list) and nqcFreeNameList(-1, list).
NQC_EXPORT int nqcGetListOfBackups(ConnectDescr* cd, const char* user, int maxNames, char*** list,
                                   int* count);
// A file name of 128 characters or more fails with message 379 and sends nothing.
NQC_EXPORT int nqcGetRevisions(ConnectDescr* cd, const char* file, const char* text2, int maxNames,
                               char*** list, int* count);
NQC_EXPORT int nqcGetBackedUpFiles(ConnectDescr* cd, const char* t1, const char* t2, const char* t3,
                                   const char* t4, int value);
NQC_EXPORT int nqcWriteFileListForRestore(ConnectDescr* cd, const char* file, int value);
// An empty `source` or `backupSetName` fails with message 40001 and sends nothing.
NQC_EXPORT int nqcCaptureProfileRemove(ConnectDescr* cd, const char* source,
                                       const char* backupSetName);

// ---- Operations of the client computer's own software: not available here ----

// Message 20142 with the export's name as detail; return 0.
NQC_EXPORT int nqcBackup(...);
NQC_EXPORT int nqcRestore(...);
NQC_EXPORT int nqcSetRestoreCallBacks(...);
NQC_EXPORT int nqcDeleteCaptureNotes(...);
NQC_EXPORT int nqcTestFileConnection(...);
NQC_EXPORT int nqcTestModemConnection(...);
NQC_EXPORT int nqcTestTCPIPConnection(...);
NQC_EXPORT int nqcSetAutoTCP(...);
NQC_EXPORT int nqcCheckServer(...);
NQC_EXPORT int nqcCreateUser(...);
NQC_EXPORT int nqcGetUserInfo(...);
NQC_EXPORT int nqcSetUserInfo(...);
NQC_EXPORT int nqcSetupRestoreUser(...);
NQC_EXPORT int nqcMoveUserData(...);
NQC_EXPORT int nqcUserExists(...);         // 0
NQC_EXPORT int nqcGetUserFromServer(...);  // 0
NQC_EXPORT int nqcRunScheduler(...);       // 1
NQC_EXPORT void nqcDeleteLocalDB(...);     // nothing
NQC_EXPORT void nqcGetResponseInfo(...);   // nothing

}  // extern "C"
