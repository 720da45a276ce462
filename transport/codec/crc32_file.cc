/*
 * Computes a file's checksum and length by feeding 64 KiB pieces to Crc32Update.
 */
#include <fstream>
#include <vector>

#include "transport/codec/crc32.h"

namespace codec {

bool Crc32OfFile(const std::string& path, uint32_t& crc, uint64_t& size) {
  crc = 0;
  size = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> piece(65536);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    crc = Crc32Update(crc, piece.data(), got);
    size += got;
  }
  // A short last read sets eof and fail but still has its bytes counted; only a bad stream, a real
  // read error, makes the result false.
  return !in.bad();
}

}  // namespace codec
