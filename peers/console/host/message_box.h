// Message boxes: OK, OK/Cancel, Yes/No; information, warning, error.
#pragma once

#include <string>

#include "peers/console/host/window.h"

enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4,
  MB_ICONERROR = 0x10, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
};

class OSTREL_API OstrelMessageBoxWindow : public OstrelWindow {
 public:
  OstrelMessageBoxWindow(std::string text, std::string caption, unsigned flags);
  const std::string& Text() const { return text_; }
  const std::string& Caption() const { return caption_; }
  unsigned Flags() const { return flags_; }
  // "ok", "okcancel", "yesno" and "information", "warning", "error" (or "").
  const char* ButtonsName() const;
  const char* IconName() const;
  int Show() { return RunModal(); }
  // A button from the front end; false when the box has no such button.
  bool UserAnswer(int button);
  // Closing the box: Cancel, or No for Yes/No, or OK for a box with OK alone.
  void UserClose() override;

 private:
  std::string text_, caption_;
  unsigned flags_;
};

// Shows a modal message box and returns the button: IDOK, IDCANCEL, IDYES, IDNO.
OSTREL_API int OstrelMessageBox(const std::string& text, const std::string& caption = "",
                                unsigned flags = MB_OK);
