/*
 * Converts text between numbered code pages by mapping each number to an iconv encoding name and
 * passing through wchar_t. ToWide decodes bytes and FromWide encodes wide text, both through Run,
 * which replaces sequences it cannot convert instead of failing. ConvertCodePage chains the two.
 * The ANSI helpers use the locale's code page and return the input unchanged when a conversion
 * cannot be set up.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/locale.h"

namespace platform {
namespace {

struct CodePageName {
  int codePage;
  const char* iconvName;
};

// The code pages we can offer and their iconv names.
constexpr CodePageName kCodePages[] = {
    {437, "CP437"},           {737, "CP737"},        {775, "CP775"},         {850, "CP850"},
    {852, "CP852"},           {855, "CP855"},        {857, "CP857"},         {860, "CP860"},
    {861, "CP861"},           {862, "CP862"},        {863, "CP863"},         {865, "CP865"},
    {866, "CP866"},           {869, "CP869"},        {874, "CP874"},         {932, "CP932"},
    {936, "CP936"},           {949, "CP949"},        {950, "CP950"},         {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},       {1250, "CP1250"},      {1251, "CP1251"},       {1252, "CP1252"},
    {1253, "CP1253"},         {1254, "CP1254"},      {1255, "CP1255"},       {1256, "CP1256"},
    {1257, "CP1257"},         {1258, "CP1258"},      {20127, "ASCII"},       {20866, "KOI8-R"},
    {21866, "KOI8-U"},        {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},    {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},    {28599, "ISO-8859-9"}, {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"},
    {51932, "EUC-JP"},        {51949, "EUC-KR"},     {54936, "GB18030"},     {65000, "UTF-7"},
    {kCodePageUtf8, "UTF-8"},
};

// Linear search of kCodePages; nullptr for a number not in the table, which every caller treats as
// an unknown code page.
const char* IconvName(int codePage) {
  for (const CodePageName& entry : kCodePages) {
    if (entry.codePage == codePage) return entry.iconvName;
  }
  return nullptr;
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  // iconv_open signals failure with (iconv_t)-1, not with a null value.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts with iconv; on a sequence that cannot be read or written, `onError` is
// called with the output so far and `unit` bytes of input are skipped.
template <typename OnError>
void Run(iconv_t cd, const char* data, size_t size, size_t unit, std::string& out,
         OnError onError) {
  char* in = const_cast<char*>(data);
  size_t inLeft = size;
  char buffer[4096];
  while (inLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    out.append(buffer, sizeof buffer - dstLeft);
    if (r == static_cast<size_t>(-1)) {
      // E2BIG only means the 4096-byte buffer filled; its contents were already appended, so the
      // loop resumes with an empty buffer.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a truncated sequence at the end).
      onError(out);
      // Clamped so that a truncated sequence shorter than `unit` at the end cannot drive inLeft
      // below zero; for example, 2 bytes left with a unit of 4 skips 2.
      size_t skip = inLeft < unit ? inLeft : unit;
      in += skip;
      inLeft -= skip;
    }
  }
  char* dst = buffer;
  size_t dstLeft = sizeof buffer;
  // A null input asks iconv to write any bytes that return a stateful encoding to its initial
  // state.
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);  // flush shift states
  out.append(buffer, sizeof buffer - dstLeft);
}

// The wide characters are gathered as raw bytes in a string and reinterpreted at the end, and one
// input byte is skipped per error. With a 4-byte wchar_t, 10 bytes so far are cut to 8 and then
// grow to 12.
bool ToWide(std::string_view in, const char* from, std::wstring& out) {
  Converter cd("WCHAR_T", from);
  if (!cd.ok()) return false;
  std::string bytes;
  Run(cd.get(), in.data(), in.size(), 1, bytes, [](std::string& sofar) {
    // Keep whole wide characters, then add the replacement.
    sofar.resize(sofar.size() / sizeof(wchar_t) * sizeof(wchar_t));
    wchar_t replacement = L'?';
    sofar.append(reinterpret_cast<const char*>(&replacement), sizeof replacement);
  });
  out.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  return true;
}

// One whole wide character of input is skipped per error, and the target's own encoding of '?' is
// appended in its place.
bool FromWide(std::wstring_view in, const char* to, std::string& out) {
  Converter cd(to, "WCHAR_T");
  if (!cd.ok()) return false;
  // The replacement character as the target writes it.
  std::string question;
  {
    Converter q(to, "WCHAR_T");
    wchar_t mark = L'?';
    // Converting L'?' through a second descriptor gives that encoding, for example one byte for
    // CP1252 and two for UTF-16LE.
    Run(q.get(), reinterpret_cast<const char*>(&mark), sizeof mark, sizeof mark, question,
        [](std::string&) {});
    // UTF-16 targets may start with a byte-order mark; a plain '?' is all we want.
    if (question.size() > 2 && (std::strcmp(to, "UTF-16") == 0)) question.erase(0, 2);
  }
  out.clear();
  Run(cd.get(), reinterpret_cast<const char*>(in.data()), in.size() * sizeof(wchar_t),
      sizeof(wchar_t), out, [&question](std::string& sofar) { sofar += question; });
  return true;
}

}  // namespace

// A code page counts as valid only if it is in kCodePages and iconv can open a decoder from it to
// WCHAR_T.
bool IsValidCodePage(int codePage) {
  const char* name = IconvName(codePage);
  if (!name) return false;
  Converter cd("WCHAR_T", name);
  return cd.ok();
}

std::vector<int> InstalledCodePages() {
  static std::once_flag once;
  static std::vector<int> pages;
  // The probe runs once per process under call_once, so concurrent first callers wait; later calls
  // return a copy of the cached list in table order.
  std::call_once(once, [] {
    for (const CodePageName& entry : kCodePages) {
      if (IsValidCodePage(entry.codePage)) pages.push_back(entry.codePage);
    }
  });
  return pages;
}

// Two passes through wide text; `out` is cleared first, so any failure leaves it empty.
bool ConvertCodePage(std::string_view in, int fromCodePage, int toCodePage, std::string& out) {
  out.clear();
  const char* from = IconvName(fromCodePage);
  const char* to = IconvName(toCodePage);
  if (!from || !to) return false;
  std::wstring wide;
  if (!ToWide(in, from, wide)) return false;
  if (!FromWide(wide, to, out)) {
    out.clear();
    return false;
  }
  return true;
}

std::wstring MultiByteToWide(std::string_view in, int codePage) {
  std::wstring out;
  const char* from = IconvName(codePage);
  if (!from || !ToWide(in, from, out)) return std::wstring();
  return out;
}

std::string WideToMultiByte(std::wstring_view in, int codePage) {
  std::string out;
  const char* to = IconvName(codePage);
  if (!to || !FromWide(in, to, out)) return std::string();
  return out;
}

namespace {

// Falls back to the input bytes unchanged whenever either code page is unknown or cannot be
// opened.
std::string ConvertOrKeep(std::string_view text, int from, int to) {
  std::string out;
  if (!ConvertCodePage(text, from, to, out)) return std::string(text);
  return out;
}

}  // namespace

std::string AnsiToUtf8(std::string_view text) {
  return ConvertOrKeep(text, CurrentLocale().ansiCodePage, kCodePageUtf8);
}

std::string Utf8ToAnsi(std::string_view text) {
  return ConvertOrKeep(text, kCodePageUtf8, CurrentLocale().ansiCodePage);
}

}  // namespace platform
