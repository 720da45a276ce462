// A folder the server has just created for work that may not complete (a package
// being written, data being staged): removed with everything in it when the guard
// goes, unless the work was completed and the folder kept.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace qorv::server {

class RemoveUnlessKept {
 public:
  // `folder` must be one the caller created itself: the guard removes it whatever it
  // then holds.
  explicit RemoveUnlessKept(std::string folder) : folder_(std::move(folder)) {}
  ~RemoveUnlessKept() {
    std::error_code ignored;
    if (!kept_) std::filesystem::remove_all(folder_, ignored);
  }
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;

  // The work is complete (or the folder has moved away): it stays.
  void Keep() { kept_ = true; }

 private:
  std::string folder_;
  bool kept_ = false;
};

}  // namespace qorv::server
