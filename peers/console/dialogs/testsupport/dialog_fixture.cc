/*
 * Builds the host that a dialog test runs in. MergedResourceFragments joins JSON resource
 * fragments into one text, and DialogHost parses it, keeps the UI loop and console alive, and
 * installs the resources as current, recording any failure for the fixture's SetUp.
 */
#include "peers/console/dialogs/testsupport/dialog_fixture.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

std::string MergedResourceFragments(const std::vector<std::string>& paths) {
  const char* source = std::getenv("QORV_SOURCE_DIR");
  nlohmann::json merged = nlohmann::json::object();
  for (const std::string& path : paths) {
    // Without QORV_SOURCE_DIR, the paths are read relative to the current directory.
    std::ifstream in(std::string(source ? source : ".") + "/" + path);
    if (!in) throw std::runtime_error("cannot read resource fragment " + path);
    nlohmann::json fragment = nlohmann::json::parse(in);
    for (auto& [section, entries] : fragment.items()) {
      // Merging goes by section and id, so a later fragment replaces single entries, not whole
      // sections.
      for (auto& [id, value] : entries.items()) merged[section][id] = value;
    }
  }
  return merged.dump();
}

DialogHost::DialogHost(const std::vector<std::string>& fragments)
    : loop_(std::make_unique<OstrelUiLoop>()),
      console_(std::make_unique<OstrelConsole>(*loop_, frontend)) {
  // A missing file or bad JSON throws, and its message becomes the error, so SetUp can report it.
  try {
    resources_ = OstrelResources::Parse(MergedResourceFragments(fragments), error_);
  } catch (const std::exception& e) {
    error_ = e.what();
  }
  if (resources_) {
    stack_.emplace(resources_.get());
  } else if (error_.empty()) {
    error_ = "the resource fragments could not be parsed";
  }
}

DialogHost::~DialogHost() {
  // Stack, console and loop are released in this order; the resources are destroyed only after
  // this body, so they outlive the stack.
  stack_.reset();
  console_.reset();
  loop_.reset();
}

std::vector<std::string> DialogHost::LogLines(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const std::string& line : frontend.Log()) {
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}
