// Processors without carry-less multiplication: the folding path is the table path.
#include "transport/codec/crc32_internal.h"

namespace codec::crc32_internal {

bool FoldingSupported() {
  return false;
}

uint32_t FoldingRegister(uint32_t reg, const unsigned char* data, size_t size) {
  return TableRegister(reg, data, size);
}

}  // namespace codec::crc32_internal
