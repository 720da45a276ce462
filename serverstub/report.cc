// Reports: the server generates an XML file, the stub fetches it into the temporary
// folder and points its stylesheet at the "Reports" folder beside this library.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "common/message_numbers.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "serverstub/nqserver.h"
#include "serverstub/reply.h"
#include "serverstub/report_files.h"
#include "trace/nqtrace.h"

using namespace serverstub;

namespace {

constexpr size_t kJoinStep = 1024;
constexpr int kReportPathSize = 260;

// The names, each followed by "~~", in a buffer grown in steps of 1024 bytes.
bool JoinNames(char** userList, std::string& joined, int& count) {
  count = 0;
  try {
    joined.reserve(kJoinStep);
    // Counting stops at the first null entry, so a null list gives 0 names and an empty string.
    for (; userList != nullptr && userList[count] != nullptr; ++count) {
      size_t needed = joined.size() + std::strlen(userList[count]) + 3;
      if (needed > joined.capacity()) {
        // Capacity grows to the next multiple of 1024 above the need, which counts the name, the
        // two "~~" characters and one byte more. Example: 1000 bytes joined plus a 30-character
        // name needs 1033, so 2048 is reserved.
        joined.reserve((needed / kJoinStep + 1) * kJoinStep);
      }
      joined += userList[count];
      joined += "~~";
    }
  } catch (const std::bad_alloc&) {
    // Allocation failure ends the join with false, which nqsReport reports as too many names.
    return false;
  }
  return true;
}

// A label for the trace line only; values outside 0 to 3 get a placeholder label, as in
// DateRangeName.
const char* SizeRangeName(int value) {
  switch (value) {
    case 0:
      return "(RANGETYPE_ALL)";
    case 1:
      return "(RANGETYPE_MIN)";
    case 2:
      return "(RANGETYPE_MAX)";
    case 3:
      return "(RANGETYPE_RNG)";
    default:
      return "(?]";
  }
}

const char* DateRangeName(int value) {
  switch (value) {
    case 0:
      return "(CHANGED_FILE_MODE_ALLFILES)";
    case 1:
      return "(CHANGED_FILE_MODE_LAST3MONTHS)";
    case 2:
      return "(CHANGED_FILE_MODE_LASTYEAR)";
    case 3:
      return "(CHANGED_FILE_MODE_RANGE)";
    default:
      return "(?]";
  }
}

// A new unique "Qorv....tmp" file in the temporary folder, as a temporary-name request
// makes it; "" on failure.
std::string UniqueTempFile(const std::string& folder) {
  std::string pattern = folder + "QorvXXXXXX.tmp";
  // mkstemps replaces the six X characters and keeps the 4-character ".tmp" suffix, creating the
  // file so the name is reserved; the descriptor is closed at once because only the name is used.
  int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) return {};
  ::close(fd);
  return pattern;
}

}  // namespace

extern "C" int nqsReport(ConnectDescr* cd, const char* reportTypeName, const char* reportName,
                         char** userList, int detailLevel, int sizeRange, int sizeMin, int sizeMax,
                         int dateRange, int startDay, int startMonth, int startYear, int endDay,
                         int endMonth, int endYear, int /*reserved*/, char* reportPathOut) {
  std::string joined;
  int count = 0;
  if (!JoinNames(userList, joined, count)) {
    LastError().SetNumbered(common::kMsgTooManyNames, "nqsReport");
    return 0;
  }
  nqtTrace("nqServer:nqsReport: --- reportTypeName:      %s", Str(reportTypeName));
  nqtTrace("nqServer:nqsReport: --- Report_Name:         %s", Str(reportName));
  nqtTrace(detailLevel == 1 ? "nqServer:nqsReport: --- detailLevel:         TRUE (Detailed Report)"
                            : "nqServer:nqsReport: --- detailLevel:         FALSE (Summary)");
  nqtTrace("nqServer:nqsReport: --- sizeRange:           %d %s", sizeRange,
           SizeRangeName(sizeRange));
  nqtTrace("nqServer:nqsReport: --- sizeMin/Max:         %d - %d (MByte)", sizeMin, sizeMax);
  nqtTrace("nqServer:nqsReport: --- dateRange:           %d %s", dateRange,
           DateRangeName(dateRange));
  nqtTrace("nqServer:nqsReport: --- StartDay/Month/Year: %02d/%02d/%02d", startDay, startMonth,
           startYear);
  nqtTrace("nqServer:nqsReport: --- EndDay/Month/Year:   %02d/%02d/%02d", endDay, endMonth,
           endYear);
  nqtTrace("nqServer:nqsReport: --- nUserList:           %d", count);
  nqtTrace("nqServer:nqsReport: --- userList:            %s", joined.c_str());
  nqtTrace("nqServer:nqsReport: generating report on the server...");

  char serverPath[kTextSize] = "";
  // Fields go out "~~"-separated in this order; 0 is sent where the reserved parameter would go,
  // followed by the name count and the joined names.
  Reply reply(
      cd, nqrCall(cd, "nqsReport", "%s~~%s~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%d~~%s",
                  Str(reportTypeName), Str(reportName), detailLevel, sizeRange, sizeMin, sizeMax,
                  dateRange, startDay, startMonth, startYear, endDay, endMonth, endYear, 0, count,
                  joined.c_str()) != 0);
  // The reply's one text field is the server's path of the generated report; without it the call
  // fails through Finish.
  if (!reply.Text(serverPath, sizeof serverPath).ok()) return Finish(cd, false);
  joined.clear();
  // The joined names are no longer needed, so their buffer is released before the fetch.
  joined.shrink_to_fit();

  std::string folder = platform::TempFolder();
  if (folder.empty()) {
    nqtTrace("nqServer:nqsReport:GetTempPath: %d", platform::GetLastError());
    // This and the next early return give 0 with a trace line only; Finish is not called.
    return 0;
  }
  std::string tempFile = UniqueTempFile(folder);
  if (tempFile.empty()) {
    nqtTrace("nqServer:nqsReport:GetTempFileName: %d", platform::ErrorFromErrno(errno));
    return 0;
  }
  nqtTrace("nqServer:nqsReport:tempFile = %s", tempFile.c_str());
  nqtTrace("nqServer:nqsReport: DeleteFile...");
  std::error_code ignored;
  // The temporary file is deleted and only its unique base name is reused with ".xml", so
  // "QorvAb12Cd.tmp" becomes "QorvAb12Cd.xml", fetched into the same folder.
  std::filesystem::remove(tempFile, ignored);
  std::string localName = platform::BaseName(tempFile);
  localName = localName.substr(0, localName.rfind('.')) + ".xml";

  nqtTrace("nqServer:nqsReport: fetching report from the server...");
  char localPath[kReportPathSize] = "";
  if (nqrGetFileFromServer(cd, serverPath, "tmp", localName.c_str(), folder.c_str(), localPath) ==
      0) {
    return Finish(cd, false);
  }
  // The caller's buffer gets at most 260 bytes of the local path.
  if (reportPathOut != nullptr) CopyBounded(localPath, reportPathOut, kReportPathSize);

  std::string fetched = platform::LocalPath(localPath);
  std::string scratch = ScratchXmlPath();
  // The stylesheet is rewritten into the scratch file, which then replaces the fetched report;
  // failures in these steps are only traced and the call still returns 1.
  if (RewriteStylesheet(fetched, scratch, LibraryFolder())) {
    // The fetched file is removed first because MoveFileTo needs its target not to exist.
    if (!std::filesystem::remove(fetched, ignored)) {
      nqtTrace("nqServer:nqsReport: failed to remove %s", localPath);
    } else if (!MoveFileTo(scratch, fetched)) {
      nqtTrace("nqServer:nqsReport: failed to rename %s to %s", scratch.c_str(), localPath);
    }
  }
  nqtTrace("nqServer:nqsReport: complete; Report available in %s", localPath);
  return 1;
}
