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

}  // namespace qorv::server
