#include <gtest/gtest.h>

#include "core/settings_json.h"

namespace pictavo {
namespace {

const char* kPrettyDefaults = R"({
  "language": "en",
  "shortcuts": {
    "region": "Ctrl+Shift+1",
    "fixed_region": "Ctrl+Shift+2",
    "window": "Ctrl+Shift+3",
    "fullscreen": "Ctrl+Shift+4",
    "color": "Ctrl+Shift+C",
    "magnifier": "Ctrl+Shift+M",
    "ruler": "Ctrl+Shift+R"
  },
  "capture_sound": "shutter",
  "selection_width": 440,
  "selection_height": 440,
  "format": "png",
  "autostart": true,
  "ruler_horizontal": true,
  "ruler_length": 820,
  "ruler_thickness": 126,
  "ruler_ppi": 96.0,
  "ruler_compacted": false,
  "ruler_readout_fit": false,
  "ruler_top_unit": "cm",
  "ruler_bottom_unit": "px",
  "last_save_dir": null
})";

TEST(SettingsWriter, PrettyFormIsByteExact) {
  auto text = serialize_settings_pretty(default_settings());
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, kPrettyDefaults);
}

TEST(SettingsWriter, CompactFormHasNoWhitespace) {
  Settings s = default_settings();
  s.ruler_ppi = 120.5;
  s.last_save_dir = "C:\\Users\\x\tq\"\x01/\xc3\xa9";
  auto text = serialize_settings(s);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text,
            R"({"language":"en","shortcuts":{"region":"Ctrl+Shift+1","fixed_region":"Ctrl+Shift+2",)"
            R"("window":"Ctrl+Shift+3","fullscreen":"Ctrl+Shift+4","color":"Ctrl+Shift+C","magnifier":"Ctrl+Shift+M",)"
            R"("ruler":"Ctrl+Shift+R"},"capture_sound":"shutter","selection_width":440,"selection_height":440,)"
            R"("format":"png","autostart":true,"ruler_horizontal":true,"ruler_length":820,"ruler_thickness":126,)"
            R"("ruler_ppi":120.5,"ruler_compacted":false,"ruler_readout_fit":false,"ruler_top_unit":"cm",)"
            R"("ruler_bottom_unit":"px","last_save_dir":"C:\\Users\\x\tq\"\u0001/)"
            "\xc3\xa9\"}");
}

TEST(SettingsWriter, EscapesControlCharactersAndRoundTrips) {
  Settings s = default_settings();
  s.language = std::string("a\b\f\n\r\x1f\x7f", 7);
  auto text = serialize_settings(s);
  ASSERT_TRUE(text.ok());
  EXPECT_NE(text->find(R"("language":"a\b\f\n\r\u001f)"
                       "\x7f\""),
            std::string::npos);
  auto back = deserialize_settings(*text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, s);
}

TEST(SettingsWriter, InvalidUtf8PathFails) {
  Settings s = default_settings();
  s.last_save_dir = "/home/\xff/pictures";
  EXPECT_EQ(serialize_settings(s).error(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(serialize_settings_pretty(s).error(), "path contains invalid UTF-8 characters");
}

TEST(SettingsReader, PrettyDefaultsReadBackUnchanged) {
  auto read = deserialize_settings(kPrettyDefaults);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, default_settings());
}

struct Accepted {
  const char* name;
  const char* text;
  void (*check)(const Settings&);
};

TEST(SettingsReader, AcceptedTexts) {
  const Accepted cases[] = {
      {"only language", R"({"language":"nl"})",
       [](const Settings& s) {
         Settings expected = default_settings();
         expected.language = "nl";
         EXPECT_EQ(s, expected);
       }},
      {"empty object", "{}", [](const Settings& s) { EXPECT_EQ(s, default_settings()); }},
      {"empty array", "[]", [](const Settings& s) { EXPECT_EQ(s, default_settings()); }},
      {"leading whitespace", " \t\r\n{}", [](const Settings& s) { EXPECT_EQ(s, default_settings()); }},
      {"array form, short", R"(["nl", ["A+1"], "pop", 5])",
       [](const Settings& s) {
         EXPECT_EQ(s.language, "nl");
         EXPECT_EQ(s.shortcuts.region, "A+1");
         EXPECT_EQ(s.shortcuts.fixed_region, "Ctrl+Shift+2");
         EXPECT_EQ(s.capture_sound, "pop");
         EXPECT_EQ(s.selection_width, 5u);
         EXPECT_EQ(s.selection_height, 440u);
       }},
      {"unknown keys of any value", R"({"x":{"language":1,"language":2},"y":[1,{}],"z":null,"language":"nl"})",
       [](const Settings& s) { EXPECT_EQ(s.language, "nl"); }},
      {"repeated unknown key", R"({"x":1,"x":2})", [](const Settings& s) { EXPECT_EQ(s, default_settings()); }},
      {"members in any order", R"({"format":"bmp","language":"nl"})",
       [](const Settings& s) {
         EXPECT_EQ(s.format, "bmp");
         EXPECT_EQ(s.language, "nl");
       }},
      {"shortcuts object partial", R"({"shortcuts":{"ruler":"Alt+R","other":5}})",
       [](const Settings& s) {
         ShortcutSettings expected = default_shortcuts();
         expected.ruler = "Alt+R";
         EXPECT_EQ(s.shortcuts, expected);
       }},
      {"ppi integer", R"({"ruler_ppi":96})", [](const Settings& s) { EXPECT_EQ(s.ruler_ppi, 96.0); }},
      {"ppi exponent", R"({"ruler_ppi":1.2e2})", [](const Settings& s) { EXPECT_EQ(s.ruler_ppi, 120.0); }},
      {"u32 limits", R"({"selection_width":0,"selection_height":4294967295})",
       [](const Settings& s) {
         EXPECT_EQ(s.selection_width, 0u);
         EXPECT_EQ(s.selection_height, 4294967295u);
       }},
      {"out-of-range values survive", R"({"format":"gif","language":"de","ruler_length":5})",
       [](const Settings& s) {
         EXPECT_EQ(s.format, "gif");
         EXPECT_EQ(s.language, "de");
         EXPECT_EQ(s.ruler_length, 5u);
       }},
      {"last_save_dir null", R"({"last_save_dir":null})", [](const Settings& s) { EXPECT_FALSE(s.last_save_dir); }},
      {"last_save_dir string", R"({"last_save_dir":"/home/a b"})",
       [](const Settings& s) { EXPECT_EQ(s.last_save_dir, std::optional<std::string>("/home/a b")); }},
      {"escaped key", R"({"lang\u0075age":"nl"})", [](const Settings& s) { EXPECT_EQ(s.language, "nl"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = deserialize_settings(c.text);
    ASSERT_TRUE(read.ok()) << read.error();
    c.check(*read);
  }
}

TEST(SettingsReader, RejectedTexts) {
  const char* cases[] = {
      "",
      "   ",
      "\xEF\xBB\xBF{}",
      "null",
      "\"text\"",
      "42",
      "{} x",
      "{}{}",
      R"({"language":"nl",})",
      R"(["nl",])",
      R"({"language":"nl","language":"en"})",
      R"({"shortcuts":{"region":"A","region":"B"}})",
      R"(["en", {"color":"A","color":"B"}])",
      R"({"selection_width":"440"})",
      R"({"selection_width":440.5})",
      R"({"selection_width":440.0})",
      R"({"selection_width":4e2})",
      R"({"selection_width":-1})",
      R"({"selection_width":4294967296})",
      R"({"autostart":1})",
      R"({"format":null})",
      R"({"language":null})",
      R"({"shortcuts":null})",
      R"({"shortcuts":"Ctrl+1"})",
      R"({"shortcuts":{"region":5}})",
      R"({"shortcuts":["a","b","c","d","e","f","g","h"]})",
      R"({"ruler_ppi":"96"})",
      R"({"ruler_ppi":1e400})",
      R"({"last_save_dir":5})",
      R"(["en",{},"shutter",440,440,"png",true,true,820,126,96.0,false,false,"cm","px",null,"extra"])",
      "{\"language\":\"\xff\"}",
      "{\"language\":\"nl\"} // note",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(deserialize_settings(text).ok()) << text;
  }
}

// The JSON reader stops at a NUL as at the end of the text; a NUL is text after the value.
TEST(SettingsReader, NulAfterAValidValueIsTrailingText) {
  using namespace std::string_literals;
  for (const std::string& text : {"{}\0garbage"s, "{\"language\":\"nl\"}\0{\"x\""s, "{}\0"s, "[]\0"s, " \0{}"s}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_FALSE(deserialize_settings(text).ok());
  }
  EXPECT_FALSE(deserialize_shortcut_settings("{}\0{}"s).ok());
}

// The shortest decimal that reads back as the same double, without an exponent.
TEST(SettingsWriter, PpiIsTheShortestDecimalWithoutExponent) {
  const std::pair<double, const char*> rows[] = {
      {1e20, "100000000000000000000.0"}, {1e-7, "0.0000001"}, {0.1, "0.1"},      {96.0, "96.0"}, {120.5, "120.5"},
      {1.0 / 3.0, "0.3333333333333333"}, {40.0, "40.0"},      {5e-324, nullptr},
  };
  for (const auto& [ppi, expected] : rows) {
    SCOPED_TRACE(ppi);
    Settings s = default_settings();
    s.ruler_ppi = ppi;
    auto text = serialize_settings(s);
    ASSERT_TRUE(text.ok());
    std::size_t start = text->find("\"ruler_ppi\":") + 12;
    std::string written = text->substr(start, text->find(',', start) - start);
    if (expected) {
      EXPECT_EQ(written, expected);
    }
    EXPECT_EQ(written.find_first_of("eE+"), std::string::npos);
    auto back = deserialize_settings(*text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->ruler_ppi, ppi);
    auto pretty = serialize_settings_pretty(s);
    EXPECT_NE(pretty->find("\"ruler_ppi\": " + written + ",\n"), std::string::npos);
  }
}

TEST(SettingsReader, ShortcutReaderFollowsTheSameRules) {
  auto read = deserialize_shortcut_settings(R"(["A+1","A+2"])");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->region, "A+1");
  EXPECT_EQ(read->window, "Ctrl+Shift+3");
  EXPECT_FALSE(deserialize_shortcut_settings(R"({"ruler":"A","ruler":"B"})").ok());
}

}  // namespace
}  // namespace pictavo
