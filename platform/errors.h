// Windows-numbered error codes and their texts. Codes come from errno through
// ErrorFromErrno (files) and SocketErrorFromErrno (sockets: 10004-11004), so callers
// that test the 10004-11004 range or compare with 10054/10061 mean what they expect.
#pragma once

#include <string>

namespace platform {

constexpr int kErrorSuccess = 0;
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorInvalidHandle = 6;
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kErrorInvalidData = 13;
constexpr int kErrorSharingViolation = 32;
constexpr int kErrorHandleEof = 38;
constexpr int kErrorFileExists = 80;
constexpr int kErrorInvalidParameter = 87;
constexpr int kErrorDiskFull = 112;
constexpr int kErrorAlreadyExists = 183;
constexpr int kErrorTimeout = 1460;

constexpr int kWsaInterrupted = 10004;
constexpr int kWsaBadFile = 10009;
constexpr int kWsaAccess = 10013;
constexpr int kWsaFault = 10014;
constexpr int kWsaInvalid = 10022;
constexpr int kWsaTooManyFiles = 10024;
constexpr int kWsaWouldBlock = 10035;
constexpr int kWsaInProgress = 10036;
constexpr int kWsaNotSocket = 10038;
constexpr int kWsaMessageSize = 10040;
constexpr int kWsaAddressInUse = 10048;
constexpr int kWsaAddressNotAvailable = 10049;
constexpr int kWsaNetworkDown = 10050;
constexpr int kWsaNetworkUnreachable = 10051;
constexpr int kWsaConnectionAborted = 10053;
constexpr int kWsaConnectionReset = 10054;
constexpr int kWsaNoBuffers = 10055;
constexpr int kWsaNotConnected = 10057;
constexpr int kWsaShutdown = 10058;
constexpr int kWsaTimedOut = 10060;
constexpr int kWsaConnectionRefused = 10061;
constexpr int kWsaHostDown = 10064;
constexpr int kWsaHostUnreachable = 10065;
constexpr int kWsaHostNotFound = 11001;
constexpr int kWsaTryAgain = 11002;
constexpr int kWsaNoRecovery = 11003;
constexpr int kWsaNoData = 11004;

// Windows code for a file-system errno (ENOENT 2, EACCES 5, EEXIST 80, ENOSPC 112,
// ...). Unknown values map to 31 (a device is not functioning) rather than 0.
int ErrorFromErrno(int err);

// Windows socket code (10004-10065) for a socket errno, and for a getaddrinfo
// failure (EAI_* values, passed negated as getaddrinfo returns them) 11001-11004.
int SocketErrorFromErrno(int err);
int SocketErrorFromGai(int gaiError);

// The system's text for a code, as FormatMessage would give it (no trailing line
// break). A code without a text gives "Unknown error <code>".
std::string SystemErrorText(int code);

// True when SystemErrorText has a text of its own for the code (callers that must
// word the "no text" case themselves test this first).
bool SystemErrorTextKnown(int code);

// The calling thread's last error code (as GetLastError/SetLastError).
int GetLastError();
void SetLastError(int code);

}  // namespace platform
