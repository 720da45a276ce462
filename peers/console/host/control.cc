/*
 * Maps control kinds to and from their names and gives list-view controls their column sort and
 * number edits their range limit. A single table of kind and name pairs serves both lookups.
 * SortBy reorders a control's rows through an index vector, so the selected row indexes can be
 * moved to the rows' new positions. AsNumber decides whether a cell or edit text counts as a
 * number for sorting and clamping.
 */
#include "peers/console/host/control.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace {

struct KindName {
  OstrelControlKind kind;
  const char* name;
};
constexpr KindName kKindNames[] = {
    {OstrelControlKind::kStatic, "static"},   {OstrelControlKind::kEdit, "edit"},
    {OstrelControlKind::kNumber, "number"},   {OstrelControlKind::kCheck, "check"},
    {OstrelControlKind::kRadio, "radio"},     {OstrelControlKind::kCombo, "combo"},
    {OstrelControlKind::kDropList, "droplist"}, {OstrelControlKind::kListView, "listview"},
    {OstrelControlKind::kTree, "tree"},       {OstrelControlKind::kTime, "time"},
    {OstrelControlKind::kProgress, "progress"}, {OstrelControlKind::kButton, "button"},
    {OstrelControlKind::kMessageList, "messagelist"}, {OstrelControlKind::kLink, "link"},
    {OstrelControlKind::kPassword, "password"}, {OstrelControlKind::kDate, "date"},
};

// True when the whole text is a decimal number.
bool AsNumber(const std::string& text, long& out) {
  // Empty text is not a number. strtol stops at the first character that is not part of a number,
  // so "12" passes and "12a" fails because `end` is left on the 'a'.
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return end && *end == '\0';
}

}  // namespace

// An exact, case-sensitive match against the table; on no match `kind` is left untouched.
bool OstrelControlKindFromName(const std::string& name, OstrelControlKind& kind) {
  for (const KindName& entry : kKindNames) {
    if (name == entry.name) {
      kind = entry.kind;
      return true;
    }
  }
  return false;
}

const char* OstrelControlKindName(OstrelControlKind kind) {
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  // A kind missing from the table is named "static".
  return "static";
}

void OstrelControl::SortBy(int column) {
  if (column < 0) return;
  // Sorting the same column twice in a row flips to descending; a different column always starts
  // ascending.
  sortAscending = sortColumn == column ? !sortAscending : true;
  sortColumn = column;
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  auto cell = [&](size_t row) -> const std::string& {
    static const std::string empty;
    // A row shorter than the column is read as an empty cell, which is not a number and, as text,
    // sorts before any non-empty cell when ascending.
    return static_cast<size_t>(column) < rows[row].size() ? rows[row][column] : empty;
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    long x, y;
    // Descending order is made by swapping the operands, so the same ascending comparison serves
    // both directions.
    const std::string& left = sortAscending ? cell(a) : cell(b);
    const std::string& right = sortAscending ? cell(b) : cell(a);
    // Cells are compared by value only when both are numbers: "9" sorts before "10", but against
    // "10a" it is text, so "10a" comes first.
    if (AsNumber(left, x) && AsNumber(right, y)) return x < y;
    return left < right;
  });
  std::vector<std::vector<std::string>> sorted;
  std::set<size_t> newSelection;
  for (size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(std::move(rows[order[i]]));
    // `order[i]` is the row's old index and `i` its new one, so a row selected at old index 3 that
    // lands at position 0 is selected at 0.
    if (selected.count(order[i])) newSelection.insert(i);
  }
  rows = std::move(sorted);
  selected = std::move(newSelection);
}

bool OstrelControl::ClampNumber() {
  long value;
  if (!AsNumber(text, value)) return false;
  // The limits apply only when maximum is above minimum; the default 0 and 0 means no limit. With
  // 1 and 10, "25" becomes "10", and "007" is rewritten as "7".
  if (tmpl.maximum > tmpl.minimum) {
    value = std::clamp<long>(value, tmpl.minimum, tmpl.maximum);
  }
  text = std::to_string(value);
  return true;
}
