// The progress dialog of a client deployment: the server's messages, a progress bar,
// one button (cancel while the build runs, close once it has ended) and the time
// since the dialog opened. Shown modeless; the polling loop updates it.
#pragma once

#include <chrono>
#include <string>

#include "peers/console/host/dialog.h"

enum : int {
  IDD_ACI_PROGRESS = 24018,
  IDC_ACI_PROGRESS_MESSAGES = 24280,
  IDC_ACI_PROGRESS_BAR = 24281,
  IDC_ACI_PROGRESS_BUTTON = 24282,
  IDC_ACI_PROGRESS_ELAPSED = 24283,
  IDS_ACI_CLOSE = 24520,  // the button's caption once the build has ended
};

class CACIProgress : public COstrelDialog {
 public:
  CACIProgress();

  // One poll's answer: a percentage other than 0 and -1 moves the bar, 100 or -1 ends
  // the run; a new non-empty text is added to the messages. Then lets pending input
  // through, so the dialog stays responsive.
  void Update(int percent, const std::string& text);
  // The user pressed the button (while the run went on, this asks to cancel).
  bool Pressed() const { return pressed_; }
  bool Finished() const { return finished_; }
  void OnCommand(int id) override;
  void OnCancel() override;
  // The window's OK is the button too: it must not close the window on a running build.
  void OnOK() override;

 private:
  std::chrono::steady_clock::time_point start_;
  std::string lastText_;
  bool pressed_ = false;
  bool finished_ = false;
};
