#include "peers/console/dialogs/users/dlg_progress.h"

#include <algorithm>
#include <memory>
#include <string>

#include "peers/console/host/progress.h"

namespace {

// The callback is a plain function: its window lives here, on the UI thread only.
struct ProgressState {
  std::string nextTitle;
  std::unique_ptr<COstrelProgressWindow> window;
  unsigned long position = 0;
};

ProgressState& State() {
  static ProgressState* state = new ProgressState;
  return *state;
}

void Close(ProgressState& state) {
  if (state.window == nullptr) return;
  if (state.window->IsOpen()) state.window->Destroy();
  state.window.reset();
}

}  // namespace

int CDlgProgress::Callback(int code, char* text, unsigned long value) {
  ProgressState& state = State();
  std::string message = text != nullptr ? text : "";
  switch (code) {
    case -2:
      state.nextTitle = message;
      return 1;
    case 0:
      Close(state);  // a window left over by an operation that never ended it
      state.window = std::make_unique<COstrelProgressWindow>();
      state.position = 0;
      state.window->Create(state.nextTitle, value);
      if (!message.empty()) state.window->SetText(message);
      return 1;
    case 1:
      if (state.window == nullptr) return 1;
      state.window->SetText(message);
      // Adds in unsigned long long: a server's sizes may overflow the sum of 32 bits.
      state.position = static_cast<unsigned long>(
          std::min<unsigned long long>(static_cast<unsigned long long>(state.position) + value,
                                       state.window->Range()));
      state.window->SetPos(state.position);
      return state.window->PumpAndContinue() ? 1 : 0;
    case -3:
      if (state.window == nullptr) return 0;
      if (!state.window->IsOpen()) {
        state.window->Create(state.window->Title(), state.window->Range());
        state.window->SetPos(state.position);
      }
      return 1;
    case -1:
      Close(state);
      return 1;
    default:
      return 1;
  }
}

COstrelProgressWindow* CDlgProgress::Current() {
  ProgressState& state = State();
  return state.window != nullptr && state.window->IsOpen() ? state.window.get() : nullptr;
}
