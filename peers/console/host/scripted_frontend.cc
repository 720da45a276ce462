/*
 * A test front end that logs each host notification as one line and answers windows from a queue
 * of scripts. WindowOpened takes the next script and posts it to the UI loop, so it runs once the
 * window is open, inside its modal pump. With no script left, a modal window is posted a close
 * instead and counted in unanswered_. Posted tasks find the window again by id, because it may
 * already be closed. TitleOf and OstrelWindowKindName supply the words of each log line.
 */
#include "peers/console/host/scripted_frontend.h"

#include "peers/console/host/console.h"
#include "peers/console/host/dialog.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/progress.h"
#include "peers/console/host/property_sheet.h"

// The switch covers every kind; the last return is reached only by a value outside the enum.
const char* OstrelWindowKindName(OstrelWindow::Kind kind) {
  switch (kind) {
    case OstrelWindow::Kind::kDialog: return "dialog";
    case OstrelWindow::Kind::kSheet: return "sheet";
    case OstrelWindow::Kind::kMessageBox: return "messagebox";
    case OstrelWindow::Kind::kFileDialog: return "filedialog";
    case OstrelWindow::Kind::kProgress: return "progress";
  }
  return "window";
}

namespace {

// The static_casts trust WindowKind to match the concrete class. File dialogs get an empty title.
std::string TitleOf(OstrelWindow& window) {
  switch (window.WindowKind()) {
    case OstrelWindow::Kind::kDialog: return static_cast<COstrelDialog&>(window).Caption();
    case OstrelWindow::Kind::kSheet: return static_cast<COstrelPropertySheet&>(window).Caption();
    case OstrelWindow::Kind::kMessageBox:
      return static_cast<OstrelMessageBoxWindow&>(window).Text();
    case OstrelWindow::Kind::kProgress:
      return static_cast<COstrelProgressWindow&>(window).Title();
    default: return "";
  }
}

}  // namespace

OstrelScriptedFrontend::WindowScript OstrelScriptedFrontend::AnswerMessageBox(int button) {
  // A window of another kind uses up this script without being answered.
  return [button](OstrelWindow& window) {
    if (window.WindowKind() == OstrelWindow::Kind::kMessageBox) {
      static_cast<OstrelMessageBoxWindow&>(window).UserAnswer(button);
    }
  };
}

OstrelScriptedFrontend::WindowScript OstrelScriptedFrontend::Dialog(
    std::vector<std::pair<int, std::string>> values, int button) {
  // The texts are set in the order given, then the button is pressed; button 0 leaves the dialog
  // open.
  return [values, button](OstrelWindow& window) {
    if (window.WindowKind() != OstrelWindow::Kind::kDialog) return;
    auto& dialog = static_cast<COstrelDialog&>(window);
    for (const auto& [id, text] : values) dialog.UserSetText(id, text);
    if (button) dialog.UserButton(button);
  };
}

void OstrelScriptedFrontend::Refreshed(const OstrelChanges& changes) {
  refreshes_.push_back(changes);
  log_.push_back("refresh");
}

void OstrelScriptedFrontend::Navigated(const std::string& path) {
  navigations_.push_back(path);
  log_.push_back("navigate " + path);
}

void OstrelScriptedFrontend::ViewInvalidated(int flags) {
  log_.push_back("view " + std::to_string(flags));
}

void OstrelScriptedFrontend::OutputViewChanged() { log_.push_back("output"); }

void OstrelScriptedFrontend::WindowOpened(OstrelWindow& window) {
  std::string title = TitleOf(window);
  if (window.WindowKind() == OstrelWindow::Kind::kMessageBox) lastMessage_ = title;
  log_.push_back(std::string("open ") + OstrelWindowKindName(window.WindowKind()) + " " + title);
  OstrelUiLoop* loop = OstrelConsole::CurrentLoop();
  unsigned long id = window.WindowId();
  // Progress windows are not closed or counted when no script is left, but any window, progress
  // included, takes the next script.
  bool modal = window.WindowKind() != OstrelWindow::Kind::kProgress;
  if (!scripts_.empty()) {
    WindowScript script = std::move(scripts_.front());
    scripts_.pop_front();
    // The window may be gone by the time the task runs: find it again by id.
    if (loop) {
      loop->Post([id, script] {
        if (OstrelWindow* open = OstrelWindow::Find(id)) script(*open);
      });
    }
  } else if (modal && loop) {
    ++unanswered_;
    loop->Post([id] {
      if (OstrelWindow* open = OstrelWindow::Find(id)) open->UserClose();
    });
  }
}

void OstrelScriptedFrontend::WindowChanged(OstrelWindow&) {}

void OstrelScriptedFrontend::WindowClosed(OstrelWindow& window) {
  // Logs the window's Result at the time it closes.
  log_.push_back(std::string("close ") + OstrelWindowKindName(window.WindowKind()) + " " +
                 std::to_string(window.Result()));
}

void OstrelScriptedFrontend::Busy(bool busy) { log_.push_back(busy ? "busy 1" : "busy 0"); }

void OstrelScriptedFrontend::OpenDocument(const std::string& path) {
  log_.push_back("document " + path);
}
