// The controls of one dialog or property page, made from its template, with the
// accessors handlers use and the change events the user's input raises.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "peers/console/host/control.h"
#include "peers/console/host/ostrel_api.h"

class OSTREL_API OstrelControlSet {
 public:
  // Loads template `templateId` from the current resource instance; with none the
  // set starts empty (a plug-in may add controls itself).
  explicit OstrelControlSet(int templateId);
  virtual ~OstrelControlSet();

  int TemplateId() const { return templateId_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int GridColumns() const { return gridColumns_; }
  // The template's buttons are the window's: the front end adds none.
  bool OwnButtons() const { return ownButtons_; }
  const std::vector<std::unique_ptr<OstrelControl>>& Controls() const { return controls_; }
  // Adds a control that the template does not have. Returns it.
  OstrelControl& AddControl(const OstrelControlTemplate& control);

  // nullptr when there is no control `id`.
  OstrelControl* Control(int id);
  std::string GetText(int id);
  void SetText(int id, const std::string& text);
  int GetNumber(int id, int fallback = 0);
  void SetNumber(int id, int value);
  bool GetCheck(int id);
  void SetCheck(int id, bool checked);
  void Enable(int id, bool enabled);
  void Show(int id, bool visible);
  void SetItems(int id, const std::vector<std::string>& items);
  void SetRows(int id, const std::vector<std::vector<std::string>>& rows);
  // Appends a line to a message list.
  void AddLine(int id, const std::string& line);

  // ---- Handlers, on the UI thread.
  // The user changed control `id` (typed, picked, checked). The handler may set
  // values; the front end sees them.
  virtual void OnChange(int id);
  // The user pressed button or link `id` other than the window's own buttons.
  virtual void OnCommand(int id);

  // ---- Input from the front end. False when there is no such enabled control.
  bool UserSetText(int id, const std::string& text);
  bool UserSelectRows(int id, const std::vector<size_t>& rows);
  bool UserSort(int id, int column);
  bool UserCheckTreeEntry(int id, const std::vector<size_t>& path, bool checked);
  bool UserPress(int id);

  // Called after every change the front end must learn of.
  void SetChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }

 protected:
  void NotifyChanged();

 private:
  int templateId_;
  std::string caption_;
  int gridColumns_ = 2;
  bool ownButtons_ = false;
  std::vector<std::unique_ptr<OstrelControl>> controls_;
  std::function<void()> changed_;
};
