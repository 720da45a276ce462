/*
 * Progress state for the front end: setters store a value and call Changed(), and PumpAndContinue
 * runs pending UI messages between steps.
 */
#include "peers/console/host/progress.h"

#include "peers/console/host/console.h"

COstrelProgressWindow::COstrelProgressWindow() : OstrelWindow(Kind::kProgress) {}

bool COstrelProgressWindow::Create(const std::string& title, unsigned long range) {
  if (IsOpen()) return false;
  title_ = title;
  // Zero becomes 1, so the range is never empty.
  range_ = range ? range : 1;
  position_ = 0;
  cancelled_ = false;
  Open();
  return true;
}

void COstrelProgressWindow::SetText(const std::string& text) {
  text_ = text;
  Changed();
}

void COstrelProgressWindow::SetPos(unsigned long position) {
  position_ = position > range_ ? range_ : position;
  Changed();
}

bool COstrelProgressWindow::PumpAndContinue() {
  if (OstrelUiLoop* loop = OstrelConsole::CurrentLoop()) loop->PumpPending();
  return !cancelled_;
}
