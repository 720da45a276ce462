// Pieces shared by the CRC-32 paths. Both work on the running register (the
// complemented checksum), so they can be chained without extra complements.
#ifndef TRANSPORT_CODEC_CRC32_INTERNAL_H_
#define TRANSPORT_CODEC_CRC32_INTERNAL_H_

#include <cstddef>
#include <cstdint>

namespace codec::crc32_internal {

// Lookup tables over any bytes: five interleaved lanes for the bulk, then slicing by 16.
uint32_t TableRegister(uint32_t reg, const unsigned char* data, size_t size);

// Whether the folding path can run here, and the path itself (falls back to the
// table path when it cannot).
bool FoldingSupported();
uint32_t FoldingRegister(uint32_t reg, const unsigned char* data, size_t size);

}  // namespace codec::crc32_internal

#endif  // TRANSPORT_CODEC_CRC32_INTERNAL_H_
