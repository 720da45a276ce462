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

#include "fuzz/check.h"
#include "transport/codec/argument_cursor.h"

// Splits the input text with SplitFields as the reference and checks that the split loses nothing.
// It then replays up to 32 cursor operations chosen by the fuzzer and checks each one against the
// next reference field. Every operation must consume exactly one field while fields remain and
// fail once they are used up, so the cursor and the index move together.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  std::vector<uint8_t> ops =
      provider.ConsumeBytes<uint8_t>(provider.ConsumeIntegralInRange<size_t>(0, 32));
  std::string text = provider.ConsumeRemainingBytesAsString();

  std::vector<std::string> fields = codec::SplitFields(text);
  // Even an empty text gives one field, the empty one.
  FUZZ_CHECK(!fields.empty());
  std::string joined;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) joined += "~~";
    joined += fields[i];
    FUZZ_CHECK(fields[i].find("~~") == std::string::npos);
  }
  FUZZ_CHECK(joined == text);

  codec::ArgumentCursor cursor;
  cursor.SetText(text);
  size_t index = 0;
  for (uint8_t op : ops) {
    bool more = index < fields.size();
    bool got = false;
    // op % 6 picks the reader; for NextInto, op / 6 (0 to 42) is the buffer size.
    switch (op % 6) {
      case 0: {
        std::string s = "untouched";
        got = cursor.NextString(s);
        if (got)
          FUZZ_CHECK(s == fields[index]);
        else
          FUZZ_CHECK(s == "untouched");
        break;
      }
      case 1: {
        // Failed int and string reads must leave the output as it was; the long and unsigned reads
        // are checked only when they succeed.
        int v = -7;
        got = cursor.NextInt(v);
        if (got)
          FUZZ_CHECK(v == codec::FieldToInt(fields[index]));
        else
          FUZZ_CHECK(v == -7);
        break;
      }
      case 2: {
        long v = -7;
        got = cursor.NextLong(v);
        if (got) FUZZ_CHECK(v == codec::FieldToLong(fields[index]));
        break;
      }
      case 3: {
        unsigned long v = 7;
        got = cursor.NextULong(v);
        if (got) FUZZ_CHECK(v == codec::FieldToULong(fields[index]));
        break;
      }
      case 4: {
        // An exact-size heap buffer, so that one byte too many is an ASan report.
        size_t room = op / 6;
        // Room 0 still allocates one byte so that the pointer is valid, while NextInto is told it
        // has no room.
        std::unique_ptr<char[]> buffer(new char[room == 0 ? 1 : room]);
        got = cursor.NextInto(buffer.get(), room);
        if (got && room > 0) {
          // With room 5 and the field "abcdefg", the buffer must hold "abcd" with the terminator
          // at index 4.
          std::string want = fields[index].substr(0, room - 1);
          FUZZ_CHECK(std::memcmp(buffer.get(), want.data(), want.size()) == 0);
          FUZZ_CHECK(buffer[want.size()] == '\0');
        }
        break;
      }
      case 5: {
        got = cursor.Next();
        if (got)
          FUZZ_CHECK(cursor.current() == fields[index]);
        else
          FUZZ_CHECK(cursor.current().empty());
        break;
      }
    }
    // Every kind of operation, including NextInto with room 0, must consume a field exactly when
    // one remains.
    FUZZ_CHECK(got == more);
    if (got) ++index;
  }
  return 0;
}
