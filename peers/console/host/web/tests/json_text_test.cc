// The list answer's JSON strings: the same text the host's JSON documents write for
// well-formed input, and valid JSON whatever bytes a server sent.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "peers/console/host/web/json_text.h"

namespace {

std::string Written(const std::string& text) {
  std::string out = "[";
  OstrelAppendJsonString(out, text);
  return out + "]";
}

TEST(JsonText, WellFormedTextIsWrittenAsTheJsonDocumentsWriteIt) {
  for (const std::string text :
       {std::string(), std::string("user00017"), std::string("\"quoted\" \\ back/slash"),
        std::string("tab\tline\nreturn\rbell\a\b\f\x1f\x7f"), std::string("<b>markup</b>"),
        std::string("Grüße, ☃, 𝄞, \u00a0"), std::string(1, '\0') + "after nul"}) {
    nlohmann::json document = nlohmann::json::array({text});
    EXPECT_EQ(Written(text), document.dump(-1, ' ', false)) << text;
  }
}

TEST(JsonText, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  struct Case {
    std::string bytes, shown;
  };
  const std::string r = "\xEF\xBF\xBD";
  for (const Case& c : {Case{"a\xFF" "b", "a" + r + "b"}, Case{"\xC0\xAF", r + r},
                        Case{"\xE2\x28\xA1", r + "(" + r}, Case{"\xED\xA0\x80", r + r + r},
                        Case{"\xF4\x90\x80\x80", r + r + r + r}, Case{"end\xE2\x82", "end" + r + r},
                        Case{"\xF0\x9D\x84\x9E", "\xF0\x9D\x84\x9E"}}) {
    std::string written = Written(c.bytes);
    nlohmann::json parsed = nlohmann::json::parse(written);  // throws on invalid JSON
    EXPECT_EQ(parsed[0].get<std::string>(), c.shown) << written;
  }
}

}  // namespace
