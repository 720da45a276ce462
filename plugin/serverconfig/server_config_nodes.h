// "Server Configuration" under each server and the nodes below it: general settings,
// the client protocols with one row per TCP/IP address, modem and shared folder, the
// backup drive, the server's backup and restore options and data protection. Every
// value is read through the owner's SFCServer; edits open the dialogs of qorvdlgs or
// the data options sheet, and a refused call is shown with the object model's text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plugin/framework/plugin_node.h"
#include "plugin/framework/report_node.h"
#include "plugin/serverconfig/settings_node.h"

class SFCServer;
class SFCServerConnectionPreferences;

// Commands of these nodes (properties: kCmdProperties of settings_node.h).
enum : int {
  kCmdNew = 35024,
  kCmdTestConnection = 41080,
  kCmdAutoDetectModems = 41081,
  kCmdToggleSharedFolders = 41082,
  kCmdToggleTcpIp = 41083,
  kCmdToggleModems = 41084,
};

// Resource ids: captions of the six children, labels, texts and menus.
enum : int {
  IDS_SC_GENERAL = 24800,
  IDS_SC_CONNECTIONS = 24801,
  IDS_SC_BACKUP_DRIVE = 24802,
  IDS_SC_BACKUP_OPTIONS = 24803,
  IDS_SC_RESTORE_OPTIONS = 24804,
  IDS_SC_DATA_PROTECTION = 24805,
  IDS_SC_LABEL_FIRST = 24810,  // labels 24810 to 24839, see server_config_nodes.cc
  IDS_SC_NO_MODEM = 24840,
  IDS_SC_MODEM_TEST_OK = 24841,
  IDS_SC_DATA_OPTIONS_CAPTION = 24501,  // in the data options fragment
  IDM_SC_CONNECTIONS = 24850,
  IDM_SC_MODEM = 24852,
};

// A node of "Server Configuration" that shows label and value rows (see
// settings_node.h), read through the owner's server.
class CServerSettingsNode : public CSettingsNode {
 public:
  bool Ready() override { return Server() != nullptr; }

 protected:
  SFCServer* Server();
};

class CServerConfigurationGeneralTI : public CServerSettingsNode {
 public:
  int GetIcon() override;
  bool ReadRows(Rows& rows) override;
  bool Edit() override;
  std::string Image() const override { return "node_general.gif"; }
};

class CSBackupDrvTI : public CServerSettingsNode {
 public:
  int GetIcon() override;
  int TreeMenuInfo(OstrelMenu&) override { return 0; }
  bool ReadRows(Rows& rows) override;
  std::string Image() const override { return "node_backup_drive.gif"; }
};

class CServerBackupOptionsTI : public CServerSettingsNode {
 public:
  int GetIcon() override;
  bool ReadRows(Rows& rows) override;
  bool Edit() override;
  std::string Image() const override { return "node_backup_options.gif"; }
};

class CServerRestoreOptionsTI : public CServerSettingsNode {
 public:
  int GetIcon() override;
  bool ReadRows(Rows& rows) override;
  bool Edit() override;
  std::string Image() const override { return "node_restore_options.gif"; }
};

class CSDataProtectionTI : public CServerSettingsNode {
 public:
  int GetIcon() override;
  bool ReadRows(Rows& rows) override;
  // The data options sheet (CPropSheet mode 0) under a wait cursor.
  bool Edit() override;
  std::string Image() const override { return "node_data_growth.gif"; }
};

// One row of the protocols: a TCP/IP address (by index), a modem (by name) or a
// shared folder (by path). Properties open its dialog; a modem also has a test.
class CServerConnectionDisp : public CReportOnlyNode {
 public:
  enum class Kind { kTcpIp, kModem, kFolder };
  CServerConnectionDisp() = default;
  CServerConnectionDisp(Kind kind, int index, std::string key, std::string value,
                        std::string enabled);

  int GetIcon() override;
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override { return TreeMenuInfo(menu); }
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

 private:
  Kind kind_ = Kind::kTcpIp;
  int index_ = 0;
  std::string value_, enabled_;
};

// The client protocols of the server: one row per TCP/IP address, modem and shared
// folder, and the commands that switch the protocols, add a folder and look for
// modems.
class CServerConnectionPreferencesTI : public CPluginNode {
 public:
  int GetIcon() override;
  // In the tree, so that it can be opened to show its rows (list entries only).
  int HasTreeItems() override { return 1; }
  int HasViewMode(int mode) override { return mode == kReport ? 1 : 0; }
  int LoadChildren() override;
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override { return TreeMenuInfo(menu); }
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

  // The server's protocols as last read; null (text shown) when unreadable.
  SFCServerConnectionPreferences* Preferences();
  // Drops the rows and reads the protocols again.
  void Rebuild();
};

// "Server Configuration": its six children are made on first expansion; a refresh has
// the server read its configuration again and builds them anew.
class CServerConfigurationEnumTI : public CPluginNode {
 public:
  int GetIcon() override;
  int HasTreeItems() override { return 1; }
  int LoadChildren() override;
  int Refresh() override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;
};
