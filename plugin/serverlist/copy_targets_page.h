// The page of the server picker: the servers a configuration or backup set may be
// copied to (those the console logs on to without asking), two optional copy options,
// and the message list the copy that follows writes into.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "peers/console/host/property_sheet.h"
#include "plugin/serverlist/server_list.h"

class DlgCopyTargets : public COstrelPropertyPage {
 public:
  enum : int {
    kTemplateId = 20201,
    kCtlPrompt = 1019, kCtlServers = 1020, kCtlOption1 = 1021, kCtlOption2 = 1022,
    kCtlMessages = 1023, kCtlClose = 1024, kCtlClosing = 1025,
  };
  enum : int { kIdsClosingText = 20240 };

  DlgCopyTargets() : COstrelPropertyPage(kTemplateId) {}

  // The servers to offer: the list without `leaveOut` (names compared without regard to
  // case), and only those with a remembered password or a live connection.
  static std::vector<ServerEntry> OfferedServers(const std::vector<std::string>& leaveOut);

  bool OnSetActive() override;
  void OnCommand(int id) override;
  // OK (or Enter): asks `onAccept` when set.
  bool Validate() override { return onAccept ? onAccept() : true; }
  // Collects the chosen servers and options.
  void TakeChoices();
  // Shows the message list and the close button instead of the choices.
  void ShowMessages();
  // Hides everything but the message list and shows the closing text for `count`.
  void ShowEnd(int count);

  // Decides whether OK closes the sheet (the sheet runs the copy here).
  std::function<bool()> onAccept;
  std::vector<std::string> leaveOut;
  std::string option1Caption, option2Caption;
  bool showOption1 = false, showOption2 = false;
  // Out: the chosen servers in list order and the two check boxes.
  std::vector<ServerEntry> chosen;
  bool option1 = false, option2 = false;

 private:
  std::vector<ServerEntry> offered_;
};
