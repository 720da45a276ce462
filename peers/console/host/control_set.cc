/*
 * Keeps the controls of one dialog or page and routes every change through a single notification.
 * The constructor copies caption, grid width, button mode and controls from a loaded template;
 * AddControl gives each kind its starting text. Program setters change a control and notify. User
 * input methods also refuse disabled controls, call the virtual OnChange or OnCommand first, and
 * then notify. Because the handler runs before NotifyChanged, one notification covers both the
 * user's change and anything the handler set.
 */
#include "peers/console/host/control_set.h"

#include <cstdlib>

#include "peers/console/host/resources.h"

OstrelControlSet::OstrelControlSet(int templateId) : templateId_(templateId) {
  if (const OstrelDialogTemplate* source = OstrelLoadDialogTemplate(templateId)) {
    caption_ = source->caption;
    gridColumns_ = source->columns;
    ownButtons_ = source->ownButtons;
    for (const OstrelControlTemplate& control : source->controls) AddControl(control);
  }
}

OstrelControlSet::~OstrelControlSet() = default;

void OstrelControlSet::SetCaption(const std::string& caption) {
  caption_ = caption;
  NotifyChanged();
}

OstrelControl& OstrelControlSet::AddControl(const OstrelControlTemplate& source) {
  controls_.push_back(std::make_unique<OstrelControl>(source));
  OstrelControl& control = *controls_.back();
  // Starting texts follow the conventions in control.h: an unchecked box is "0", a radio group or
  // drop-down list with no choice is "-1", and a number or progress bar starts at its minimum.
  if (source.kind == OstrelControlKind::kCheck) control.text = "0";
  if (source.kind == OstrelControlKind::kRadio || source.kind == OstrelControlKind::kDropList) {
    control.text = "-1";
  }
  if (source.kind == OstrelControlKind::kNumber || source.kind == OstrelControlKind::kProgress) {
    control.text = std::to_string(source.minimum);
  }
  return control;
}

// A linear search; with duplicate ids the first control added wins.
OstrelControl* OstrelControlSet::Control(int id) {
  for (auto& control : controls_) {
    if (control->tmpl.id == id) return control.get();
  }
  return nullptr;
}

std::string OstrelControlSet::GetText(int id) {
  OstrelControl* control = Control(id);
  return control ? control->text : std::string();
}

// Each setter does nothing, and sends no notification, when the id is unknown.
void OstrelControlSet::SetText(int id, const std::string& text) {
  if (OstrelControl* control = Control(id)) {
    control->text = text;
    NotifyChanged();
  }
}

int OstrelControlSet::GetNumber(int id, int fallback) {
  std::string text = GetText(id);
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // The whole text must parse: "42" gives 42, while "", "4x" or a missing control gives
  // `fallback`.
  return text.empty() || *end ? fallback : static_cast<int>(value);
}

void OstrelControlSet::SetNumber(int id, int value) { SetText(id, std::to_string(value)); }

bool OstrelControlSet::GetCheck(int id) { return GetText(id) == "1"; }

void OstrelControlSet::SetCheck(int id, bool checked) { SetText(id, checked ? "1" : "0"); }

void OstrelControlSet::Enable(int id, bool enabled) {
  if (OstrelControl* control = Control(id)) {
    control->enabled = enabled;
    NotifyChanged();
  }
}

void OstrelControlSet::Show(int id, bool visible) {
  if (OstrelControl* control = Control(id)) {
    control->visible = visible;
    NotifyChanged();
  }
}

void OstrelControlSet::SetItems(int id, const std::vector<std::string>& items) {
  if (OstrelControl* control = Control(id)) {
    control->items = items;
    NotifyChanged();
  }
}

void OstrelControlSet::SetRows(int id, const std::vector<std::vector<std::string>>& rows) {
  if (OstrelControl* control = Control(id)) {
    control->rows = rows;
    // The old selected indexes would point into the replaced rows, so the selection is dropped.
    control->selected.clear();
    NotifyChanged();
  }
}

void OstrelControlSet::AddLine(int id, const std::string& line) {
  if (OstrelControl* control = Control(id)) {
    control->items.push_back(line);
    NotifyChanged();
  }
}

void OstrelControlSet::OnChange(int) {}
void OstrelControlSet::OnCommand(int) {}

bool OstrelControlSet::UserSetText(int id, const std::string& text) {
  OstrelControl* control = Control(id);
  if (!control || !control->enabled) return false;
  control->text = text;
  // The spin limits hold whatever is typed; a handler sees the limited value.
  if (control->tmpl.kind == OstrelControlKind::kNumber) control->ClampNumber();
  // When the text is not a number, the number control keeps it as typed, because ClampNumber
  // leaves it unchanged.
  OnChange(id);
  NotifyChanged();
  return true;
}

bool OstrelControlSet::UserSelectRows(int id, const std::vector<size_t>& rows) {
  OstrelControl* control = Control(id);
  if (!control || !control->enabled) return false;
  control->selected.clear();
  for (size_t row : rows) {
    // Out-of-range indexes are dropped silently: rows {0, 5} on a three-row list select only row
    // 0.
    if (row < control->rows.size()) control->selected.insert(row);
  }
  OnChange(id);
  NotifyChanged();
  return true;
}

bool OstrelControlSet::UserSort(int id, int column) {
  OstrelControl* control = Control(id);
  // Fails only for an unknown control or a negative column.
  if (!control || column < 0) return false;
  control->SortBy(column);
  NotifyChanged();
  return true;
}

bool OstrelControlSet::UserCheckTreeEntry(int id, const std::vector<size_t>& path, bool checked) {
  OstrelControl* control = Control(id);
  if (!control || !control->enabled || path.empty()) return false;
  std::vector<OstrelTreeEntry>* level = &control->tree;
  OstrelTreeEntry* entry = nullptr;
  // Each index picks a child of the previous entry: {1, 0} is the first child of the second
  // top-level entry. Because the path is not empty, `entry` is set before it is used.
  for (size_t index : path) {
    if (index >= level->size()) return false;
    entry = &(*level)[index];
    level = &entry->children;
  }
  entry->checked = checked;
  OnChange(id);
  NotifyChanged();
  return true;
}

bool OstrelControlSet::UserPress(int id) {
  OstrelControl* control = Control(id);
  // A hidden button cannot be pressed, even if it is enabled.
  if (!control || !control->enabled || !control->visible) return false;
  OnCommand(id);
  NotifyChanged();
  return true;
}

void OstrelControlSet::NotifyChanged() {
  // With no callback set, changes go unreported.
  if (changed_) changed_();
}
