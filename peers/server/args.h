// The argument fields of one request (the text after the function name, split at
// "~~"). Handlers check the count first and then read typed fields by position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::server {

class Args {
 public:
  Args() = default;
  // `fields` are the request's fields after the function name.
  explicit Args(std::vector<std::string> fields) : fields_(std::move(fields)) {}

  size_t size() const { return fields_.size(); }
  // True when exactly `count` fields were sent. A request sent with an empty format
  // ("nqrGetTracing~~") has one empty field, which also passes for none.
  bool Has(size_t count) const {
    return fields_.size() == count || (count == 0 && fields_.size() == 1 && fields_[0].empty());
  }
  // True when the count is one of `a` or `b` (version-dependent formats).
  bool HasEither(size_t a, size_t b) const { return Has(a) || Has(b); }

  // The field at `index`; "" when out of range.
  const std::string& Text(size_t index) const;
  // Decimal conversions as the clients' getters do them (atoi, atol, strtoul).
  int Int(size_t index) const;
  long Long(size_t index) const;
  unsigned long ULong(size_t index) const;

  // "N fields expected, M received": the failure text for a wrong count.
  std::string CountError(size_t expected) const;

 private:
  std::vector<std::string> fields_;
};

}  // namespace qorv::server
