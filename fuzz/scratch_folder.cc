/*
 * Makes one scratch folder per process, lazily through a function-local static, and writes fuzz
 * files into it. Creating it also points QORV_PREFIX and TMPDIR at it, and its destructor deletes
 * it with all contents when the process exits normally.
 */
#include "fuzz/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {
namespace {

struct Folder {
  std::string path;
  Folder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qorv_fuzz_XXXXXX";
    // mkdtemp replaces the six X's in place, so `pattern` then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = pattern;
    setenv("QORV_PREFIX", path.c_str(), 1);
    setenv("TMPDIR", path.c_str(), 1);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& ScratchFolder() {
  static Folder folder;
  return folder.path;
}

std::string WriteScratchFile(std::string_view name, std::string_view bytes) {
  std::string path = ScratchFolder() + "/" + std::string(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace fuzz
