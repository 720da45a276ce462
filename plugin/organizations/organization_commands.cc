// The commands of an organization node: new organization and user, properties,
// delete, paste, import of a user; its menus and its page.
#include <memory>

#include "peers/console/dialogs/users/dlg_organisation_modify.h"
#include "peers/console/dialogs/users/dlg_progress.h"
#include "peers/console/dialogs/users/dlg_user_export_cfg.h"
#include "peers/console/dialogs/users/dlg_user_modify.h"
#include "peers/console/envs/env.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/server_context.h"
#include "plugin/organizations/move_rules.h"
#include "plugin/organizations/org_commands.h"
#include "plugin/organizations/org_reports.h"
#include "plugin/organizations/org_texts.h"
#include "plugin/organizations/organization_node.h"
#include "plugin/organizations/user_node.h"

using namespace qorvplugin;

// Loads kMenuOrganization with this node's resource handle put in place for the call. Returns 1
// when the menu loaded and 0 otherwise.
int CSOrganizationTI::TreeMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(kMenuOrganization, menu) ? 1 : 0;
}

// The list view offers exactly the tree's menu, so both views have the same commands.
int CSOrganizationTI::ListMenuInfo(OstrelMenu& menu) { return TreeMenuInfo(menu); }

// The base class sets the defaults first. The node then enables its own commands only while its
// owner has a live server; commands not listed keep what the base set. The function always returns
// 1.
int CSOrganizationTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  CPluginNode::InitMenuInfo(command, enable, check, flag);
  bool connected = owner_ != nullptr && owner_->GetServer() != nullptr;
  switch (command) {
    case kCmdNew:
    case kCmdNewUser:
    case kCmdImportUser:
    case kCmdProperties:
    case kCmdOrganizationReport:
    case kCmdOrgConfigurationReport:
    case kCmdOrgChangedFilesReport:
      enable = connected ? 1 : 0;
      break;
    case kCmdDelete:
      // The top organization can never be deleted, even while connected.
      enable = connected && !IsTop() ? 1 : 0;
      break;
    case kCmdPaste:
      // Paste is offered when the clipboard holds any of the three formats that Paste reads.
      enable = connected && (CheckItemsOnClipboard(0, kClipOrganization, nullptr) ||
                             CheckItemsOnClipboard(0, kClipUser, nullptr) ||
                             CheckItemsOnClipboard(0, kClipUserConfiguration, nullptr))
                   ? 1
                   : 0;
      break;
    default:
      break;
  }
  return 1;
}

// Refresh reaches the base class even without a connection. Every other command first checks
// IsStale; a stale node redraws its nearest connected ancestor and reports the command as handled.
// Commands not listed return 0.
int CSOrganizationTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  if (command == kCmdRefresh) return CPluginNode::Command(selection, command, extra, data);
  if (IsStale()) return 1;
  OstrelResourceStack resources(GetResourceHandle());
  switch (command) {
    case kCmdDelete: return DeleteSelected(selection);
    case kCmdNew: return NewOrganization();
    case kCmdNewUser: return NewUser();
    case kCmdProperties: return Properties();
    case kCmdPaste: return Paste();
    case kCmdOrganizationReport: return Report(ReportKind::kOrganization);
    case kCmdOrgConfigurationReport: return Report(ReportKind::kConfiguration);
    case kCmdOrgChangedFilesReport: return Report(ReportKind::kChangedFiles);
    case kCmdImportUser: {
      CDlgUserExportCfg dialog(CDlgUserExportCfg::kImport);
      if (dialog.DoModal() != IDOK) return 1;
      std::string title = "Import " + dialog.GetPath();
      // The progress callback receives the title before the import is handed the same callback.
      CDlgProgress::Callback(-2, title.data(), 0);
      if (!GetOrganization()->ImportUser(dialog.GetPath(), CDlgProgress::Callback)) {
        ShowError(SFCObject::GetLastError());
        return 1;
      }
      // The import can add the user anywhere below this node, so the whole tree is reread from the
      // top node and then redrawn.
      RefreshTree();
      InvokeRefresh();
      return 1;
    }
    default:
      return 0;
  }
}

// Collects the names of the organization's direct children. For the changed-files report only
// users are kept. For example, users a and b plus sub-organization S give [a, b, S] for the
// organization report and [a, b] for changed files. With no names, a message shows and no report
// runs. Returns 1 in either case.
int CSOrganizationTI::Report(ReportKind kind) {
  // The organization's direct children by name: a user's report names users only.
  SFCOrganization* organization = GetOrganization();
  std::vector<std::string> names;
  organization->SetStartPosition();
  for (SFCOrgNode* node = organization->GetNext(); node != nullptr; node = organization->GetNext()) {
    if (kind == ReportKind::kChangedFiles && node->GetType() != SFCOrgNode::kUser) continue;
    names.push_back(node->GetName());
  }
  if (names.empty()) {
    OstrelMessageBox("The organization " + name_ + " holds nothing to report on.", name_,
                     MB_OK | MB_ICONINFORMATION);
    return 1;
  }
  // The report runs against the server's root organization, and any errors show under this node's
  // name.
  RunNodeReport(owner_->GetRootOrganization(), kind, names, name_);
  return 1;
}

// Each other selected organization or user node is deleted through its own Delete, with its own
// confirmation. Selected items of other kinds are skipped. This node is deleted last.
int CSOrganizationTI::DeleteSelected(COstrelTLItemList& selection) {
  // Every other selected node first, each on its own.
  for (COstrelTreeListItem* item : selection) {
    if (item == this) continue;
    if (auto* organization = dynamic_cast<CSOrganizationTI*>(item)) organization->Delete();
    else if (auto* user = dynamic_cast<CSUserTI*>(item)) user->Delete();
  }
  Delete();
  return 1;
}

// Refuses the top and stale nodes by returning 0. A confirmation is asked only when the
// organization has children. Its contents are removed first and the organization itself after. On
// success, a parent organization node resyncs, and this node leaves the tree because the object
// model no longer lists it. A node without an organization parent marks itself deleted.
int CSOrganizationTI::Delete() {
  if (IsTop() || IsStale()) return 0;
  SFCOrganization* organization = GetOrganization();
  std::vector<SFCOrgNode*> children;
  if (organization->GetNodes(children) > 0) {
    std::string text = OstrelFormatString(
        "The organization %s is not empty. Deleting it deletes every organization and user "
        "in it. Delete it?",
        name_.c_str());
    if (OstrelMessageBox(text, name_, MB_OKCANCEL | MB_ICONWARNING) != IDOK) return 0;
  }
  COstrelWaitCursor wait;
  COrganizationEnv env(owner_->GetServerEnv(), organization);
  if (!DeleteContents(organization) || !env.Delete()) {
    ShowError(CEnv::GetLastError());
    SyncChildren();  // what was deleted before the refusal leaves the list
    InvokeRefresh();
    return 0;
  }
  auto* parent = dynamic_cast<CSOrganizationTI*>(GetParent());
  if (parent == nullptr) {
    SetDeleted();
    InvokeRefresh();
    return 1;
  }
  parent->SyncChildren();  // this node leaves the tree here
  parent->SetInvalid();
  InvokeRefresh();
  return 1;
}

// Creates an empty organization that the dialog fills in and creates under this organization
// through the environment. On cancel the unique_ptr frees it. The node resyncs only when its
// children are already built; otherwise building them later picks up the new organization.
int CSOrganizationTI::NewOrganization() {
  SFCServer* server = owner_->GetServer();
  auto organization = std::make_unique<SFCOrganization>(server->GetConid(), "");
  COrganizationEnv env(owner_->GetServerEnv(), GetOrganization());
  CDlgOrganisationModify dialog(organization.get(), &env, CDlgOrganisationModify::kNew);
  if (dialog.DoModal() != IDOK) return 1;
  organization.release();  // the tree's now
  if (GetState() & kChildrenBuilt) SyncChildren();
  SetInvalid();
  InvokeRefresh();
  return 1;
}

int CSOrganizationTI::NewUser() {
  SFCServer* server = owner_->GetServer();
  // Same pattern as NewOrganization. The environment is destroyed right after the dialog closes,
  // before its result is checked, on both OK and cancel.
  auto user = std::make_unique<SFCUser>(server->GetConid(), "", 1);
  auto env = std::make_unique<CUserEnv>(owner_->GetServerEnv(), GetOrganization());
  CDlgUserModify dialog(server, user.get(), env.get(), CDlgUserModify::kNew);
  int result = dialog.DoModal();
  env.reset();
  if (result != IDOK) return 1;
  user.release();  // the tree's now
  if (GetState() & kChildrenBuilt) SyncChildren();
  SetInvalid();
  InvokeRefresh();
  return 1;
}

int CSOrganizationTI::Properties() {
  // No environment is passed, unlike the new-organization dialog.
  CDlgOrganisationModify dialog(GetOrganization(), nullptr, CDlgOrganisationModify::kProperties);
  if (dialog.DoModal() != IDOK) return 1;
  // The top node keeps its own caption and does not take the organization's name.
  if (!IsTop()) name_ = GetOrganization()->GetName();
  // Every user below may have changed its state.
  if (GetState() & kChildrenBuilt) {
    for (size_t i = 0; i < ChildCount(); ++i) {
      // User nodes reread their data before being invalidated. Organization children are only
      // invalidated.
      if (auto* user = dynamic_cast<CSUserTI*>(Child(i))) user->Reread();
      Child(i)->SetInvalid();
    }
  }
  SetInvalid();
  SetRedraw();
  InvokeRefresh();
  return 1;
}

int CSOrganizationTI::Paste() {
  COstrelTLItemList items;
  int operation = 0;
  // Formats are tried in this order, and the first one that yields items wins. A clipboard that
  // holds several formats pastes only one kind. Take then moves, copies or assigns the items.
  for (int format : {kClipOrganization, kClipUser, kClipUserConfiguration}) {
    if (GetItemsFromClipboard(items, operation, nullptr, format) > 0) break;
  }
  if (items.empty()) return 1;
  Take(items);
  return 1;
}

// Builds the node's HTML page from its name, an image chosen by IsTop, and a set of command links.
void CSOrganizationTI::GetPageData(std::string& caption, std::string& image,
                                   std::string& comment) {
  OstrelResourceStack resources(GetResourceHandle());
  caption = name_;
  image = IsTop() ? "node_my_organization.gif" : "node_organization.gif";
  // Each link is enabled by the same InitMenuInfo rules as the menu, so the page and the menu
  // always agree.
  auto link = [this](int command, const char* tip, const char* text) {
    int enable = 0, check = 0;
    InitMenuInfo(command, enable, check, 0);
    return CommandLink(tip, command, text, enable != 0);
  };
  comment = link(kCmdNewUser, "Add a user to this organization", "New user") + "<BR>" +
            link(kCmdNew, "Add an organization to this organization", "New organization") +
            "<BR>" + link(kCmdImportUser, "Import a user package", "Import user") + "<BR><BR>" +
            link(kCmdProperties, "Show and change the organization", "Properties") + "<BR><BR>" +
            link(kCmdOrganizationReport, "Report on the users of this organization",
                 "Organization report") + "<BR>" +
            link(kCmdOrgConfigurationReport, "Report on the configurations of its users",
                 "Configuration report") + "<BR>" +
            link(kCmdOrgChangedFilesReport, "Report on the files its users backed up",
                 "Changed files report") + "<BR><BR>" +
            link(kCmdDelete, "Delete the organization with everything in it", "Delete");
  if (lastEvent_ != 0) {
    // Events 24 and 25 concern organizations and read slot 1; user events 22 and 23 read slot 0.
    // For example, lastEvent_ 23 appends "User created: " followed by the escaped slot-0 text. The
    // text is escaped because the comment is HTML joined with <BR>.
    const std::string& text = eventTexts_[lastEvent_ >= 24 ? 1 : 0];
    const char* what = lastEvent_ == 22   ? "User deleted: "
                       : lastEvent_ == 23 ? "User created: "
                       : lastEvent_ == 24 ? "Organization deleted: "
                                          : "Organization created: ";
    comment += "<BR><BR>" + std::string(what) + OstrelHtmlEscape(text);
  }
}
