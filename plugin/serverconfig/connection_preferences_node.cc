// The server's client protocols: the connection preferences node and its rows.
#include <vector>

#include "peers/console/dialogs/connections/dlg_server_connections.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/console.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/ui_queue.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "peers/console/objectmodel/sfc_server_connections.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/framework/server_context.h"
#include "plugin/serverconfig/protocol_switches.h"
#include "plugin/serverconfig/server_config_nodes.h"

OSTREL_IMPLEMENT_DYNCREATE(CServerConnectionPreferencesTI);
OSTREL_IMPLEMENT_DYNCREATE(CServerConnectionDisp);

namespace {

// These label and column strings sit at fixed offsets from IDS_SC_LABEL_FIRST.
enum : int {
  kLabelTcpIp = IDS_SC_LABEL_FIRST + 19,
  kLabelModems = IDS_SC_LABEL_FIRST + 20,
  kLabelFolders = IDS_SC_LABEL_FIRST + 21,
  kColumnConnection = IDS_SC_LABEL_FIRST + 22,
  kColumnSetting = IDS_SC_LABEL_FIRST + 23,
  kColumnEnabled = IDS_SC_LABEL_FIRST + 24,
};

// Shows the object model's last error under the given caption.
void ShowLastError(const std::string& caption) {
  OstrelMessageBox(SFCObject::GetLastError(), caption, MB_OK | MB_ICONERROR);
}

// The rows are read again once the command that changed them has returned: the row
// that ran it is among those replaced.
void RebuildLater(CServerConnectionPreferencesTI* node) {
  // Only the handle is captured, so if the node is gone by the time the task runs, FindHandle
  // finds nothing and no rebuild happens.
  unsigned long handle = node->Handle();
  OstrelUiLoop* loop = OstrelConsole::CurrentLoop();
  auto rebuild = [handle] {
    auto* target = dynamic_cast<CServerConnectionPreferencesTI*>(OstrelConsole::FindHandle(handle));
    if (target != nullptr) target->Rebuild();
  };
  // When there is no loop, or posting fails, the rebuild runs at once instead.
  if (loop == nullptr || !loop->Post(rebuild)) rebuild();
}

}  // namespace

// ---- The rows

CServerConnectionDisp::CServerConnectionDisp(Kind kind, int index, std::string key,
                                             std::string value, std::string enabled)
    : kind_(kind), index_(index), value_(std::move(value)), enabled_(std::move(enabled)) {
  // The key becomes the row's name: it is shown in column 1 and passed as the modem's or folder's
  // name to the dialogs and the modem test.
  name_ = std::move(key);
}

// TCP/IP rows, and any kind not listed, take the network icon.
int CServerConnectionDisp::GetIcon() {
  switch (kind_) {
    case Kind::kModem:
      return IconIndex("Network3.ico");
    case Kind::kFolder:
      return IconIndex("Dirtree2.ico");
    default:
      return IconIndex("network_icon_01.ico");
  }
}

int CServerConnectionDisp::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  int icon = GetIcon();
  // Columns 1 to 3 show the name, the setting and the enabled text; any other column is empty. The
  // cell is kept in a member so the pointer handed out stays valid after the return, until the
  // next call overwrites it.
  cell_ = treeListViewInfo{icon, icon,
                           column == 1 ? name_ : column == 2 ? value_ : column == 3 ? enabled_ : "",
                           0};
  info = &cell_;
  return 1;
}

int CServerConnectionDisp::TreeMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  // Modem rows get the modem menu; all other rows get the plain properties menu.
  return OstrelLoadMenu(kind_ == Kind::kModem ? int{IDM_SC_MODEM} : int{IDM_SC_PROPERTIES}, menu) ? 1 : 0;
}

int CServerConnectionDisp::Command(COstrelTLItemList&, int command, int, void*) {
  auto* parent = dynamic_cast<CServerConnectionPreferencesTI*>(GetParent());
  SFCServerConnectionPreferences* prefs = parent != nullptr ? parent->Preferences() : nullptr;
  // A row whose parent is not a preferences node, or whose preferences cannot be read, handles no
  // command.
  if (prefs == nullptr) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  if (command == kCmdTestConnection && kind_ == Kind::kModem) {
    int ok = 0;
    {
      // The wait cursor is scoped to the test alone, so it is gone before the result box opens.
      COstrelWaitCursor wait;
      ok = prefs->TestModemConnection(name_);
    }
    if (ok == 1) {
      OstrelMessageBox(PluginString(IDS_SC_MODEM_TEST_OK), name_, MB_OK | MB_ICONINFORMATION);
    } else {
      ShowLastError(name_);
    }
    return 1;
  }
  // Any command other than the modem test and properties is left unhandled with 0.
  if (command != kCmdProperties) return 0;
  int result = IDCANCEL;
  if (kind_ == Kind::kTcpIp) {
    // A TCP/IP row opens its dialog by index; modem and folder rows open theirs by name, and a
    // folder row also passes the server environment when it has an owner.
    result = CDlgServerConnectionTCPIPModify(prefs, index_).DoModal();
  } else if (kind_ == Kind::kModem) {
    result = CDlgServerConnectionModemModify(prefs, name_).DoModal();
  } else {
    IServerContext* owner = GetOwner();
    result = CDlgServerConnectionFileModify(name_, prefs, owner ? owner->GetServerEnv() : nullptr)
                 .DoModal();
  }
  // The rows are read again only when the dialog was confirmed.
  if (result == IDOK) RebuildLater(parent);
  return 1;
}

void CServerConnectionDisp::GetPageData(std::string& caption, std::string& image,
                                        std::string& comment) {
  caption = name_;
  image = "node_connection_preferences.gif";
  // The line break is added only when there is a setting, so folder rows, whose setting is empty,
  // show just their enabled text.
  comment = OstrelHtmlEscape(value_) + (value_.empty() ? "" : "<br>") + OstrelHtmlEscape(enabled_);
}

// ---- The protocols node

int CServerConnectionPreferencesTI::GetIcon() { return IconIndex("Connect.ico"); }

// Without an owner or a server this returns null silently; an error box is shown only when the
// server gives no preferences.
SFCServerConnectionPreferences* CServerConnectionPreferencesTI::Preferences() {
  IServerContext* owner = GetOwner();
  SFCServer* server = owner != nullptr ? owner->GetServer() : nullptr;
  if (server == nullptr) return nullptr;
  SFCServerConnectionPreferences* prefs = server->GetServerConnectionPreferences();
  if (prefs == nullptr) ShowLastError(name_);
  return prefs;
}

int CServerConnectionPreferencesTI::LoadChildren() {
  SFCServerConnectionPreferences* prefs = Preferences();
  if (prefs == nullptr) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  // The row gets its owner before it is initialized; its name is copied first because the row is
  // moved into AddChild.
  auto add = [this](std::unique_ptr<CServerConnectionDisp> row) {
    row->SetOwner(GetOwner());
    std::string name = row->GetName();
    AddChild(std::move(row))->Initialize(this, name);
  };
  using Kind = CServerConnectionDisp::Kind;
  for (int i = 0; i < prefs->GetNTCPIP(); ++i) {
    int first = 0, last = 0;
    prefs->GetTCPIPPorts(i, first, last);
    // The setting column shows the port range as "first - last", for example "1024 - 1030".
    add(std::make_unique<CServerConnectionDisp>(
        Kind::kTcpIp, i, prefs->GetTCPIPAddress(i),
        OstrelFormatString("%d - %d", first, last), FlagText(prefs->GetTCPIPConnectionEnabled(i))));
  }
  std::vector<std::string> names;
  prefs->GetModems(names);
  for (size_t i = 0; i < names.size(); ++i) {
    add(std::make_unique<CServerConnectionDisp>(
        Kind::kModem, static_cast<int>(i), names[i],
        std::to_string(prefs->GetModemPortSpeed(names[i])), FlagText(prefs->GetModemEnabled(names[i]))));
  }
  prefs->GetSharedFolders(names);
  for (size_t i = 0; i < names.size(); ++i) {
    // Every folder row shows the one shared-folders switch, not a setting of its own.
    add(std::make_unique<CServerConnectionDisp>(Kind::kFolder, static_cast<int>(i), names[i], "",
                                                FlagText(prefs->GetSharedFoldersEnabled())));
  }
  return 1;
}

void CServerConnectionPreferencesTI::Rebuild() { RebuildChildren(*this); }

int CServerConnectionPreferencesTI::ListColumns(std::vector<std::string>& names,
                                                std::vector<int>& widths,
                                                std::vector<int>& formats, std::vector<int>& ids) {
  names = {PluginString(kColumnConnection), PluginString(kColumnSetting),
           PluginString(kColumnEnabled)};
  widths = {240, 160, 100};
  formats = {0, 0, 0};
  // The column ids 1 to 3 are the column numbers GetListViewInfo maps to name, setting and
  // enabled; 3 is the number of columns.
  ids = {1, 2, 3};
  return 3;
}

int CServerConnectionPreferencesTI::TreeMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(IDM_SC_CONNECTIONS, menu) ? 1 : 0;
}

int CServerConnectionPreferencesTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  // The switches are read again for each menu update; the folder commands depend on the folder
  // switch and the modem commands on the modem switch.
  ProtocolSwitches switches = ReadProtocolSwitches();
  switch (command) {
    case kCmdNew:
    case kCmdToggleSharedFolders:
      enable = switches.folder ? 1 : 0;
      check = 0;
      return 1;
    case kCmdAutoDetectModems:
    case kCmdToggleModems:
      enable = switches.modem ? 1 : 0;
      check = 0;
      return 1;
    default:
      return CPluginNode::InitMenuInfo(command, enable, check, flag);
  }
}

int CServerConnectionPreferencesTI::Command(COstrelTLItemList& selection, int command, int extra,
                                            void* data) {
  if (command == kCmdRefresh) {
    Rebuild();
    return 1;
  }
  // Commands outside this set go to the base class before the preferences are fetched, so they
  // never raise the error box from Preferences().
  if (command != kCmdProperties && command != kCmdNew && command != kCmdAutoDetectModems &&
      command != kCmdToggleSharedFolders && command != kCmdToggleTcpIp &&
      command != kCmdToggleModems) {
    return CPluginNode::Command(selection, command, extra, data);
  }
  SFCServerConnectionPreferences* prefs = Preferences();
  if (prefs == nullptr) return 0;
  OstrelResourceStack resources(GetResourceHandle());
  switch (command) {
    case kCmdProperties: {
      ProtocolSwitches switches = ReadProtocolSwitches();
      // With the modem or folder protocol switched on, the combined dialog opens; otherwise, when
      // there is only one row, the command is handed to that row.
      if (switches.modem || switches.folder) {
        CDlgServerConnectionModify(prefs, switches.modem, switches.folder).DoModal();
      } else if (ChildCount() == 1) {
        // Handing the command to the row returns here, skipping the rebuild below; the row
        // schedules its own after OK.
        return Child(0)->Command(selection, command, extra, data);
      }
      break;
    }
    case kCmdNew: {
      IServerContext* owner = GetOwner();
      CDlgServerConnectionFileModify(prefs, owner ? owner->GetServerEnv() : nullptr).DoModal();
      break;
    }
    case kCmdAutoDetectModems: {
      int ok = 0;
      {
        COstrelWaitCursor wait;
        ok = prefs->DoAutoDetectModems();
      }
      if (!ok) {
        ShowLastError(name_);
        break;
      }
      std::vector<std::string> modems;
      // When detection finds no modem, an information box says so.
      if (prefs->GetModems(modems) == 0) {
        OstrelMessageBox(PluginString(IDS_SC_NO_MODEM), name_, MB_OK | MB_ICONINFORMATION);
      }
      break;
    }
    case kCmdToggleSharedFolders:
      // Each toggle turns a non-zero value to 0 and zero to 1, then saves to the server; a failed
      // save is shown in the error box.
      prefs->SetSharedFoldersEnabled(prefs->GetSharedFoldersEnabled() ? 0 : 1);
      if (!prefs->Save()) ShowLastError(name_);
      break;
    case kCmdToggleTcpIp:
      prefs->SetTCPIPEnabled(prefs->GetTCPIPEnabled() ? 0 : 1);
      if (!prefs->Save()) ShowLastError(name_);
      break;
    case kCmdToggleModems:
      prefs->SetModemProtocolEnabled(prefs->GetModemProtocolEnabled() ? 0 : 1);
      if (!prefs->Save()) ShowLastError(name_);
      break;
    default:
      break;
  }
  // Every command that reaches this point rebuilds at once; the node runs it itself, not one of
  // the rows that gets replaced.
  Rebuild();
  return 1;
}

void CServerConnectionPreferencesTI::GetPageData(std::string& caption, std::string& image,
                                                 std::string& comment) {
  caption = name_;
  image = "node_connection_preferences.gif";
  comment.clear();
  IServerContext* owner = GetOwner();
  // The server is asked directly rather than through Preferences(), so drawing the page never
  // shows an error box; without preferences the comment stays empty.
  SFCServer* server = owner != nullptr ? owner->GetServer() : nullptr;
  SFCServerConnectionPreferences* prefs =
      server != nullptr ? server->GetServerConnectionPreferences() : nullptr;
  if (prefs == nullptr) return;
  ProtocolSwitches switches = ReadProtocolSwitches();
  // Any non-zero switch is on (the toggles above treat it so too).
  comment = OstrelHtmlEscape(PluginString(kLabelTcpIp)) + ": " +
            FlagText(prefs->GetTCPIPEnabled() != 0 ? 1 : 0);
  // The modem and folder lines appear only when their protocol switch is on.
  if (switches.modem) {
    comment += "<br>" + OstrelHtmlEscape(PluginString(kLabelModems)) + ": " +
               FlagText(prefs->GetModemProtocolEnabled() != 0 ? 1 : 0);
  }
  if (switches.folder) {
    comment += "<br>" + OstrelHtmlEscape(PluginString(kLabelFolders)) + ": " +
               FlagText(prefs->GetSharedFoldersEnabled() != 0 ? 1 : 0);
  }
}
