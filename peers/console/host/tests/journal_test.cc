/*
 * Checks the journal's CSV helpers and its two kinds of record. Fields must be quoted only where
 * needed and parse back whole. Audit records must be appended to a file only its owner may read or
 * write, and each must be announced to a listener. Server events must be kept in a history of
 * bounded length. The listener tests install callbacks with OstrelSetJournalListeners and reset
 * them to null once the calls under test are done, because the callbacks capture the test's locals
 * by reference.
 */
#include "peers/console/host/journal.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_util.h"
#include "tests/support/temp_prefix.h"

namespace {

// One input field and the exact text OstrelCsvField must produce for it.
struct CsvCase {
  const char* field;
  const char* written;
};

// RFC 4180: only a comma, a quote, CR or LF makes a field quoted; quotes are doubled.
const CsvCase kFields[] = {
    {"plain", "plain"},
    {"", ""},
    {"a,b", "\"a,b\""},
    {"say \"hi\"", "\"say \"\"hi\"\"\""},
    {"two\nlines", "\"two\nlines\""},
    {"cr\r\nlf", "\"cr\r\nlf\""},
    {"\"", "\"\"\"\""},
    {"M\xC3\xBCller", "M\xC3\xBCller"},
};

// A lone quote becomes four quote characters: the opening quote, the quote doubled and the closing
// quote. The multibyte name passes untouched because none of the four quoting characters is in it.
TEST(CsvTest, QuotesOnlyWhatMustBeQuoted) {
  for (const CsvCase& c : kFields) EXPECT_EQ(OstrelCsvField(c.field), c.written) << c.field;
}

TEST(CsvTest, RecordsEndInCrLfAndReadBackWhole) {
  std::vector<std::string> fields;
  for (const CsvCase& c : kFields) fields.push_back(c.field);
  // The first record holds every case, including embedded CR, LF and quotes. Getting back exactly
  // two rows therefore shows that the parser does not split on line breaks inside quoted fields.
  std::string text = OstrelCsvRecord(fields) + OstrelCsvRecord({"x", "y"});
  EXPECT_EQ(OstrelCsvRecord({"a", "b,c"}), "a,\"b,c\"\r\n");
  std::vector<std::vector<std::string>> rows = OstrelParseCsv(text);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], fields);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"x", "y"}));
}

TEST(CsvTest, ParsesLfEndingsAndALastLineWithoutEnd) {
  // A bare LF separates the records and the last has no terminator at all, while "d""e" must
  // unquote to d"e. The parser has to accept both endings and still return the final row.
  std::vector<std::vector<std::string>> rows = OstrelParseCsv("a,b\nc,\"d\"\"e\"");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"c", "d\"e"}));
}

TEST(AuditTest, AppendsToAnOwnerOnlyFileAndReadsBack) {
  qorv::testing::TempPrefix prefix("audit");
  ASSERT_TRUE(prefix.ok());
  std::vector<OstrelAuditRecord> seen;
  OstrelSetJournalListeners(nullptr, [&](const OstrelAuditRecord& r) { seen.push_back(r); });
  OstrelAuditRecord record;
  record.login = "admin";
  record.server = "SERVER1";
  record.action = "Rename user";
  // The object holds a comma and quotes and the old value holds a newline, so both must survive
  // the CSV round trip through the file.
  record.object = "Smith, \"Jo\"";
  record.oldValue = "line one\nline two";
  record.newValue = "new";
  ASSERT_TRUE(OstrelAppendAudit(record));
  record.action = "Delete user";
  ASSERT_TRUE(OstrelAppendAudit(record));
  OstrelSetJournalListeners(nullptr, nullptr);

  std::vector<OstrelAuditRecord> read = OstrelReadAudit();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].object, "Smith, \"Jo\"");
  EXPECT_EQ(read[0].oldValue, "line one\nline two");
  EXPECT_EQ(read[1].action, "Delete user");
  EXPECT_FALSE(read[0].time.empty());
  EXPECT_FALSE(read[0].user.empty());
  EXPECT_EQ(seen.size(), 2u);

  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(OstrelAuditFile(), text));
  // rfind from position 0 is a prefix check: the file must start with this exact header row.
  EXPECT_EQ(text.rfind("Time,Console user,Login,Server,Action,Object,Old value,New value\r\n", 0), 0u);
  // Rewriting the records read back with OstrelAuditCsv must reproduce the file byte for byte,
  // header included.
  EXPECT_EQ(OstrelAuditCsv(read), text);
  struct stat info {};
  ASSERT_EQ(stat(OstrelAuditFile().c_str(), &info), 0);
  // Only the owner's read and write bits may be set.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(EventHistoryTest, KeepsTheNewestEventsInOrder) {
  OstrelClearEventHistory();
  int told = 0;
  OstrelSetJournalListeners([&](const OstrelEventRecord&) { ++told; }, nullptr);
  // Two events more than the extent push out the two oldest, user0 and user1, so the front must be
  // user2. The listener still hears all of them.
  for (size_t i = 0; i < kOstrelEventHistoryExtent + 2; ++i) {
    OstrelRecordServerEvent("S1", 23, "user_created", "user" + std::to_string(i));
  }
  OstrelSetJournalListeners(nullptr, nullptr);
  std::vector<OstrelEventRecord> history = OstrelEventHistory();
  ASSERT_EQ(history.size(), kOstrelEventHistoryExtent);
  EXPECT_EQ(history.front().text, "user2");
  EXPECT_EQ(history.back().server, "S1");
  EXPECT_EQ(history.back().event, "user_created");
  EXPECT_EQ(told, static_cast<int>(kOstrelEventHistoryExtent + 2));
  OstrelClearEventHistory();
}

}  // namespace
