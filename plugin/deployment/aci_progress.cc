/*
 * Runs the progress dialog of a deployment. Each poll goes through Update, which moves the bar,
 * ends the run, adds new messages, shows the elapsed time and lets pending UI input through. The
 * button only records a press until the run has finished; after that it closes the dialog.
 */
#include "plugin/deployment/aci_progress.h"

#include <cstdio>

#include "peers/console/host/console.h"
#include "peers/console/host/resources.h"
#include "peers/console/host/ui_queue.h"

CACIProgress::CACIProgress()
    : COstrelDialog(IDD_ACI_PROGRESS), start_(std::chrono::steady_clock::now()) {}

void CACIProgress::Update(int percent, const std::string& text) {
  // 0 and -1 leave the bar where it is, so a failed run keeps its last position.
  if (percent != 0 && percent != -1) SetNumber(IDC_ACI_PROGRESS_BAR, percent);
  if (percent == 100 || percent == -1) {
    finished_ = true;
    std::string close = OstrelLoadString(IDS_ACI_CLOSE);
    if (OstrelControl* button = Control(IDC_ACI_PROGRESS_BUTTON)) {
      // An empty loaded caption falls back to "Close".
      button->tmpl.label = close.empty() ? "Close" : close;
    }
  }
  // Repeated polls often bring the same text; only a change adds a line.
  if (!text.empty() && text != lastText_) {
    AddLine(IDC_ACI_PROGRESS_MESSAGES, text);
    lastText_ = text;
  }
  long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::steady_clock::now() - start_)
                                       .count());
  char elapsed[32];
  // Minutes, then seconds padded to two digits: 125 seconds shows as "2:05".
  std::snprintf(elapsed, sizeof elapsed, "%ld:%02ld", seconds / 60, seconds % 60);
  SetText(IDC_ACI_PROGRESS_ELAPSED, elapsed);
  if (OstrelUiLoop* loop = OstrelConsole::CurrentLoop()) loop->PumpPending();
}

void CACIProgress::OnCommand(int id) {
  if (id != IDC_ACI_PROGRESS_BUTTON) return;
  pressed_ = true;
  // Before the end a press is only recorded. The polling loop reads Pressed() and asks the server
  // to cancel.
  if (finished_) EndDialog(IDOK);
}

// Closing the window is the button: a cancel while the build runs, a close after.
void CACIProgress::OnCancel() { OnCommand(IDC_ACI_PROGRESS_BUTTON); }
void CACIProgress::OnOK() { OnCommand(IDC_ACI_PROGRESS_BUTTON); }
