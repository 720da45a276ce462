// The folder node: lazy children, and the commands that open the host's windows.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "peers/console/host/dialog.h"
#include "peers/console/host/file_dialog.h"
#include "peers/console/host/host_services.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/progress.h"
#include "peers/console/host/property_sheet.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/tests/test_plugin/settings.h"
#include "peers/console/host/tests/test_plugin/test_plugin.h"
#include "peers/console/host/tests/test_plugin/windows.h"

namespace {

// An HTML span that runs node command `command` through window.external.ItemCommand when it is
// clicked. The text serves as both the title and the label.
std::string CommandLink(int command, const std::string& text) {
  return OstrelFormatString(
      "<span style='cursor:hand;color:blue;text-decoration:underline' title='%s' "
      "onclick='window.external.ItemCommand(%d)'>%s</span>",
      text.c_str(), command, text.c_str());
}

}  // namespace

// The same kind of link, except that it navigates to a tree path instead of running a command.
std::string NavigationLink(const std::string& path, const std::string& text) {
  return OstrelFormatString(
      "<span style='cursor:hand;color:blue;text-decoration:underline' title='%s' "
      "onclick='window.external.NavigateTo(\"%s\")'>%s</span>",
      text.c_str(), path.c_str(), text.c_str());
}

// Counts every load in loads. Only the folder named Servers gets children: alpha, beta and gamma,
// with sizes 10, 30 and 90, since the size triples for each item.
bool CTestFolderTI::LoadChildren() {
  ++loads;
  if (name_ == "Servers") {
    long size = 10;
    for (const char* name : {"alpha", "beta", "gamma"}) {
      CTestItemTI* item = AddSorted(name);
      item->size = size;
      size *= 3;
      item->comment = std::string("server ") + name;
    }
  }
  return true;
}

// Scans the children in order until one sorts after the new name, which keeps the children sorted;
// an equal name returns null and adds nothing. For example, with alpha and gamma present, beta
// stops at position 1. The scan treats every child as a CTestNode.
CTestItemTI* CTestFolderTI::AddSorted(const std::string& name) {
  size_t position = 0;
  for (; position < ChildCount(); ++position) {
    auto* child = static_cast<CTestNode*>(Child(position));
    if (child->Name() == name) return nullptr;
    if (child->Name() > name) break;
  }
  auto item = std::make_unique<CTestItemTI>();
  item->Initialize(this, name);
  return static_cast<CTestItemTI*>(InsertChild(position, std::move(item)));
}

std::string CTestFolderTI::PageComment() {
  return CommandLink(kCmdNew, "Add an item") + "<BR>" + CommandLink(kCmdWizard, "Run the wizard") +
         "<BR><BR>" + NavigationLink("Test Console/Archive", "Go to the archive");
}

// check is always cleared. Paste is enabled only when the clipboard holds items of the test
// format, and any unlisted command is disabled. Returns 1 in every case.
int CTestFolderTI::InitMenuInfo(int command, int& enable, int& check, int) {
  check = 0;
  switch (command) {
    case kCmdNew: case kCmdProperties: case kCmdWizard: case kCmdProgress: case kCmdAsk:
    case kCmdExport: case kCmdOutput: case kCmdReport: case kCmdBrokenReport: case kCmdRefresh:
      enable = 1;
      break;
    case kCmdPaste:
      enable = CheckItemsOnClipboard(0, kTestClipboardFormat, nullptr);
      break;
    default:
      enable = 0;
  }
  return 1;
}

// Commands not handled here fall through to CTestNode::Command.
int CTestFolderTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  switch (command) {
    case kCmdNew: NewItem(); return 1;
    case kCmdProperties: Properties(); return 1;
    case kCmdWizard: Wizard(); return 1;
    case kCmdProgress: Progress(); return 1;
    case kCmdAsk: Ask(); return 1;
    case kCmdExport: Export(); return 1;
    case kCmdPaste: Paste(); return 1;
    // Reports as the server writes them, opened with the shell as the server node does.
    case kCmdReport: return OstrelShellOpen(TestSettings().folder + "/reports/activity.xml");
    case kCmdBrokenReport: return OstrelShellOpen(TestSettings().folder + "/reports/unstyled.xml");
    // output is not a local, so it outlives this call that hands its address to SetOutputView.
    case kCmdOutput:
      output.columns = {{"File", 200}, {"Size", 80}};
      output.rows = {{"a.txt", "10"}, {"b.txt", "20"}};
      SetOutputView(&output, 0, "Restore files", 0);
      return 1;
    default:
      return CTestNode::Command(selection, command, extra, data);
  }
}

void CTestFolderTI::NewItem() {
  OstrelResourceStack resources(GetResourceHandle());
  CNewItemDialog dialog;
  if (dialog.DoModal() != IDOK) return;
  // A duplicate name is reported, and nothing changes.
  CTestItemTI* item = AddSorted(dialog.name);
  if (!item) {
    OstrelMessageBox("An item named " + dialog.name + " exists already.", "", MB_OK | MB_ICONERROR);
    return;
  }
  item->size = dialog.copies;
  item->comment = dialog.active ? "active" : "inactive";
  // Marks the list changed and refreshes before moving the selection to the new item.
  SetListInvalid();
  InvokeRefresh();
  NavigateTo(item->Id());
}

void CTestFolderTI::Properties() {
  OstrelResourceStack resources(GetResourceHandle());
  CGeneralPage general(comment);
  COptionsPage options(viewMode_);
  COstrelPropertySheet sheet(name_ + " Properties");
  sheet.AddPage(&general);
  sheet.AddPage(&options);
  // Cancelling leaves the comment and view mode as they were. The pages hold edited copies that
  // are read back only after OK.
  if (sheet.DoModal() != IDOK) return;
  comment = general.comment;
  SetViewMode(options.mode);
  SetInvalid();
  SetRedraw();
  InvokeRefresh();
}

void CTestFolderTI::Wizard() {
  OstrelResourceStack resources(GetResourceHandle());
  CWizardPage first(kWizardFirst), second(kWizardSecond), third(kWizardThird);
  COstrelPropertySheet sheet("New item wizard");
  sheet.SetWizardMode();
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  sheet.AddPage(&third);
  // Only Finish counts. The first page's value names the new item, and a duplicate name silently
  // adds nothing.
  if (sheet.DoModal() != ID_WIZFINISH) return;
  if (AddSorted(first.value)) {
    SetListInvalid();
    InvokeRefresh();
  }
}

void CTestFolderTI::Progress() {
  // The browser tests slow the copy down to see the window and press its Cancel.
  const char* delay = std::getenv("OSTREL_TEST_PROGRESS_DELAY_MS");
  COstrelProgressWindow progress;
  progress.Create("Copying items", 10);
  int step = 0;
  for (; step < 10; ++step) {
    if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
    progress.SetText("Copying item " + std::to_string(step + 1));
    progress.SetPos(step + 1);
    // A false return means Cancel, and step then counts the passes that finished. Cancelling in
    // the fourth pass, for example, gives "copy cancelled at 3".
    if (!progress.PumpAndContinue()) break;
  }
  progress.Destroy();
  comment = step == 10 ? "copied" : "copy cancelled at " + std::to_string(step);
  SetInvalid();
  InvokeRefresh();
}

void CTestFolderTI::Ask() {
  // Yes and No lead to different follow-up boxes, so the tests get distinct button sets to answer.
  if (OstrelMessageBox("Remove the old entries?", name_, MB_YESNO | MB_ICONWARNING) == IDYES) {
    OstrelMessageBox("The old entries were removed.", name_, MB_OK | MB_ICONINFORMATION);
  } else {
    OstrelMessageBox("Nothing was removed.", name_, MB_OKCANCEL | MB_ICONINFORMATION);
  }
}

void CTestFolderTI::Export() {
  // A save dialog (false) with txt as the default extension and a prompt before overwriting.
  COstrelFileDialog dialog(false, "txt", name_ + ".txt", OFN_OVERWRITEPROMPT,
                           "Text files (*.txt)|*.txt|All files (*.*)|*.*||");
  if (dialog.DoModal() != IDOK) return;
  std::ofstream out(dialog.GetPathName());
  // One child name per line, in the children's current order.
  for (size_t i = 0; i < ChildCount(); ++i) out << static_cast<CTestNode*>(Child(i))->Name() << "\n";
  // A failed open leaves the stream bad, so this check catches both open and write failures.
  if (!out.flush()) OstrelMessageBox("The list cannot be written.", "", MB_OK | MB_ICONERROR);
}

// Refuses the whole drop if any item is not a CTestItemTI or already belongs to this folder.
int CTestFolderTI::CanDrop(COstrelTLItemList& items, int) {
  for (COstrelTreeListItem* item : items) {
    if (!dynamic_cast<CTestItemTI*>(item) || item->GetParent() == this) return 0;
  }
  return 1;
}

// Operation 2 moves: each source is marked removed after it is copied. Any other operation leaves
// the sources in place. A name already present is skipped, and its source is then not removed
// either.
void CTestFolderTI::TakeItems(COstrelTLItemList& items, int operation) {
  for (COstrelTreeListItem* item : items) {
    auto* source = static_cast<CTestItemTI*>(item);
    CTestItemTI* copy = AddSorted(source->Name());
    if (!copy) continue;
    copy->size = source->size;
    copy->comment = source->comment;
    if (operation == 2) source->SetRemoved();
  }
  SetListInvalid();
  InvokeRefresh();
}

int CTestFolderTI::Drop(COstrelTLItemList& items, int operation) {
  TakeItems(items, operation);
  return 1;
}

// If any item already belongs to this folder, the paste does nothing at all. A cut becomes
// operation 2 (move); anything else becomes a copy.
void CTestFolderTI::Paste() {
  COstrelTLItemList items;
  int operation = 0;
  if (GetItemsFromClipboard(items, operation, nullptr, kTestClipboardFormat) == 0) return;
  for (COstrelTreeListItem* item : items) {
    if (item->GetParent() == this) return;
  }
  TakeItems(items, operation == kOstrelClipCut ? 2 : 1);
}

int CTestItemTI::EndEdit(const std::string& newName) {
  // A name containing a slash is refused and keeps the old name, because node paths use '/'
  // between names.
  if (newName.find('/') != std::string::npos) return 0;
  name_ = newName;
  return 1;
}

int CTestItemTI::InitMenuInfo(int command, int& enable, int& check, int) {
  // Only delete and refresh are enabled on an item.
  enable = command == kCmdDelete || command == kCmdRefresh;
  check = 0;
  return 1;
}

int CTestItemTI::Command(COstrelTLItemList& selection, int command, int extra, void* data) {
  if (command != kCmdDelete) return CTestNode::Command(selection, command, extra, data);
  // For more than one selected row the question counts them, e.g. "Delete the 3 items?".
  std::string question = selection.size() > 1
                             ? "Delete the " + std::to_string(selection.size()) + " items?"
                             : "Delete " + name_ + "?";
  if (OstrelMessageBox(question, "", MB_YESNO | MB_ICONWARNING) != IDYES) return 1;
  // Every selected item is marked deleted, not only this one. Answering No still returns 1, as
  // handled.
  for (COstrelTreeListItem* item : selection) item->SetDeleted();
  InvokeRefresh();
  return 1;
}

std::string CTestItemTI::PageComment() {
  return comment + "<BR><BR>" + CommandLink(kCmdDelete, "Delete this item") + "<BR>" +
         NavigationLink("Test Console/Servers", "Back to the servers");
}
