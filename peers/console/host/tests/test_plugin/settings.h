// The plug-in-wide settings the exports store and every node reads.
#pragma once

#include <string>

struct TestPluginSettings {
  int id = 0;
  std::string name;
  void* resources = nullptr;
  std::string helpFile, messageHelpFile;
  int imageListOffset = 0;
  std::string folder;  // the library's own folder
};

TestPluginSettings& TestSettings();
