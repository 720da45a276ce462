// The six pages of the schedule sheet. Each edits one part of a configuration's
// schedule record: it loads the record's values when it is first shown and writes
// them back in its OK handler; a page that was never shown writes nothing.
#pragma once

#include "peers/console/dialogs/qorvdlgs_api.h"
#include "peers/console/host/property_sheet.h"

class SFCSchedules;

class QORVDLGS_API CUsrSchedPage : public COstrelPropertyPage {
 public:
  // `record` is not owned and must outlive the page.
  CUsrSchedPage(int templateId, SFCSchedules* record);

  bool OnSetActive() override;
  bool Validate() override;
  void OnOK() override;
  bool WasOpened() const { return opened_; }

 protected:
  // Puts the record's values into the controls (the first time the page shows).
  virtual void Load() = 0;
  // False, after telling the user, when a control holds what cannot be stored.
  virtual bool CheckInput() { return true; }
  // Writes the controls' values into the record.
  virtual void Store() = 0;

  // The seven day check boxes, in the record's order.
  void SetDays(const int days[7]);
  void GetDays(int days[7]);
  // False, after an error box, when picker `id` holds no time of day.
  bool CheckTime(int id);

  SFCSchedules* record_;

 private:
  bool opened_ = false;
};

// How the client tells its user: count-down, idle time, progress display.
class QORVDLGS_API CUsrSchedNotification : public CUsrSchedPage {
 public:
  explicit CUsrSchedNotification(SFCSchedules* record);
  void OnChange(int id) override;

 protected:
  void Load() override;
  void Store() override;

 private:
  // The idle time only while its check is set; closing the progress display only
  // while it is shown; its time only while both are set.
  void UpdateEnabling();
};

class QORVDLGS_API CUsrSchedHour : public CUsrSchedPage {
 public:
  explicit CUsrSchedHour(SFCSchedules* record);

 protected:
  void Load() override;
  bool CheckInput() override;
  void Store() override;
};

class QORVDLGS_API CUsrSchedDaily : public CUsrSchedPage {
 public:
  explicit CUsrSchedDaily(SFCSchedules* record);

 protected:
  void Load() override;
  bool CheckInput() override;
  void Store() override;
};

// The weekly pattern's values are read when the page is made.
class QORVDLGS_API CUsrSchedWeek : public CUsrSchedPage {
 public:
  explicit CUsrSchedWeek(SFCSchedules* record);

 protected:
  void Load() override;
  bool CheckInput() override;
  void Store() override;

 private:
  int day_ = 0, hour_ = 0, minute_ = 0;
};

class QORVDLGS_API CUsrSchedMonth : public CUsrSchedPage {
 public:
  explicit CUsrSchedMonth(SFCSchedules* record);

 protected:
  void Load() override;
  bool CheckInput() override;
  void Store() override;
};

class QORVDLGS_API CUsrSchedRestart : public CUsrSchedPage {
 public:
  explicit CUsrSchedRestart(SFCSchedules* record);

 protected:
  void Load() override;
  void Store() override;
};
