// CPropSheet on the scripted front end against a QorvServer: the data options sheet
// reads and stores the server's values, and the client installer wizard builds
// packages that the server writes, with the values the pages gave.
#include "plugin/deployment/prop_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "peers/console/host/console.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/message_box.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/deployment/aci_pages.h"
#include "plugin/deployment/aci_progress.h"
#include "plugin/framework/plugin_settings.h"
#include "plugin/testsupport/sample_server.h"
#include "plugin/serverconfig/data_options_pages.h"
#include "transport/nqrpc.h"

namespace plugin_test {
namespace {

namespace fs = std::filesystem;

// Valid only for windows that are property sheets: the static cast does not check the type.
COstrelPropertySheet& AsSheet(OstrelWindow& window) {
  return static_cast<COstrelPropertySheet&>(window);
}

// Each test gets a plugin server, a 20 ms progress poll and the plug-in's resource stack. TearDown
// removes that stack before the base fixture tears down, the reverse of SetUp.
class PropSheetTest : public PluginServerFixture {
 protected:
  void SetUp() override {
    PluginServerFixture::SetUp();
    // If the base fixture failed fatally, no stack is pushed on a half-built fixture.
    if (HasFatalFailure()) return;
    CPropSheet::SetPollIntervalForTesting(20);
    resources_.emplace(Settings().resources);
  }
  void TearDown() override {
    resources_.reset();
    PluginServerFixture::TearDown();
  }

  // Initialised from the fixture's host when the test object is built, so scripts can be queued
  // before any sheet opens.
  OstrelScriptedFrontend& frontend_ = host.Frontend();
  std::optional<OstrelResourceStack> resources_;

  // Opens the data options sheet with `script`; returns the sheet's result.
  int RunDataOptions(OstrelScriptedFrontend::WindowScript script) {
    // The script runs when the next window opens, which is the sheet built below. DoModal returns
    // once the script has pressed a button.
    frontend_.Expect(std::move(script));
    CPropSheet sheet(kPropSheetDataOptions, server, "Data Protection Options");
    return sheet.DoModal();
  }

  // Answers the progress dialog: once the build has ended, its messages are kept
  // and its button pressed.
  void ExpectProgressToTheEnd() {
    // The progress dialog is modal, so the script cannot block waiting for the build. Instead it
    // re-posts a check to the UI loop until the dialog reports Finished. The lambda holds its own
    // shared pointer so each post can run it again.
    frontend_.Expect([this](OstrelWindow& window) {
      auto* progress = dynamic_cast<CACIProgress*>(&window);
      ASSERT_NE(progress, nullptr);
      auto check = std::make_shared<std::function<void()>>();
      *check = [this, progress, check] {
        // Stops polling if the dialog has already closed by some other path.
        if (!progress->IsOpen()) return;
        if (!progress->Finished()) {
          OstrelConsole::CurrentLoop()->Post(*check);
          return;
        }
        // The messages and the bar are read before the press, because a press on a finished build
        // ends the dialog.
        progressLines = progress->Control(IDC_ACI_PROGRESS_MESSAGES)->items;
        progressBar = progress->GetText(IDC_ACI_PROGRESS_BAR);
        progress->UserPress(IDC_ACI_PROGRESS_BUTTON);
        *check = nullptr;  // ends the cycle of the shared pointer
      };
      (*check)();
    });
  }

  // The package files the server wrote, by client name, as "Key=Value" maps.
  std::map<std::string, std::map<std::string, std::string>> Packages() {
    std::map<std::string, std::map<std::string, std::string>> packages;
    std::error_code ec;
    // The error code swallows a missing Packages folder, so a build that wrote nothing yields an
    // empty map (as the cancel test expects). Files are keyed by name without extension.
    for (const auto& entry : fs::recursive_directory_iterator(DataDir() / "Packages", ec)) {
      if (entry.path().extension() != ".pkg") continue;
      std::ifstream in(entry.path());
      std::string line;
      auto& values = packages[entry.path().stem().string()];
      while (std::getline(in, line)) {
        // Package lines may end in "\r\n". The value is split at the first '='; lines without one
        // are skipped, and a repeated key keeps its last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
      }
    }
    return packages;
  }

  std::string WriteList(const std::string& name, const std::string& text) {
    fs::path path = prefix_->path() / name;
    // Written in binary so the "\r\n" endings reach the file exactly as the test gives them.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // Filled by ExpectProgressToTheEnd and read after DoModal returns.
  std::vector<std::string> progressLines;
  std::string progressBar;
};

// ---- Data options

TEST_F(PropSheetTest, SizeLimitIsShownInTheLargestUnitThatDividesIt) {
  struct Case {
    const char* stored;
    int value, unit;
  };
  // The stored byte count is shown in the largest unit that divides it. 3145728 is 3 × 1048576,
  // giving 3 in unit 2. 3072 is 3 × 1024, giving 3 in unit 1. 3000 divides by neither, so it stays
  // 3000 in unit 0.
  const Case kCases[] = {{"3145728", 3, 2}, {"3072", 3, 1}, {"3000", 3000, 0}};
  for (const Case& c : kCases) {
    // The fields are first value, size limit in bytes, day set, hour and minute, the order read
    // back as growth.first to growth.minute below.
    ASSERT_EQ(server->SetDataGrowthScheduleAndFilter({"30", c.stored, "65", "8", "5"}), 1);
    int value = -1, unit = -1;
    bool days[7] = {};
    std::string time;
    EXPECT_EQ(RunDataOptions([&](OstrelWindow& window) {
                COstrelPropertyPage* growth = AsSheet(window).Page(1);
                value = growth->GetNumber(IDC_DG_SIZE, -1);
                unit = growth->GetNumber(IDC_DG_UNIT, -1);
                for (int i = 0; i < 7; ++i) days[i] = growth->GetCheck(IDC_DG_DAY_FIRST + i);
                time = growth->GetText(IDC_DG_TIME);
                // Cancel stores nothing, so the next loop pass sees only the value set just above.
                AsSheet(window).UserButton(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(value, c.value) << c.stored;
    EXPECT_EQ(unit, c.unit) << c.stored;
    EXPECT_EQ(std::vector<bool>(days, days + 7),
              (std::vector<bool>{true, false, false, false, false, false, true}))
        << "day set 65: the first and the seventh day";
    EXPECT_EQ(time, "08:05");
  }
}

// Pages correct input as it is typed. A first value of 5 is raised to 7, and 20 in the smallest
// unit is raised to 1000. The characters '%' and '\' are removed from a media name. OK then stores
// everything on the server.
TEST_F(PropSheetTest, DataOptionsAreCorrectedAsTypedAndStoredOnOk) {
  ASSERT_EQ(server->SetDataProtectionSecurityData({"TAPE1", "dom", "pw", "acct", "lpw"}), 1);
  ASSERT_EQ(server->SetDataGrowthScheduleAndFilter({"30", "1048576", "65", "8", "0"}), 1);
  std::vector<std::string> tapeServers;
  std::string firstValue, sizeInBytes, mediaName;
  EXPECT_EQ(RunDataOptions([&](OstrelWindow& window) {
              COstrelPropertySheet& sheet = AsSheet(window);
              ASSERT_EQ(sheet.PageCount(), 3u);
              COstrelPropertyPage* protection = sheet.Page(0);
              tapeServers = protection->Control(IDC_DP_TAPE_SERVER)->items;
              EXPECT_EQ(protection->GetText(IDC_DP_TAPE_SERVER), "TAPE1");
              protection->UserSetText(IDC_DP_TAPE_SERVER, "TAPE2");

              COstrelPropertyPage* growth = sheet.Page(1);
              growth->UserSetText(IDC_DG_FIRST_VALUE, "5");
              firstValue = growth->GetText(IDC_DG_FIRST_VALUE);
              growth->UserSetText(IDC_DG_FIRST_VALUE, "12");
              growth->UserSetText(IDC_DG_UNIT, "0");
              growth->UserSetText(IDC_DG_SIZE, "20");
              sizeInBytes = growth->GetText(IDC_DG_SIZE);
              growth->UserSetText(IDC_DG_UNIT, "2");
              growth->UserSetText(IDC_DG_SIZE, "5");
              // Checks the second day. The stored day set changes from "65" to "67".
              growth->UserSetText(IDC_DG_DAY_FIRST + 1, "1");
              growth->UserSetText(IDC_DG_TIME, "22:30");

              COstrelPropertyPage* media = sheet.Page(2);
              media->UserSetText(IDC_MEDIA_FIRST, "tape%set\\one");
              mediaName = media->GetText(IDC_MEDIA_FIRST);
              media->UserSetText(IDC_MEDIA_SECOND, "pool-of-eighteen-chars-and-more");
              EXPECT_TRUE(sheet.UserButton(IDOK));
            }),
            IDOK);
  EXPECT_EQ(firstValue, "7") << "5 typed into the first value";
  EXPECT_EQ(sizeInBytes, "1000") << "the smallest unit holds at least 1000";
  EXPECT_EQ(mediaName, "tapesetone");
  EXPECT_NE(std::find(tapeServers.begin(), tapeServers.end(), "TAPE1"), tapeServers.end());

  // A second connection reads the values back, proving OK sent them to the server. The local
  // password, never touched, keeps "lpw".
  SFCServer* second = Connect(server_, "localhost");
  ASSERT_NE(second, nullptr);
  SFCDataProtection protection;
  ASSERT_EQ(second->GetDataProtectionSecurityData(protection), 1);
  EXPECT_EQ(protection.tapeServer, "TAPE2");
  EXPECT_EQ(protection.localPassword, "lpw");
  SFCDataGrowth growth;
  ASSERT_EQ(second->GetDataGrowthScheduleAndFilter(growth), 1);
  EXPECT_EQ(growth.first, "12");
  // 5 in unit 2 is stored as 5 × 1048576 bytes.
  EXPECT_EQ(growth.sizeLimit, std::to_string(5 * 1048576));
  EXPECT_EQ(growth.days, "67");
  EXPECT_EQ(growth.hour, "22");
  EXPECT_EQ(growth.minute, "30");
  SFCMediaManagement media;
  ASSERT_EQ(second->GetMediaManagementOptions(media), 1);
  // The media names are stored upper-case, and the second is cut to 18 characters.
  EXPECT_EQ(media.first, "TAPESETONE");
  EXPECT_EQ(media.second, "POOL-OF-EIGHTEEN-C");
}

// ---- Client installer wizard

TEST_F(PropSheetTest, StoreMethodRunsToTheEndAndRemembersItsAnswers) {
  // QORV_EMAILFILE points the wizard at this list, which it reads on the client page and rewrites
  // when leaving it.
  std::string list = WriteList("clients.aci", ",PC-ONE,alice\r\n");
  OstrelWriteProfileString("CALVARA", "QORV_EMAILFILE", list);
  std::string remoteFolder;
  ASSERT_EQ(server->GetRemoteFolder(remoteFolder), 1);

  frontend_.Expect([&](OstrelWindow& window) {
    COstrelPropertySheet& sheet = AsSheet(window);
    ASSERT_EQ(sheet.PageCount(), 4u);
    EXPECT_FALSE(sheet.BackEnabled());
    EXPECT_TRUE(sheet.NextEnabled());
    sheet.Page(0)->UserSetText(IDC_ACI_METHOD, "0");
    ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    // Choosing method 0 appends the store-locally page, so the sheet grows from four to five
    // pages.
    ASSERT_EQ(sheet.PageCount(), 5u) << "the store-locally page follows";
    COstrelPropertyPage* clients = sheet.Page(1);
    ASSERT_EQ(clients->Control(IDC_ACI_CLIENTS)->rows.size(), 1u) << "read from the file";
    clients->UserSetText(IDC_ACI_NEW_CLIENT, "PC-TWO,bob");
    clients->UserPress(IDC_ACI_ADD);
    ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));  // writes the list
    EXPECT_TRUE(sheet.BackEnabled());
    ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    EXPECT_TRUE(sheet.NextEnabled()) << "the configuration page is not the last";
    EXPECT_FALSE(sheet.FinishEnabled());
    ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    COstrelPropertyPage* store = sheet.Page(4);
    EXPECT_EQ(store->GetText(IDC_ACI_STORE_FOLDER), "C:\\temp");
    EXPECT_TRUE(sheet.FinishEnabled());
    store->UserSetText(IDC_ACI_STORE_FOLDER, "");
    // With an empty store folder, Back is the only way on. The server-folder button then fills in
    // the server's remote folder.
    EXPECT_FALSE(sheet.FinishEnabled()) << "an empty folder leaves Back only";
    EXPECT_FALSE(sheet.NextEnabled());
    store->UserPress(IDC_ACI_SERVER_FOLDER);
    EXPECT_EQ(store->GetText(IDC_ACI_STORE_FOLDER), remoteFolder);
    EXPECT_TRUE(sheet.UserButton(ID_WIZFINISH));
  });
  ExpectProgressToTheEnd();
  CPropSheet wizard(kPropSheetClientInstaller, server, "Client Installer");
  EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);

  std::ifstream written(list, std::ios::binary);
  std::stringstream text;
  text << written.rdbuf();
  // The list is rewritten with the added client. The original trailing "\r\n" is not kept because
  // formatting ends without a line break.
  EXPECT_EQ(text.str(), ",PC-ONE,alice\r\n,PC-TWO,bob");
  EXPECT_EQ(progressBar, "100");
  ASSERT_FALSE(progressLines.empty());
  EXPECT_NE(progressLines.back().find("2 packages written"), std::string::npos)
      << progressLines.back();

  auto packages = Packages();
  ASSERT_EQ(packages.size(), 2u);
  std::map<std::string, std::string>& pc1 = packages["PC-ONE"];
  // These values come from the pages' defaults, apart from the chosen folder. InstallFlags 6 is
  // kind 0 with option A.
  EXPECT_EQ(pc1["LocalStorage"], "1");
  EXPECT_EQ(pc1["StoreFolder"], remoteFolder);
  EXPECT_EQ(pc1["InstallFlags"], "6");
  EXPECT_EQ(pc1["ClientInstallDir"], "") << "the default folder is sent empty";
  EXPECT_EQ(pc1["SmtpPort"], "25");
  EXPECT_EQ(pc1["DirectInstall"], "0");

  // Only the store method remembers the folder in QORV_PATH. QORV_UNCNAME is left unwritten, so
  // the default "none" comes back.
  EXPECT_EQ(OstrelGetProfileString("CALVARA", "QORV_PATH", ""), remoteFolder);
  EXPECT_EQ(OstrelGetProfileString("CALVARA", "QORV_CONF", ""), pc1["Configuration"]);
  EXPECT_EQ(OstrelGetProfileString("CALVARA", "QORV_UNCNAME", "none"), "none")
      << "written only for link delivery";
}

TEST_F(PropSheetTest, EmailLinkDeliverySendsTheSharedFolderAndPortAbcAsZero) {
  std::string list = WriteList("mail.aci", "alice,alice@example.com\r\n");
  OstrelWriteProfileString("CALVARA", "QORV_EMAILFILE", list);
  // A remembered port that is not a number reaches the request as port 0.
  OstrelWriteProfileString("CALVARA", "QORV_PORT", "abc");
  std::string body;
  std::vector<std::string> firstRow;
  frontend_.Expect([&](OstrelWindow& window) {
    COstrelPropertySheet& sheet = AsSheet(window);
    sheet.Page(0)->UserSetText(IDC_ACI_METHOD, "1");
    ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    // E-mail adds the address and message pages, for six pages in all.
    ASSERT_EQ(sheet.PageCount(), 6u);
    firstRow = sheet.Page(1)->Control(IDC_ACI_CLIENTS)->rows.at(0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    COstrelPropertyPage* address = sheet.Page(4);
    // The shared folder is enabled only for link delivery (1).
    EXPECT_FALSE(address->Control(IDC_ACI_SHARED_FOLDER)->enabled);
    address->UserSetText(IDC_ACI_DELIVERY, "1");
    EXPECT_TRUE(address->Control(IDC_ACI_SHARED_FOLDER)->enabled);
    address->UserSetText(IDC_ACI_SHARED_FOLDER, "\\\\srv\\share");
    ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    EXPECT_TRUE(sheet.FinishEnabled());
    body = sheet.Page(5)->GetText(IDC_ACI_BODY);
    sheet.Page(5)->UserSetText(IDC_ACI_SUBJECT, "Your backup client");
    EXPECT_TRUE(sheet.UserButton(ID_WIZFINISH));
  });
  ExpectProgressToTheEnd();
  CPropSheet wizard(kPropSheetClientInstaller, server, "Client Installer");
  EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);

  EXPECT_EQ(firstRow, (std::vector<std::string>{"alice@example.com", "alice"}));
  // The message body quotes the shared folder with a backslash added.
  EXPECT_NE(body.find("<\\\\srv\\share\\<username>\\QorvCSetup.exe>"), std::string::npos) << body;
  auto packages = Packages();
  ASSERT_EQ(packages.count("alice"), 1u);
  std::map<std::string, std::string>& alice = packages["alice"];
  EXPECT_EQ(alice["StoreFolder"], "\\\\srv\\share\\");
  // Link delivery's store flag 0 reaches the package as Compress.
  EXPECT_EQ(alice["Compress"], "0") << "the store flag of link delivery";
  EXPECT_EQ(alice["SmtpPort"], "0") << "\"abc\" is no number";
  EXPECT_EQ(alice["LocalStorage"], "0");
  EXPECT_EQ(alice["Subject"], "Your backup client");
  EXPECT_EQ(OstrelGetProfileString("CALVARA", "QORV_UNCNAME", ""), "\\\\srv\\share\\");
}

TEST_F(PropSheetTest, DirectInstallEndsOnTheConfigurationPageAndStillSendsTheStoreFolder) {
  std::string list = WriteList("direct.aci", ",PC-NINE\r\n");
  OstrelWriteProfileString("CALVARA", "QORV_EMAILFILE", list);
  bool kindEnabled = true;
  frontend_.Expect([&](OstrelWindow& window) {
    COstrelPropertySheet& sheet = AsSheet(window);
    sheet.Page(0)->UserSetText(IDC_ACI_METHOD, "2");
    ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    // Direct install adds no pages, so the configuration page is the last: Next turns off and
    // Finish turns on there.
    ASSERT_EQ(sheet.PageCount(), 4u) << "no store-locally and no e-mail pages";
    ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    // The install kind cannot be chosen when installing directly.
    kindEnabled = sheet.Page(2)->Control(IDC_ACI_INSTALL_KIND)->enabled;
    ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    EXPECT_FALSE(sheet.NextEnabled());
    EXPECT_TRUE(sheet.FinishEnabled());
    EXPECT_TRUE(sheet.UserButton(ID_WIZFINISH));
  });
  ExpectProgressToTheEnd();
  CPropSheet wizard(kPropSheetClientInstaller, server, "Client Installer");
  EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
  EXPECT_FALSE(kindEnabled);
  auto packages = Packages();
  ASSERT_EQ(packages.count("PC-NINE"), 1u);
  EXPECT_EQ(packages["PC-NINE"]["DirectInstall"], "1");
  // The preset store folder still reaches the package, although no page of this method showed it.
  EXPECT_EQ(packages["PC-NINE"]["StoreFolder"], "C:\\temp");
  EXPECT_EQ(OstrelGetProfileString("CALVARA", "QORV_PATH", "unset"), "unset")
      << "the store folder is remembered for the store method only";
}

TEST_F(PropSheetTest, ConfigurationPageOffersAConfigurationMadeMeanwhile) {
  // The server's list of configurations is read before the new one exists, as when the
  // configurations were shown before the wizard was opened.
  ASSERT_EQ(server->GetUserConfigurations()->Refresh(), 1);
  SFCUserConfiguration made(server->GetConid(), "Made Meanwhile");
  ASSERT_EQ(made.Save(), 1) << SFCObject::GetLastError();

  std::vector<std::string> offered;
  frontend_.Expect([&](OstrelWindow& window) {
    COstrelPropertySheet& sheet = AsSheet(window);
    sheet.Page(0)->UserSetText(IDC_ACI_METHOD, "2");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    offered = sheet.Page(3)->Control(IDC_ACI_CONFIGURATION)->items;
    sheet.UserButton(IDCANCEL);
  });
  CPropSheet wizard(kPropSheetClientInstaller, server, "Client Installer");
  EXPECT_EQ(wizard.DoModal(), IDCANCEL);
  EXPECT_NE(std::find(offered.begin(), offered.end(), "Made Meanwhile"), offered.end());
  EXPECT_NE(std::find(offered.begin(), offered.end(), "Laptops"), offered.end());
  // The unassigned configuration is never offered.
  EXPECT_EQ(std::find(offered.begin(), offered.end(),
                      SFCUserConfigurations::GetNameOfUnassignedConfig()),
            offered.end());
}

TEST_F(PropSheetTest, RefusedRequestShowsTheServersTextAndNoProgress) {
  // An empty client list makes the server refuse the request. Its text appears in a message box,
  // and no progress dialog opens.
  std::string list = WriteList("empty.aci", "");
  OstrelWriteProfileString("CALVARA", "QORV_EMAILFILE", list);
  frontend_.Expect([&](OstrelWindow& window) {
    COstrelPropertySheet& sheet = AsSheet(window);
    sheet.Page(0)->UserSetText(IDC_ACI_METHOD, "2");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    EXPECT_TRUE(sheet.UserButton(ID_WIZFINISH));
  });
  frontend_.Expect(OstrelScriptedFrontend::AnswerMessageBox(IDOK));
  CPropSheet wizard(kPropSheetClientInstaller, server, "Client Installer");
  // The sheet's result is still Finish, because the refusal comes after the sheet has closed.
  EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
  EXPECT_NE(frontend_.LastMessage().find("no clients"), std::string::npos)
      << frontend_.LastMessage();
  for (const std::string& line : frontend_.Log()) {
    EXPECT_EQ(line.find("open progress"), std::string::npos) << line;
    EXPECT_EQ(line.find("open dialog"), std::string::npos) << line;
  }
  // Both queued scripts, the sheet and the message box, were used.
  EXPECT_FALSE(frontend_.ScriptsLeft());
}

TEST_F(PropSheetTest, ProgressButtonCancelsARunningBuild) {
  std::string list = WriteList("cancel.aci", ",PC-A\r\n,PC-B\r\n");
  OstrelWriteProfileString("CALVARA", "QORV_EMAILFILE", list);
  // Package processing stopped: the build waits until it is cancelled.
  ASSERT_EQ(nqrCall(server->GetDescriptor(), "nqsFreeze", nullptr), 1);
  frontend_.Expect([&](OstrelWindow& window) {
    COstrelPropertySheet& sheet = AsSheet(window);
    sheet.Page(0)->UserSetText(IDC_ACI_METHOD, "2");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sheet.UserButton(ID_WIZNEXT));
    EXPECT_TRUE(sheet.UserButton(ID_WIZFINISH));
  });
  bool finishedWhenPressed = true;
  frontend_.Expect([&](OstrelWindow& window) {
    auto* progress = dynamic_cast<CACIProgress*>(&window);
    ASSERT_NE(progress, nullptr);
    finishedWhenPressed = progress->Finished();
    progress->UserPress(IDC_ACI_PROGRESS_BUTTON);
    EXPECT_TRUE(progress->IsOpen()) << "a press while the build runs only asks to cancel";
  });
  CPropSheet wizard(kPropSheetClientInstaller, server, "Client Installer");
  EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
  EXPECT_FALSE(finishedWhenPressed);
  EXPECT_TRUE(Packages().empty());
  // Unfreezes the shared server so later tests can build packages.
  nqrCall(server->GetDescriptor(), "nqsUnFreeze", nullptr);
}

}  // namespace
}  // namespace plugin_test
