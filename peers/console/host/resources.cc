/*
 * Loads a plug-in's JSON resource file into maps of strings, menus, dialog templates and bitmap
 * names, each keyed by an integer id. A per-thread stack records which resource set the free
 * loading functions read from. Load reads the file, hands the text to Parse and records the file's
 * folder. Parse fills each map from the matching top-level member and turns any exception into an
 * error sentence. OstrelResourceStack guards push a set when built and pop one when destroyed, and
 * the OstrelLoad functions look only at the innermost set.
 */
#include "peers/console/host/resources.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/paths.h"

namespace {

using nlohmann::json;

// Each thread has its own stack. Guards pair each push with a pop through their lifetimes, so they
// must end in reverse order, as scoped objects do.
thread_local std::vector<const OstrelResources*> tResourceStack;

// std::stoi reads leading digits: "12" and "12x" both give 12. "abc" throws, and Parse's catch
// then fails the whole file.
int IdOf(const std::string& key) { return std::stoi(key); }

// The members of `source[name]`, or of an empty object when it is missing.
const json& Member(const json& source, const char* name) {
  // A static is needed because a reference is returned. Iterating an empty object yields nothing,
  // so a missing section or "controls" adds nothing.
  static const json empty = json::object();
  auto it = source.find(name);
  return it == source.end() ? empty : *it;
}

OstrelMenu ParseMenu(const json& items) {
  OstrelMenu menu;
  // Submenus recurse. A missing "command" gives 0 and missing text gives "". json::value throws
  // when an item is not an object or a field has the wrong type, and Parse turns that into an
  // error.
  for (const json& item : items) {
    OstrelMenuItem entry;
    entry.command = item.value("command", 0);
    entry.text = item.value("text", "");
    if (item.contains("items")) entry.items = ParseMenu(item["items"]);
    menu.push_back(std::move(entry));
  }
  return menu;
}

OstrelDialogTemplate ParseDialog(int id, const json& source) {
  OstrelDialogTemplate dialog;
  dialog.id = id;
  dialog.caption = source.value("caption", "");
  // Defaults: two columns and no own buttons; below, a control is "static" with span 1, and a list
  // column is 100 wide.
  dialog.columns = source.value("columns", 2);
  dialog.ownButtons = source.value("ownButtons", false);
  for (const json& item : Member(source, "controls")) {
    OstrelControlTemplate control;
    control.id = item.value("id", 0);
    // An unknown type name throws, and the whole file fails in Parse's catch.
    if (!OstrelControlKindFromName(item.value("type", "static"), control.kind)) {
      throw std::runtime_error("unknown control type " + item.value("type", std::string()));
    }
    control.label = item.value("label", "");
    control.row = item.value("row", 0);
    control.column = item.value("column", 0);
    control.span = item.value("span", 1);
    control.minimum = item.value("min", 0);
    control.maximum = item.value("max", 0);
    control.items = item.value("items", std::vector<std::string>{});
    for (const json& column : Member(item, "columns")) {
      control.columns.push_back({column.value("caption", ""), column.value("width", 100)});
    }
    dialog.controls.push_back(std::move(control));
  }
  return dialog;
}

}  // namespace

std::unique_ptr<OstrelResources> OstrelResources::Load(const std::string& path,
                                                       std::string& error) {
  std::ifstream in(platform::LocalPath(path), std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto resources = Parse(text.str(), error);
  // The folder is set only on success and comes from the local form of the path, so bitmap names
  // can be resolved against it.
  if (resources) resources->folder_ = platform::DirName(platform::LocalPath(path));
  return resources;
}

std::unique_ptr<OstrelResources> OstrelResources::Parse(const std::string& text,
                                                        std::string& error) {
  auto resources = std::make_unique<OstrelResources>();
  try {
    // Keys iterate in sorted string order, so "01" and "1" both map to id 1, and the value of "1",
    // which comes later, wins. Any throw discards the partly filled object.
    json root = json::parse(text);
    for (auto& [key, value] : Member(root, "strings").items()) {
      resources->strings_[IdOf(key)] = value.get<std::string>();
    }
    for (auto& [key, value] : Member(root, "menus").items()) {
      resources->menus_[IdOf(key)] = ParseMenu(value);
    }
    for (auto& [key, value] : Member(root, "dialogs").items()) {
      resources->dialogs_[IdOf(key)] = ParseDialog(IdOf(key), value);
    }
    for (auto& [key, value] : Member(root, "bitmaps").items()) {
      resources->bitmaps_[IdOf(key)] = value.get<std::string>();
    }
  } catch (const std::exception& e) {
    error = std::string("bad resource file: ") + e.what();
    return nullptr;
  }
  return resources;
}

// Returns a pointer into the map. It stays valid while the OstrelResources lives, because the maps
// are not changed after Parse.
template <typename Map>
static auto FindIn(const Map& map, int id) -> const typename Map::mapped_type* {
  auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

const std::string* OstrelResources::String(int id) const { return FindIn(strings_, id); }
const OstrelMenu* OstrelResources::Menu(int id) const { return FindIn(menus_, id); }
const OstrelDialogTemplate* OstrelResources::Dialog(int id) const { return FindIn(dialogs_, id); }
const std::string* OstrelResources::Bitmap(int id) const { return FindIn(bitmaps_, id); }

// The handle is cast without a check and must be the OstrelResources* the host handed out.
OstrelResourceStack::OstrelResourceStack(void* instance) {
  tResourceStack.push_back(static_cast<const OstrelResources*>(instance));
}

// Pops the top entry, whichever guard pushed it, so correctness rests on strict nesting.
OstrelResourceStack::~OstrelResourceStack() { tResourceStack.pop_back(); }

const OstrelResources* OstrelResourceStack::Current() {
  return tResourceStack.empty() ? nullptr : tResourceStack.back();
}

std::string OstrelLoadString(int id) {
  const OstrelResources* resources = OstrelResourceStack::Current();
  const std::string* text = resources ? resources->String(id) : nullptr;
  return text ? *text : std::string();
}

bool OstrelLoadMenu(int id, OstrelMenu& menu) {
  const OstrelResources* resources = OstrelResourceStack::Current();
  const OstrelMenu* found = resources ? resources->Menu(id) : nullptr;
  if (!found) return false;
  // The menu is copied, so the caller may edit it, as OstrelAddImportMenuItem does.
  menu = *found;
  return true;
}

const OstrelDialogTemplate* OstrelLoadDialogTemplate(int id) {
  const OstrelResources* resources = OstrelResourceStack::Current();
  // The pointer lives as long as the resource set, not as long as the guard.
  return resources ? resources->Dialog(id) : nullptr;
}
