/*
 * Keeps a per-thread last error code and translates POSIX errno and getaddrinfo results into
 * Windows-numbered codes, then into fixed English texts. ErrorFromErrno covers file-system errors
 * and SocketErrorFromErrno covers socket errors. SocketErrorFromGai covers name resolution and
 * hands EAI_SYSTEM back to the socket mapping. Every code these three mappers return has an entry
 * in kTexts, which SystemErrorText looks up. GetLastError and SetLastError use the thread-local
 * slot and never touch errno.
 */
#include "platform/errors.h"

#include <netdb.h>

#include <cerrno>

namespace platform {
namespace {

// Each thread has its own slot, so an error set on one thread is never seen by GetLastError on
// another.
thread_local int t_lastError = 0;

struct CodeText {
  int code;
  const char* text;
};

// Our wording of the system texts for every code this layer produces.
constexpr CodeText kTexts[] = {
    {0, "The operation completed successfully."},
    {1, "The function is not valid."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file: too many files are open."},
    {5, "Access is denied."},
    {6, "The handle is not valid."},
    {8, "Not enough memory is available to complete this command."},
    {13, "The data is not valid."},
    {15, "The system cannot find the drive specified."},
    {18, "There are no more files."},
    {21, "The device is not ready."},
    {23, "Data error (cyclic redundancy check)."},
    {29, "The system cannot write to the device."},
    {30, "The system cannot read from the device."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because another process is using it."},
    {33, "The process cannot access the file because another process has locked a part of it."},
    {38, "The end of the file has been reached."},
    {39, "The disk is full."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {82, "The folder or file cannot be created."},
    {87, "The parameter is not correct."},
    {109, "The pipe has been ended."},
    {110, "The system cannot open the device or file specified."},
    {111, "The file name is too long."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The file name, folder name or volume label syntax is not correct."},
    {126, "The specified module could not be found."},
    {145, "The folder is not empty."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The file name or extension is too long."},
    {267, "The folder name is not valid."},
    {1460, "This operation returned because the time-out period expired."},
    {1813, "The specified resource type cannot be found in the image file."},
    {10004, "A blocking operation was interrupted."},
    {10009, "The file handle supplied is not valid."},
    {10013, "An attempt was made to access a socket in a way its access permissions forbid."},
    {10014, "The system detected a pointer address that is not valid in a call argument."},
    {10022, "An argument that is not valid was supplied."},
    {10024, "Too many open sockets."},
    {10035, "A non-blocking socket operation could not be completed immediately."},
    {10036, "A blocking operation is currently executing."},
    {10037,
     "An operation was attempted on a non-blocking socket that already had an operation "
     "in progress."},
    {10038, "An operation was attempted on something that is not a socket."},
    {10039, "A required address was omitted from an operation on a socket."},
    {10040,
     "A message sent on a datagram socket was larger than the internal message buffer or "
     "some other network limit."},
    {10041,
     "A protocol was specified that does not support the semantics of the socket type "
     "requested."},
    {10042,
     "An unknown, invalid or unsupported option or level was specified in a socket "
     "option call."},
    {10043,
     "The requested protocol has not been configured into the system, or no "
     "implementation for it exists."},
    {10044, "The support for the specified socket type does not exist in this address family."},
    {10045, "The attempted operation is not supported for the type of object referenced."},
    {10046,
     "The protocol family has not been configured into the system or no implementation "
     "for it exists."},
    {10047, "An address incompatible with the requested protocol was used."},
    {10048,
     "Only one usage of each socket address (protocol/network address/port) is normally "
     "permitted."},
    {10049, "The requested address is not valid in its context."},
    {10050, "A socket operation encountered a dead network."},
    {10051, "A socket operation was attempted to an unreachable network."},
    {10052,
     "The connection has been broken due to keep-alive activity detecting a failure "
     "while the operation was in progress."},
    {10053, "An established connection was aborted by the software in your host machine."},
    {10054, "An existing connection was forcibly closed by the remote host."},
    {10055,
     "An operation on a socket could not be performed because the system lacked "
     "sufficient buffer space or because a queue was full."},
    {10056, "A connect request was made on an already connected socket."},
    {10057,
     "A request to send or receive data was disallowed because the socket is not "
     "connected."},
    {10058,
     "A request to send or receive data was disallowed because the socket had already "
     "been shut down in that direction."},
    {10060,
     "A connection attempt failed because the connected party did not properly respond "
     "after a period of time, or the established connection failed because the "
     "connected host has failed to respond."},
    {10061, "No connection could be made because the target machine actively refused it."},
    {10063, "A name component or a name was too long."},
    {10064, "A socket operation failed because the destination host was down."},
    {10065, "A socket operation was attempted to an unreachable host."},
    {10091, "The network subsystem is unavailable."},
    {10093, "Either the application has not called WSAStartup, or WSAStartup failed."},
    {11001, "No such host is known."},
    {11002,
     "This is usually a temporary error during host name resolution and means that the "
     "local server did not receive a response from an authoritative server."},
    {11003, "A non-recoverable error occurred during a database lookup."},
    {11004, "The requested name is valid, but no data of the requested type was found."},
};

// Linear scan; nullptr when the code has no entry.
const char* FindText(int code) {
  for (const CodeText& entry : kTexts) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}

}  // namespace

// Maps by switch, and several errno values share one code, so the mapping cannot be reversed.
int ErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return kErrorFileNotFound;
    // A path component that is not a folder reads as a missing path (3) rather than a missing file
    // (2).
    case ENOTDIR:
      return kErrorPathNotFound;
    // Opening a folder as a file (EISDIR) and writing to a read-only file system both read as
    // access denied.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kErrorAccessDenied;
    case EBADF:
      return kErrorInvalidHandle;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    // A busy device or a running executable becomes a sharing violation (32).
    case EBUSY:
    case ETXTBSY:
      return kErrorSharingViolation;
    // EAGAIN becomes 33, whose kTexts entry speaks of a locked part of a file.
    case EAGAIN:
      return 33;
    case EEXIST:
      return kErrorFileExists;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    // Both the per-process and the system-wide open-file limits give 4.
    case EMFILE:
    case ENFILE:
      return 4;
    // A name over the system limit gives 206, not 111.
    case ENAMETOOLONG:
      return 206;
    // A folder that still has entries gives 145.
    case ENOTEMPTY:
      return 145;
    case EPIPE:
      return 109;
    // Low-level I/O failures are reported as a read fault (30).
    case EIO:
      return 30;
    // Unimplemented calls and unsupported operations both give 50, "not supported".
    case ENOSYS:
    case ENOTSUP:
      return 50;
    case ENODEV:
    case ENXIO:
      return 15;
    case ETIMEDOUT:
      return kErrorTimeout;
    // A file grown past its size limit is reported like a full disk.
    case EFBIG:
      return kErrorDiskFull;
    // A symbolic link loop is reported as bad name syntax (123).
    case ELOOP:
      return 123;
    // 31 has its own entry in kTexts, so an unmapped errno still yields a worded message rather
    // than "Unknown error".
    default:
      return 31;
  }
}

// The socket mapping follows the same pattern: only codes from 10004 to 10065 come out, and
// unknown values fall to network down (10050), so a caller testing the socket range still sees a
// socket code.
int SocketErrorFromErrno(int err) {
  switch (err) {
    case EINTR:
      return kWsaInterrupted;
    case EBADF:
      return kWsaBadFile;
    case EACCES:
    case EPERM:
      return kWsaAccess;
    case EFAULT:
      return kWsaFault;
    case EINVAL:
      return kWsaInvalid;
    case EMFILE:
    case ENFILE:
      return kWsaTooManyFiles;
    // EAGAIN becomes 10035 here, while the file mapping turns it into 33.
    case EAGAIN:
      return kWsaWouldBlock;
    case EINPROGRESS:
      return kWsaInProgress;
    // Codes without a named constant are returned as literals, and each has a text in kTexts.
    case EALREADY:
      return 10037;
    case ENOTSOCK:
      return kWsaNotSocket;
    case EDESTADDRREQ:
      return 10039;
    case EMSGSIZE:
      return kWsaMessageSize;
    case EPROTOTYPE:
      return 10041;
    case ENOPROTOOPT:
      return 10042;
    case EPROTONOSUPPORT:
      return 10043;
    case ESOCKTNOSUPPORT:
      return 10044;
    case EOPNOTSUPP:
      return 10045;
    case EPFNOSUPPORT:
      return 10046;
    case EAFNOSUPPORT:
      return 10047;
    case EADDRINUSE:
      return kWsaAddressInUse;
    case EADDRNOTAVAIL:
      return kWsaAddressNotAvailable;
    case ENETDOWN:
      return kWsaNetworkDown;
    case ENETUNREACH:
      return kWsaNetworkUnreachable;
    case ENETRESET:
      return 10052;
    case ECONNABORTED:
      return kWsaConnectionAborted;
    // A write on a socket whose peer has closed (EPIPE) reads as a reset connection, 10054, just
    // like ECONNRESET.
    case ECONNRESET:
    case EPIPE:
      return kWsaConnectionReset;
    // ENOMEM here gives no-buffers (10055), unlike the file mapping's not-enough-memory (8).
    case ENOBUFS:
    case ENOMEM:
      return kWsaNoBuffers;
    case EISCONN:
      return 10056;
    case ENOTCONN:
      return kWsaNotConnected;
    case ESHUTDOWN:
      return kWsaShutdown;
    case ETIMEDOUT:
      return kWsaTimedOut;
    case ECONNREFUSED:
      return kWsaConnectionRefused;
    case ENAMETOOLONG:
      return 10063;
    case EHOSTDOWN:
      return kWsaHostDown;
    case EHOSTUNREACH:
      return kWsaHostUnreachable;
    default:
      return kWsaNetworkDown;
  }
}

// Positive and negated EAI_* values land in the same case; for example, both EAI_AGAIN and
// -EAI_AGAIN give 11002.
int SocketErrorFromGai(int gaiError) {
  // glibc's EAI_* values are negative; accept them negated as well.
  if (gaiError > 0) gaiError = -gaiError;
  switch (gaiError) {
    case 0:
      return 0;
    case EAI_AGAIN:
      return kWsaTryAgain;
    case EAI_FAIL:
      return kWsaNoRecovery;
#ifdef EAI_NODATA
    case EAI_NODATA:
      return kWsaNoData;
#endif
    case EAI_MEMORY:
      return kWsaNoBuffers;
    // EAI_SYSTEM keeps the cause in errno, so this must run before anything else changes errno.
    case EAI_SYSTEM:
      return SocketErrorFromErrno(errno);
    // Any other failure, such as a bad flag or family, is reported as host not found (11001).
    case EAI_NONAME:
    default:
      return kWsaHostNotFound;
  }
}

bool SystemErrorTextKnown(int code) {
  // True exactly for the codes listed in kTexts.
  return FindText(code) != nullptr;
}

std::string SystemErrorText(int code) {
  // For example, 9999 has no entry and gives "Unknown error 9999".
  if (const char* text = FindText(code)) return text;
  std::string text = "Unknown error ";
  text += std::to_string(code);
  return text;
}

int GetLastError() {
  return t_lastError;
}

void SetLastError(int code) {
  // Only this thread's slot changes; errno is left alone.
  t_lastError = code;
}

}  // namespace platform
