// Base of every window the host shows through its front end: dialogs, property
// sheets, message boxes, file dialogs and progress windows. A window is a model on
// the UI thread; the front end draws it and its answers come back as UI tasks.
#pragma once

#include <string>

#include "peers/console/host/ostrel_api.h"

// Button and result ids.
enum : int {
  IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7,
  ID_WIZBACK = 12323, ID_WIZNEXT = 12324, ID_WIZFINISH = 12325,
};

class OSTREL_API OstrelWindow {
 public:
  enum class Kind { kDialog, kSheet, kMessageBox, kFileDialog, kProgress };

  explicit OstrelWindow(Kind kind);
  virtual ~OstrelWindow();
  OstrelWindow(const OstrelWindow&) = delete;
  OstrelWindow& operator=(const OstrelWindow&) = delete;

  Kind WindowKind() const { return kind_; }
  // Unique in the process; the front end names the window by it.
  unsigned long WindowId() const { return id_; }
  bool IsOpen() const { return open_; }
  bool IsModal() const { return modal_; }
  int Result() const { return result_; }
  // The user asked to close the window (its close box, Escape).
  virtual void UserClose();

  // The open window with this id; nullptr when none.
  static OstrelWindow* Find(unsigned long id);

 protected:
  // Shows the window (modeless); the front end learns of it.
  void Open();
  // Shows the window and runs the nested pump until it closes; returns its result,
  // IDCANCEL when the host quits meanwhile.
  int RunModal();
  // Tells the front end that values, enabling or the page changed.
  void Changed();
  // Closes with `result`; ends the modal pump.
  void Close(int result);

 private:
  Kind kind_;
  unsigned long id_;
  bool open_ = false;
  bool modal_ = false;
  int result_ = 0;
};
