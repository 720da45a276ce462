/*
 * Splits the request text once at "~~" into offset and length pairs and serves fields from those
 * positions. Text caches one string per index so the reference it hands out stays valid, while the
 * numeric getters parse the view directly.
 */
#include "peers/server/args.h"

#include "transport/codec/argument_cursor.h"

namespace qorv::server {

// Traced: "a~~~~b" gives fields (0,1), (3,0) and (5,1), and "" gives one empty field. The pairs
// index `text_`, the owned copy.
Args::Args(std::string_view text) : text_(text) {
  size_t position = 0;
  for (;;) {
    size_t separator = text_.find("~~", position);
    size_t end = separator == std::string::npos ? text_.size() : separator;
    fields_.emplace_back(static_cast<uint32_t>(position), static_cast<uint32_t>(end - position));
    if (separator == std::string::npos) return;
    position = separator + 2;
  }
}

std::string_view Args::View(size_t index) const {
  if (index >= fields_.size()) return {};
  return std::string_view(text_).substr(fields_[index].first, fields_[index].second);
}

const std::string& Args::Text(size_t index) const {
  static const std::string kEmpty;
  if (index >= fields_.size()) return kEmpty;
  // The first read of an index builds the string, and later reads return the same object. Map
  // nodes do not move, so earlier references survive later reads.
  auto [it, added] = read_.try_emplace(index);
  if (added) it->second = View(index);
  return it->second;
}

int Args::Int(size_t index) const {
  return codec::FieldToInt(View(index));
}
long Args::Long(size_t index) const {
  return codec::FieldToLong(View(index));
}
unsigned long Args::ULong(size_t index) const {
  return codec::FieldToULong(View(index));
}

std::string Args::CountError(size_t expected) const {
  return "Wrong number of arguments: " + std::to_string(expected) + " expected, " +
         std::to_string(fields_.size()) + " received";
}

}  // namespace qorv::server
