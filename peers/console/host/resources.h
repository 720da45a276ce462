// The plug-in's language resource file and the resource stack. The file (the
// registration's "ResourceDLL") is JSON: "strings" (id -> text), "menus" (id -> items
// with "command", "text", "items"; an item without text is a separator), "dialogs"
// (id -> "caption", "columns" and "controls" with "id", "type", "label", "row",
// "column", "span", "min", "max", "items", "columns"), "bitmaps" (id -> file name).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "peers/console/host/control.h"
#include "peers/console/host/node.h"
#include "peers/console/host/ostrel_api.h"

class OSTREL_API OstrelResources {
 public:
  // Reads the file; nullptr (and `error` set) when it cannot be read or parsed.
  static std::unique_ptr<OstrelResources> Load(const std::string& path, std::string& error);
  // Parses resource text directly (tests, built-in resources).
  static std::unique_ptr<OstrelResources> Parse(const std::string& text, std::string& error);

  const std::string* String(int id) const;
  const OstrelMenu* Menu(int id) const;
  const OstrelDialogTemplate* Dialog(int id) const;
  const std::string* Bitmap(int id) const;
  // The folder of the file, for pictures the file names.
  const std::string& Folder() const { return folder_; }

 private:
  std::map<int, std::string> strings_;
  std::map<int, OstrelMenu> menus_;
  std::map<int, OstrelDialogTemplate> dialogs_;
  std::map<int, std::string> bitmaps_;
  std::string folder_;
};

// While it lives, resources load from `instance` (an OstrelResources*, the handle the
// host gave the plug-in). Every resource load runs inside one. Per thread, nestable.
class OSTREL_API OstrelResourceStack {
 public:
  explicit OstrelResourceStack(void* instance);
  ~OstrelResourceStack();
  OstrelResourceStack(const OstrelResourceStack&) = delete;
  OstrelResourceStack& operator=(const OstrelResourceStack&) = delete;

  // The innermost instance on this thread; nullptr outside every stack.
  static const OstrelResources* Current();
};

// Loads from the current resource instance. The string is "" and the menu/template
// missing (false / nullptr) when there is no instance or no such resource.
OSTREL_API std::string OstrelLoadString(int id);
OSTREL_API bool OstrelLoadMenu(int id, OstrelMenu& menu);
OSTREL_API const OstrelDialogTemplate* OstrelLoadDialogTemplate(int id);
