// Every character of the game's Chinese texts must render with the font found through fontconfig:
// a committed list of the characters of the game's texts, and every quoted Chinese text that the
// game's code and resources hold today.
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/ui/Font.h"
#include "support/harness.h"

namespace fh::test {
namespace {

// The characters of every double-quoted text (quotes paired within a line) that holds a Han character.
std::set<char32_t> quotedChineseChars(const std::string& text) {
  std::set<char32_t> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t open = line.find('"');
    while (open != std::string::npos) {
      size_t close = line.find('"', open + 1);
      if (close == std::string::npos) break;
      std::u32string s = utf8ToU32(line.substr(open + 1, close - open - 1));
      bool han = false;
      for (char32_t c : s) han = han || (c >= 0x4E00 && c <= 0x9FFF);
      if (han) out.insert(s.begin(), s.end());
      open = line.find('"', close + 1);
    }
  }
  return out;
}

std::set<char32_t> committedChars() {
  std::string text = readFile(std::filesystem::path(FH_TEST_RESOURCES_DIR) / "game_text_chars.txt");
  std::set<char32_t> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty() && line[0] != '#')
      for (char32_t c : utf8ToU32(line)) out.insert(c);
  return out;
}

std::string missingGlyphs(const std::set<char32_t>& chars) {
  TTF_Font* f = FontLibrary::instance().font(32);
  std::u32string missing;
  for (char32_t c : chars)
    if (!TTF_GlyphIsProvided32(f, static_cast<Uint32>(c))) missing += c;
  return u32ToUtf8(missing);
}

TEST(UiGlyphCoverage, TheFontIsFoundThroughFontconfig) {
  auto m = FontLibrary::locate();
  ASSERT_TRUE(m) << "no CJK font: install the Debian package fonts-wqy-microhei";
  EXPECT_TRUE(std::filesystem::exists(m->file));
  EXPECT_NE(m->family.find("WenQuanYi"), std::string::npos) << m->family << " at " << m->file;
  ASSERT_TRUE(FontLibrary::instance().available());
}

TEST(UiGlyphCoverage, EveryCharacterOfTheCommittedListRenders) {
  ASSERT_TRUE(FontLibrary::instance().available());
  auto chars = committedChars();
  ASSERT_GT(chars.size(), 200u);
  EXPECT_EQ(missingGlyphs(chars), "");
}

TEST(UiGlyphCoverage, EveryChineseTextOfTheCodeAndResourcesRenders) {
  ASSERT_TRUE(FontLibrary::instance().available());
  const std::filesystem::path resources(FH_RESOURCES_DIR);
  std::set<char32_t> chars;
  auto scan = [&](const std::filesystem::path& root, std::initializer_list<const char*> exts) {
    for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      for (const char* ext : exts)
        if (e.path().extension() == ext) {
          auto found = quotedChineseChars(readFile(e.path()));
          chars.insert(found.begin(), found.end());
        }
    }
  };
  scan(resources, {".json"});
  scan(resources.parent_path() / "game", {".cpp", ".h"});
  ASSERT_GT(chars.size(), 100u);
  EXPECT_EQ(missingGlyphs(chars), "");
}

}  // namespace
}  // namespace fh::test
