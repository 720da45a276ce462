// A progress window that a long loop updates while it lets pending input through.
#pragma once

#include <string>

#include "peers/console/host/window.h"

class OSTREL_API COstrelProgressWindow : public OstrelWindow {
 public:
  COstrelProgressWindow();
  // Shows the window (modeless). False when already shown.
  bool Create(const std::string& title, unsigned long range = 100);
  void SetText(const std::string& text);
  void SetPos(unsigned long position);
  // Runs the UI messages that are waiting (clicks, requests), then returns false
  // when the user pressed Cancel.
  bool PumpAndContinue();
  void Destroy() { Close(cancelled_ ? IDCANCEL : IDOK); }

  const std::string& Title() const { return title_; }
  const std::string& Text() const { return text_; }
  unsigned long Position() const { return position_; }
  unsigned long Range() const { return range_; }
  bool Cancelled() const { return cancelled_; }
  // Cancel from the front end; the loop sees it at its next PumpAndContinue.
  void UserCancel() { cancelled_ = true; }
  void UserClose() override { UserCancel(); }

 private:
  std::string title_, text_;
  unsigned long position_ = 0, range_ = 100;
  bool cancelled_ = false;
};
