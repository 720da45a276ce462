// The German resource file: every English resource is there (in German where it has
// a translation), and its menus and dialogs keep the English commands and controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

json Load(const std::string& name) {
  const char* build = std::getenv("QORV_BUILD_DIR");
  std::ifstream in(std::string(build ? build : ".") + "/lib/qorvPluginS/" + name);
  return json::parse(in, nullptr, false);
}

// The menu with its texts left out: the commands and their nesting.
json Shape(const json& items) {
  json shape = json::array();
  for (const json& item : items) {
    shape.push_back({{"command", item.value("command", 0)},
                     {"items", item.contains("items") ? Shape(item["items"]) : json::array()}});
  }
  return shape;
}

TEST(GermanResourcesTest, EveryEnglishResourceIsThereWithTheSameCommandsAndControls) {
  json enu = Load("qorvPluginS.ENU"), deu = Load("qorvPluginS.DEU");
  ASSERT_FALSE(enu.is_discarded());
  ASSERT_FALSE(deu.is_discarded());
  for (const char* section : {"strings", "menus", "dialogs", "bitmaps"}) {
    for (const auto& [id, value] : enu[section].items()) {
      ASSERT_TRUE(deu[section].contains(id)) << section << " " << id;
    }
  }
  for (const auto& [id, menu] : enu["menus"].items()) {
    EXPECT_EQ(Shape(deu["menus"][id]), Shape(menu)) << "menu " << id;
  }
  for (const auto& [id, dialog] : enu["dialogs"].items()) {
    const json& german = deu["dialogs"][id];
    ASSERT_EQ(german["controls"].size(), dialog["controls"].size()) << "dialog " << id;
    for (size_t i = 0; i < dialog["controls"].size(); ++i) {
      EXPECT_EQ(german["controls"][i]["id"], dialog["controls"][i]["id"]);
      EXPECT_EQ(german["controls"][i]["type"], dialog["controls"][i]["type"]);
    }
  }
}

TEST(GermanResourcesTest, TranslatedTextsAreGermanAndTheRestEnglish) {
  json deu = Load("qorvPluginS.DEU");
  ASSERT_FALSE(deu.is_discarded());
  EXPECT_EQ(deu["strings"]["20010"], "Meine Organisation");
  EXPECT_EQ(deu["dialogs"]["21100"]["caption"], "Am Server anmelden");
  EXPECT_EQ(deu["menus"]["21300"][0]["text"], "&Trennen");
  // Product names have no translation: the English text stays.
  EXPECT_EQ(deu["strings"]["20002"], Load("qorvPluginS.ENU")["strings"]["20002"]);
}

}  // namespace
