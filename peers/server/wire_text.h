// Texts that the server puts into reply fields from its own data (log lines, names,
// file names): they must not contain the field separator and must fit the clients'
// 1024-byte buffers.
#pragma once

#include <string>
#include <string_view>

namespace qorv::server {

// The clients copy each field into a 1024-byte buffer.
inline constexpr size_t kMaxFieldText = 1023;

// `text` made safe for one field: "~~" becomes "~ " (and a trailing "~", which would
// merge with the separator, becomes " "), cut to `limit` characters.
inline std::string WireText(std::string_view text, size_t limit = kMaxFieldText) {
  std::string out;
  out.reserve(text.size() < limit ? text.size() : limit);
  for (size_t i = 0; i < text.size() && out.size() < limit; ++i) {
    char c = text[i];
    if (c == '~' && (i + 1 == text.size() || text[i + 1] == '~')) {
      out += "~ ";
      ++i;
      if (out.size() > limit) out.resize(limit);
      continue;
    }
    out += c;
  }
  if (!out.empty() && out.back() == '~') out.back() = ' ';
  return out;
}

// True when `name`, stored and later sent back as a field, would break the reply it
// is read into: it holds "~~" (two fields), begins or ends with "~" (which merges
// with a separator), or holds a line break or a NUL.
inline bool BreaksReply(std::string_view name) {
  return name.find("~~") != std::string_view::npos || name.starts_with('~') ||
         name.ends_with('~') || name.find_first_of(std::string_view("\r\n\0", 3)) !=
                                     std::string_view::npos;
}

// The refusal of such a name; `what` says what it names ("user name").
inline std::string BreaksReplyText(std::string_view what) {
  return "The " + std::string(what) +
         " must not contain \"~~\", begin or end with \"~\", or hold a line break or NUL";
}

}  // namespace qorv::server
