/*
 * Keeps the state that every host window shares: a process-wide id counter and a map of the open
 * windows by id. Open adds the window to the map and tells the current front end; Close records
 * the result, removes the window and tells the front end; RunModal opens the window and pumps the
 * UI loop until it is closed. The destructor closes a window that is still open, so the map never
 * keeps a pointer to a destroyed window.
 */
#include "peers/console/host/window.h"

#include <atomic>
#include <map>

#include "peers/console/host/console.h"

namespace {
// Atomic, so windows may be constructed on any thread; ids start at 1 and only increase.
std::atomic<unsigned long> gNextWindowId{1};
// Open windows by id; touched on the UI thread only.
std::map<unsigned long, OstrelWindow*>& OpenWindows() {
  static std::map<unsigned long, OstrelWindow*> windows;
  return windows;
}
}  // namespace

OstrelWindow::OstrelWindow(Kind kind) : kind_(kind), id_(gNextWindowId++) {}

OstrelWindow::~OstrelWindow() {
  if (open_) Close(IDCANCEL);
}

OstrelWindow* OstrelWindow::Find(unsigned long id) {
  auto it = OpenWindows().find(id);
  return it == OpenWindows().end() ? nullptr : it->second;
}

void OstrelWindow::UserClose() { Close(IDCANCEL); }

void OstrelWindow::Open() {
  if (open_) return;
  open_ = true;
  OpenWindows()[id_] = this;
  if (OstrelFrontend* frontend = OstrelConsole::CurrentFrontend()) frontend->WindowOpened(*this);
}

int OstrelWindow::RunModal() {
  modal_ = true;
  Open();
  OstrelUiLoop* loop = OstrelConsole::CurrentLoop();
  // PumpUntil returning false while the window is still open closes it with IDCANCEL, so the
  // caller still gets a result.
  if (loop && !loop->PumpUntil([this] { return !open_; })) Close(IDCANCEL);
  // With no loop there is no way to receive an answer, so the window is cancelled at once instead
  // of waiting.
  if (!loop && open_) Close(IDCANCEL);  // nobody could ever answer
  modal_ = false;
  return result_;
}

void OstrelWindow::Changed() {
  if (!open_) return;
  if (OstrelFrontend* frontend = OstrelConsole::CurrentFrontend()) frontend->WindowChanged(*this);
}

void OstrelWindow::Close(int result) {
  if (!open_) return;
  result_ = result;
  open_ = false;
  OpenWindows().erase(id_);
  if (OstrelFrontend* frontend = OstrelConsole::CurrentFrontend()) frontend->WindowClosed(*this);
}
