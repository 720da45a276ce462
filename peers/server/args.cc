#include "peers/server/args.h"

#include "transport/codec/argument_cursor.h"

namespace qorv::server {

const std::string& Args::Text(size_t index) const {
  static const std::string kEmpty;
  return index < fields_.size() ? fields_[index] : kEmpty;
}

int Args::Int(size_t index) const {
  return codec::FieldToInt(Text(index));
}
long Args::Long(size_t index) const {
  return codec::FieldToLong(Text(index));
}
unsigned long Args::ULong(size_t index) const {
  return codec::FieldToULong(Text(index));
}

std::string Args::CountError(size_t expected) const {
  return "Wrong number of arguments: " + std::to_string(expected) + " expected, " +
         std::to_string(fields_.size()) + " received";
}

}  // namespace qorv::server
