/*
 * Turns a window into the JSON model the web front end draws, and applies the front end's JSON
 * input back to the window. OstrelWindowToJson switches on the window's kind, casts it to its
 * concrete class and writes that kind's fields; dialogs and each property sheet page go through
 * ControlsToJson, and tree controls through the recursive TreeToJson. OstrelApplyWindowInput
 * handles "close" for every kind first, then the control actions on the dialog or on the sheet
 * page chosen by TargetSet, and then the actions that belong to one window kind. An action that
 * matches nothing yields false.
 */
#include "peers/console/host/web/window_json.h"

#include "peers/console/host/dialog.h"
#include "peers/console/host/file_dialog.h"
#include "peers/console/host/message_box.h"
#include "peers/console/host/progress.h"
#include "peers/console/host/property_sheet.h"
#include "peers/console/host/scripted_frontend.h"

using nlohmann::json;

namespace {

// Recurses once per level of the tree, so a leaf gets an empty "children" array rather than no
// key.
json TreeToJson(const std::vector<OstrelTreeEntry>& entries) {
  json out = json::array();
  for (const OstrelTreeEntry& entry : entries) {
    out.push_back({{"text", entry.text}, {"checked", entry.checked},
                   {"children", TreeToJson(entry.children)}});
  }
  return out;
}

json ControlsToJson(OstrelControlSet& set) {
  json controls = json::array();
  for (const auto& control : set.Controls()) {
    const OstrelControlTemplate& t = control->tmpl;
    // These fields are written for every control kind; list views and trees get their extra fields
    // below, and other kinds never carry them.
    json item = {{"id", t.id}, {"type", OstrelControlKindName(t.kind)}, {"label", t.label},
                 {"row", t.row}, {"column", t.column}, {"span", t.span},
                 {"min", t.minimum}, {"max", t.maximum}, {"text", control->text},
                 {"enabled", control->enabled}, {"visible", control->visible},
                 {"items", control->items}};
    if (t.kind == OstrelControlKind::kListView) {
      json columns = json::array();
      for (const OstrelListColumn& column : t.columns) {
        columns.push_back({{"caption", column.caption}, {"width", column.width}});
      }
      item["columns"] = columns;
      item["rows"] = control->rows;
      item["selected"] = control->selected;
      item["sortColumn"] = control->sortColumn;
      item["sortAscending"] = control->sortAscending;
    }
    if (t.kind == OstrelControlKind::kTree) item["tree"] = TreeToJson(control->tree);
    controls.push_back(std::move(item));
  }
  // The control set's own caption, grid width and button flag wrap the controls array.
  return {{"caption", set.Caption()}, {"columns", set.GridColumns()}, {"ownButtons", set.OwnButtons()},
          {"controls", controls}};
}

// Picks the control set that control actions apply to: a dialog is itself one, and a sheet uses
// the page given in "page", falling back to the active page. A page index past the end, say 5 on a
// three-page sheet, gives null. Every other window kind also gives null, so their control actions
// fall through to the kind switch and are refused there.
OstrelControlSet* TargetSet(OstrelWindow& window, const json& input) {
  if (window.WindowKind() == OstrelWindow::Kind::kDialog) return &static_cast<COstrelDialog&>(window);
  if (window.WindowKind() != OstrelWindow::Kind::kSheet) return nullptr;
  auto& sheet = static_cast<COstrelPropertySheet&>(window);
  size_t page = input.value("page", sheet.ActiveIndex());
  return page < sheet.PageCount() ? sheet.Page(page) : nullptr;
}

}  // namespace

json OstrelWindowToJson(OstrelWindow& window) {
  json out = {{"id", window.WindowId()}, {"kind", OstrelWindowKindName(window.WindowKind())},
              {"modal", window.IsModal()}};
  switch (window.WindowKind()) {
    case OstrelWindow::Kind::kDialog: {
      auto& dialog = static_cast<COstrelDialog&>(window);
      out["dialog"] = ControlsToJson(dialog);
      break;
    }
    case OstrelWindow::Kind::kSheet: {
      auto& sheet = static_cast<COstrelPropertySheet&>(window);
      json pages = json::array();
      // Pages are written in index order, so "active" below is an index into this array.
      for (size_t i = 0; i < sheet.PageCount(); ++i) pages.push_back(ControlsToJson(*sheet.Page(i)));
      out["caption"] = sheet.Caption();
      out["pages"] = pages;
      out["active"] = sheet.ActiveIndex();
      out["wizard"] = sheet.IsWizard();
      out["back"] = sheet.BackEnabled();
      out["next"] = sheet.NextEnabled();
      out["finish"] = sheet.FinishEnabled();
      break;
    }
    case OstrelWindow::Kind::kMessageBox: {
      auto& box = static_cast<OstrelMessageBoxWindow&>(window);
      out["text"] = box.Text();
      out["caption"] = box.Caption();
      out["buttons"] = box.ButtonsName();
      out["icon"] = box.IconName();
      break;
    }
    case OstrelWindow::Kind::kFileDialog: {
      auto& dialog = static_cast<COstrelFileDialog&>(window);
      json entries = json::array();
      for (const auto& entry : dialog.Entries()) {
        entries.push_back({{"name", entry.name}, {"folder", entry.folder}, {"size", entry.size}});
      }
      json filters = json::array();
      for (const auto& filter : dialog.Filters()) filters.push_back(filter.caption);
      out["open"] = dialog.IsOpenDialog();
      out["folder"] = dialog.Folder();
      out["fileName"] = dialog.FileName();
      out["filters"] = filters;
      out["filter"] = dialog.FilterIndex();
      out["entries"] = entries;
      out["error"] = dialog.Error();
      break;
    }
    case OstrelWindow::Kind::kProgress: {
      auto& progress = static_cast<COstrelProgressWindow&>(window);
      out["title"] = progress.Title();
      out["text"] = progress.Text();
      out["position"] = progress.Position();
      out["range"] = progress.Range();
      out["cancelled"] = progress.Cancelled();
      break;
    }
  }
  return out;
}

bool OstrelApplyWindowInput(OstrelWindow& window, const json& input) {
  const std::string action = input.value("action", "");
  // Handled before the target set is looked up, so it works for every window kind, message boxes
  // and progress windows included.
  if (action == "close") {
    window.UserClose();
    return true;
  }
  OstrelControlSet* set = TargetSet(window, input);
  // A missing "id" becomes 0 and a missing "text" becomes "", and the control set decides whether
  // to accept them.
  if (set && action == "set") return set->UserSetText(input.value("id", 0), input.value("text", ""));
  if (set && action == "rows") {
    return set->UserSelectRows(input.value("id", 0), input.value("rows", std::vector<size_t>{}));
  }
  // A missing "column" becomes -1 and is passed on unchanged.
  if (set && action == "sort") return set->UserSort(input.value("id", 0), input.value("column", -1));
  if (set && action == "check") {
    return set->UserCheckTreeEntry(input.value("id", 0), input.value("path", std::vector<size_t>{}),
                                   input.value("checked", false));
  }
  // Only reached when no control action applied, either because the action is not a control action
  // or because TargetSet gave null.
  switch (window.WindowKind()) {
    case OstrelWindow::Kind::kDialog:
      return action == "button" && static_cast<COstrelDialog&>(window).UserButton(input.value("id", 0));
    case OstrelWindow::Kind::kSheet: {
      auto& sheet = static_cast<COstrelPropertySheet&>(window);
      // Switching pages needs no target set, so an out-of-range "page" on a control action is
      // refused here, where only "page" and "button" are accepted.
      if (action == "page") return sheet.UserSelectPage(input.value("index", size_t{0}));
      return action == "button" && sheet.UserButton(input.value("id", 0));
    }
    case OstrelWindow::Kind::kMessageBox:
      return action == "answer" &&
             static_cast<OstrelMessageBoxWindow&>(window).UserAnswer(input.value("button", 0));
    case OstrelWindow::Kind::kFileDialog: {
      auto& dialog = static_cast<COstrelFileDialog&>(window);
      if (action == "folder") return dialog.UserOpenFolder(input.value("path", ""));
      if (action == "filter") return dialog.UserSelectFilter(input.value("index", size_t{0}));
      if (action == "choose") return dialog.UserChoose(input.value("name", ""));
      // Cancel on a file dialog is the same as closing it through its close box.
      if (action == "cancel") {
        dialog.UserClose();
        return true;
      }
      return false;
    }
    case OstrelWindow::Kind::kProgress:
      if (action != "cancel") return false;
      static_cast<COstrelProgressWindow&>(window).UserCancel();
      return true;
  }
  // Reached only if the kind is none of the enumerated kinds.
  return false;
}
