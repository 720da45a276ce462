/*
 * Adds the host's "Import server list..." command to a plug-in's menu and runs it. A file dialog
 * picks a .reg file, serverlist::ImportServerListFile merges it and writes a report, and a message
 * box shows that report with an icon that tells whether the file was taken. After a successful
 * import the root rereads its list and the console refreshes.
 */
#include "peers/console/host/server_list_import.h"

#include <string>

#include "peers/console/discovery/server_list/server_list_import.h"
#include "peers/console/host/console.h"
#include "peers/console/host/file_dialog.h"
#include "peers/console/host/message_box.h"
#include "platform/text_util.h"

namespace {

constexpr const char kCaption[] = "Import server list";
// Description and pattern pairs separated by '|', ended by "||".
constexpr const char kFilter[] = "Registry files (*.reg)|*.reg|All files (*.*)|*.*||";

// "&File" and "File" alike.
bool IsFileMenu(const OstrelMenuItem& item) {
  std::string text;
  for (char c : item.text) {
    if (c != '&') text += c;
  }
  return !item.items.empty() && platform::EqualsIgnoreCase(text, "File");
}

}  // namespace

void OstrelAddImportMenuItem(OstrelMenu& menu) {
  OstrelMenuItem* file = nullptr;
  for (OstrelMenuItem& top : menu) {
    // Only the first matching top-level entry is used, and an entry without subitems does not
    // count as a File menu.
    if (!file && IsFileMenu(top)) file = &top;
  }
  if (!file) {
    OstrelMenuItem top;
    top.text = "&File";
    // The pointer is taken from the iterator that insert returns, because inserting may move the
    // elements.
    file = &*menu.insert(menu.begin(), top);
  } else {
    file->items.push_back(OstrelMenuItem{});  // a separator before the host's own item
  }
  OstrelMenuItem item;
  item.command = kOstrelCommandImportServerList;
  item.text = kOstrelImportServerListText;
  file->items.push_back(item);
}

int OstrelRunImportServerList(OstrelConsole& console) {
  COstrelFileDialog dialog(true, "reg", "", OFN_FILEMUSTEXIST, kFilter);
  if (dialog.DoModal() != IDOK) return 1;
  std::string report;
  bool taken = serverlist::ImportServerListFile(dialog.GetPathName(), report);
  // Drops one trailing newline so the message box text does not end in a blank line.
  if (!report.empty() && report.back() == '\n') report.pop_back();
  if (taken) {
    // Without a root nothing is refreshed, but the message is still shown.
    if (COstrelTreeListItem* root = console.Root()) {
      root->Refresh();
      root->SetListInvalid();
      console.InvokeRefresh();
    }
  }
  OstrelMessageBox(report, kCaption, MB_OK | (taken ? MB_ICONINFORMATION : MB_ICONERROR));
  return 1;
}
