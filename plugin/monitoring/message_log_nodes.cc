/*
 * Shows a server's message log as a node with one child per entry, and offers configure, clear,
 * export and refresh commands. LoadChildren reads the server's SFCMessageLog from its start,
 * naming each child by its zero-based position. Rebuild resets the state flags and reloads; clear
 * and refresh both end in it. Export reads the children back through their list cells, columns one
 * to four, so the file holds what the list shows. Menus and the node page share InitMenuInfo,
 * which enables the three log commands only while the server has a log.
 */
#include "plugin/monitoring/monitoring_nodes.h"

#include "peers/console/dialogs/messagelog/dlg_message_log_configure.h"
#include "peers/console/host/class_registry.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_logs.h"
#include "peers/console/objectmodel/sfc_server.h"
#include "plugin/framework/child_nodes.h"
#include "plugin/framework/icon_table.h"
#include "plugin/framework/node_page.h"
#include "plugin/monitoring/message_log_export.h"
#include "plugin/monitoring/monitoring_support.h"

OSTREL_IMPLEMENT_DYNCREATE(CMessageLogTI);
OSTREL_IMPLEMENT_DYNCREATE(CMessageLogItemDisp);

using namespace qorvplugin::monitoring;

void CMessageLogItemDisp::SetMessage(const Message& message, int position) {
  message_ = message;
  position_ = position;
}

// Type 0 is info and 1 is warning; any other value gets the stop icon.
const char* CMessageLogItemDisp::IconFile(int type) {
  if (type == 0) return "info.ico";
  if (type == 1) return "warning.ico";
  return "stop.ico";
}

int CMessageLogItemDisp::GetIcon() { return IconIndex(IconFile(message_.type)); }

int CMessageLogItemDisp::GetListViewInfo(treeListViewInfo*& info, int column, int) {
  int icon = GetIcon();
  const std::string* texts[] = {&message_.dateTime, &message_.source, &message_.description,
                                &message_.extended};
  // Columns 1 to 4 map to date and time, source, description and extended text; other columns are
  // empty. The cell lives in a member so the returned pointer outlives the call.
  std::string text = column >= 1 && column <= 4 ? *texts[column - 1] : "";
  cell_ = treeListViewInfo{icon, icon, text, 0};
  info = &cell_;
  return 1;
}

void CMessageLogItemDisp::GetPageData(std::string& caption, std::string& image,
                                      std::string& comment) {
  caption = message_.description;
  image = "node_message_log.gif";
  // The date and source each sit on a line, with a blank line before the extended text; all three
  // are escaped.
  comment = OstrelHtmlEscape(message_.dateTime) + "<BR>" + OstrelHtmlEscape(message_.source) +
            "<BR><BR>" + OstrelHtmlEscape(message_.extended);
}

// Null when the node has no server, which disables the log commands.
SFCMessageLog* CMessageLogTI::Log() {
  SFCServer* server = ServerOf(*this);
  return server != nullptr ? server->GetMessageLog() : nullptr;
}

int CMessageLogTI::LoadChildren() {
  SFCMessageLog* log = Log();
  if (log == nullptr) return 0;
  DropChildren(*this);
  loading_ = true;
  // Each load starts from the first message and runs while GetNextMessage returns 1; any other
  // value ends the list.
  log->SetStartPosition();
  CMessageLogItemDisp::Message message;
  int position = 0;
  while (log->GetNextMessage(message.type, message.dateTime, message.source,
                             message.description, message.extended) == 1) {
    auto item = std::make_unique<CMessageLogItemDisp>();
    // Children are named "0", "1" and so on, matching their positions.
    std::string name = std::to_string(position);
    item->SetName(name);
    item->SetOwner(GetOwner());
    item->SetMessage(message, position);
    AddChild(std::move(item))->Initialize(this, name);
    ++position;
  }
  loading_ = false;
  ClearState(kChildrenWanted);
  SetState(kChildrenBuilt);
  return 1;
}

void CMessageLogTI::Rebuild() {
  // The flags are reset so GetItems(0) finds the children wanted again; the list is then marked
  // changed.
  ClearState(kChildrenBuilt);
  SetState(kChildrenWanted);
  GetItems(0);
  MarkListChanged(*this);
}

int CMessageLogTI::ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                               std::vector<int>& formats, std::vector<int>& ids) {
  OstrelResourceStack resources(GetResourceHandle());
  names.clear();
  // The four captions come from consecutive string ids starting at kIdsMessageLogColumnFirst. Ids
  // 1 to 4 match the cell columns.
  for (int i = 0; i < 4; ++i) names.push_back(PluginString(kIdsMessageLogColumnFirst + i));
  widths = {170, 130, 380, 280};
  formats = {0, 0, 0, 0};
  ids = {1, 2, 3, 4};
  return 4;
}

int CMessageLogTI::AppMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(kMenuMessageLogAction, menu) ? 1 : 0;
}

int CMessageLogTI::TreeMenuInfo(OstrelMenu& menu) {
  OstrelResourceStack resources(GetResourceHandle());
  return OstrelLoadMenu(kMenuMessageLog, menu) ? 1 : 0;
}

int CMessageLogTI::ListMenuInfo(OstrelMenu& menu) { return TreeMenuInfo(menu); }

int CMessageLogTI::InitMenuInfo(int command, int& enable, int& check, int flag) {
  if (command == kCmdMessageLogConfigure || command == kCmdMessageLogClear ||
      command == kCmdMessageLogExport) {
    // Enabled only while Log() finds a log.
    enable = Log() != nullptr ? 1 : 0;
    check = 0;
    return 1;
  }
  return CPluginNode::InitMenuInfo(command, enable, check, flag);
}

int CMessageLogTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  OstrelResourceStack resources(GetResourceHandle());
  switch (command) {
    case kCmdMessageLogConfigure: {
      SFCMessageLog* log = Log();
      // Returns 0 (not handled) when the server has no log.
      if (log == nullptr) return 0;
      CDlgMessageLogConfigure dialog(log);
      dialog.DoModal();
      return 1;
    }
    case kCmdMessageLogClear:
      Clear();
      return 1;
    case kCmdMessageLogExport:
      Export();
      return 1;
    case kCmdRefresh:
      Rebuild();
      return 1;
    default:
      return CPluginNode::Command(selection, command, extra, data);
  }
}

bool CMessageLogTI::Clear() {
  SFCMessageLog* log = Log();
  if (log == nullptr) return false;
  COstrelWaitCursor wait;
  if (!log->ClearAllLogEntries()) {
    // A failed clear shows the error and leaves the list as it was, without a rebuild.
    ShowLastError(PluginString(kIdsMessageLogCaption));
    return false;
  }
  Rebuild();
  return true;
}

bool CMessageLogTI::Export() {
  // Phase 0: the file; phase 1: the header and each item; phase 2: closed.
  // From the tree's menu the list may not have been read yet: an export then holds
  // the server's log, not an empty one.
  if (!GetItems(0)) return false;
  qorvplugin::MessageLogWriter writer;
  if (!writer.Begin()) return false;
  // Each early return leaves no open file: Begin returns false on cancel or failure, and Write
  // closes the file when it fails.
  if (!writer.Write(qorvplugin::MessageLogExportHeader())) return false;
  for (size_t i = 0; i < ChildCount(); ++i) {
    COstrelTreeListItem* item = Child(i);
    std::vector<std::string> fields;
    for (int column = 1; column <= 4; ++column) {
      treeListViewInfo* cell = nullptr;
      // A child that gives no cell adds an empty field, so each line keeps four fields.
      item->GetListViewInfo(cell, column, 0);
      fields.push_back(cell != nullptr ? cell->text : "");
    }
    if (!writer.Write(fields)) return false;
  }
  writer.End();
  return true;
}

void CMessageLogTI::GetPageData(std::string& caption, std::string& image, std::string& comment) {
  OstrelResourceStack resources(GetResourceHandle());
  caption = name_;
  image = "node_message_log.gif";
  comment = OstrelHtmlEscape(FolderText(*this, name_));
  if (!comment.empty()) comment += "<BR><BR>";
  // The "empty" text appears only once the children are built and there are none; before the first
  // read nothing is said.
  if (GetState() & kChildrenBuilt && ChildCount() == 0) {
    comment += OstrelHtmlEscape(PluginString(kIdsMessageLogEmpty)) + "<BR><BR>";
  }
  struct Link {
    int command, text;
  };
  const Link links[] = {{kCmdMessageLogConfigure, kIdsMessageLogConfigure},
                        {kCmdMessageLogClear, kIdsMessageLogClear},
                        {kCmdMessageLogExport, kIdsMessageLogExport}};
  // Each link takes its enabled state from InitMenuInfo, so the page's links agree with the menu.
  // The same string serves as both tip and text.
  for (const Link& link : links) {
    int enable = 0, check = 0;
    InitMenuInfo(link.command, enable, check, 0);
    std::string text = PluginString(link.text);
    comment += CommandLink(text, link.command, text, enable != 0) + "<BR>";
  }
}
