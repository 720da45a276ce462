/*
 * Builds the pages of a wizard that deploys the client installer. The method page sets the
 * `method` fields of the client-list and install-options pages, sets `configuration->lastPage`,
 * and rebuilds the sheet's trailing pages, so the later pages depend on it running first. The
 * other pages share little state. The configuration page reads the install kind from
 * `instOptions`. The e-mail message page reads the delivery choice and shared folder from
 * `emailAddress`. The client list is kept in a file that the list page reads when it is shown and
 * writes on Next.
 */
#include "plugin/deployment/aci_pages.h"

#include <vector>

#include "peers/console/host/file_dialog.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_configuration.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "platform/paths.h"

using deployment::ClientRows;

namespace {

// Caption and pattern pairs, each separated by '|', with the list ended by "||".
constexpr const char* kFilter =
    "All Files (*.*)|*.*|Auto Client Installer Files (*.aci)|*.aci|Configuration Files "
    "(*.cfg)|*.cfg|Text Files(*.txt;*.doc)|*.txt;*.doc||";

// Empty parts are kept and the result is never empty: "a,,b" gives {"a","","b"}, "" gives {""},
// and "a," gives {"a",""}.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Organization names below `org`, depth first; users are skipped.
void CollectOrganizations(SFCOrgNode* org, std::vector<std::string>& names) {
  std::vector<SFCOrgNode*> children;
  org->GetNodes(children);
  for (SFCOrgNode* child : children) {
    // A non-organization child is neither listed nor descended into. Each organization is followed
    // by its own descendants before its next sibling.
    if (child->GetType() != SFCOrgNode::kOrganization) continue;
    names.push_back(child->GetName());
    CollectOrganizations(child, names);
  }
}

}  // namespace

// ---- Deployment method

CACIDeployMethod::CACIDeployMethod() : COstrelPropertyPage(IDD_ACI_METHOD) {
  // Storing in a folder is the preselected method.
  SetNumber(IDC_ACI_METHOD, deployment::kStoreInFolder);
}

bool CACIDeployMethod::OnSetActive() {
  SetWizardButtons(false, true, false);
  return true;
}

void CACIDeployMethod::OnChange(int id) {
  if (id == IDC_ACI_METHOD && configuration != nullptr) {
    // Direct install adds no further page after this one. The configuration page reads `lastPage`
    // to pick its wizard buttons.
    configuration->lastPage = Method() == deployment::kInstallDirectly;
  }
}

bool CACIDeployMethod::OnWizardNext() {
  COstrelPropertySheet* sheet = Sheet();
  while (sheet->PageCount() > 4) sheet->RemovePage(sheet->PageCount() - 1);
  int method = Method();
  // Both pages pick their columns or enabled fields from this value.
  clientList->method = method;
  instOptions->method = method;
  if (method == deployment::kStoreInFolder) {
    sheet->AddPage(storeLocally);
  } else if (method == deployment::kSendByEmail) {
    sheet->AddPage(emailAddress);
    sheet->AddPage(emailMessage);
  }
  return true;
}

// ---- Client list

CACIClientList::CACIClientList(SFCServer* server)
    : COstrelPropertyPage(IDD_ACI_CLIENT_LIST), server_(server) {
  std::string domain;
  int member = 0;
  // A failed domain query counts as not a member, so the domain option stays disabled.
  if (!server_->GetServerDomain(domain, member)) member = 0;
  Enable(IDC_ACI_USE_DOMAIN, member != 0);
}

ClientRows CACIClientList::Rows() {
  OstrelControl* list = Control(IDC_ACI_CLIENTS);
  return list != nullptr ? list->rows : ClientRows();
}

void CACIClientList::SetColumns() {
  // Captions come from one resource string split on '|', each column 140 wide. Any method other
  // than e-mail or direct install gets the store columns.
  int id = method == deployment::kSendByEmail    ? IDS_ACI_COLUMNS_EMAIL
           : method == deployment::kInstallDirectly ? IDS_ACI_COLUMNS_DIRECT
                                                    : IDS_ACI_COLUMNS_STORE;
  if (OstrelControl* list = Control(IDC_ACI_CLIENTS)) {
    list->tmpl.columns.clear();
    for (const std::string& caption : Split(OstrelLoadString(id), '|')) {
      list->tmpl.columns.push_back({caption, 140});
    }
  }
}

bool CACIClientList::OnSetActive() {
  SetColumns();
  ReadList();
  return true;
}

bool CACIClientList::ReadList() {
  ClientRows rows;
  // With no file chosen, the list is emptied and the read counts as successful.
  if (File().empty()) {
    SetRows(IDC_ACI_CLIENTS, rows);
    return true;
  }
  deployment::ClientListError error;
  // On a failed read the error is shown and the rows already in the list are left as they are.
  if (!deployment::ReadClientListFile(File(), method, rows, error)) {
    OstrelMessageBox(error.text, error.caption, MB_OK | MB_ICONERROR);
    return false;
  }
  SetRows(IDC_ACI_CLIENTS, rows);
  return true;
}

bool CACIClientList::WriteList() {
  // With no file chosen there is nothing to write, and the write counts as successful.
  if (File().empty()) return true;
  deployment::ClientListError error;
  if (!deployment::WriteClientListFile(File(), method, Rows(), error)) {
    OstrelMessageBox(error.text, error.caption, MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

bool CACIClientList::ChooseFile(bool open) {
  // With no file yet, "aci.aci" in the temporary folder is proposed.
  std::string proposed = File();
  if (proposed.empty()) proposed = platform::TempFolder() + "aci.aci";
  // Only the save dialog asks before overwriting an existing file.
  COstrelFileDialog dialog(open, "aci", proposed, open ? 0u : unsigned{OFN_OVERWRITEPROMPT}, kFilter);
  if (dialog.DoModal() != IDOK) return false;
  SetFile(dialog.GetPathName());
  return true;
}

bool CACIClientList::OnWizardNext() {
  // When installing directly through the server's domain, the first field is copied into the
  // third. Short rows are padded first, e.g. {"PC1"} becomes {"PC1","","PC1"}. Empty rows are left
  // alone and fields past the third are kept.
  if (method == deployment::kInstallDirectly && UseServerDomain()) {
    ClientRows rows = Rows();
    for (std::vector<std::string>& row : rows) {
      if (row.empty()) continue;
      if (row.size() < 3) row.resize(3);
      row[2] = row[0];
    }
    SetRows(IDC_ACI_CLIENTS, rows);
  }
  // The page reports the write's result, so a failed write gives false after its error box.
  return WriteList();
}

void CACIClientList::OnCommand(int id) {
  switch (id) {
    case IDC_ACI_OPEN:
      if (ChooseFile(true)) ReadList();
      break;
    case IDC_ACI_SAVE:
      // With a file already chosen, Save writes straight to it. Otherwise a file is asked for
      // first, and cancelling writes nothing.
      if (!File().empty() || ChooseFile(false)) WriteList();
      break;
    case IDC_ACI_ADD: {
      // The typed line is split on commas and cut to four fields. An empty line still adds a row
      // holding one empty field.
      std::vector<std::string> fields = Split(GetText(IDC_ACI_NEW_CLIENT), ',');
      if (fields.size() > 4) fields.resize(4);
      ClientRows rows = Rows();
      rows.push_back(fields);
      SetRows(IDC_ACI_CLIENTS, rows);
      SetText(IDC_ACI_NEW_CLIENT, "");
      break;
    }
    case IDC_ACI_REMOVE: {
      OstrelControl* list = Control(IDC_ACI_CLIENTS);
      if (list == nullptr) break;
      ClientRows kept;
      // Rows whose index is selected are dropped and the rest keep their order.
      for (size_t i = 0; i < list->rows.size(); ++i) {
        if (list->selected.count(i) == 0) kept.push_back(list->rows[i]);
      }
      SetRows(IDC_ACI_CLIENTS, kept);
      break;
    }
    default:
      break;
  }
}

// ---- Installation options

CACIInstOptions::CACIInstOptions(SFCServer* server) : COstrelPropertyPage(IDD_ACI_INST_OPTIONS) {
  SetText(IDC_ACI_DATA_FOLDER, "C:\\QN_Vandreldata\\Client");
  SetCheck(IDC_ACI_DEFAULT_DATA, true);
  SetCheck(IDC_ACI_DEFAULT_INSTALL, true);
  SetCheck(IDC_ACI_DEFAULT_PACKAGE, true);
  SetText(IDC_ACI_INSTALL_FOLDER, "C:\\Program Files\\QN\\Tessivane\\Client");
  SetNumber(IDC_ACI_INSTALL_KIND, 0);
  SFCBackupDrive* drive = server->GetBackupDrive();
  SetText(IDC_ACI_PACKAGE_FOLDER, (drive != nullptr ? drive->GetLocation() : "") + "\\users");
}

void CACIInstOptions::EnableFields() {
  Enable(IDC_ACI_DATA_FOLDER, !GetCheck(IDC_ACI_DEFAULT_DATA));
  Enable(IDC_ACI_INSTALL_FOLDER, !GetCheck(IDC_ACI_DEFAULT_INSTALL));
  Enable(IDC_ACI_PACKAGE_FOLDER, !GetCheck(IDC_ACI_DEFAULT_PACKAGE));
  bool direct = method == deployment::kInstallDirectly;
  // Direct install fixes the install kind at 0 and locks it.
  if (direct) SetNumber(IDC_ACI_INSTALL_KIND, 0);
  Enable(IDC_ACI_INSTALL_KIND, !direct);
}

bool CACIInstOptions::OnSetActive() {
  EnableFields();
  SetWizardButtons(true, true, false);
  return true;
}

void CACIInstOptions::OnChange(int id) {
  if (id == IDC_ACI_DEFAULT_DATA || id == IDC_ACI_DEFAULT_INSTALL ||
      id == IDC_ACI_DEFAULT_PACKAGE) {
    EnableFields();
  }
}

// ---- Configuration

CACIConfiguration::CACIConfiguration(SFCServer* server)
    : COstrelPropertyPage(IDD_ACI_CONFIGURATION), server_(server) {
  SetCheck(IDC_ACI_OPTION_A, true);
}

void CACIConfiguration::FillLists() {
  COstrelWaitCursor wait;
  std::vector<std::string> configurations;
  std::string defaultName;
  if (SFCUserConfigurations* all = server_->GetUserConfigurations()) {
    // Read the names again, so that a configuration made since the list was last read
    // (in this console or elsewhere) is offered; a failed read keeps the names known.
    all->Refresh();
    for (int i = 0; i < all->GetCount(); ++i) {
      std::string name = all->GetItemAt(i)->GetName();
      // The unassigned configuration is not offered here.
      if (name != SFCUserConfigurations::GetNameOfUnassignedConfig()) {
        configurations.push_back(name);
      }
    }
    defaultName = all->GetDefault();
    bool listed = false;
    for (const std::string& name : configurations) listed |= name == defaultName;
    // A default that is not listed, such as the unassigned configuration filtered out above, is
    // put first so that it can still be selected.
    if (!listed && !defaultName.empty()) configurations.insert(configurations.begin(), defaultName);
  }
  SetItems(IDC_ACI_CONFIGURATION, configurations);
  // Selection priority: the remembered name, then the default, then the first entry, or -1 when
  // the list is empty.
  int selected = configurations.empty() ? -1 : 0;
  for (size_t i = 0; i < configurations.size(); ++i) {
    if (configurations[i] == defaultName) selected = static_cast<int>(i);
  }
  for (size_t i = 0; i < configurations.size(); ++i) {
    if (!remembered.empty() && configurations[i] == remembered) selected = static_cast<int>(i);
  }
  SetNumber(IDC_ACI_CONFIGURATION, selected);

  std::vector<std::string> organizations;
  if (SFCOrganization* root = server_->GetMyOrganization()) {
    // The root organization comes first, followed by its descendants in depth-first order.
    organizations.push_back(root->GetName());
    CollectOrganizations(root, organizations);
  }
  SetItems(IDC_ACI_ORGANIZATION, organizations);
  SetNumber(IDC_ACI_ORGANIZATION, organizations.empty() ? -1 : 0);
}

bool CACIConfiguration::OnSetActive() {
  // Filled only on the first visit, so later visits keep the user's selections.
  if (!filled_) {
    FillLists();
    filled_ = true;
  }
  // Option A is available only for install kind 0 or when there is no install-options page.
  // Otherwise it is unchecked and disabled.
  bool kindZero = instOptions == nullptr || instOptions->InstallKind() == 0;
  if (!kindZero) SetCheck(IDC_ACI_OPTION_A, false);
  Enable(IDC_ACI_OPTION_A, kindZero);
  SetWizardButtons(true, !lastPage, lastPage);
  return true;
}

namespace {
std::string ChosenItem(OstrelControlSet& page, int id) {
  OstrelControl* list = page.Control(id);
  int index = page.GetNumber(id, -1);
  // A missing control or out-of-range index gives an empty name.
  if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->items.size()) return "";
  return list->items[static_cast<size_t>(index)];
}
}  // namespace

std::string CACIConfiguration::Organization() { return ChosenItem(*this, IDC_ACI_ORGANIZATION); }
std::string CACIConfiguration::Configuration() {
  std::string chosen = ChosenItem(*this, IDC_ACI_CONFIGURATION);
  // Before the page was shown, the remembered name stands for the choice.
  return filled_ ? chosen : remembered;
}

// ---- E-mail address

CACIEmailAddress::CACIEmailAddress() : COstrelPropertyPage(IDD_ACI_EMAIL_ADDRESS) {
  SetNumber(IDC_ACI_DELIVERY, 0);
  SetText(IDC_ACI_SMTP_PORT, "25");
  // Transport 1 is the choice that enables the SMTP server and port fields.
  SetNumber(IDC_ACI_TRANSPORT, 1);
}

void CACIEmailAddress::EnableFields() {
  Enable(IDC_ACI_SHARED_FOLDER, Delivery() == 1);
  bool smtp = GetNumber(IDC_ACI_TRANSPORT, 1) == 1;
  Enable(IDC_ACI_SMTP_SERVER, smtp);
  Enable(IDC_ACI_SMTP_PORT, smtp);
}

bool CACIEmailAddress::OnSetActive() {
  EnableFields();
  SetWizardButtons(true, true, false);
  return true;
}

void CACIEmailAddress::OnChange(int id) {
  if (id == IDC_ACI_DELIVERY || id == IDC_ACI_TRANSPORT) EnableFields();
}

// ---- E-mail message

CACIEmailMessage::CACIEmailMessage() : COstrelPropertyPage(IDD_ACI_EMAIL_MESSAGE) {}

bool CACIEmailMessage::OnSetActive() {
  int delivery = emailAddress != nullptr ? emailAddress->Delivery() : 0;
  // A body is remembered for each delivery kind, slot 1 for delivery 1 and slot 0 for every other
  // value, so switching kinds does not mix them.
  std::string body = rememberedBody[delivery == 1 ? 1 : 0];
  // `emailAddress` is non-null here because delivery 1 can only come from it. The shared folder
  // gets a trailing backslash, which is also written back to the address page, e.g. "\\srv\share"
  // becomes "\\srv\share\".
  if (delivery == 1 && body.empty()) {
    std::string folder = emailAddress->GetText(IDC_ACI_SHARED_FOLDER);
    if (folder.empty() || folder.back() != '\\') {
      folder += '\\';
      emailAddress->SetText(IDC_ACI_SHARED_FOLDER, folder);
    }
    std::string link = "<" + folder + "<username>\\QorvCSetup.exe>";
    std::string format = OstrelLoadString(IDS_ACI_LINK_BODY);
    size_t at = format.find("%s");
    // Only the first "%s" is replaced by the link. A format without one gets the link appended.
    body = at == std::string::npos ? format + link : format.replace(at, 2, link);
  }
  SetText(IDC_ACI_BODY, body);
  SetWizardButtons(true, false, true);
  return true;
}

bool CACIEmailMessage::OnWizardBack() {
  int delivery = emailAddress != nullptr ? emailAddress->Delivery() : 0;
  // Saved under the current delivery kind so that coming back to this page restores the edited
  // body.
  rememberedBody[delivery == 1 ? 1 : 0] = GetText(IDC_ACI_BODY);
  return true;
}

// Finishing saves the body the same way going back does.
void CACIEmailMessage::OnOK() { OnWizardBack(); }

// ---- Store locally

CACIStoreLocally::CACIStoreLocally(SFCServer* server)
    : COstrelPropertyPage(IDD_ACI_STORE_LOCALLY), server_(server) {}

void CACIStoreLocally::UpdateButtons() {
  // The third button state is on only while a store folder is typed.
  SetWizardButtons(true, false, !GetText(IDC_ACI_STORE_FOLDER).empty());
}

bool CACIStoreLocally::OnSetActive() {
  UpdateButtons();
  return true;
}

void CACIStoreLocally::OnChange(int id) {
  if (id == IDC_ACI_STORE_FOLDER) UpdateButtons();
}

void CACIStoreLocally::OnCommand(int id) {
  if (id != IDC_ACI_SERVER_FOLDER) return;
  std::string folder;
  // The server's folder replaces the text only when the query succeeds and returns a non-empty
  // path.
  if (server_->GetRemoteFolder(folder) && !folder.empty()) {
    SetText(IDC_ACI_STORE_FOLDER, folder);
    UpdateButtons();
  }
}

// ---- Direct install

CACIDirectInstall::CACIDirectInstall() : COstrelPropertyPage(IDD_ACI_DIRECT_INSTALL) {
  SetNumber(IDC_ACI_DIRECT_CHOICE, 0);
  // Run at construction so the three text fields start disabled to match choice 0.
  EnableFields();
}

void CACIDirectInstall::EnableFields() {
  bool on = GetNumber(IDC_ACI_DIRECT_CHOICE, 0) == 1;
  for (int id : {IDC_ACI_DIRECT_TEXT1, IDC_ACI_DIRECT_TEXT2, IDC_ACI_DIRECT_TEXT3}) Enable(id, on);
}

void CACIDirectInstall::OnChange(int id) {
  if (id == IDC_ACI_DIRECT_CHOICE) EnableFields();
}
