/*
 * Implements the platform test helpers: an RAII holder that sets LC_ALL and puts back the earlier
 * value, a UTF-8 check, binary whole-file read and write, and planting side names that a killed
 * writer would leave. The locale holder saves the old value in the constructor and restores it in
 * the destructor.
 */
#include "platform/tests/test_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/codepage.h"
#include "platform/side_file.h"

namespace platform_test {

ScopedLocale::ScopedLocale(const char* locale) {
  const char* old = getenv("LC_ALL");
  // hadValue_ tells "unset" apart from "set to empty", so the destructor unsets the variable
  // instead of setting it to "".
  hadValue_ = old != nullptr;
  // Copied before setenv, because setenv may invalidate the pointer getenv returned.
  if (old) previous_ = old;
  setenv("LC_ALL", locale, 1);
}

ScopedLocale::~ScopedLocale() {
  if (hadValue_) {
    setenv("LC_ALL", previous_.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

bool IsValidUtf8(const std::string& text) {
  std::string same;
  // Converting UTF-8 to UTF-8 must both succeed and give back the same bytes.
  return platform::ConvertCodePage(text, platform::kCodePageUtf8, platform::kCodePageUtf8, same) &&
         same == text;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void PlantNextSideNames(const std::string& path, const char* tag, int count) {
  std::string probe = platform::SideName(path, tag);
  // The probe is split at its last '-', and the text after it is read as a decimal counter. For
  // example, a probe "p.writing-7" with count 3 plants "p.writing-8", "-9" and "-10".
  size_t dash = probe.rfind('-');
  unsigned long last = std::stoul(probe.substr(dash + 1));
  for (int k = 1; k <= count; ++k) {
    WriteFile(probe.substr(0, dash + 1) + std::to_string(last + k), "left over");
  }
}

}  // namespace platform_test
