/*
 * Builds the server-entry sheet for its mode and runs the copy from the picker's OK. The first OK
 * collects the choices, runs copy_ while the sheet stays open, and then shows the closing text; a
 * later OK closes the sheet.
 */
#include "plugin/serverlist/new_server_sheet.h"

#include "peers/console/host/console.h"
#include "plugin/framework/plugin_base.h"

namespace {
int CaptionId(int mode) {
  switch (mode) {
    case CPSNewServer::kEdit: return CPSNewServer::kIdsCaptionEdit;
    case CPSNewServer::kCopyConfiguration: return CPSNewServer::kIdsCaptionCopyConfiguration;
    case CPSNewServer::kCopyBackupSet: return CPSNewServer::kIdsCaptionCopyBackupSet;
    default: return CPSNewServer::kIdsCaptionNew;
  }
}
}  // namespace

CPSNewServer::CPSNewServer(int mode) : COstrelPropertySheet(PluginString(CaptionId(mode))), mode_(mode) {
  // The copy modes get only the picker page; every other mode gets the entry page, in edit mode
  // only for kEdit.
  if (mode == kCopyConfiguration || mode == kCopyBackupSet) {
    targets = std::make_unique<DlgCopyTargets>();
    targets->onAccept = [this] { return AcceptTargets(); };
    AddPage(targets.get());
  } else {
    server = std::make_unique<DlgNewServer>(mode == kEdit);
    AddPage(server.get());
  }
}

CPSNewServer::~CPSNewServer() = default;

void CPSNewServer::AddMessage(const std::string& line) {
  if (!targets) return;
  targets->AddLine(DlgCopyTargets::kCtlMessages, line);
  // Pumping pending input lets an OK pressed during the copy reach AcceptTargets, which then
  // raises closed_.
  if (OstrelUiLoop* loop = OstrelConsole::CurrentLoop()) loop->PumpPending();
}

bool CPSNewServer::AcceptTargets() {
  // An OK during the copy records the wish to close and keeps the sheet open.
  if (copying_) {
    closed_ = true;
    return false;
  }
  if (copied_) return true;
  targets->TakeChoices();
  // With no copy function or no server chosen, OK closes the sheet at once.
  if (!copy_ || targets->chosen.empty()) return true;
  copying_ = true;
  targets->ShowMessages();
  copy_(*this);
  copying_ = false;
  copied_ = true;
  targets->ShowEnd(static_cast<int>(targets->chosen.size()));
  // The sheet closes now only if the user asked to during the copy; otherwise it stays on the
  // closing text until the close button presses OK, which then meets copied_.
  return closed_;
}
