/*
 * Turns user text into probe targets. SplitList cuts a list into items, ParseNameTarget reads a
 * name with an optional port, and ExpandRange turns an IPv4 range, CIDR block or single address
 * into one target per address. Addresses are kept as host-order 32-bit integers, so ranges can be
 * checked, counted and walked numerically and then printed back as dotted text. Each refusal
 * leaves a message in `error` that quotes the item.
 */
#include "peers/console/discovery/targets.h"

#include <arpa/inet.h>

#include <cstdint>

namespace discovery {
namespace {

// Accepts plain decimal digits only, with no sign or blanks. At most 5 digits keeps the value at
// or below 99999, so it cannot overflow before the `max` check. `out` is untouched on failure.
bool ParseNumber(std::string_view text, unsigned max, unsigned& out) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > max) return false;
  out = value;
  return true;
}

bool ParseAddress(std::string_view text, uint32_t& out) {
  in_addr address{};
  if (inet_pton(AF_INET, std::string(text).c_str(), &address) != 1) return false;
  out = ntohl(address.s_addr);
  return true;
}

std::string AddressText(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

}  // namespace

std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> items;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';') {
      if (!current.empty()) items.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) items.push_back(std::move(current));
  return items;
}

bool ParseNameTarget(std::string_view text, int defaultPort, ProbeTarget& out, std::string& error) {
  std::string_view host = text;
  unsigned port = static_cast<unsigned>(defaultPort);
  // The last colon splits off the port, so "a:b:80" gives host "a:b". In "host:" the empty port
  // fails ParseNumber, and port 0 is refused on its own.
  size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    host = text.substr(0, colon);
    if (!ParseNumber(text.substr(colon + 1), 65535, port) || port == 0) {
      error = "\"" + std::string(text) + "\" does not end in a port number from 1 to 65535";
      return false;
    }
  }
  if (host.empty()) {
    error = "\"" + std::string(text) + "\" names no computer";
    return false;
  }
  out = ProbeTarget{std::string(host), static_cast<int>(port)};
  return true;
}

bool ExpandRange(std::string_view text, int port, std::vector<ProbeTarget>& out, std::string& error) {
  uint32_t first = 0, last = 0;
  bool valid = false;
  if (size_t slash = text.find('/'); slash != std::string_view::npos) {
    unsigned bits = 0;
    if (ParseAddress(text.substr(0, slash), first) && ParseNumber(text.substr(slash + 1), 32, bits)) {
      uint32_t mask = bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
      first &= mask;
      last = first | ~mask;
      // Below /31 the block's first and last addresses are its network and broadcast.
      if (bits < 31) {
        ++first;
        --last;
      }
      valid = true;
    }
  } else if (size_t dash = text.find('-'); dash != std::string_view::npos) {
    std::string_view end = text.substr(dash + 1);
    unsigned lastNumber = 0;
    if (ParseAddress(text.substr(0, dash), first)) {
      if (end.find('.') != std::string_view::npos) {
        valid = ParseAddress(end, last);
      } else if (ParseNumber(end, 255, lastNumber)) {
        last = (first & ~uint32_t{255}) | lastNumber;
        valid = true;
      }
    }
  } else {
    valid = ParseAddress(text, first);
    last = first;
  }
  if (!valid) {
    error = "\"" + std::string(text) + "\" is not an address range";
    return false;
  }
  if (last < first) {
    error = "the range \"" + std::string(text) + "\" ends before it begins";
    return false;
  }
  if (uint64_t{last} - first + 1 > kMaxRangeSize) {
    error = "the range \"" + std::string(text) + "\" holds more than " +
            std::to_string(kMaxRangeSize) + " addresses";
    return false;
  }
  for (uint64_t address = first; address <= last; ++address) {
    out.push_back(ProbeTarget{AddressText(static_cast<uint32_t>(address)), port});
  }
  return true;
}

}  // namespace discovery
