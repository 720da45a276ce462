// CPSNewServer: the property sheet of a server-list entry. Modes new and edit hold the
// page DlgNewServer; the copy-target modes (3 a configuration, 4 a backup set) hold the
// server picker, whose message list the copy then writes into while the sheet stays
// open.
//
//   CPSNewServer sheet(CPSNewServer::kCopyConfiguration);
//   sheet.Targets().leaveOut = {currentHost};
//   sheet.SetCopy([&](CPSNewServer& s) {
//     for (const ServerEntry& target : s.Targets().chosen) {
//       if (s.IsClosed()) break;
//       s.AddMessage(...);
//     }
//   });
//   sheet.DoModal();
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "peers/console/host/property_sheet.h"
#include "plugin/serverlist/copy_targets_page.h"
#include "plugin/serverlist/new_server_page.h"

// The sheet's pages, a base of CPSNewServer so that they outlive the sheet's own
// destructor (which still speaks to its pages).
struct CPSNewServerPages {
  std::unique_ptr<DlgNewServer> server;
  std::unique_ptr<DlgCopyTargets> targets;
};

class CPSNewServer : private CPSNewServerPages, public COstrelPropertySheet {
 public:
  enum Mode : int { kNew = 1, kEdit = 2, kCopyConfiguration = 3, kCopyBackupSet = 4 };
  enum : int { kIdsCaptionNew = 20250, kIdsCaptionEdit = 20251, kIdsCaptionCopyConfiguration = 20252,
               kIdsCaptionCopyBackupSet = 20253 };
  using CopyFunction = std::function<void(CPSNewServer&)>;

  // Builds the sheet's page; construct inside the plug-in's resource stack (the
  // templates load from it).
  explicit CPSNewServer(int mode);
  ~CPSNewServer() override;

  int Mode() const { return mode_; }
  // Modes new and edit.
  DlgNewServer& ServerPage() { return *server; }
  // Copy-target modes.
  DlgCopyTargets& Targets() { return *targets; }

  // Copy-target modes: what OK runs with the chosen servers, the sheet still open.
  void SetCopy(CopyFunction copy) { copy_ = std::move(copy); }
  // Appends a line to the message list and lets the waiting input through.
  void AddMessage(const std::string& line);
  // True once the user asked to close the window during the copy.
  bool IsClosed() const { return closed_; }

 private:
  // The copy-target page's OK: runs the copy, then keeps the sheet open until the
  // close button; OK or Enter during the copy raises the closed flag.
  bool AcceptTargets();

  int mode_;
  CopyFunction copy_;
  bool copying_ = false, copied_ = false, closed_ = false;
};
