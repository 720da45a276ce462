/*
 * Four dialogs edit a server's SFCServerConnectionPreferences: the protocol switches, one shared
 * folder, one TCP/IP address and one modem. Each constructor copies the current values into its
 * controls, rather than doing so in OnInitDialog. OnOK checks the input, writes the values back
 * into the same preferences object and calls Save. Both the write and the Save go through
 * qorvdlgs::Stored, so a refusal shows the object model's error and leaves the dialog open. The
 * modem dialog keeps its packet size as an index into kPacketSizes rather than as a byte count.
 */
#include "peers/console/dialogs/connections/dlg_server_connections.h"

#include <vector>

#include "peers/console/dialogs/connections/refusal.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/resources.h"
#include "peers/console/objectmodel/sfc_server_connections.h"

namespace {

// The modem dialog's packet-size control holds a position in this table, not the size itself, so
// its order must match the choices in that control.
constexpr int kPacketSizes[] = {1024, 2048, 4096, 8192};

// Gives the position of `size` in kPacketSizes. For example, 2048 gives 1, and a size not in the
// table, such as 3000, gives 2, which is 4096.
int PacketSizeIndex(int size) {
  for (int i = 0; i < 4; ++i) {
    if (kPacketSizes[i] == size) return i;
  }
  return 2;  // the server reads any other size as 4096
}

}  // namespace

// ---- The three protocols

CDlgServerConnectionModify::CDlgServerConnectionModify(SFCServerConnectionPreferences* prefs,
                                                       int modem, int folder)
    : COstrelDialog(kTemplateId), prefs_(prefs) {
  SetCheck(kCtlTcpIp, prefs_->GetTCPIPEnabled() != 0);
  SetCheck(kCtlModem, prefs_->GetModemProtocolEnabled() != 0);
  SetNumber(kCtlModemTimeOut, prefs_->GetModemTimeOut());
  SetCheck(kCtlFolders, prefs_->GetSharedFoldersEnabled() != 0);
  SetNumber(kCtlScanTime, prefs_->GetSharedFoldersTimeBetweenScans());
  // Rows are hidden when the caller passes 0. OnOK writes a row back only while it is visible, so
  // hidden rows leave their stored preferences as they were.
  for (int id : {kCtlModem, kCtlModemTimeOut}) Show(id, modem != 0);
  for (int id : {kCtlFolders, kCtlScanTime}) Show(id, folder != 0);
}

void CDlgServerConnectionModify::OnOK() {
  prefs_->SetTCPIPEnabled(GetCheck(kCtlTcpIp));
  if (Control(kCtlModem)->visible) {
    prefs_->SetModemProtocolEnabled(GetCheck(kCtlModem));
    prefs_->SetModemTimeOut(GetNumber(kCtlModemTimeOut, prefs_->GetModemTimeOut()));
  }
  if (Control(kCtlFolders)->visible) {
    prefs_->SetSharedFoldersEnabled(GetCheck(kCtlFolders));
    prefs_->SetSharedFoldersTimeBetweenScans(
        GetNumber(kCtlScanTime, prefs_->GetSharedFoldersTimeBetweenScans()));
  }
  // On a refused Save, the setters above have already changed the in-memory preferences, and the
  // dialog stays open for another try.
  if (!qorvdlgs::Stored(prefs_->Save(), Caption())) return;
  EndDialog(IDOK);
}

// ---- One shared folder

CDlgServerConnectionFileModify::CDlgServerConnectionFileModify(
    const std::string& folder, SFCServerConnectionPreferences* prefs, CServerEnv*)
    : COstrelDialog(kTemplateId), folder_(folder), prefs_(prefs) {
  SetText(kCtlPath, folder_);
}

void CDlgServerConnectionFileModify::OnOK() {
  std::string path = GetText(kCtlPath);
  // Empty text, or text made only of spaces, counts as no path. Tabs are not treated as blank
  // here.
  if (path.find_first_not_of(' ') == std::string::npos) {
    OstrelMessageBox(OstrelLoadString(kIdsEnterPath), Caption(), MB_OK | MB_ICONWARNING);
    return;
  }
  std::vector<std::string> folders;
  prefs_->GetSharedFolders(folders);
  bool replaced = false;
  // Only the first entry equal to folder_ is replaced. For example, {"A","B"} with folder_ "B" and
  // path "C" becomes {"A","C"}. An empty folder_, or one not in the list, matches nothing, so the
  // path is appended.
  for (std::string& existing : folders) {
    if (!folder_.empty() && existing == folder_ && !replaced) {
      existing = path;
      replaced = true;
    }
  }
  if (!replaced) folders.push_back(path);
  prefs_->SetSharedFolders(folders);
  if (!qorvdlgs::Stored(prefs_->Save(), Caption())) return;
  // folder_ takes the new path only once Save has succeeded.
  folder_ = path;
  EndDialog(IDOK);
}

// ---- One TCP/IP address

CDlgServerConnectionTCPIPModify::CDlgServerConnectionTCPIPModify(
    SFCServerConnectionPreferences* prefs, int index)
    : COstrelDialog(kTemplateId), prefs_(prefs), index_(index) {
  // An index outside 0 to GetNTCPIP()-1 means a new address. It starts enabled, on ports 1900 to
  // 1900, with packet size 4096.
  if (index_ >= 0 && index_ < prefs_->GetNTCPIP()) {
    int first = 0, last = 0;
    prefs_->GetTCPIPPorts(index_, first, last);
    SetCheck(kCtlEnabled, prefs_->GetTCPIPConnectionEnabled(index_) != 0);
    SetText(kCtlAddress, prefs_->GetTCPIPAddress(index_));
    SetNumber(kCtlFirstPort, first);
    SetNumber(kCtlLastPort, last);
    SetNumber(kCtlPacketSize, prefs_->GetTCPIPPacketSize(index_));
  } else {
    SetCheck(kCtlEnabled, true);
    SetNumber(kCtlFirstPort, 1900);
    SetNumber(kCtlLastPort, 1900);
    SetNumber(kCtlPacketSize, 4096);
  }
}

void CDlgServerConnectionTCPIPModify::OnOK() {
  std::string address = GetText(kCtlAddress);
  if (address.find_first_not_of(' ') == std::string::npos) {
    OstrelMessageBox(OstrelLoadString(kIdsEnterAddress), Caption(), MB_OK | MB_ICONWARNING);
    return;
  }
  int first = GetNumber(kCtlFirstPort, 0), last = GetNumber(kCtlLastPort, 0);
  // Both ports end up between 1 and 65535. For example, 6005 to 6000 is refused by first > last,
  // and 70000 to 70000 is refused by last > 65535.
  if (first < 1 || last > 65535 || first > last) {
    OstrelMessageBox(OstrelLoadString(kIdsBadPorts), Caption(), MB_OK | MB_ICONWARNING);
    return;
  }
  // Because of ||, a refused SetTCPIPConnection returns before Save is tried.
  if (!qorvdlgs::Stored(prefs_->SetTCPIPConnection(index_, GetCheck(kCtlEnabled), address, first,
                                                   last, GetNumber(kCtlPacketSize, 4096)),
                        Caption()) ||
      !qorvdlgs::Stored(prefs_->Save(), Caption())) {
    return;
  }
  EndDialog(IDOK);
}

// ---- One modem

CDlgServerConnectionModemModify::CDlgServerConnectionModemModify(
    SFCServerConnectionPreferences* prefs, const std::string& name)
    : COstrelDialog(kTemplateId), prefs_(prefs), name_(name) {
  SetText(kCtlName, name_);
  SetCheck(kCtlEnabled, prefs_->GetModemEnabled(name_) != 0);
  SetNumber(kCtlSpeed, prefs_->GetModemPortSpeed(name_));
  // The control is given a table position. For example, a stored size of 8192 shows as 3.
  SetNumber(kCtlPacketSize, PacketSizeIndex(prefs_->GetModemPacketSize(name_)));
}

void CDlgServerConnectionModemModify::OnOK() {
  int index = GetNumber(kCtlPacketSize, 2);
  // A position outside 0 to 3 is read as 2. For example, 7 stores 4096.
  int packetSize = kPacketSizes[index >= 0 && index < 4 ? index : 2];
  if (!qorvdlgs::Stored(prefs_->SetModem(name_, GetCheck(kCtlEnabled), GetNumber(kCtlSpeed, 0),
                                         packetSize),
                        Caption()) ||
      !qorvdlgs::Stored(prefs_->Save(), Caption())) {
    return;
  }
  EndDialog(IDOK);
}
