/*
 * Runs a modal message box as an OstrelWindow and maps its flags to the names the front end uses.
 * Answers from the front end are checked against the box's buttons before the box is closed with
 * that button as the result.
 */
#include "peers/console/host/message_box.h"

#include <utility>

OstrelMessageBoxWindow::OstrelMessageBoxWindow(std::string text, std::string caption,
                                               unsigned flags)
    : OstrelWindow(Kind::kMessageBox), text_(std::move(text)), caption_(std::move(caption)),
      flags_(flags) {}

const char* OstrelMessageBoxWindow::ButtonsName() const {
  // The low four bits pick the buttons; any value other than the two named, such as 0x2, shows
  // plain OK.
  switch (flags_ & 0xF) {
    case MB_OKCANCEL: return "okcancel";
    case MB_YESNO: return "yesno";
    default: return "ok";
  }
}

const char* OstrelMessageBoxWindow::IconName() const {
  switch (flags_ & 0xF0) {
    case MB_ICONERROR: return "error";
    case MB_ICONWARNING: return "warning";
    case MB_ICONINFORMATION: return "information";
    default: return "";
  }
}

bool OstrelMessageBoxWindow::UserAnswer(int button) {
  const std::string buttons = ButtonsName();
  // A button the box does not show, or an answer to a box already closed, is refused without
  // closing anything.
  bool allowed = (buttons == "ok" && button == IDOK) ||
                 (buttons == "okcancel" && (button == IDOK || button == IDCANCEL)) ||
                 (buttons == "yesno" && (button == IDYES || button == IDNO));
  if (!allowed || !IsOpen()) return false;
  Close(button);
  return true;
}

void OstrelMessageBoxWindow::UserClose() {
  const std::string buttons = ButtonsName();
  UserAnswer(buttons == "yesno" ? IDNO : buttons == "ok" ? IDOK : IDCANCEL);
}

int OstrelMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  OstrelMessageBoxWindow box(text, caption, flags);
  int result = box.Show();
  // A box the host closed while quitting answers as its close box would.
  if (result == IDCANCEL && (flags & 0xF) == MB_YESNO) return IDNO;
  if (result == IDCANCEL && (flags & 0xF) == MB_OK) return IDOK;
  return result;
}
