// CPropSheet, the plug-in's exported property sheet, in one of two modes: 0 the
// server's data options (data protection, data growth, media; OK and Cancel) and 1 the
// client installer wizard, which remembers its answers in the profile section
// "CALVARA", then has the server build and hand out the client packages and follows
// the build in a progress dialog. Made on the UI thread inside the plug-in's resource
// stack; the server is not owned and must outlive the sheet.
#pragma once

#include <memory>
#include <string>

#include "peers/console/host/property_sheet.h"
#include "plugin/deployment/aci_request.h"

class SFCServer;
class CDataProtectionOptions;
class CDataGrowthOptions;
class CMediaOptions;
class CACIDeployMethod;
class CACIClientList;
class CACIInstOptions;
class CACIConfiguration;
class CACIEmailAddress;
class CACIEmailMessage;
class CACIStoreLocally;
class CACIDirectInstall;

enum : int {
  kPropSheetDataOptions = 0,
  kPropSheetClientInstaller = 1,
  IDS_ACI_WIZARD_CAPTION = 24500,   // caption of the client installer wizard
  IDS_ACI_REFUSED_CAPTION = 24521,  // caption of the box with the server's refusal
};

class __attribute__((visibility("default"))) CPropSheet : public COstrelPropertySheet {
 public:
  // The full form: the mode, the server whose options or packages these are, the
  // caption, the parent window and first page (ignored: the front end places sheets),
  // the wizard's watermark bitmap, palette and header bitmap (resource ids; 0 none).
  CPropSheet(int mode, SFCServer* server, const std::string& caption, void* parent = nullptr,
             unsigned selectPage = 0, int watermark = 0, void* palette = nullptr, int header = 0);
  // A plain sheet without pages, as the platform's sheets are made.
  CPropSheet(int captionId, void* parent, unsigned selectPage = 0);
  CPropSheet(const std::string& caption, void* parent, unsigned selectPage = 0);
  ~CPropSheet() override;

  // Mode 1 presets the pages from the profile first; when the sheet ends with OK or
  // Finish, mode 1 saves the answers and sends the request. Returns the sheet's result.
  int DoModal();

  // Loads / saves the remembered answers (profile section "CALVARA").
  void PresettingsToDialogs();
  void SaveInputToRegistry();
  // Sends the deployment request and follows the build until the user closes the
  // progress dialog; a refusal is shown in a message box instead.
  void DoACICallServer();
  // What the pages hold now.
  deployment::WizardAnswers Answers();

  int Mode() const { return mode_; }
  int WatermarkBitmap() const { return watermark_; }
  int HeaderBitmap() const { return header_; }

  // How long the progress loop waits between two polls (tests make it short).
  static void SetPollIntervalForTesting(int milliseconds);

 private:
  void BuildDataOptions();
  void BuildClientInstaller();

  int mode_ = 0;
  SFCServer* server_ = nullptr;
  int watermark_ = 0, header_ = 0;

  std::unique_ptr<CDataProtectionOptions> dataProtection_;
  std::unique_ptr<CDataGrowthOptions> dataGrowth_;
  std::unique_ptr<CMediaOptions> media_;

  std::unique_ptr<CACIDeployMethod> method_;
  std::unique_ptr<CACIClientList> clientList_;
  std::unique_ptr<CACIInstOptions> instOptions_;
  std::unique_ptr<CACIConfiguration> configuration_;
  std::unique_ptr<CACIEmailAddress> emailAddress_;
  std::unique_ptr<CACIEmailMessage> emailMessage_;
  std::unique_ptr<CACIStoreLocally> storeLocally_;
  std::unique_ptr<CACIDirectInstall> directInstall_;
};
