/*
 * Checks the save format in both directions, then the data table parser and the conversions
 * between text and numbers. Writing runs from a GameDataMap through SaveJson to EncodeSaveFile,
 * which puts a byte order mark before the Base64 text. Reading runs back through DecodeSaveFile
 * and ParseSaveJson, and each of these returns an empty optional for input it refuses. The tests
 * work on fixed values and share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "game/core/Extension.h"
#include "game/data/Base64.h"
#include "game/data/SaveCodec.h"

#include <nlohmann/json.hpp>

using namespace quelt;

namespace {

TEST(Base64, KnownVectors) {
    // RFC 4648 section 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (auto& [plain, coded] : vectors) {
        EXPECT_EQ(Base64Encode(plain), coded);
        EXPECT_EQ(Base64Decode(coded), std::optional<std::string>(plain)) << coded;
    }
    // 256 bytes cover each byte value, zero and those above 127 included, and leave one byte over
    // after 85 groups of three, so padding is exercised too.
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}

TEST(Base64, RejectsWhatIsNotCanonical) {
    // Zh== and Zm9= have valid characters and length, but the bits left over before the padding
    // are not zero. A lenient decoder would read Zh== as f, giving two spellings for the same
    // bytes.
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "Zh==", "Zm9=", "=Zm9", "Zm 9v"})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
    // White space is accepted around the text, though not inside it as in the last case above.
    EXPECT_EQ(Base64Decode(" Zm9v\r\n"), std::optional<std::string>("foo"));
}

TEST(SaveFile, ExactBytesOfAKnownMap) {
    GameDataMap map;
    map.GetOrAdd("LevelMax").Data = {"3"};
    map.GetOrAdd("Shake").Data = {"False"};
    // Empty entries hold their places, so the 2 must stay at index 2.
    map.GetOrAdd("Level0Death").Data = {"", "", "2"};
    std::string json = SaveJson(map);
    EXPECT_EQ(json, R"({"keys":["LevelMax","Shake","Level0Death"],"values":[{"Data":["3"]},{"Data":["False"]},{"Data":["","","2"]}]})");
    std::string file = EncodeSaveFile(json);
    EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(file.find('\n'), std::string::npos);
    EXPECT_EQ(file.substr(3), Base64Encode(json));
}

// The Base64 is spelled out here because a round trip would not notice an error that encoder and
// decoder share.
TEST(SaveFile, ReadsBytesWrittenByHand) {
    // {"keys":["Language","SoundBGM"],"values":[{"Data":["4"]},{"Data":["0","x"]}]} as another writer made it.
    std::string file = "\xEF\xBB\xBF"
        "eyJrZXlzIjpbIkxhbmd1YWdlIiwiU291bmRCR00iXSwidmFsdWVzIjpbeyJEYXRhIjpbIjQiXX0seyJEYXRhIjpbIjAiLCJ4Il19XX0=";
    auto json = DecodeSaveFile(file);
    // Stops the test here, since dereferencing an empty optional below would be undefined.
    ASSERT_TRUE(json);
    auto map = ParseSaveJson(*json);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->Size(), 2u);
    EXPECT_EQ(map->Find("Language")->Data, std::vector<std::string>{"4"});
    EXPECT_EQ(map->Find("SoundBGM")->Data, (std::vector<std::string>{"0", "x"}));
    EXPECT_EQ(map->Entries()[0].first, "Language");
}

TEST(SaveFile, RoundTripKeepsOrderAndMultiEntryArrays) {
    GameDataMap map;
    for (int i = 0; i < 50; ++i) map.GetOrAdd("Level" + std::to_string(i) + "Death").Data = {std::to_string(i * 7)};
    map.GetOrAdd("Multi").Data = {"a", "", "中文", "quote\"back\\slash"};
    // Removing a key and adding it again moves it to the end, behind Multi, which is the position
    // checked after reading back.
    map.Remove("Level10Death");
    map.GetOrAdd("Level10Death").Data = {"again"};
    auto back = ParseSaveJson(*DecodeSaveFile(EncodeSaveFile(SaveJson(map))));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, map);
    EXPECT_EQ(back->Entries().back().first, "Level10Death");
}

TEST(SaveFile, ShapesThatAreNotASave) {
    EXPECT_FALSE(ParseSaveJson("").has_value());
    EXPECT_FALSE(ParseSaveJson("[1,2]").has_value());
    EXPECT_FALSE(ParseSaveJson(R"({"keys":[1],"values":[{"Data":[]}]})").has_value());
    EXPECT_FALSE(ParseSaveJson(R"({"keys":["a"],"values":[{"Data":[3]}]})").has_value());
    EXPECT_FALSE(ParseSaveJson(R"({"keys":["a"]})").has_value());
    // Lists of different lengths: the first pairs count.
    auto uneven = ParseSaveJson(R"({"keys":["a","b","c"],"values":[{"Data":["1"]},{"Data":[null]}]})");
    // Three keys against two values give two pairs, and c is dropped. A null entry reads as an
    // empty string, whereas the number 3 above makes the whole text invalid.
    ASSERT_TRUE(uneven);
    EXPECT_EQ(uneven->Size(), 2u);
    EXPECT_EQ(uneven->Find("b")->Data, std::vector<std::string>{""});
    EXPECT_FALSE(DecodeSaveFile("\xEF\xBB\xBFnot base64!").has_value());
}

TEST(DataTable, RowsInOrder) {
    // Rows may differ in length: the first has two entries, the second three.
    auto rows = ParseDataTable(R"({"Datas":[{"Data":["0","Level0"]},{"Data":["1","Level1","x"]}]})");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[1].Data[1], "Level1");
    EXPECT_FALSE(ParseDataTable(R"({"Datas":[{"Data":"0"}]})").has_value());
    EXPECT_FALSE(ParseDataTable("{").has_value());
}

TEST(Extension, Conversions) {
    // ToCBool takes the word true in any letter case; ToPBool takes a whole number equal to 1, so
    // 01 passes and 2 does not. Both ignore surrounding white space.
    struct BoolCase { const char* text; bool c; bool p; } bools[] = {
        {"True", true, false}, {"true", true, false}, {" TRUE\t", true, false}, {"False", false, false},
        {"", false, false}, {"1", false, true}, {"01", false, true}, {" +1 ", false, true}, {"2", false, false},
        {"Truee", false, false}, {"yes", false, false}};
    for (auto& b : bools) {
        EXPECT_EQ(Extension::ToCBool(b.text), b.c) << b.text;
        EXPECT_EQ(Extension::ToPBool(b.text), b.p) << b.text;
    }
    // The whole text must be a number that fits an int; otherwise the result is 0, not a clamped
    // or partial value: 2147483648 and 12a both give 0. The minimum is written as a subtraction
    // because 2147483648 is no int literal.
    struct IntCase { const char* text; int v; } ints[] = {
        {"", 0}, {"abc", 0}, {"-3", -3}, {" 42 ", 42}, {"+7", 7}, {"2147483647", 2147483647},
        {"2147483648", 0}, {"-2147483648", -2147483647 - 1}, {"1.5", 0}, {"12a", 0}, {"- 3", 0}};
    for (auto& c : ints) EXPECT_EQ(Extension::ToInt(c.text), c.v) << c.text;
    // 1e99 is beyond the range of float and gives 0, not infinity.
    struct FloatCase { const char* text; float v; } floats[] = {
        {"", 0}, {"x", 0}, {"1", 1}, {"0.5", 0.5f}, {" -2.25 ", -2.25f}, {"1e3", 1000}, {"1e99", 0}, {"0.1", 0.1f}};
    for (auto& c : floats) EXPECT_EQ(Extension::ToFloat(c.text), c.v) << c.text;
}

TEST(Extension, ShortestFloatTextReadsBack) {
    // Compared exactly: the text must carry enough digits to give back the same float, yet stay as
    // short as 0.1.
    for (float f : {0.f, 1.f, 0.5f, 0.1f, 0.3f, 1.0f / 3, 123456.7f, 1e-7f, 3.4e38f})
        EXPECT_EQ(Extension::ToFloat(FloatToString(f)), f) << FloatToString(f);
    EXPECT_EQ(FloatToString(1.f), "1");
    EXPECT_EQ(FloatToString(0.1f), "0.1");
}

TEST(Extension, UnitTexts) {
    // Scaled values keep at most three significant digits: 12345 is 12.345 thousand and reads
    // 12.3K, and 1500 drops its trailing zero to read 1.5K.
    struct Case { float v; const char* text; } cases[] = {
        {999, "999"}, {0.5f, "0.5"}, {1e6f, "1M"}, {123456, "123K"}, {1500, "1.5K"}, {12345, "12.3K"},
        {1234, "1.23K"}, {0, "0"}, {-5, "-5"}, {2.5e27f, "2.5B"}};
    for (auto& c : cases) EXPECT_EQ(Extension::ToText(c.v), c.text) << c.v;
    EXPECT_EQ(Extension::ToText(1000000), "1M");
}

}  // namespace

namespace {
// The hand-written writer must give exactly what a general JSON writer gives.
TEST(SaveFile, WriterMatchesAGeneralJsonWriterOnAwkwardText) {
    quelt::GameDataMap map;
    // The length 5 is passed because the literal would otherwise end at its zero byte and lose the
    // x.
    map.GetOrAdd("quote\"back\\slash").Data = {"tab\there", "line\nbreak", std::string("nul\0x", 5), "\x01\x1f", "中文/日本語", ""};
    map.GetOrAdd("empty").Data = {};
    nlohmann::json keys = nlohmann::json::array(), values = nlohmann::json::array();
    for (auto& [k, v] : map.Entries()) {
        keys.push_back(k);
        values.push_back(nlohmann::json{{"Data", v.Data}});
    }
    // This json type sorts object keys by name, so keys comes before values, as in the order
    // SaveJson writes.
    nlohmann::json root = {{"keys", keys}, {"values", values}};
    EXPECT_EQ(quelt::SaveJson(map), root.dump());
    EXPECT_EQ(*quelt::ParseSaveJson(quelt::SaveJson(map)), map);
}
}  // namespace
