/*
 * Builds the plug-in's resource instance by merging the JSON fragments under plugin/resources/enu
 * of QORV_SOURCE_DIR, or of the working folder when that is unset. SheetTest puts a resource
 * stack, a UI loop on the test's own thread and a scripted console on top of the server fixture,
 * and takes them down in reverse order.
 */
#include "plugin/deployment/tests/sheet_test_env.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace plugin_test {

std::unique_ptr<OstrelResources> LoadPluginResources(std::string& error) {
  const char* source = std::getenv("QORV_SOURCE_DIR");
  std::filesystem::path folder = std::filesystem::path(source ? source : ".") / "plugin" /
                                 "resources" / "enu";
  nlohmann::json merged = nlohmann::json::object();
  std::error_code ec;
  // A folder that cannot be read sets `ec` and ends the loop; the error is reported after it.
  // Files other than .json are skipped.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    nlohmann::json fragment = nlohmann::json::parse(in, nullptr, false);
    if (fragment.is_discarded()) {
      error = "cannot parse " + entry.path().string();
      return nullptr;
    }
    // Sections are merged key by key, so fragments may share a section. The directory order is
    // unspecified, so if two fragments set the same key, which one wins is unspecified too.
    for (auto& [section, values] : fragment.items()) merged[section].update(values);
  }
  if (ec) {
    error = folder.string() + ": " + ec.message();
    return nullptr;
  }
  return OstrelResources::Parse(merged.dump(), error);
}

void SheetTest::SetUp() {
  ServerFixture::SetUp();
  std::string error;
  resources_ = LoadPluginResources(error);
  ASSERT_TRUE(resources_) << error;
  stack_ = std::make_unique<OstrelResourceStack>(resources_.get());
  loop_ = std::make_unique<OstrelUiLoop>();
  loop_->AdoptCurrentThread();
  console_ = std::make_unique<OstrelConsole>(*loop_, frontend_);
}

void SheetTest::TearDown() {
  // The console uses the loop, so it goes first, and the loop goes before the stack.
  console_.reset();
  loop_.reset();
  stack_.reset();
}

}  // namespace plugin_test
