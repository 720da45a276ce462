// Per-language message-text modules: "QorvRes.<LLL>" beside the loading library, LLL
// the three-letter language of the user's locale, fallback "QorvRes.ENU". One message
// a line, "number<TAB>text", UTF-8, with "\n", "\t" and "\\" escapes. Lines that do
// not parse are skipped.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class MessageModule {
 public:
  // Loads the module for the user's language that lies beside the file of the module
  // containing `address` (a function or variable of the loading library); falls back
  // to "QorvRes.ENU". False when neither can be read (Text then gives "").
  bool LoadBeside(const void* address);

  // Loads "QorvRes.<LLL>" for the user's language from `folder`, else "QorvRes.ENU"
  // from there. False when neither can be read.
  bool LoadFromFolder(std::string_view folder);

  // Loads one catalogue file (either path form). False when unreadable.
  bool LoadFile(std::string_view path);

  bool loaded() const { return loaded_; }

  // The text of message `number`, "" when absent.
  std::string Text(unsigned number) const;

 private:
  std::unordered_map<unsigned, std::string> texts_;
  bool loaded_ = false;
};

}  // namespace platform
