/*
 * Builds and runs a property sheet for either the data options pages or the client installer
 * wizard. For the wizard it carries the whole run: it presets page controls from the profile,
 * saves them back after OK or Finish, gathers them into WizardAnswers, sends the deployment
 * request and polls its progress in a modeless dialog. The sheet owns the pages through unique
 * pointers and links them to each other before adding them. Waits between polls keep the UI loop
 * pumped, so the dialogs stay responsive.
 */
#include "plugin/deployment/prop_sheet.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "peers/console/host/console.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/ui_queue.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/deployment/aci_pages.h"
#include "plugin/deployment/aci_progress.h"
#include "plugin/serverconfig/data_options_pages.h"

namespace {

// The profile section under which every wizard setting is read and written.
constexpr const char* kSection = "CALVARA";
// Milliseconds between progress polls; only SetPollIntervalForTesting changes it.
int g_pollIntervalMs = 500;

// Waits `ms` while the UI thread's pending messages keep being handled. False when
// the console is shutting down.
bool WaitResponsive(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  OstrelUiLoop* loop = OstrelConsole::CurrentLoop();
  while (std::chrono::steady_clock::now() < until) {
    if (loop != nullptr) {
      loop->PumpPending();
      if (loop->Quitting()) return false;
    }
    // Sleeps in slices of at most 20 ms, so a 500 ms wait pumps pending messages about 25 times
    // and ends at most one slice late.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
  }
  return true;
}

}  // namespace

void CPropSheet::SetPollIntervalForTesting(int milliseconds) { g_pollIntervalMs = milliseconds; }

CPropSheet::CPropSheet(int mode, SFCServer* server, const std::string& caption, void*, unsigned,
                       int watermark, void*, int header)
    : COstrelPropertySheet(caption),
      mode_(mode),
      server_(server),
      watermark_(watermark),
      header_(header) {
  // Any mode other than the client installer gets the data options pages.
  if (mode_ == kPropSheetClientInstaller) {
    BuildClientInstaller();
  } else {
    BuildDataOptions();
  }
}

// These constructors build no pages.
CPropSheet::CPropSheet(int captionId, void*, unsigned)
    : COstrelPropertySheet(OstrelLoadString(captionId)) {}

CPropSheet::CPropSheet(const std::string& caption, void*, unsigned)
    : COstrelPropertySheet(caption) {}

// The pages go before the base sheet, which must not touch them any more.
CPropSheet::~CPropSheet() {
  while (PageCount() > 0) RemovePage(0);
}

void CPropSheet::BuildDataOptions() {
  dataProtection_ = std::make_unique<CDataProtectionOptions>(server_);
  dataGrowth_ = std::make_unique<CDataGrowthOptions>(server_);
  media_ = std::make_unique<CMediaOptions>(server_);
  AddPage(dataProtection_.get());
  AddPage(dataGrowth_.get());
  AddPage(media_.get());
}

void CPropSheet::BuildClientInstaller() {
  // All eight pages are made now, so their controls exist for PresettingsToDialogs and Answers
  // even if the user never reaches them. Only the first four are added here.
  SetWizardMode();
  method_ = std::make_unique<CACIDeployMethod>();
  clientList_ = std::make_unique<CACIClientList>(server_);
  instOptions_ = std::make_unique<CACIInstOptions>(server_);
  configuration_ = std::make_unique<CACIConfiguration>(server_);
  emailAddress_ = std::make_unique<CACIEmailAddress>();
  emailMessage_ = std::make_unique<CACIEmailMessage>();
  storeLocally_ = std::make_unique<CACIStoreLocally>(server_);
  directInstall_ = std::make_unique<CACIDirectInstall>();

  // The method page reaches the later pages through these pointers. They stay valid because the
  // sheet owns every page for its whole lifetime.
  method_->clientList = clientList_.get();
  method_->instOptions = instOptions_.get();
  method_->configuration = configuration_.get();
  method_->emailAddress = emailAddress_.get();
  method_->emailMessage = emailMessage_.get();
  method_->storeLocally = storeLocally_.get();
  configuration_->instOptions = instOptions_.get();
  emailMessage_->emailAddress = emailAddress_.get();

  AddPage(method_.get());
  AddPage(clientList_.get());
  AddPage(instOptions_.get());
  AddPage(configuration_.get());
}

int CPropSheet::DoModal() {
  // Presetting runs before the sheet opens, when the page controls already exist.
  if (mode_ == kPropSheetClientInstaller) PresettingsToDialogs();
  int result = COstrelPropertySheet::DoModal();
  if ((result == IDOK || result == ID_WIZFINISH) && mode_ == kPropSheetClientInstaller) {
    // Settings are saved before the server call, so they are remembered even when the server
    // refuses.
    SaveInputToRegistry();
    DoACICallServer();
  }
  return result;
}

void CPropSheet::PresettingsToDialogs() {
  if (mode_ != kPropSheetClientInstaller) return;
  // A missing key reads as "" or 0; for QORV_MAPI, 0 selects MAPI.
  auto text = [](const char* key) { return OstrelGetProfileString(kSection, key, ""); };
  auto number = [](const char* key) { return OstrelGetProfileInt(kSection, key, 0); };
  clientList_->SetFile(text("QORV_EMAILFILE"));
  configuration_->remembered = text("QORV_CONF");
  if (number("QORV_PROTECT") != 0) configuration_->SetCheck(IDC_ACI_PROTECT, true);
  emailAddress_->SetNumber(IDC_ACI_TRANSPORT, number("QORV_MAPI"));
  // An empty stored port leaves the field as the page made it, rather than blanking it.
  if (!text("QORV_PORT").empty()) emailAddress_->SetText(IDC_ACI_SMTP_PORT, text("QORV_PORT"));
  emailAddress_->SetText(IDC_ACI_SMTP_SERVER, text("QORV_SMTP"));
  emailAddress_->SetText(IDC_ACI_SHARED_FOLDER, text("QORV_UNCNAME"));
  emailMessage_->SetCheck(IDC_ACI_RECEIPT, number("QORV_GETRECEIPT") != 0);
  emailMessage_->SetText(IDC_ACI_SENDER, text("QORV_FROMADDRESS"));
  emailMessage_->SetText(IDC_ACI_BODY, text("QORV_BODY"));
  emailMessage_->SetText(IDC_ACI_SUBJECT, text("QORV_SUBJECT"));
  if (!text("QORV_INSTFOLDER").empty()) {
    instOptions_->SetText(IDC_ACI_INSTALL_FOLDER, text("QORV_INSTFOLDER"));
  }
  if (!text("QORV_INSTDATA").empty()) {
    instOptions_->SetText(IDC_ACI_DATA_FOLDER, text("QORV_INSTDATA"));
  }
  std::string path = text("QORV_PATH");
  // Without a stored path the store folder starts as "C:\temp".
  storeLocally_->SetText(IDC_ACI_STORE_FOLDER, path.empty() ? "C:\\temp" : path);
}

void CPropSheet::SaveInputToRegistry() {
  if (mode_ != kPropSheetClientInstaller) return;
  deployment::WizardAnswers a = Answers();
  OstrelWriteProfileString(kSection, "QORV_EMAILFILE", a.clientListFile);
  OstrelWriteProfileString(kSection, "QORV_CONF", a.configuration);
  OstrelWriteProfileInt(kSection, "QORV_PROTECT", a.protectUsers ? 1 : 0);
  OstrelWriteProfileInt(kSection, "QORV_MAPI", a.mailTransport);
  OstrelWriteProfileString(kSection, "QORV_PORT", a.smtpPort);
  OstrelWriteProfileString(kSection, "QORV_SMTP", a.smtpServer);
  // The shared folder is saved only from a link delivery, and QORV_PATH below only from a store
  // run, so other runs leave the earlier values in place.
  if (a.delivery == 1) OstrelWriteProfileString(kSection, "QORV_UNCNAME", a.sharedFolder);
  OstrelWriteProfileInt(kSection, "QORV_GETRECEIPT", a.receipt ? 1 : 0);
  OstrelWriteProfileString(kSection, "QORV_FROMADDRESS", a.sender);
  OstrelWriteProfileString(kSection, "QORV_BODY", a.body);
  OstrelWriteProfileString(kSection, "QORV_SUBJECT", a.subject);
  // The folders are written as typed even when their default box is checked; only the request
  // clears them.
  OstrelWriteProfileString(kSection, "QORV_INSTFOLDER", a.installFolder);
  OstrelWriteProfileString(kSection, "QORV_INSTDATA", a.dataFolder);
  if (a.method == deployment::kStoreInFolder) {
    OstrelWriteProfileString(kSection, "QORV_PATH", a.storeFolder);
  }
}

deployment::WizardAnswers CPropSheet::Answers() {
  deployment::WizardAnswers a;
  // Outside the wizard the pages were never made, so the defaults are returned as they are.
  if (mode_ != kPropSheetClientInstaller) return a;
  // Every page is read, visited or not; BuildDeploymentRequest decides which values count for the
  // method.
  a.method = method_->Method();
  a.clientListFile = clientList_->File();
  a.useServerDomain = clientList_->UseServerDomain();
  a.dataFolder = instOptions_->GetText(IDC_ACI_DATA_FOLDER);
  a.installFolder = instOptions_->GetText(IDC_ACI_INSTALL_FOLDER);
  a.packageFolder = instOptions_->GetText(IDC_ACI_PACKAGE_FOLDER);
  a.useDefaultData = instOptions_->GetCheck(IDC_ACI_DEFAULT_DATA);
  a.useDefaultInstall = instOptions_->GetCheck(IDC_ACI_DEFAULT_INSTALL);
  a.useDefaultPackage = instOptions_->GetCheck(IDC_ACI_DEFAULT_PACKAGE);
  a.installKind = instOptions_->InstallKind();
  a.organization = configuration_->Organization();
  a.configuration = configuration_->Configuration();
  a.optionA = configuration_->GetCheck(IDC_ACI_OPTION_A);
  a.protectUsers = configuration_->GetCheck(IDC_ACI_PROTECT);
  a.optionB = configuration_->GetCheck(IDC_ACI_OPTION_B);
  a.delivery = emailAddress_->Delivery();
  // A transport control with no selection counts as 1, SMTP.
  a.mailTransport = emailAddress_->GetNumber(IDC_ACI_TRANSPORT, 1);
  a.smtpPort = emailAddress_->GetText(IDC_ACI_SMTP_PORT);
  a.smtpServer = emailAddress_->GetText(IDC_ACI_SMTP_SERVER);
  a.sharedFolder = emailAddress_->GetText(IDC_ACI_SHARED_FOLDER);
  a.sender = emailMessage_->GetText(IDC_ACI_SENDER);
  a.subject = emailMessage_->GetText(IDC_ACI_SUBJECT);
  a.body = emailMessage_->GetText(IDC_ACI_BODY);
  a.receipt = emailMessage_->GetCheck(IDC_ACI_RECEIPT);
  a.storeFolder = storeLocally_->GetText(IDC_ACI_STORE_FOLDER);
  a.storeFlag = storeLocally_->GetCheck(IDC_ACI_STORE_FLAG);
  return a;
}

void CPropSheet::DoACICallServer() {
  SFCAutoClientInstaller* installer = server_->GetAutoClientInstaller();
  SFCDeploymentRequest request = deployment::BuildDeploymentRequest(Answers());
  std::string message;
  // The object model answers the server's request number, -1 for a refusal.
  if (installer->ManageSend(request, message) <= 0) {
    if (message.empty()) message = SFCObject::GetLastError();
    OstrelMessageBox(message, OstrelLoadString(IDS_ACI_REFUSED_CAPTION), MB_OK | MB_ICONERROR);
    return;
  }
  CACIProgress progress;
  progress.Create();
  int percent = 0;
  // The send's message is the starting text, which each poll then replaces.
  std::string text = message;
  // Polls until the build ends (100), fails (-1), the dialog closes or the console quits.
  while (percent != 100 && percent != -1 && progress.IsOpen()) {
    if (!WaitResponsive(g_pollIntervalMs)) break;
    // Once the button has been pressed, every poll passes -1 to ask the server to cancel; the
    // answer still decides when the loop ends.
    percent = installer->GetProgress(progress.Pressed() ? -1 : 0, text);
    // A failure without text shows the object model's last error.
    if (percent == -1 && text.empty()) text = SFCObject::GetLastError();
    progress.Update(percent, text);
  }
  // The end stays shown until the user closes it; a failed build keeps its bar.
  while (progress.IsOpen() && !progress.Pressed()) {
    if (!WaitResponsive(1000) || !progress.IsOpen() || progress.Pressed()) break;
    // Repeats the final state only to tick the elapsed time once a second; the same text adds no
    // line.
    progress.Update(percent == -1 ? -1 : 100, text);
  }
  // Ends a dialog left open after a quit or a break. A press after the end has already closed it
  // through OnCommand.
  if (progress.IsOpen()) progress.EndDialog(IDOK);
}
