/*
 * Converts between ".reg" text and RegSection lists, and provides the UTF-8 and UTF-16LE helpers
 * that both directions need. ParseRegText strips a byte-order mark (converting UTF-16LE input),
 * joins backslash-continued hex lines, repairs invalid UTF-8 by reading stray bytes as Latin-1,
 * and passes each value line to ParseValueLine and ParseData. FormatRegText writes the sections
 * back out: it quotes names and strings, writes dwords as eight hex digits, and writes expandable
 * or multi-line strings as hex(2) or hex(1) lists of UTF-16LE bytes ending in a NUL pair, which
 * ParseData strips again on reading. Entries of other types pass through both directions as opaque
 * text.
 */
#include "platform/reg_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/text_util.h"

namespace platform {
namespace {

// Encodes one code point as 1 to 4 UTF-8 bytes; for example U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 character at `i`; an invalid byte is taken as Latin-1.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // A lead byte from C2 to DF takes one continuation byte, E0 to EF two, and F0 to F4 three. Bytes
  // 80 to C1 and F5 upward never start a sequence, so extra is 0 for them.
  int extra = c >= 0xF5 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
  // A sequence that would run past the end of the text falls back to one Latin-1 byte; i + extra
  // is the index of its last continuation byte.
  if (c < 0x80 || extra == 0 || i + extra >= s.size()) {
    ++i;
    return c;
  }
  // 0x3F >> extra keeps the lead byte's payload bits: 5 bits for two-byte forms, 4 for three-byte
  // forms and 3 for four-byte forms.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) {
      ++i;
      return c;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  // Overlong forms (E0 80 80 decodes to 0, below 0x800), values above U+10FFFF and surrogates are
  // rejected. On any rejection only the lead byte is consumed as Latin-1, so the following bytes
  // are decoded afresh.
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return c;
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// Accepts upper and lower case; any other character gives -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(ToLowerAscii(c));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted text starting after the opening quote; \\ and \" are escapes, any
// other backslash is kept. False when the closing quote is missing.
bool ReadQuoted(std::string_view line, size_t& i, std::string& out) {
  // On return `i` is just past the closing quote, or at the end of the line when none was found.
  out.clear();
  while (i < line.size()) {
    char c = line[i++];
    if (c == '"') return true;
    if (c == '\\' && i < line.size() && (line[i] == '\\' || line[i] == '"')) {
      out += line[i++];
    } else {
      out += c;
    }
  }
  return false;
}

// The inverse of ReadQuoted: only backslash and double quote are escaped, so the text a"b is
// written as "a\"b".
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// "hex(2):" data as bytes; false on a malformed list.
bool ParseHexBytes(std::string_view list, std::string& bytes) {
  // Blanks and commas between bytes are skipped, so "01, 02,,ff" gives three bytes. Each byte must
  // be exactly two hex digits, and a lone trailing digit makes the list malformed. An empty list
  // gives no bytes and succeeds.
  bytes.clear();
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ' ' || list[i] == '\t' || list[i] == ',')) ++i;
    if (i >= list.size()) break;
    int hi = HexDigit(list[i]);
    int lo = i + 1 < list.size() ? HexDigit(list[i + 1]) : -1;
    if (hi < 0 || lo < 0) return false;
    bytes += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string StripFromNul(std::string text) {
  // find returns npos when there is no NUL, so min keeps the whole string.
  text.resize(std::min(text.size(), text.find('\0')));
  return text;
}

// Drops only trailing NULs, such as the terminator pair that FormatRegText writes; NULs inside the
// text are kept.
std::string StripTrailingNul(std::string utf8) {
  while (!utf8.empty() && utf8.back() == '\0') utf8.pop_back();
  return utf8;
}

// Parses the text after '=' of a value line into `entry`. False when malformed.
bool ParseData(std::string_view data, RegEntry& entry) {
  data = TrimBlanks(data);
  // A lone "-" deletes the value; ParseValueLine has already stored its name.
  if (data == "-") {
    entry.kind = RegEntry::Kind::kDelete;
    return true;
  }
  if (!data.empty() && data[0] == '"') {
    size_t i = 1;
    std::string text;
    // Anything other than blanks after the closing quote makes the line malformed.
    if (!ReadQuoted(data, i, text) || !TrimBlanks(data.substr(i)).empty()) return false;
    entry.value.type = RegType::kString;
    // A string value ends at its first NUL, as it reads back from the hex forms.
    entry.value.text = StripFromNul(std::move(text));
    return true;
  }
  if (StartsWithIgnoreCase(data, "dword:")) {
    std::string_view digits = data.substr(6);
    // One to eight hex digits, so the number fits in 32 bits: "dword:ff" gives 255.
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t number = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) return false;
      number = number * 16 + static_cast<uint32_t>(d);
    }
    entry.value.type = RegType::kDword;
    entry.value.number = number;
    return true;
  }
  if (StartsWithIgnoreCase(data, "hex")) {
    // The text between "hex" and ':' picks the type: "(2)" is an expandable string, "(1)" a
    // string, "(4)" a dword, and anything else, including nothing, is opaque.
    size_t colon = data.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view type = data.substr(3, colon - 3);
    std::string bytes;
    // The byte list is checked even for types that end up opaque, so a malformed list drops the
    // whole line.
    if (!ParseHexBytes(data.substr(colon + 1), bytes)) return false;
    if (EqualsIgnoreCase(type, "(2)") || EqualsIgnoreCase(type, "(1)")) {
      entry.value.type = EqualsIgnoreCase(type, "(2)") ? RegType::kExpandString : RegType::kString;
      // An odd final byte is ignored, because Utf16LeToUtf8 reads whole 16-bit units.
      entry.value.text = StripTrailingNul(Utf16LeToUtf8(bytes));
      return true;
    }
    if (EqualsIgnoreCase(type, "(4)") && bytes.size() == 4) {
      entry.value.type = RegType::kDword;
      // Little-endian: the bytes 01,00,00,00 give 1.
      entry.value.number = static_cast<uint32_t>(static_cast<unsigned char>(bytes[0])) |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[1])) << 8 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[2])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[3])) << 24;
      return true;
    }
    // Binary, multi-string, 64-bit and other types are kept as written.
    entry.kind = RegEntry::Kind::kOpaque;
    // The data is kept whole, including its "hex...:" prefix, so FormatRegText writes it back
    // unchanged after '='. Continuation lines are already joined at this point.
    entry.opaque = std::string(data);
    return true;
  }
  return false;
}

// Parses a value line ("name"=data or @=data). False when malformed.
bool ParseValueLine(std::string_view line, RegEntry& entry) {
  size_t i = 0;
  // The caller passes a non-empty line, so line[0] can be read. "@" is the default value and is
  // stored with an empty name.
  if (line[0] == '@') {
    entry.value.name.clear();
    i = 1;
  } else if (line[0] == '"') {
    i = 1;
    if (!ReadQuoted(line, i, entry.value.name)) return false;
  } else {
    return false;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  // Blanks may sit between the name and '='; ParseData trims the text after it.
  if (i >= line.size() || line[i] != '=') return false;
  return ParseData(line.substr(i + 1), entry);
}

// Each byte adds three columns ("xx,"). Once a line reaches 76 columns after a comma, it ends with
// a backslash and the next line starts with two blanks. The last byte gets no comma, and an empty
// byte list writes the prefix alone.
void AppendHexValue(std::string& out, std::string_view prefix, std::string_view bytes) {
  // Like regedit: lines of about 80 columns continued with a backslash.
  std::string line(prefix);
  for (size_t k = 0; k < bytes.size(); ++k) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[k]));
    line += hex;
    if (k + 1 < bytes.size()) {
      line += ',';
      if (line.size() >= 76) {
        out += line + "\\\n";
        line = "  ";
      }
    }
  }
  out += line + "\n";
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    // An ASCII byte also advances by one but yields a code point below 0x80, which is why the test
    // below needs both conditions.
    uint32_t cp = DecodeUtf8(text, i);
    // DecodeUtf8 takes a byte it cannot decode as one Latin-1 character.
    if (cp >= 0x80 && i == at + 1) return false;
  }
  return true;
}

// Valid text is returned unchanged. Otherwise each byte that does not start a valid sequence is
// re-encoded as the UTF-8 form of its Latin-1 character, so a lone byte E9 becomes C3 A9.
std::string ToValidUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size();) AppendUtf8(out, DecodeUtf8(text, i));
  return out;
}

// Code points above U+FFFF become surrogate pairs: U+1F600 minus 0x10000 is 0xF600, which gives
// the units D83D and DE00. Invalid input bytes count as Latin-1 through DecodeUtf8.
std::string Utf8ToUtf16Le(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() * 2);
  auto put = [&out](uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
  };
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = DecodeUtf8(utf8, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 | (cp >> 10));
      put(0xDC00 | (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

// Reads little-endian 16-bit units. A high surrogate followed by a low one makes one code point
// (D83D DE00 gives U+1F600), any other surrogate becomes U+FFFD, and an odd last byte is ignored.
std::string Utf16LeToUtf8(std::string_view utf16) {
  std::string out;
  size_t count = utf16.size() / 2;
  auto unit = [&utf16](size_t k) {
    return static_cast<uint32_t>(static_cast<unsigned char>(utf16[2 * k])) |
           static_cast<uint32_t>(static_cast<unsigned char>(utf16[2 * k + 1])) << 8;
  };
  for (size_t k = 0; k < count; ++k) {
    uint32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < count && unit(k + 1) >= 0xDC00 &&
        unit(k + 1) <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::vector<RegSection> ParseRegText(std::string_view bytes) {
  std::string converted;
  // FF FE marks UTF-16LE input. The rest is converted, and `bytes` is pointed at `converted`,
  // which lives until the function returns.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    converted = Utf16LeToUtf8(bytes.substr(2));
    bytes = converted;
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
  }

  std::vector<RegSection> sections;
  RegSection* current = nullptr;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    // Lines are split at '\n' only.
    std::string line(TrimBlanks(bytes.substr(pos, end - pos)));
    pos = end + 1;
    // A hex list may go on over several lines, each but the last ending in '\'.
    while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos &&
           pos < bytes.size()) {
      line.pop_back();
      end = bytes.find('\n', pos);
      if (end == std::string_view::npos) end = bytes.size();
      line += TrimBlanks(bytes.substr(pos, end - pos));
      pos = end + 1;
    }
    if (line.empty() || line[0] == ';') continue;
    // The repair is done per line after joining, so a stray byte never stops parsing.
    if (!IsValidUtf8(line)) line = ToValidUtf8(line);
    if (line[0] == '[') {
      // rfind takes the last ']', so a key name that contains ']' stays whole.
      size_t close = line.rfind(']');
      if (close == std::string::npos) {
        current = nullptr;  // values under a broken header go nowhere
        continue;
      }
      RegSection section;
      std::string_view path = std::string_view(line).substr(1, close - 1);
      // "[-path]" marks the whole key for removal; value lines under it are still collected.
      if (!path.empty() && path[0] == '-') {
        section.remove = true;
        path.remove_prefix(1);
      }
      section.path = std::string(path);
      sections.push_back(std::move(section));
      // The pointer is taken after push_back, because a push_back can move the elements that
      // earlier pointers referred to.
      current = &sections.back();
      continue;
    }
    RegEntry entry;
    // Value lines before any header or under a broken one, and lines that do not parse, are
    // dropped.
    if (current && ParseValueLine(line, entry)) current->entries.push_back(std::move(entry));
  }
  return sections;
}

std::string FormatRegText(const std::vector<RegSection>& sections) {
  std::string out = std::string(kRegHeader) + "\n\n";
  for (const RegSection& section : sections) {
    out += "[" + std::string(section.remove ? "-" : "") + section.path + "]\n";
    for (const RegEntry& entry : section.entries) {
      // An empty name is written as "@", the default value, which is how ParseValueLine reads it
      // back.
      std::string name = entry.value.name.empty() ? "@" : Quote(entry.value.name);
      if (entry.kind == RegEntry::Kind::kDelete) {
        out += name + "=-\n";
      } else if (entry.kind == RegEntry::Kind::kOpaque) {
        out += name + "=" + entry.opaque + "\n";
      } else if (entry.value.type == RegType::kDword) {
        char digits[16];
        // Eight lowercase hex digits, so 255 is written as dword:000000ff.
        std::snprintf(digits, sizeof digits, "%08x", entry.value.number);
        out += name + "=dword:" + digits + "\n";
      } else if (entry.value.type == RegType::kExpandString) {
        // The UTF-16LE bytes get a two-byte NUL terminator, which StripTrailingNul removes on
        // reading.
        AppendHexValue(out,
                       name + "=hex(2):", Utf8ToUtf16Le(entry.value.text) + std::string(2, '\0'));
      } else if (entry.value.text.find_first_of(std::string_view("\r\n\0", 3)) !=
                 std::string::npos) {
        // A quoted string cannot span lines, and a reader ends it at a NUL: write it as
        // a hex string value, which keeps both.
        AppendHexValue(out,
                       name + "=hex(1):", Utf8ToUtf16Le(entry.value.text) + std::string(2, '\0'));
      } else {
        // Every other string is written quoted on one line.
        out += name + "=" + Quote(entry.value.text) + "\n";
      }
    }
    out += "\n";
  }
  // Names, paths, texts and opaque data are written as the caller supplied them, so the whole
  // output is passed through ToValidUtf8 to make the file valid UTF-8.
  return ToValidUtf8(out);
}

}  // namespace platform
