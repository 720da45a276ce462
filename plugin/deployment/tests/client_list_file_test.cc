// The client list file and the deployment request, without a server.
#include "plugin/deployment/client_list_file.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "plugin/deployment/aci_request.h"
#include "tests/support/temp_prefix.h"

namespace deployment {
namespace {

TEST(ClientListFile, EmailModeShowsTheFirstTwoFieldsSwappedAndWritesThemBack) {
  std::string text = "alice,alice@example.com,PC1,boss\r\nbob,bob@example.com";
  ClientRows rows = ParseClientList(text, kSendByEmail);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"alice@example.com", "alice", "PC1", "boss"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"bob@example.com", "bob"}));
  EXPECT_EQ(FormatClientList(rows, kSendByEmail), text) << "the file keeps its field order";
}

TEST(ClientListFile, OtherModesSkipTheLeadingFieldAndWriteItBack) {
  for (int method : {kStoreInFolder, kInstallDirectly}) {
    // In these modes every line starts with an empty field that parsing drops. "\n", "\r" and
    // "\r\n" all end a line, so this text holds three rows, and the sixth field "w" of the last
    // line is cut off.
    ClientRows rows = ParseClientList(",PC1,alice\n,PC2\r,PC3,x,y,z,w", method);
    ASSERT_EQ(rows.size(), 3u) << method;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"PC1", "alice"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"PC3", "x", "y", "z"})) << "four columns at most";
    // Formatting puts the leading comma back and joins rows with "\r\n", with no line break after
    // the last row.
    EXPECT_EQ(FormatClientList({{"PC1", "alice"}, {"PC2"}}, method), ",PC1,alice\r\n,PC2");
  }
}

TEST(ClientListFile, RowsWithEmptyLastColumnsHaveNoTrailingCommasAndEmptyRowsNoLine) {
  struct Case {
    int method;
    ClientRows rows;
    const char* text;
  };
  // Empty trailing columns are trimmed and a row with nothing left writes no line. In e-mail mode
  // the swap happens first: {"", "bob", "", ""} becomes "bob,", and trimming leaves "bob". A lone
  // empty row gives "".
  const Case kCases[] = {
      {kStoreInFolder, {{"PC1", "", ""}, {"", "", ""}, {"PC2", "u", ""}}, ",PC1\r\n,PC2,u"},
      {kSendByEmail, {{"a@x", "alice", "", ""}, {"", "", "", ""}}, "alice,a@x"},
      {kSendByEmail, {{"", "bob", "", ""}}, "bob"},
      {kInstallDirectly, {{"", "", "", ""}}, ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(FormatClientList(c.rows, c.method), c.text);
}

TEST(ClientListFile, WrittenInTheAnsiCodePageAndReadBack) {
  qorv::testing::TempPrefix prefix("client_list");
  ASSERT_TRUE(prefix.ok());
  // Fixes the process locale to UTF-8, the encoding the test's literals use, whatever the
  // environment set.
  setenv("LC_ALL", "en_US.UTF-8", 1);
  std::string path = (prefix.path() / "clients.aci").string();
  ClientListError error;
  ASSERT_TRUE(WriteClientListFile(path, kStoreInFolder, {{"PC-\xC3\xA9t\xC3\xA9", "Zo\xC3\xAB"}},
                                  error))
      << error.text;
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // Each two-byte UTF-8 letter of the input is stored as a single byte in the file.
  EXPECT_EQ(bytes.str(), ",PC-\xE9t\xE9,Zo\xEB") << "code page 1252, one byte a letter";
  ClientRows rows;
  ASSERT_TRUE(ReadClientListFile(path, kStoreInFolder, rows, error)) << error.text;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "PC-\xC3\xA9t\xC3\xA9");

  // A missing file is created empty by reading; a folder cannot be written.
  std::string missing = (prefix.path() / "new.aci").string();
  ASSERT_TRUE(ReadClientListFile(missing, kStoreInFolder, rows, error));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(std::ifstream(missing).good());
  EXPECT_FALSE(WriteClientListFile(prefix.path().string(), kStoreInFolder, {{"x"}}, error));
  EXPECT_EQ(error.caption, "Open file");
  EXPECT_FALSE(error.text.empty());
  // Reading cannot create a file whose folder does not exist, so it fails with the "Create File"
  // caption, not the "Open file" caption of the failed write.
  EXPECT_FALSE(ReadClientListFile((prefix.path() / "no" / "such.aci").string(), kStoreInFolder,
                                  rows, error));
  EXPECT_EQ(error.caption, "Create File");
}

TEST(DeploymentRequest, InstallationFlagsFollowTheKindAndOptionA) {
  struct Case {
    int kind;
    bool optionA;
    int flags;
  };
  // Option A adds 4 only for kind 0 (2 becomes 6). Kind 1 gives 1 either way.
  const Case kCases[] = {{0, true, 6}, {0, false, 2}, {1, true, 1}, {1, false, 1}};
  for (const Case& c : kCases) {
    WizardAnswers a;
    a.installKind = c.kind;
    a.optionA = c.optionA;
    EXPECT_EQ(BuildDeploymentRequest(a).installFlags, c.flags) << c.kind << " " << c.optionA;
  }
}

// In e-mail mode the typed store folder is ignored. Attach delivery (0) sends an empty folder with
// store flag 1, and link delivery (1) sends the shared folder with store flag 0.
TEST(DeploymentRequest, DeliveryDecidesTheStoreFolderAndFlag) {
  WizardAnswers a;
  a.method = kSendByEmail;
  a.storeFolder = "C:\\temp";
  a.sharedFolder = "\\\\srv\\share\\";
  a.delivery = 0;
  SFCDeploymentRequest attach = BuildDeploymentRequest(a);
  EXPECT_EQ(attach.storeFolder, "");
  EXPECT_EQ(attach.storeFlag, 1);
  a.delivery = 1;
  SFCDeploymentRequest link = BuildDeploymentRequest(a);
  EXPECT_EQ(link.storeFolder, "\\\\srv\\share\\");
  EXPECT_EQ(link.storeFlag, 0);

  // Starts from fresh answers so the e-mail fields set above do not carry into the direct-install
  // case.
  a = WizardAnswers();
  a.method = kInstallDirectly;
  a.storeFolder = "C:\\temp";
  SFCDeploymentRequest direct = BuildDeploymentRequest(a);
  EXPECT_EQ(direct.storeFolder, "C:\\temp") << "sent although no page showed it";
  EXPECT_EQ(direct.installDirectly, 1);
  EXPECT_EQ(direct.storeInFolder, 0);
}

TEST(DeploymentRequest, DefaultFoldersPortAndOptionBits) {
  WizardAnswers a;
  a.installFolder = "C:\\Inst";
  a.dataFolder = "C:\\Data";
  a.useDefaultInstall = true;
  a.useDefaultData = false;
  a.useServerDomain = true;
  a.optionB = true;
  a.mailTransport = 0;
  a.smtpPort = "abc";
  SFCDeploymentRequest r = BuildDeploymentRequest(a);
  EXPECT_EQ(r.clientInstallDir, "");
  EXPECT_EQ(r.clientDataDir, "C:\\Data");
  // The two options set above combine to 0x28. A default-install answer empties the install folder
  // while the data folder passes through. Mail transport 0 selects MAPI. "abc" and a value too
  // large for a port both become port 0.
  EXPECT_EQ(r.optionBits, 0x28);
  EXPECT_EQ(r.useMapi, 1);
  EXPECT_EQ(r.smtpPort, 0);
  // The default method of fresh answers yields storeInFolder 1.
  EXPECT_EQ(r.storeInFolder, 1);
  EXPECT_EQ(r.f8, 0);
  EXPECT_EQ(r.f9, 0);
  EXPECT_EQ(PortNumber("2525"), 2525);
  EXPECT_EQ(PortNumber("99999999999"), 0);
}

}  // namespace
}  // namespace deployment
