// The pages of the client installer wizard. Each page keeps its fields in its
// controls (made from its template when the page is made, inside the plug-in's
// resource stack), so the sheet can preset them from the profile before it opens.
#pragma once

#include <string>

#include "peers/console/host/property_sheet.h"
#include "plugin/deployment/client_list_file.h"

class SFCServer;

enum : int {
  IDD_ACI_METHOD = 24010,
  IDD_ACI_CLIENT_LIST = 24011,
  IDD_ACI_INST_OPTIONS = 24012,
  IDD_ACI_CONFIGURATION = 24013,
  IDD_ACI_EMAIL_ADDRESS = 24014,
  IDD_ACI_EMAIL_MESSAGE = 24015,
  IDD_ACI_STORE_LOCALLY = 24016,
  IDD_ACI_DIRECT_INSTALL = 24017,

  IDC_ACI_METHOD = 24200,  // radio: store, e-mail, install directly

  IDC_ACI_LIST_FILE = 24210,
  IDC_ACI_USE_DOMAIN = 24211,
  IDC_ACI_CLIENTS = 24212,  // list view, up to four columns
  IDC_ACI_OPEN = 24213,
  IDC_ACI_SAVE = 24214,
  IDC_ACI_NEW_CLIENT = 24215,  // a line to add: fields separated by ","
  IDC_ACI_ADD = 24216,
  IDC_ACI_REMOVE = 24217,

  IDC_ACI_DATA_FOLDER = 24220,
  IDC_ACI_DEFAULT_DATA = 24221,
  IDC_ACI_DEFAULT_INSTALL = 24222,
  IDC_ACI_DEFAULT_PACKAGE = 24223,
  IDC_ACI_INSTALL_FOLDER = 24224,
  IDC_ACI_INSTALL_KIND = 24225,  // radio
  IDC_ACI_PACKAGE_FOLDER = 24226,

  IDC_ACI_ORGANIZATION = 24230,   // drop-down list
  IDC_ACI_CONFIGURATION = 24231,  // drop-down list
  IDC_ACI_OPTION_A = 24232,
  IDC_ACI_PROTECT = 24233,
  IDC_ACI_OPTION_B = 24234,

  IDC_ACI_DELIVERY = 24240,  // radio: attach, link to a shared folder
  IDC_ACI_SMTP_PORT = 24241,
  IDC_ACI_SMTP_SERVER = 24242,
  IDC_ACI_SHARED_FOLDER = 24243,
  IDC_ACI_TRANSPORT = 24244,  // radio: MAPI, SMTP

  IDC_ACI_SENDER = 24250,
  IDC_ACI_BODY = 24251,
  IDC_ACI_SUBJECT = 24252,
  IDC_ACI_RECEIPT = 24253,

  IDC_ACI_STORE_FOLDER = 24260,
  IDC_ACI_STORE_FLAG = 24261,
  IDC_ACI_SERVER_FOLDER = 24262,  // button: the server's package folder

  IDC_ACI_DIRECT_TEXT1 = 24270,
  IDC_ACI_DIRECT_TEXT2 = 24271,
  IDC_ACI_DIRECT_TEXT3 = 24272,
  IDC_ACI_DIRECT_CHOICE = 24273,

  IDS_ACI_COLUMNS_EMAIL = 24510,   // "|"-separated column headings per method
  IDS_ACI_COLUMNS_STORE = 24511,
  IDS_ACI_COLUMNS_DIRECT = 24512,
  IDS_ACI_LINK_BODY = 24513,       // the body of a link delivery, "%s" the link
  IDS_ACI_SAVE_LIST = 24514,       // caption of the file dialog
};

class CACIClientList;
class CACIInstOptions;
class CACIConfiguration;
class CACIEmailAddress;
class CACIEmailMessage;
class CACIStoreLocally;

class CACIDeployMethod : public COstrelPropertyPage {
 public:
  CACIDeployMethod();
  int Method() { return GetNumber(IDC_ACI_METHOD, 0); }
  bool OnSetActive() override;
  void OnChange(int id) override;
  // Lays out the further steps for the chosen method (the sheet does it).
  bool OnWizardNext() override;

  CACIClientList* clientList = nullptr;
  CACIInstOptions* instOptions = nullptr;
  CACIConfiguration* configuration = nullptr;
  CACIEmailAddress* emailAddress = nullptr;
  CACIEmailMessage* emailMessage = nullptr;
  CACIStoreLocally* storeLocally = nullptr;
};

class CACIClientList : public COstrelPropertyPage {
 public:
  explicit CACIClientList(SFCServer* server);
  bool OnSetActive() override;
  bool OnWizardNext() override;
  void OnCommand(int id) override;

  std::string File() { return GetText(IDC_ACI_LIST_FILE); }
  void SetFile(const std::string& path) { SetText(IDC_ACI_LIST_FILE, path); }
  bool UseServerDomain() { return GetCheck(IDC_ACI_USE_DOMAIN); }
  deployment::ClientRows Rows();
  int method = 0;

 private:
  // Reads / writes the list file; an error box on failure. An empty path does nothing.
  bool ReadList();
  bool WriteList();
  // Asks for a file name (save dialog); false when cancelled.
  bool ChooseFile(bool open);
  void SetColumns();

  SFCServer* server_;
};

class CACIInstOptions : public COstrelPropertyPage {
 public:
  // The package folder starts as the server's backup drive followed by "\users".
  explicit CACIInstOptions(SFCServer* server);
  bool OnSetActive() override;
  void OnChange(int id) override;
  int InstallKind() { return GetNumber(IDC_ACI_INSTALL_KIND, 0); }
  int method = 0;

 private:
  void EnableFields();
};

class CACIConfiguration : public COstrelPropertyPage {
 public:
  explicit CACIConfiguration(SFCServer* server);
  bool OnSetActive() override;
  // A remembered configuration name, selected when the lists are filled.
  std::string remembered;
  bool lastPage = false;
  CACIInstOptions* instOptions = nullptr;

  std::string Organization();
  std::string Configuration();

 private:
  void FillLists();
  SFCServer* server_;
  bool filled_ = false;
};

class CACIEmailAddress : public COstrelPropertyPage {
 public:
  CACIEmailAddress();
  bool OnSetActive() override;
  void OnChange(int id) override;
  int Delivery() { return GetNumber(IDC_ACI_DELIVERY, 0); }

 private:
  void EnableFields();
};

class CACIEmailMessage : public COstrelPropertyPage {
 public:
  CACIEmailMessage();
  bool OnSetActive() override;
  bool OnWizardBack() override;
  void OnOK() override;
  CACIEmailAddress* emailAddress = nullptr;
  // The body remembered for each delivery kind (0 attach, 1 link).
  std::string rememberedBody[2];
};

class CACIStoreLocally : public COstrelPropertyPage {
 public:
  explicit CACIStoreLocally(SFCServer* server);
  bool OnSetActive() override;
  void OnChange(int id) override;
  void OnCommand(int id) override;

 private:
  void UpdateButtons();
  SFCServer* server_;
};

class CACIDirectInstall : public COstrelPropertyPage {
 public:
  CACIDirectInstall();
  void OnChange(int id) override;

 private:
  void EnableFields();
};
