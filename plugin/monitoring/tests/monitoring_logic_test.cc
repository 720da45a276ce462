// The monitor rows, the backup numbers and the message-log export file, on the
// scripted front end.
#include "plugin/monitoring/message_log_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "peers/console/host/console.h"
#include "peers/console/host/file_dialog.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/scripted_frontend.h"
#include "peers/console/host/ui_queue.h"
#include "platform/file_util.h"
#include "plugin/monitoring/backup_number.h"
#include "plugin/monitoring/monitor_row.h"
#include "tests/support/temp_prefix.h"

namespace qorvplugin {
namespace {

namespace fs = std::filesystem;

TEST(MonitorRow, KeepsTheFirstFiveFieldsAndLeavesMissingOnesEmpty) {
  struct Case {
    const char* row;
    MonitorRow fields;
  };
  // A row is split at '#'. Rows longer than five fields keep the first five and shorter ones are
  // padded with empty strings. In "a##c#" the empty field stays in second place and the trailing
  // '#' gives an empty fourth field.
  const Case kCases[] = {
      {"a#b#c", {"a", "b", "c", "", ""}},
      {"1#2#3#4#5#6", {"1", "2", "3", "4", "5"}},
      {"a##c#", {"a", "", "c", "", ""}},
      {"", {"", "", "", "", ""}},
      {"only", {"only", "", "", "", ""}},
  };
  for (const Case& c : kCases) EXPECT_EQ(SplitMonitorRow(c.row), c.fields) << c.row;
}

TEST(BackupNumber, ShiftsInTheHexDigitsOfTheName) {
  struct Case {
    const char* name;
    uint32_t number;
  };
  // Hex digits shift in four bits at a time and other characters are skipped. In "Backup_7", B, a,
  // c and 7 count and k, u, p do not, giving 0xBAC7. Nine digits overflow 32 bits, so the leading
  // 1 is shifted out.
  const Case kCases[] = {
      {"log_1A2b", 0x1A2B}, {"", 0}, {"xyz_", 0}, {"Backup_7", 0xBAC7},
      {"123456789", 0x23456789},  // 32 bits: the first digit falls off
  };
  for (const Case& c : kCases) EXPECT_EQ(BackupNumberFromName(c.name), c.number) << c.name;
}

class MessageLogExport : public ::testing::Test {
 protected:
  // The file dialog's answer: the file `name` in the temp folder, or Cancel.
  void ChooseFile(const std::string& name) {
    // The handler answers the next window the front end opens. It must be a save dialog proposing
    // "msglog", and it picks `name` in the temp folder.
    frontend_.Expect([this, name](OstrelWindow& window) {
      auto& dialog = static_cast<COstrelFileDialog&>(window);
      EXPECT_FALSE(dialog.IsOpenDialog());
      EXPECT_EQ(dialog.FileName(), "msglog");
      dialog.UserChoose((temp_.path() / name).string());
    });
  }
  // The next message box: its caption is kept, OK pressed.
  void ExpectError() {
    frontend_.Expect([this](OstrelWindow& window) {
      auto& box = static_cast<OstrelMessageBoxWindow&>(window);
      // The caption is stored so the test can compare it after the failing call has returned.
      caption_ = box.Caption();
      box.UserAnswer(IDOK);
    });
  }
  std::string Bytes(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile((temp_.path() / name).string(), bytes));
    return bytes;
  }

  // Members are built in declaration order, so loop_ and frontend_ already exist when console_ is
  // constructed with them.
  qorv::testing::TempPrefix temp_{"msglog_export"};
  OstrelUiLoop loop_;
  OstrelScriptedFrontend frontend_;
  OstrelConsole console_{loop_, frontend_};
  std::string caption_;
};

// UTF-16LE of an ASCII text.
std::string Wide(const std::string& text) {
  std::string out;
  // Each ASCII byte is followed by a zero byte, so "ab" becomes 'a',0,'b',0. Text outside ASCII
  // has to be written out by hand.
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST_F(MessageLogExport, AnEmptyLogWritesOnlyTheHeaderWithoutAByteOrderMark) {
  ChooseFile("empty.txt");
  MessageLogWriter writer;
  // Begin shows the save dialog that ChooseFile answers. The file starts directly with the header,
  // with no byte order mark before it.
  ASSERT_TRUE(writer.Begin());
  ASSERT_TRUE(WriteMessageLogRows(writer, {}));
  writer.End();
  EXPECT_EQ(Bytes("empty.txt"),
            Wide("Date/Time\tSource\tDescription\tExtended Descripion\r\n"));
}

TEST_F(MessageLogExport, RowsAreTabSeparatedUtf16LinesEndedByCrLf) {
  ChooseFile("rows.txt");
  MessageLogWriter writer;
  ASSERT_TRUE(writer.Begin());
  ASSERT_TRUE(WriteMessageLogRows(
      writer, {{"01.02.2024 10:00", "server", "Caf\xC3\xA9 <b>", ""}, {"d", "s", "x", "e"}}));
  writer.End();
  // Wide only widens ASCII, so the non-ASCII character is given as its literal two-byte UTF-16LE
  // unit. The empty fourth field leaves a tab directly before the CRLF.
  std::string expected = Wide("Date/Time\tSource\tDescription\tExtended Descripion\r\n") +
                         Wide("01.02.2024 10:00\tserver\tCaf") + std::string("\xE9\0", 2) +
                         Wide(" <b>\t\r\n") + Wide("d\ts\tx\te\r\n");
  EXPECT_EQ(Bytes("rows.txt"), expected);
}

TEST_F(MessageLogExport, CancelWritesNothing) {
  // Closing the dialog counts as Cancel: Begin fails, no file is open, and no message appears.
  frontend_.Expect([](OstrelWindow& window) { window.UserClose(); });
  MessageLogWriter writer;
  EXPECT_FALSE(writer.Begin());
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(frontend_.LastMessage(), "");
}

TEST_F(MessageLogExport, FailuresShowTheSystemsTextUnderTheirCaptions) {
  ExpectError();
  MessageLogWriter cannotOpen;
  // The folder does not exist, so Create fails and shows the system text under "Open file".
  EXPECT_FALSE(cannotOpen.Create((temp_.path() / "no such folder" / "log.txt").string()));
  EXPECT_EQ(caption_, "Open file");
  EXPECT_FALSE(frontend_.LastMessage().empty());

  // /dev/full opens normally but fails every write, so the header write itself fails.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fail a write";
  ExpectError();
  MessageLogWriter full;
  ASSERT_TRUE(full.Create("/dev/full"));
  // The header write fails even when there are no rows, and the writer closes itself.
  EXPECT_FALSE(WriteMessageLogRows(full, {}));
  EXPECT_EQ(caption_, "Error write file");
  EXPECT_FALSE(full.IsOpen()) << "closed after the failure";
  full.End();
}

}  // namespace
}  // namespace qorvplugin
