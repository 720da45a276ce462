// "All Configurations", one node per configuration below it, and the asset tracking
// node of a configuration.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin/clientprefs/configuration_context.h"
#include "plugin/framework/child_nodes.h"
#include "plugin/framework/plugin_node.h"

class SFCUserConfiguration;
class SFCAssetTracker;
class CUserConfigurationEnv;
class CPropertyDisp;

// Commands of these nodes.
enum : int {
  kCmdDelete = 35009,
  kCmdNew = 35024,
  kCmdNewConfiguration = 41015,
  kCmdSetDefault = 41073,
  kCmdClearDefault = 41110,
  kCmdCopyConfiguration = 41121,
};

// Texts of this part (resource ids).
enum : int {
  kIdsNewConfigurationName = 23300,  // the provisional name of a new configuration
  kIdsBadConfigurationName = 23301,  // a name with a character a name cannot hold
  kIdsDuplicateConfiguration = 23302,
  kIdsAllConfigurationsComment = 23303,
  kIdsNewConfigurationLink = 23304,
  kIdsAssetTracking = 23310,      // captions of a configuration's children
  kIdsSchedulesCaption = 23311,
  kIdsBackupSetsCaption = 23312,
  kIdsConnectionPreferencesCaption = 23313,
  kIdsBackupOptionsCaption = 23314,
  kIdsRestoreOptionsCaption = 23315,
  kIdsAutoUpdateCaption = 23316,
  kIdsSettingColumn = 23317,
  kIdsValueColumn = 23318,
  kIdsConfigurationComment = 23319,
  kIdsCommonCaption = 20000,         // the plug-in's caption on its message boxes
  kIdsCollectHardware = 11121,
  kIdsCollectSoftware = 11122,
  kIdsTrackAllFiles = 11123,
};

// The characters a configuration name cannot hold.
inline constexpr const char* kForbiddenNameCharacters = "\\/:*?\"<>|";

// Menus of these nodes.
enum : int { kMenuAllConfigurations = 23454, kMenuConfiguration = 23455 };

class CUserConfigurationEnumTI : public CPluginNode {
 public:
  int GetIcon() override { return 1; }
  int HasTreeItems() override { return 1; }
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override {
    return NameListColumns(names, widths, formats, ids);
  }
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override { return TreeMenuInfo(menu); }
  // One node per configuration of the server, in the server's order.
  int LoadChildren() override;
  // The list of configurations is read again and the children rebuilt.
  int Refresh() override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  // New configuration (35024, 41015) and clearing the default (41110).
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

 private:
  void NewConfiguration();
  // An error box with `text` and the plug-in's caption.
  void ShowError(const std::string& text);
};

// A configuration; the nodes below it find their configuration and environment
// through IConfigurationContext.
class CUserConfigurationTI : public CPluginNode, public IConfigurationContext {
 public:
  CUserConfigurationTI();
  ~CUserConfigurationTI() override;
  // The configuration shown (not owned: the server's configuration list keeps it).
  void Attach(SFCUserConfiguration* configuration);
  SFCUserConfiguration* GetConfiguration() override { return configuration_; }
  CUserConfigurationEnv* GetConfigurationEnv() override { return env_.get(); }
  CUserConfigurationEnv* GetEnv() const { return env_.get(); }

  int GetIcon() override { return 1; }
  int HasTreeItems() override { return 1; }
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override {
    return NameListColumns(names, widths, formats, ids);
  }
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override { return TreeMenuInfo(menu); }
  // Reads the configuration and its backup sets; then the option nodes (connection
  // preferences, backup and restore options, by class name: a class not built in
  // shows as a folder), asset tracking, schedules and, where tools are supported,
  // automatic software update.
  int LoadChildren() override;
  int Refresh() override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  // Delete (35009, passed on to the other selected configurations), set as default
  // (41073) and copy to other servers (41121).
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  // The node takes the new name and gives it to the configuration; always accepted.
  int CanEdit() override { return 1; }
  int EndEdit(const std::string& newName) override;
  // Dragged or copied onto an organization or a user, the configuration is assigned
  // to it.
  int CanDrag() override { return configuration_ != nullptr ? 1 : 0; }
  int GetClipboardFormat() override { return kClipboardFormat; }
  static constexpr int kClipboardFormat = 23001;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

 private:
  // Moves the sets to the unassigned configuration, then deletes. False when refused.
  bool Delete();
  // The server picker, then the copy to each chosen server.
  void CopyToServers();

  SFCUserConfiguration* configuration_ = nullptr;
  std::unique_ptr<CUserConfigurationEnv> env_;
};

class CSAssetMgtTI : public CPluginNode {
 public:
  // The configuration's tracker and environment (not owned).
  void Attach(SFCAssetTracker* tracker, CUserConfigurationEnv* env);

  int GetIcon() override { return 1; }
  int HasTreeItems() override { return 0; }
  // Setting and value.
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  // Two rows: collecting hardware and software information.
  int LoadChildren() override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  // Properties (35010): the asset tracking dialog; then the node and its rows are
  // drawn again.
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  int GetHtmlViewInfo(htmlViewInfo*& info, int kind) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

 private:
  SFCAssetTracker* tracker_ = nullptr;
  CUserConfigurationEnv* env_ = nullptr;
  CPropertyDisp* hardware_ = nullptr;
  CPropertyDisp* software_ = nullptr;
};
