// Controls of dialogs and property pages, as models: the host keeps each control's
// value, items, enabling and visibility; a front end draws them and reports changes.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "peers/console/host/ostrel_api.h"

enum class OstrelControlKind {
  kStatic, kEdit, kNumber, kCheck, kRadio, kCombo, kDropList, kListView, kTree, kTime,
  kProgress, kButton, kMessageList, kLink,
  kPassword,  // an edit whose text the front end does not show
  kDate,      // a calendar date; its text is "YYYY-MM-DD" ("" for none)
};

// "edit" gives kEdit, ... ; false for an unknown name.
OSTREL_API bool OstrelControlKindFromName(const std::string& name, OstrelControlKind& kind);
OSTREL_API const char* OstrelControlKindName(OstrelControlKind kind);

struct OSTREL_API OstrelListColumn {
  std::string caption;
  int width = 100;
};

// One node of a tree control: a text, a check mark and children.
struct OSTREL_API OstrelTreeEntry {
  std::string text;
  bool checked = false;
  std::vector<OstrelTreeEntry> children;
};

// A control as its template declares it; its place is a cell of the dialog's grid.
struct OSTREL_API OstrelControlTemplate {
  int id = 0;
  OstrelControlKind kind = OstrelControlKind::kStatic;
  std::string label;
  int row = 0, column = 0, span = 1;
  int minimum = 0, maximum = 0;         // number edit spin limits, progress range
  std::vector<std::string> items;       // combo, drop-down list, radio group choices
  std::vector<OstrelListColumn> columns;  // list view
};

struct OSTREL_API OstrelDialogTemplate {
  int id = 0;
  std::string caption;
  int columns = 2;  // grid columns
  // The window's buttons are among its controls (a progress window's Cancel that
  // becomes Close): the front end adds no OK, Cancel or Close of its own.
  bool ownButtons = false;
  std::vector<OstrelControlTemplate> controls;
};

class OSTREL_API OstrelControl {
 public:
  explicit OstrelControl(const OstrelControlTemplate& source) : tmpl(source), items(source.items) {}

  OstrelControlTemplate tmpl;
  // Edit, number, combo and time text; for a check box "1" or "0"; for a radio group
  // and a drop-down list the chosen index as text ("-1" none); progress position.
  std::string text;
  bool enabled = true;
  bool visible = true;
  std::vector<std::string> items;  // choices; message-list lines
  // List view: rows of cells, the selected row indexes, sort state, full-row select.
  std::vector<std::vector<std::string>> rows;
  std::set<size_t> selected;
  int sortColumn = -1;
  bool sortAscending = true;
  bool fullRowSelect = true;
  std::vector<OstrelTreeEntry> tree;

  // Sorts the rows by `column` as text (numbers by value), toggling the direction
  // when it is already the sort column. Keeps the selection on the same rows.
  void SortBy(int column);
  // The number edit's value limited to its spin range. False when not a number.
  bool ClampNumber();
};
