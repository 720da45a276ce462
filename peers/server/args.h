// The argument fields of one request (the text after the function name, split at
// "~~"). Handlers check the count first and then read typed fields by position.
// The text is kept whole with the positions of its fields; a field becomes a string
// of its own only when a handler reads it as text, so a request of many fields costs
// little more than its own bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorv::server {

class Args {
 public:
  Args() = default;
  // `text`: the request after the function name and its separator.
  // REQUIRES: text.size() < 4 GiB (frames are far smaller).
  explicit Args(std::string_view text);

  size_t size() const { return fields_.size(); }
  // True when exactly `count` fields were sent. A request sent with an empty format
  // ("nqrGetTracing~~") has one empty field, which also passes for none.
  bool Has(size_t count) const {
    return fields_.size() == count || (count == 0 && fields_.size() == 1 && fields_[0].second == 0);
  }
  // True when the count is one of `a` or `b` (version-dependent formats).
  bool HasEither(size_t a, size_t b) const { return Has(a) || Has(b); }

  // The field at `index`; "" when out of range. The reference lives as long as this.
  const std::string& Text(size_t index) const;
  // Decimal conversions as the clients' getters do them (atoi, atol, strtoul).
  int Int(size_t index) const;
  long Long(size_t index) const;
  unsigned long ULong(size_t index) const;

  // "N fields expected, M received": the failure text for a wrong count.
  std::string CountError(size_t expected) const;

 private:
  std::string_view View(size_t index) const;

  std::string text_;
  std::vector<std::pair<uint32_t, uint32_t>> fields_;  // offset and length in text_
  mutable std::map<size_t, std::string> read_;         // fields handed out by Text
};

}  // namespace qorv::server
