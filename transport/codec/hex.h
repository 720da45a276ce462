// Bytes to and from hexadecimal text.
#ifndef TRANSPORT_CODEC_HEX_H_
#define TRANSPORT_CODEC_HEX_H_

#include <string>
#include <string_view>

namespace codec {

// Each byte as two upper-case characters of "0123456789ABCDEF", high nibble first.
std::string ToHex(std::string_view bytes);

// Converts pairs of hex characters (either case) to bytes, stopping at the end of the
// text or at the first pair holding a character outside the alphabet; an odd last
// character is ignored. Never fails: the bytes converted so far are the result.
std::string FromHex(std::string_view hex);

}  // namespace codec

#endif  // TRANSPORT_CODEC_HEX_H_
