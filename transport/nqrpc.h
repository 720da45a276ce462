// nqRPCstub: the client end of the server protocol. Connection descriptors, framed
// "~~"-separated messages, login and remote call, payload scrambling, the server event
// notifier and file transfer.
//
// Results: 1 (nonzero) success, 0 failure unless stated. After a failure the detail is
// read with nqrGetLastErrorC. Remote calls block on the caller's thread; there are no
// time-outs. Calls on one descriptor must not overlap.
//
// Exceptions: only entry points that exchange messages with the server (nqrCall and
// what is built on it, nqrGetDisplayResponse, the file transfers, the framed send and
// receive exports) can throw, and only NqrConnectionLost, when the connection itself
// breaks (socket codes 10004-11004). nqrConnect never throws; nqrLogin only from its
// first call (the password and the client version are covered).
#pragma once

#include <exception>

#define NQR_EXPORT __attribute__((visibility("default")))

// A server connection. Opaque: created by nqrConnect, valid while the transport lists
// it, destroyed by nqrDisconnect (or by the end of its notifier thread).
struct ConnectDescr;

// The connection to the server broke during a remote call (the framework's archive
// exception with cause "none"). The descriptor is still listed; the caller should
// nqrDisconnect it.
class NQR_EXPORT NqrConnectionLost : public std::exception {
 public:
  const char* what() const noexcept override;
};

// Event codes handed to an INotificationSink (nqrTranslateEvent).
enum NqrEventCode {
  kNqrEventOrganizationChanged = 0,
  kNqrEventUserModified = 1,
  kNqrEventClientConfigChanged = 2,
  kNqrEventNewConnection = 3,
  kNqrEventNewActivity = 4,
  kNqrEventNewMessageLogEntry = 5,
  kNqrEventServerRegError = 6,
  kNqrEventClientUnrecoverableError = 7,
  kNqrEventPasswordCleared = 8,
  kNqrEventUserNameChange = 9,
  kNqrEventProtectedMode = 10,
  kNqrEventUnprotectedMode = 11,
  kNqrEventUserActive = 12,
  kNqrEventUserInactive = 13,
  kNqrEventUserExists = 14,
  kNqrEventUserBadPassword = 15,
  kNqrEventUserBadId = 16,
  kNqrEventInvalidUser = 17,
  kNqrEventInvalidSocket = 19,
  kNqrEventUnknown = 20,
  kNqrEventServerConfigChanged = 21,
  kNqrEventUserDeleted = 22,
  kNqrEventUserCreated = 23,
  kNqrEventOrganizationDeleted = 24,
  kNqrEventOrganizationCreated = 25,
};

// The caller's receiver of server events. Called on the notifier thread only. Must
// live until the notifier has ended. The two operations keep this slot order.
class INotificationSink {
 public:
  // An event with text. Return nonzero when accepted; 0 (busy) makes the notifier
  // offer it again after 500 ms, without limit.
  virtual int OnEventText(int code, const wchar_t* text) = 0;
  // An event without text ("InvalidSocket" when the connection broke).
  virtual void OnEvent(int code) = 0;

 protected:
  ~INotificationSink() = default;
};

// Progress callback of long server operations: (code, text, value) in, answer out.
typedef int (*NqrDisplayProc)(int code, const char* text, unsigned long value);

extern "C" {

// ---- Connections and framing ----

// Opens a connection to host:port, or returns the listed descriptor whose host text
// equals `host` (any letter case; the port is not compared). Null on failure, the
// error text then in nqrGetLastErrorC(nullptr).
NQR_EXPORT ConnectDescr* nqrConnect(const char* host, int port);

// 0 when `cd` is not listed. Stops the notifier when one runs (its thread then
// destroys `cd`) and returns its result; otherwise destroys `cd` at once.
NQR_EXPORT int nqrDisconnect(ConnectDescr* cd);

// Removes, closes and destroys the listed descriptor with `cd`'s socket; nothing
// when none matches.
NQR_EXPORT void nqrServerQueueDel(ConnectDescr* cd);

// The number of listed descriptors.
NQR_EXPORT int nqrGetNrOfMadeConnections();

// Sends `text` as one frame (ten-digit length, then the text). An empty text or an
// unlisted descriptor sends nothing.
NQR_EXPORT void nqrSendMessageC(const char* text, ConnectDescr* cd);

// Receives one frame and copies its body with a terminator into `dst`, which must hold
// the whole body. Prefer nqrReceiveMessageN.
NQR_EXPORT void nqrReceiveMessageC(char* dst, ConnectDescr* cd);

// Bounded receive: copies at most size - 1 bytes of the body, always terminated.
// Returns 1 when a frame arrived (even if cut), 0 on failure (error text set).
NQR_EXPORT int nqrReceiveMessageN(char* dst, int size, ConnectDescr* cd);

// Sends `len` raw bytes without a frame; len <= 0 sends nothing.
NQR_EXPORT void nqrSendMessageBin(const void* data, int len, ConnectDescr* cd);

// The number of bytes waiting to be read on the request socket, without blocking
// (the readiness query discovery polls with). 0 for an unlisted descriptor or when
// the socket cannot be asked.
NQR_EXPORT int nqrGetPendingBytes(ConnectDescr* cd);

// Responder queries: this client never runs a responder, so 0 and null.
NQR_EXPORT int nqrIsThreadRunning(int threadId);
NQR_EXPORT void* nqrGetConnectionParams(unsigned id);
// Stops the responder (none) and the notifier of the default descriptor.
NQR_EXPORT int nqrTerminateResponder();

// ---- Argument lists ----

// Makes `text` the descriptor's text to parse and restarts at its first field. Does
// not check `cd`.
NQR_EXPORT void nqrSetStringToParseC(const char* text, ConnectDescr* cd);

// Take the next "~~"-separated field. 1 when a field was taken; 0 when the text is
// used up (message 11209 set, output untouched). nqrGetNextArg_s copies the whole
// field: `dst` must hold it. Each nqrGetNextArgS_* is the same function.
NQR_EXPORT int nqrGetNextArg_s(char* dst, ConnectDescr* cd);
NQR_EXPORT int nqrGetNextArgS_s(char* dst, ConnectDescr* cd);
NQR_EXPORT int nqrGetNextArg_int(int* out, ConnectDescr* cd);
NQR_EXPORT int nqrGetNextArgS_int(int* out, ConnectDescr* cd);
NQR_EXPORT int nqrGetNextArg_long(long* out, ConnectDescr* cd);
NQR_EXPORT int nqrGetNextArgS_long(long* out, ConnectDescr* cd);
NQR_EXPORT int nqrGetNextArg_ulong(unsigned long* out, ConnectDescr* cd);
NQR_EXPORT int nqrGetNextArgS_ulong(unsigned long* out, ConnectDescr* cd);

// Bounded string getter for this system's callers: copies at most size - 1 bytes of
// the field (a longer field is cut), always terminated. Results as nqrGetNextArg_s.
NQR_EXPORT int nqrGetNextArgN_s(char* dst, int size, ConnectDescr* cd);

// ---- Login, remote call, errors ----

// Calls server `function` with the arguments formatted by `format` ("%s~~%d"; null:
// none). 1 on status "1" (the result fields are then ready for the getters), 0
// otherwise. Throws NqrConnectionLost when the connection breaks.
NQR_EXPORT int nqrCall(ConnectDescr* cd, const char* function, const char* format, ...);

// Logs on; the server's login result (nonzero: logged on), 0 on failure.
NQR_EXPORT int nqrLogin(ConnectDescr* cd, const char* user, const char* password);

// Copies the server version (at most 19 characters and a terminator) into `out`,
// asking the server when not known yet. Returns 0.
NQR_EXPORT int nqrGetServerVersion(ConnectDescr* cd, char* out);

// Copies "5.0" into `out` (4 bytes); returns 4.
NQR_EXPORT int nqrGetClientVersion(char* out);

// The descriptor's error text (at most 263 characters), without checking `cd`.
NQR_EXPORT char* nqrGetLastError(ConnectDescr* cd);

// The error text of a listed descriptor; for null the most recent error of any
// connection; for an unlisted descriptor message 469.
NQR_EXPORT const char* nqrGetLastErrorC(ConnectDescr* cd);

// 1 with the server's code page in *out (0: the local code page); 0 when the server
// could not be asked.
NQR_EXPORT int nqrGetServerCodepage(ConnectDescr* cd, int* out);

// Follows a long server operation started by a successful nqrCall: answers its
// "DisplayProc" messages through `display` until "quit" (1) or a failure (0).
NQR_EXPORT int nqrGetDisplayResponse(ConnectDescr* cd, NqrDisplayProc display);

// The server's trace switch, 0 on failure.
NQR_EXPORT int nqrGetTrace(ConnectDescr* cd);

// ---- Scrambling and hex ----

// Scramble / unscramble `srcLen` bytes with `key` (empty or null: the fixed key).
// `dst` holds 8 * (srcLen / 8 + 1) + 1 bytes. Set *outLen; return 1. nqrDeCrypt
// rejects a length that is not 8 * B + 1 (B >= 1) with *outLen = 0.
NQR_EXPORT int nqrEnCrypt(const char* src, int srcLen, char* dst, int* outLen, const char* key);
NQR_EXPORT int nqrDeCrypt(const char* src, int srcLen, char* dst, int* outLen, const char* key);

// The same with the fixed key, and a terminator after the result. *len: source length
// in, result length out.
NQR_EXPORT int nqrEncrypt(const char* src, char* dst, int* len);
NQR_EXPORT int nqrDecrypt(const char* src, char* dst, int* len);

// Scrambles the text with the fixed key and writes its upper-case hex form, terminated
// (2 * (8 * (n / 8 + 1) + 1) + 1 bytes). Returns the hex length.
NQR_EXPORT int nqrEnCryptAndConvToHex(const char* src, char* dst);
// Hex text to bytes, unscrambled with the fixed key, terminated. Returns the length.
NQR_EXPORT int nqrHexToBinAndDecrypt(const char* hex, char* dst);

// Bounded forms for this system's callers: nothing is written beyond `size` bytes.
// Return the length written, or -1 (and `dst` emptied when size > 0) when the result
// does not fit.
NQR_EXPORT int nqrEnCryptAndConvToHexN(const char* src, char* dst, int size);
NQR_EXPORT int nqrHexToBinAndDecryptN(const char* hex, char* dst, int size);

// ---- Event notifier ----

// Opens the notification connection and starts the notifier thread that hands server
// events to `sink`. 1 when it runs.
NQR_EXPORT int nqrInitAdminClientNotifier(ConnectDescr* cd, INotificationSink* sink);

// Stops the notifier of `cd` (null: of the default descriptor). 0 when none ran.
NQR_EXPORT int nqrTerminateNotifier(ConnectDescr* cd);

// The event code of an event name (NqrEventCode; 20 for an unknown name).
NQR_EXPORT int nqrTranslateEvent(const char* name);

// ---- File transfer ----

// Uploads `localPath` as `remoteName`. Bit 0 of `options` allows replacing an
// existing file; `skipRequest` nonzero skips the announcing call. 1 when the server
// confirmed the file.
NQR_EXPORT int nqrSendFile(ConnectDescr* cd, int destination, const char* localPath,
                           const char* remoteName, int reserved, int skipRequest, int options);

// Downloads `remoteName` from `remoteFolder` (null: "-") to `localFolder` (null: the
// temporary folder) as `localName` (null: the remote name). The full local path goes
// to `outPath` (at least 260 bytes). 1 when the file arrived intact.
NQR_EXPORT int nqrGetFileFromServer(ConnectDescr* cd, const char* remoteName,
                                    const char* remoteFolder, const char* localName,
                                    const char* localFolder, char* outPath);

}  // extern "C"

// Sets the local trace switch, then the server's ("nqrSetTracing"). The one export
// with a C++ (mangled) name. Returns the remote call's result.
NQR_EXPORT int nqrSetTrace(unsigned long cd, int on);
