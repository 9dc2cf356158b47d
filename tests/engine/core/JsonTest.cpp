// The one JSON reader: nesting past the limit is refused with a named error before any value is
// built, every failure says where, and error texts quote only a short excerpt of a value.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "engine/ui/Atlas.h"

namespace {

// An array nested `levels` deep around `inner`, e.g. nested(2, "1") is [[1]].
std::string nested(size_t levels, const std::string& inner = "1") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

TEST(Json, NestingPastTheLimitIsRefusedWithItsPlace) {
  struct Case {
    std::string name, text;
    fh::JsonError error;
    std::string fragment;  // in the message
  };
  const std::vector<Case> cases = {
      {"at the limit", nested(fh::kJsonMaxDepth), fh::JsonError::None, ""},
      {"one past it", nested(fh::kJsonMaxDepth + 1), fh::JsonError::TooDeep,
       "line 1, column 129: JSON nested deeper than 128 levels"},
      {"objects count too", "{\"a\":" + nested(fh::kJsonMaxDepth) + "}", fh::JsonError::TooDeep, "column 133"},
      {"a hundred thousand levels", "\n  " + nested(100000), fh::JsonError::TooDeep, "line 2, column 131"},
      {"brackets inside strings do not count", "[\"" + std::string(500, '[') + "\\\"{\"]", fh::JsonError::None, ""},
      {"not JSON", "{\n  \"a\": tru\n}", fh::JsonError::Syntax, "line 2, column"},
      {"not JSON says so", "[1,", fh::JsonError::Syntax, "not valid JSON"},
      {"a number past a double", "[1e400]", fh::JsonError::Syntax, "not valid JSON"},
      {"deep and broken: the depth speaks first", nested(200, "x"), fh::JsonError::TooDeep, "nested deeper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fh::JsonParse r = fh::parseJson(c.text);
    EXPECT_EQ(r.error, c.error) << r.message;
    EXPECT_EQ(static_cast<bool>(r), c.error == fh::JsonError::None);
    if (c.error == fh::JsonError::None) {
      EXPECT_TRUE(r.message.empty()) << r.message;
      EXPECT_FALSE(r.value.is_null());
    } else {
      // Failures must leave the value null as well as fill the message, so a caller that overlooks
      // the error finds nothing half built.
      EXPECT_NE(r.message.find(c.fragment), std::string::npos) << r.message;
      EXPECT_TRUE(r.value.is_null());
      EXPECT_LT(r.message.size(), 300u) << "a message quotes no more than an excerpt";
    }
  }
  // The ordered form refuses the same.
  EXPECT_EQ(fh::parseOrderedJson(nested(100000)).error, fh::JsonError::TooDeep);
  // The default nlohmann object sorts its keys and would begin with "a"; the ordered one keeps the
  // order of the text.
  EXPECT_TRUE(fh::parseOrderedJson("{\"b\":1,\"a\":2}").value.begin().key() == "b");
}

TEST(Json, ExcerptsAreShortWhateverTheValue) {
  nlohmann::json deep = 1;
  // Builds the depth from the inside out without going through the parser, which would refuse it.
  // Moving the value avoids copying the whole tree again for each added level.
  for (int i = 0; i < 100000; ++i) deep = nlohmann::json::array({std::move(deep)});
  struct Case {
    std::string name;
    nlohmann::json value;
    std::string expected;
  };
  // Long values are cut after 40 characters: the opening quote and 39 letters, then three dots.
  // The deep value is shortened in its middle, so its brackets still close, and the byte that is
  // not valid UTF-8 becomes the replacement character U+FFFD.
  const std::vector<Case> cases = {
      {"short values whole", nlohmann::json{{"a", 1}}, "{\"a\":1}"},
      {"a text", "12", "\"12\""},
      {"a long array", nlohmann::json(std::vector<int>(10000, 7)), "[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7..."},
      {"a long text", std::string(100000, 'x'), "\"" + std::string(39, 'x') + "..."},
      {"a deep value", deep, "[[[[[[[[[[...]]]]]]]]]]"},
      {"not UTF-8", std::string("a\xff"), "\"a\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fh::jsonExcerpt(c.value), c.expected);
  }
  EXPECT_EQ(fh::textExcerpt(std::string(1000, 'k'), 10), "kkkkkkkkkk...");
  // Each of these characters takes three bytes in UTF-8, so a limit of 4 falls inside the second
  // one and the cut moves back to 3.
  EXPECT_EQ(fh::textExcerpt("中文", 4), "中...") << "never cuts a character in two";
}

// Every reader of the engine goes through the one parser: a file nested 100,000 deep is refused
// with the named error and the file's name, and nothing is built from it.
TEST(Json, EveryEngineReaderRefusesDeepFiles) {
  const std::string deepArray = nested(100000);
  // Puts the same depth inside an object, so the readers given this text see an object at the top
  // level and not an array.
  const std::string deepMember = "{\"comment\": " + deepArray + "}";
  struct Case {
    std::string name;
    // The readers report failure in different ways: a null result, a model with no more than one
    // part, a broken atlas or a placeholder material. Each lambda turns its own into a plain
    // false.
    std::function<bool(const std::string& text)> parse;  // true when something was built
    std::string text;
  };
  const std::vector<Case> cases = {
      {"template", [](const std::string& t) { return fh::Prefab::parse(t, "Prefabs/Test/Deep") != nullptr; }, deepMember},
      {"model", [](const std::string& t) { return fh::ModelDef::parse(t, "Models/Test/Deep")->partCount() > 1; }, deepMember},
      {"clip", [](const std::string& t) { return fh::AnimationClip::parse(t, "Anims/Test/Deep") != nullptr; }, deepArray},
      {"controller",
       [](const std::string& t) { return fh::AnimatorController::parse(t, "Anims/Test/Deep") != nullptr; }, deepMember},
      {"atlas", [](const std::string& t) { return !fh::Atlas::fromJson(t, "Atlas/Deep")->broken(); }, deepMember},
      {"material",
       [](const std::string& t) { return !fh::Material::parse(t, "Materials/Deep")->placeholder; }, deepArray},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fh::LogCapture log;
    EXPECT_FALSE(c.parse(c.text));
    EXPECT_TRUE(log.contains("Deep")) << "names the file";
    EXPECT_TRUE(log.contains("JSON nested deeper than 128 levels"));
    // The input holds more than 200,000 characters, so a line that quoted it whole would break
    // this bound.
    for (const std::string& line : log.lines()) EXPECT_LT(line.size(), 400u);
  }
}

}  // namespace
