// The host's one interface to what the user sees. Two implementations: the web front
// end (pushes over the WebSocket) and the scripted front end of the tests. Every call
// comes on the UI thread; answers from the user come back as tasks on the UI queue.
#pragma once

#include <string>
#include <vector>

#include "peers/console/host/ostrel_api.h"

class OstrelWindow;

// What InvokeRefresh found marked since the last refresh (node handles).
struct OSTREL_API OstrelChanges {
  std::vector<unsigned long> cells;    // SetInvalid, SetListUpdated
  std::vector<unsigned long> lists;    // SetListInvalid: children came or went
  std::vector<unsigned long> pages;    // SetRedraw
  std::vector<unsigned long> removed;  // SetDeleted, SetRemoved
  bool empty() const { return cells.empty() && lists.empty() && pages.empty() && removed.empty(); }
};

class OSTREL_API OstrelFrontend {
 public:
  virtual ~OstrelFrontend() = default;
  virtual void Refreshed(const OstrelChanges& changes) = 0;
  // The selection moved to the node at `path` (NavigateTo, a restored tree).
  virtual void Navigated(const std::string& path) = 0;
  // InvalidateView(flags): the whole view is drawn again.
  virtual void ViewInvalidated(int flags) = 0;
  // The output view was set, changed or shown/hidden.
  virtual void OutputViewChanged() = 0;
  // A dialog, sheet, message box, file dialog or progress window opened, changed
  // (values, enabling, page) or closed. The window outlives none of these calls'
  // successors: after WindowClosed it is gone.
  virtual void WindowOpened(OstrelWindow& window) = 0;
  virtual void WindowChanged(OstrelWindow& window) = 0;
  virtual void WindowClosed(OstrelWindow& window) = 0;
  // The wait cursor came (true) or went (false).
  virtual void Busy(bool busy) = 0;
  // The shell's "open" of a file: show it to the user.
  virtual void OpenDocument(const std::string& path) = 0;
};
