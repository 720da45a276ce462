// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value all ones, final
// complement), as used to check transferred files. Values are those of the usual
// zlib/ISO-HDLC CRC-32: "abc" gives 0x352441C2.
#ifndef TRANSPORT_CODEC_CRC32_H_
#define TRANSPORT_CODEC_CRC32_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace codec {

// Continues a checksum: `crc` is the checksum of the bytes before (0 to start), the
// result the checksum of those bytes followed by `data`. Any piece sizes give the
// same value as one call over the whole. Uses the fastest path this CPU supports.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);

inline uint32_t Crc32(const void* data, size_t size) {
  return Crc32Update(0, data, size);
}
inline uint32_t Crc32(std::string_view bytes) {
  return Crc32(bytes.data(), bytes.size());
}

// The checksum and size of the file at `path`, read in pieces so memory does not grow
// with the file. False when it cannot be opened or read; `crc` and `size` then hold
// what was read before (0 when nothing was).
bool Crc32OfFile(const std::string& path, uint32_t& crc, uint64_t& size);

// The two implementations behind Crc32Update, exposed for tests and benchmarks.
// Same contract as Crc32Update. The table path (lookup tables, five interleaved lanes) runs
// everywhere; the folding path (carry-less multiplication) only where Crc32FoldingAvailable().
uint32_t Crc32UpdateTable(uint32_t crc, const void* data, size_t size);
uint32_t Crc32UpdateFolding(uint32_t crc, const void* data, size_t size);

// True when this CPU has carry-less multiplication and SSE4.1 (checked once).
bool Crc32FoldingAvailable();

}  // namespace codec

#endif  // TRANSPORT_CODEC_CRC32_H_
