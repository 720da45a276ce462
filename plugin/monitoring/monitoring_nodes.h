// The "Monitoring" child of a connected server and what it holds: the activities and
// connectivity lists (one row per "#"-joined text of the server, five columns), the
// message log (icons by type; configure, clear, export), and the backup logs of a
// user with one child per backup. Read-only lists built from the object model; UI
// thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin/framework/plugin_node.h"
#include "plugin/framework/report_node.h"
#include "plugin/monitoring/monitor_row.h"

class SFCMessageLog;
class SFCBackupLogs;
class SFCUser;
class CServerEnv;

// Resource ids of this part (fragment plugin/resources/enu/monitoring.json).
enum : int {
  kIdsMonitoringComment = 22700,
  kIdsActivities = 22701,
  kIdsConnectivity = 22702,
  kIdsMessageLog = 22703,
  kIdsDescriptionColumn = 22705,
  kIdsActivityColumnFirst = 22710,      // five captions, 22710 to 22714
  kIdsConnectivityColumnFirst = 22715,  // five captions, 22715 to 22719
  kIdsMessageLogColumnFirst = 22720,    // four captions, 22720 to 22723
  kIdsBackupLogColumnName = 22724,
  kIdsBackupLogColumnNumber = 22725,
  kIdsMessageLogConfigure = 22731,
  kIdsMessageLogClear = 22732,
  kIdsMessageLogExport = 22733,
  kIdsMessageLogCaption = 22734,  // caption of the message log's error boxes
  kIdsBackupLogComment = 22735,
  kIdsBackupLogNone = 22736,
  kIdsMessageLogEmpty = 22737,
};
// Menus: the message log's context menu and its Action menu.
enum : int { kMenuMessageLog = 22060, kMenuMessageLogAction = 22061 };
// Commands of the message log.
enum : int {
  kCmdMessageLogConfigure = 22800,
  kCmdMessageLogClear = 22801,
  kCmdMessageLogExport = 22802,
};

// A list of the Monitoring folder (activities, connectivity, message log): report
// view only. It stands in the tree (the host opens only nodes that do); its rows do
// not. It is subscribed to its server's environment while it exists.
class CMonitoringListTI : public CReportOnlyNode {
 public:
  ~CMonitoringListTI() override;
  int HasTreeItems() override { return 1; }
  // In the Monitoring folder's list: column 1 the name, 2 what the list holds.
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  // Subscribes to the server's environment once, with the trace SubscriptionTrace().
  int Initialize(COstrelTreeListItem* parent, const std::string& name) override;

 protected:
  virtual const char* SubscriptionTrace() const = 0;

 private:
  CServerEnv* env_ = nullptr;
  std::string key_;
  bool subscribed_ = false;
};

// The "Monitoring" folder of a server.
class CSMonitoringTI : public CPluginNode {
 public:
  int GetIcon() override { return 7; }  // Runner.ico
  int HasTreeItems() override { return 1; }
  // Activities, Connectivity, Message Log, in this order, each with the server node
  // as owner. 0 when not connected.
  int LoadChildren() override;
  // The lists' names and what each holds.
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;
};

// One row of a monitor list: the first five "#"-separated fields of the server's text.
class CMonitorItemDisp : public CReportOnlyNode {
 public:
  void SetRow(const std::string& row) { fields_ = qorvplugin::SplitMonitorRow(row); }
  const qorvplugin::MonitorRow& Fields() const { return fields_; }
  // Columns 1 to 5: fields 1 to 5.
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

 private:
  qorvplugin::MonitorRow fields_;
};
class CActivityItemDisp : public CMonitorItemDisp {
 public:
  int GetIcon() override { return 12; }  // Report.ico
};
class CConnectivityItemDisp : public CMonitorItemDisp {
 public:
  int GetIcon() override { return 17; }  // Connect.ico
};

// The activities and connectivity lists.
class CMonitorListTI : public CMonitoringListTI {
 public:
  // Reads the rows again from the server and makes one item per row, in row order.
  int LoadChildren() override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

  // The rows as the server gave them at the last read.
  const std::vector<std::string>& Rows() const { return rows_; }
  // Replaces the children by one item per row of `rows` (what LoadChildren does with
  // the server's rows).
  void ShowRows(const std::vector<std::string>& rows);

 protected:
  // The server's rows. 1, or 0 with the object model's text.
  virtual int ReadRows(std::vector<std::string>& rows) = 0;
  virtual std::unique_ptr<CMonitorItemDisp> MakeItem() = 0;
  virtual int FirstColumnCaption() const = 0;
  // The five columns' widths, wide enough for what the server writes in them.
  virtual std::vector<int> ColumnWidths() const = 0;
  virtual const char* Image() const = 0;

 private:
  const char* SubscriptionTrace() const override { return "Creating subscriberkey"; }

  std::vector<std::string> rows_;
  bool loading_ = false;
};

class CSActivityTI : public CMonitorListTI {
 public:
  int GetIcon() override { return 12; }  // Report.ico

 protected:
  int ReadRows(std::vector<std::string>& rows) override;
  std::unique_ptr<CMonitorItemDisp> MakeItem() override;
  int FirstColumnCaption() const override { return kIdsActivityColumnFirst; }
  std::vector<int> ColumnWidths() const override { return {170, 140, 150, 120, 300}; }
  const char* Image() const override { return "node_activities.gif"; }
};

class CSConnectivityTI : public CMonitorListTI {
 public:
  int GetIcon() override { return 11; }  // Network3.ico

 protected:
  int ReadRows(std::vector<std::string>& rows) override;
  std::unique_ptr<CMonitorItemDisp> MakeItem() override;
  int FirstColumnCaption() const override { return kIdsConnectivityColumnFirst; }
  std::vector<int> ColumnWidths() const override { return {160, 110, 160, 110, 150}; }
  const char* Image() const override { return "node_connectivity.gif"; }
};

// One message of the log. Its name is its position in the log, from 0.
class CMessageLogItemDisp : public CReportOnlyNode {
 public:
  struct Message {
    int type = 0;
    std::string dateTime, source, description, extended;
  };
  void SetMessage(const Message& message, int position);
  const Message& GetMessage() const { return message_; }
  int GetPosition() const { return position_; }
  // 0 info.ico, 1 warning.ico, any other type stop.ico.
  static const char* IconFile(int type);
  int GetIcon() override;
  // Columns 1 to 4: date and time, source, description, extended description.
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

 private:
  Message message_;
  int position_ = 0;
};

// The server's message log.
class CMessageLogTI : public CMonitoringListTI {
 public:
  int GetIcon() override { return 9; }  // Books5.ico
  // Clears the children and walks the log from its start, one item per message.
  int LoadChildren() override;
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  int AppMenuInfo(OstrelMenu& menu) override;
  int TreeMenuInfo(OstrelMenu& menu) override;
  int ListMenuInfo(OstrelMenu& menu) override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  // Configure (the settings dialog), clear (then the list is read again), export
  // (the text file), refresh.
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

  // The export: the save dialog, the header and one line per item (its list texts of
  // columns 1 to 4), the file closed. False when cancelled or failed (the error shown).
  bool Export();
  // Empties the log on the server and reads it again. False after the server's text.
  bool Clear();

 private:
  SFCMessageLog* Log();
  // Throws the children away and builds them again from the server.
  void Rebuild();
  const char* SubscriptionTrace() const override {
    return "CMessageLogTI::Creating subscriberkey";
  }

  bool loading_ = false;
};

// A user's backup logs: one child per backup, in the server's order.
class CBackupLogTI : public CPluginNode {
 public:
  CBackupLogTI();
  ~CBackupLogTI() override;
  // The user whose logs these are (not owned; kept by the user node above). Each
  // read of the list follows the user's present name and data folder.
  void Attach(SFCUser* user);
  // Or logs read by the caller (owned from now on), for a user named `user`.
  void Attach(std::unique_ptr<SFCBackupLogs> logs, SFCUser* user = nullptr);
  SFCBackupLogs* Logs() const { return logs_.get(); }

  int GetIcon() override { return 41; }  // Books6.ico
  int HasTreeItems() override { return 1; }
  // Refresh, GetListOfBackups and, for each backup i, GetBackupLog(i).
  int LoadChildren() override;
  int ListColumns(std::vector<std::string>& names, std::vector<int>& widths,
                  std::vector<int>& formats, std::vector<int>& ids) override;
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  // The backups listed between "<FONT color=#008000>" and "</FONT>", each followed by
  // "<BR>", then "<BR><BR>".
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

 protected:
  std::unique_ptr<SFCBackupLogs> logs_;
  SFCUser* user_ = nullptr;
  bool followsUser_ = false;  // attached to the user, not to logs read by the caller
};

// One backup of a user: its index in the list, name, number and log lines.
class CBackupLogItemDisp : public CBackupLogTI {
 public:
  void SetBackup(int index, const std::string& name, std::vector<std::string> lines);
  int GetIndex() const { return index_; }
  unsigned GetNumber() const { return number_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // "0x%X" of the number.
  std::string NumberText() const;

  int HasTreeItems() override { return 0; }
  int LoadChildren() override { return 1; }
  int HasViewMode(int mode) override { return mode == kReport ? 1 : 0; }
  // Column 1 the name, column 2 the number.
  int GetListViewInfo(treeListViewInfo*& info, int column, int flag) override;
  int InitMenuInfo(int command, int& enable, int& check, int flag) override;
  // Delete: DeleteLog(index) on the parent's logs, then the parent's list again.
  int Command(COstrelTLItemList& selection, int command, int extra, void* data) override;
  // The log's lines.
  void GetPageData(std::string& caption, std::string& image, std::string& comment) override;

 private:
  int index_ = 0;
  std::string backupName_;
  unsigned number_ = 0;
  std::vector<std::string> lines_;
};
