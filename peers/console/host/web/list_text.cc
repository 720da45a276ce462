#include "peers/console/host/web/list_text.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "peers/console/host/web/json_text.h"

using nlohmann::json;

namespace {

// A node's list columns and what each row is asked for.
struct ListColumns {
  std::vector<std::string> names;
  std::vector<int> widths, formats;
  std::vector<int> ids;  // the column id asked of each row, in column order
  bool byName = false;   // the node names no columns: its children are listed by name
};

ListColumns ColumnsOf(COstrelTreeListItem* node) {
  ListColumns columns;
  int count = node->ListColumns(columns.names, columns.widths, columns.formats, columns.ids);
  // A node that names no columns still lists its children: by name, as the tree does.
  columns.byName = count <= 0;
  if (columns.byName) {
    columns.names = {"Name"};
    columns.widths = {300};
    columns.formats = {0};
    columns.ids = {1};
    count = 1;
  }
  // Rows are asked for as many columns as the node counts; one without an id by its number.
  while (columns.ids.size() < static_cast<size_t>(count)) {
    columns.ids.push_back(static_cast<int>(columns.ids.size()) + 1);
  }
  columns.ids.resize(static_cast<size_t>(count));
  return columns;
}

void AppendRow(std::string& text, COstrelTreeListItem* child, const ListColumns& columns) {
  // The icon is known once the first cell was asked for: the cells are written first.
  std::string cells;
  int icon = 0;
  for (size_t c = 0; c < columns.ids.size(); ++c) {
    treeListViewInfo* info = nullptr;
    if (columns.byName) child->GetTreeViewInfo(info, 0);
    else child->GetListViewInfo(info, columns.ids[c], 0);
    if (c > 0) cells += ',';
    OstrelAppendJsonString(cells, info ? std::string_view(info->text) : std::string_view());
    if (c == 0 && info) icon = info->image;
  }
  text += "{\"h\":" + std::to_string(child->Handle()) + ",\"icon\":" + std::to_string(icon) +
          ",\"cells\":[" + cells + "],\"kids\":" + (child->HasTreeItems() != 0 ? "true" : "false") + "}";
}

// Appends ,"rows":[...] with the rows of the children from `from` up to `to`.
void AppendRows(std::string& text, COstrelTreeListItem* node, const ListColumns& columns,
                size_t from, size_t to) {
  text += ",\"rows\":[";
  for (size_t i = from; i < to; ++i) {
    if (i > from) text += ',';
    AppendRow(text, node->Child(i), columns);
  }
  text += ']';
}

}  // namespace

std::string OstrelListText(COstrelTreeListItem* node, size_t first) {
  const ListColumns columns = ColumnsOf(node);
  json captions = json::array();
  for (size_t i = 0; i < columns.ids.size() && i < columns.names.size(); ++i) {
    captions.push_back({{"caption", columns.names[i]},
                        {"width", i < columns.widths.size() ? columns.widths[i] : 120},
                        {"format", i < columns.formats.size() ? columns.formats[i] : 0},
                        {"id", columns.ids[i]}});
  }
  json modes = json::array();
  for (int mode = 0; mode <= 3; ++mode) {
    if (node->HasViewMode(mode)) modes.push_back(mode);
  }
  const size_t count = node->ChildCount();
  const bool cut = first > 0 && count > first;
  json head = {{"h", node->Handle()}, {"columns", captions}, {"mode", node->GetViewMode()},
               {"modes", modes}, {"count", count}};
  if (cut) head["rest"] = true;
  std::string text = head.dump(-1, ' ', false, json::error_handler_t::replace);
  text.pop_back();  // its closing brace: the rows follow
  AppendRows(text, node, columns, 0, cut ? first : count);
  return text + '}';
}

std::string OstrelListRowsText(COstrelTreeListItem* node, size_t from, size_t most) {
  const size_t count = node->ChildCount();
  std::string text = "{\"h\":" + std::to_string(node->Handle()) + ",\"count\":" +
                     std::to_string(count) + ",\"from\":" + std::to_string(from);
  from = std::min(from, count);
  AppendRows(text, node, ColumnsOf(node), from, from + std::min(most, count - from));
  return text + '}';
}
