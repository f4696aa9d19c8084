// The browser build's font: the content's characters, and a subset that draws every one of them.
#include "tools/content/FontSubset.h"

#include <SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A scratch folder for one test, removed with its contents when the object goes out of scope,
// including when an ASSERT or a skip returns early.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "quelt-font-XXXXXX").string();
        // mkdtemp replaces the six X's in the buffer itself and creates the folder, so pattern has
        // to be a writable string; path keeps its own copy of the name.
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void Write(const std::string& name, const std::string& text) const {
        fs::create_directories((path / name).parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be read straight away.
        std::ofstream(path / name, std::ios::binary) << text;
    }
};

bool Contains(const std::string& chars, const std::string& s) { return chars.find(s) != std::string::npos; }

// Expects well-formed UTF-8: the lead byte gives the length and the payload bits, and each
// following byte adds six more. For example 门 is E9 97 A8: 9, then 0x17, then 0x28 give U+95E8.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out.push_back(c);
        i += size_t(n);
    }
    return out;
}

TEST(FontSubsetCharacters, TakesEveryStringOfEveryJsonFileOnceInOrder) {
    TempDir d;
    d.Write("language/a.json", R"({"Datas":[{"Data":["Id","门把手","ручка"]}],"键":{"deep":[["é"]]}})");
    // In a raw string \n and \t stay as JSON escapes, so real control characters appear only once
    // the file is parsed. 门 is repeated from the other file to exercise duplicates.
    d.Write("tables/b.json", R"(["门", "\n\t", 42, true])");
    d.Write("art/c.svg", "<svg>写</svg>");  // not JSON: its text is never drawn as text
    std::string error;
    std::string chars = content::ContentCharacters(d.path, error);
    EXPECT_EQ(error, "");
    // Neither "~" nor a space occurs in any string of the fixtures, so these two must come from
    // the function itself.
    for (const char* s : {"门", "把", "手", "р", "у", "ч", "к", "а", "键", "é", "I", "d", "~", " "})
        EXPECT_TRUE(Contains(chars, s)) << s;
    EXPECT_FALSE(Contains(chars, "写"));
    EXPECT_FALSE(Contains(chars, "\n"));
    EXPECT_FALSE(Contains(chars, "\t"));
    std::u32string code = Decode(chars);
    // Strictly rising code points prove both the order and that no character occurs twice.
    for (size_t i = 1; i < code.size(); ++i) EXPECT_LT(code[i - 1], code[i]) << "at " << i;
}

TEST(FontSubsetCharacters, NamesAFileThatIsNotJson) {
    TempDir d;
    d.Write("templates/Broken.json", R"({"name": )");
    std::string error;
    content::ContentCharacters(d.path, error);
    EXPECT_NE(error.find("Broken.json"), std::string::npos) << error;
}

TEST(FontSubset, WithoutTheToolFailsSayingWhatToInstallAndWritesNothing) {
    TempDir d;
    d.Write("language/a.json", R"(["门"])");
    content::FontSubsetOptions o;
    o.contentDir = d.path;
    o.out = d.path / "out/Font.otf";
    o.cacheDir = d.path / "cache";
    // A path that does not exist makes the run fail the same way whether or not the machine has
    // the tool.
    o.pyftsubset = "/no/such/pyftsubset";
    content::FontSubsetResult r = content::BuildFontSubset(o);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("fonttools"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(o.out));
}

// The real content's subset has a glyph for every character the game's texts use (a character
// the walk missed would draw as a box in the browser only), is a small part of the collection,
// and a second build with the same texts is taken from the cache unchanged.
TEST(FontSubset, TheContentsSubsetDrawsEveryCharacterOfTheContent) {
    if (std::system("command -v pyftsubset >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pyftsubset (fonttools)";
    content::FontSubsetOptions o;
    if (!fs::exists(o.source)) GTEST_SKIP() << "no " << o.source;
    TempDir d;
    o.contentDir = fs::path(QUELT_SOURCE_DIR) / "content";
    o.out = d.path / "QueltCJK.otf";
    // The cache starts empty in the scratch folder, so the first build cannot be served from it.
    o.cacheDir = d.path / "cache";
    content::FontSubsetResult r = content::BuildFontSubset(o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.fromCache);
    EXPECT_LT(r.bytes, fs::file_size(o.source) / 10);

    std::string error;
    std::u32string chars = Decode(content::ContentCharacters(o.contentDir, error));
    ASSERT_EQ(r.characters, chars.size());
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    TTF_Font* font = TTF_OpenFont(o.out.string().c_str(), 36);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    // Counts every missing glyph, but only the first ten are reported one by one.
    int missing = 0;
    for (char32_t c : chars)
        if (!TTF_GlyphIsProvided32(font, Uint32(c)) && ++missing <= 10) ADD_FAILURE() << "no glyph for U+" << std::hex << unsigned(c);
    EXPECT_EQ(missing, 0);
    TTF_CloseFont(font);
    TTF_Quit();

    auto first = fs::file_size(o.out);
    content::FontSubsetResult again = content::BuildFontSubset(o);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_TRUE(again.fromCache);
    EXPECT_EQ(fs::file_size(o.out), first);
}

}  // namespace
