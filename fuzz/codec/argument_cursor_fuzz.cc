// The "~~" field cursor: every way of reading a text (typed getters, bounded copies
// into exact-size buffers) on any text, checked against the splitter; the fields
// joined again with "~~" must give back the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "transport/codec/argument_cursor.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  std::vector<uint8_t> ops = provider.ConsumeBytes<uint8_t>(provider.ConsumeIntegralInRange<size_t>(0, 32));
  std::string text = provider.ConsumeRemainingBytesAsString();

  std::vector<std::string> fields = codec::SplitFields(text);
  Check(!fields.empty());
  std::string joined;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) joined += "~~";
    joined += fields[i];
    Check(fields[i].find("~~") == std::string::npos);
  }
  Check(joined == text);

  codec::ArgumentCursor cursor;
  cursor.SetText(text);
  size_t index = 0;
  for (uint8_t op : ops) {
    bool more = index < fields.size();
    bool got = false;
    switch (op % 6) {
      case 0: {
        std::string s = "untouched";
        got = cursor.NextString(s);
        if (got) Check(s == fields[index]);
        else Check(s == "untouched");
        break;
      }
      case 1: {
        int v = -7;
        got = cursor.NextInt(v);
        if (got) Check(v == codec::FieldToInt(fields[index]));
        else Check(v == -7);
        break;
      }
      case 2: {
        long v = -7;
        got = cursor.NextLong(v);
        if (got) Check(v == codec::FieldToLong(fields[index]));
        break;
      }
      case 3: {
        unsigned long v = 7;
        got = cursor.NextULong(v);
        if (got) Check(v == codec::FieldToULong(fields[index]));
        break;
      }
      case 4: {
        // An exact-size heap buffer, so that one byte too many is an ASan report.
        size_t room = op / 6;
        std::unique_ptr<char[]> buffer(new char[room == 0 ? 1 : room]);
        got = cursor.NextInto(buffer.get(), room);
        if (got && room > 0) {
          std::string want = fields[index].substr(0, room - 1);
          Check(std::memcmp(buffer.get(), want.data(), want.size()) == 0);
          Check(buffer[want.size()] == '\0');
        }
        break;
      }
      case 5: {
        got = cursor.Next();
        if (got) Check(cursor.current() == fields[index]);
        else Check(cursor.current().empty());
        break;
      }
    }
    Check(got == more);
    if (got) ++index;
  }
  return 0;
}
