// Library start and stop, the last-error text, name lists, DOS date and time, and the
// two server queries every caller needs first.
#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/dos_datetime.h"
#include "common/messages.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "serverstub/nqserver.h"
#include "serverstub/reply.h"
#include "trace/nqtrace.h"

using namespace serverstub;

namespace {

// Loads the message texts and fixes the library folder when the library is loaded.
[[maybe_unused]] const bool g_loaded = [] {
  common::LibraryMessages();
  LibraryFolder();
  return true;
}();

bool MatchesQorvDoc(const std::string& name) {
  return name.size() >= 8 && strncasecmp(name.c_str(), "qorv", 4) == 0 &&
         strcasecmp(name.c_str() + name.size() - 4, ".doc") == 0;
}

// The system refuses to format a date or time that does not exist (0 for "never", a
// damaged field); that piece of the text stays empty rather than showing "0/0/1980".
bool IsRealDate(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool IsRealTime(int hour, int minute, int second) {
  return hour < 24 && minute < 60 && second < 60;
}

// Deletes the report documents an earlier run left in the temporary folder.
void DeleteOldDocuments() {
  std::error_code error;
  std::filesystem::directory_iterator it(platform::TempFolder(), error), end;
  for (; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && MatchesQorvDoc(it->path().filename().string())) {
      std::filesystem::remove(it->path(), error);
      error.clear();
    }
  }
}

}  // namespace

extern "C" {

int nqsStartNQServer(int callerIsServer, const char* database) {
  nqtTrace("nqServer: nqsStartNQServer: callerIsServer =%d database=%s", callerIsServer,
           database != nullptr ? database : "NULL");
  nqtTraceFileVersionInfoFromHandle(reinterpret_cast<void*>(&nqsStartNQServer));
  common::ReloadLibraryMessages();
  DeleteOldDocuments();
  return 1;
}

int nqsStopNQServer() {
  return 1;
}

const char* nqsGetLastError() {
  return LastError().text();
}

void nqsSetLastError(const char* text, const char* detail) {
  LastError().Set(text, detail);
}

void nqsFreeNameList(int count, char** list) {
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i) {
    std::free(list[i]);
    list[i] = nullptr;
  }
}

int nqsDateTimeToString(unsigned long dosDateTime, char* out, int mode) {
  if (out == nullptr) return 0;
  common::DosDateTime v = common::UnpackDosDateTime(static_cast<uint32_t>(dosDateTime));
  platform::UserLocale locale = platform::CurrentLocale();
  std::string timePattern = (mode & 0x100) != 0
                                ? locale.timePattern
                                : platform::TimePatternWithoutSeconds(locale.timePattern);
  std::string time;
  if (IsRealTime(v.hour, v.minute, v.second)) {
    time = platform::FormatTime(timePattern, v.hour, v.minute, v.second);
  }
  std::string date;
  if (IsRealDate(v.year, v.month, v.day)) {
    date = platform::FormatDate(locale.shortDatePattern, v.year, v.month, v.day);
  }
  if (time.size() > 511) time.resize(511);
  if (date.size() > 511) date.resize(511);
  switch (mode & 0xFF) {
    case 0:
      CopyBounded(date + "  " + time, out, kTextSize);
      break;
    case 1:
      CopyBounded(date, out, kTextSize);
      break;
    case 2:
      CopyBounded(time, out, kTextSize);
      break;
    default:
      break;
  }
  return 0;
}

unsigned long nqsGetCurrentDosDateTime() {
  return common::CurrentDosDateTime();
}

int nqsGetServerCodepage(ConnectDescr* cd, int* codepage) {
  int value = 0;
  int asked = nqrGetServerCodepage(cd, &value);
  if (asked == 0 || value == LocalAnsiCodePage()) value = 0;
  if (codepage != nullptr) *codepage = value;
  return asked != 0 ? LocalAnsiCodePage() : 0;
}

char* nqsGetComputerName(ConnectDescr* cd, char* out, int size) {
  if (out == nullptr || size < 1) return out;
  out[0] = '\0';
  Reply reply(cd, nqrCall(cd, "nqsGetComputerName", nullptr) != 0);
  if (!reply.Text(out, size).ok()) {
    out[0] = '\0';
    SetErrorFromTransport(cd);
  }
  return out;
}

}  // extern "C"
