// The scripted front end of the tests: it answers windows from a script and records
// everything the host showed, without a browser.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "peers/console/host/frontend.h"
#include "peers/console/host/ostrel_api.h"
#include "peers/console/host/window.h"

class OSTREL_API OstrelScriptedFrontend : public OstrelFrontend {
 public:
  using WindowScript = std::function<void(OstrelWindow&)>;

  // The next window that opens is answered by `script`, run as a UI task after the
  // window opened (inside its modal pump). Scripts are used in the order given.
  void Expect(WindowScript script) { scripts_.push_back(std::move(script)); }
  // Scripts for common answers.
  static WindowScript AnswerMessageBox(int button);
  // Types `text` into control `id` of a dialog, then presses `button` (0: none).
  static WindowScript Dialog(std::vector<std::pair<int, std::string>> values, int button);

  // What was shown, one line per event: "open <kind> <caption/text>", "close <kind>
  // <result>", "navigate <path>", "refresh", "view <flags>", "output", "busy 1",
  // "document <path>".
  const std::vector<std::string>& Log() const { return log_; }
  const std::vector<OstrelChanges>& Refreshes() const { return refreshes_; }
  const std::vector<std::string>& Navigations() const { return navigations_; }
  // Modal windows that opened with no script left: they were closed (Cancel).
  int Unanswered() const { return unanswered_; }
  bool ScriptsLeft() const { return !scripts_.empty(); }
  // The last message box text shown.
  std::string LastMessage() const { return lastMessage_; }

  void Refreshed(const OstrelChanges& changes) override;
  void Navigated(const std::string& path) override;
  void ViewInvalidated(int flags) override;
  void OutputViewChanged() override;
  void WindowOpened(OstrelWindow& window) override;
  void WindowChanged(OstrelWindow& window) override;
  void WindowClosed(OstrelWindow& window) override;
  void Busy(bool busy) override;
  void OpenDocument(const std::string& path) override;

 private:
  std::deque<WindowScript> scripts_;
  std::vector<std::string> log_;
  std::vector<OstrelChanges> refreshes_;
  std::vector<std::string> navigations_;
  std::string lastMessage_;
  int unanswered_ = 0;
};

// The window's kind as a word: "dialog", "sheet", "messagebox", "filedialog", "progress".
OSTREL_API const char* OstrelWindowKindName(OstrelWindow::Kind kind);
