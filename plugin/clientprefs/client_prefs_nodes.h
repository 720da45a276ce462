// A configuration's client connection preferences: the preferences node with its
// children (general options, the shared-folder and modem types when the registry
// switches allow them, TCP/IP, automatic TCP/IP), and the three update nodes that show
// a fixed page. Values come from the configuration's SFCClientConnectionPreferences;
// edits open the dialogs of qorvdlgs and store the configuration.
#pragma once

#include <string>

#include "plugin/framework/plugin_node.h"
#include "plugin/serverconfig/settings_node.h"

class SFCUserConfiguration;
class SFCClientConnectionPreferences;
class CUserConfigurationEnv;

enum : int {
  kCmdUseConnectionType = 41079,
  kCmdConnectionTest = 41080,
  kCmdConnectionProperties = 41045,
  IDS_CP_GENERAL = 24860,
  IDS_CP_FILE = 24861,
  IDS_CP_MODEM = 24862,
  IDS_CP_TCPIP = 24863,
  IDS_CP_AUTO_TCPIP = 24864,
  IDS_CP_TYPE_IN_USE = 24865,
  IDS_CP_TYPE_FIRST = 24866,  // names of the types 1 to 3: 24866 to 24868
  IDS_CP_LABEL_FIRST = 24870,  // labels 24870 to 24887, see client_prefs_nodes.cc
  IDS_CP_GENERAL_LABEL_FIRST = 24900,  // labels 24900 to 24908
  IDS_CP_SCHEDULE_OTHER = 24890,
  IDS_CP_SCHEDULE_0 = 24891,
  IDS_CP_SCHEDULE_3 = 24892,
  IDS_CP_SCHEDULE_4 = 24893,
  IDS_CP_TEST_OK = 24894,
  IDS_CP_IN_USE = 24895,
  IDM_CP_CONNECTION = 24896,
};

// Common to the nodes below a configuration.
class CClntSettingsNode : public CSettingsNode {
 public:
  bool Ready() override { return Configuration() != nullptr; }

 protected:
  SFCUserConfiguration* Configuration();
  CUserConfigurationEnv* Environment();
  SFCClientConnectionPreferences* Preferences();
};

// One connection type (1 modem, 2 shared folder, 3 TCP/IP): its properties, "use this
// type", and a test for TCP/IP and modem.
class CClntConPrefBaseTI : public CClntSettingsNode {
 public:
  explicit CClntConPrefBaseTI(int type) : type_(type) {}
  int TreeMenuInfo(OstrelMenu& menu) override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  bool ReadRows(Rows& rows) override;
  bool Edit() override;
  std::string Image() const override { return "node_connection_preferences.gif"; }
  int Type() const { return type_; }

 private:
  int type_;
};

class CFileTI : public CClntConPrefBaseTI {
 public:
  CFileTI() : CClntConPrefBaseTI(2) {}
  int GetIcon() override;
};
class CModemTI : public CClntConPrefBaseTI {
 public:
  CModemTI() : CClntConPrefBaseTI(1) {}
  int GetIcon() override;
};
class CTcpIpTI : public CClntConPrefBaseTI {
 public:
  CTcpIpTI() : CClntConPrefBaseTI(3) {}
  int GetIcon() override;
};

class CAutoTcpIpConTI : public CClntSettingsNode {
 public:
  int GetIcon() override;
  bool ReadRows(Rows& rows) override;
  bool Edit() override;
  std::string Image() const override { return "node_auto_tcpip.gif"; }
};

class CClntConnectionOptionsTI : public CClntSettingsNode {
 public:
  int GetIcon() override;
  bool ReadRows(Rows& rows) override;
  bool Edit() override;
  std::string Image() const override { return "node_general.gif"; }
};

class CClntConnectionPreferencesTI : public CPluginNode {
 public:
  int GetIcon() override;
  int HasTreeItems() override { return 1; }
  int LoadChildren() override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;
};

// The fixed pages of the update nodes: constant sample lines, nothing from the server.
class CFixedUpdatePageTI : public CPluginNode {
 public:
  int GetIcon() override;
  int HasTreeItems() override { return 0; }
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;
};
class CAutoSWUpdateConTI : public CFixedUpdatePageTI {};
class CSOAutoClntInstallTI : public CFixedUpdatePageTI {};
class CSOAutoClntUpdateTI : public CFixedUpdatePageTI {};
