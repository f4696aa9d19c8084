// The bundle file: checksums, layout, round trips through the writer and the reader, and the
// reader's refusal of every kind of damaged or foreign file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "AssetTestSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"

using namespace engine;
using namespace engine::test;

namespace {

// A slow reference for CRC-32 in its reflected form, kept apart from bundle_format::Crc32 so a
// fault in that one can't hide in both. Empty input returns ~0xFFFFFFFF = 0, which matches the ""
// case below.
uint32_t BitwiseCrc(const std::vector<uint8_t>& b) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t v : b) {
        c ^= v;
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Reads four bytes, lowest first, and doesn't check bounds: the caller must make sure that at + 4
// <= b.size(). Each byte is widened to uint32_t before its shift because a plain uint8_t promotes
// to signed int, where 0x80 << 24 doesn't fit.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t Le64(const std::vector<uint8_t>& b, size_t at) { return uint64_t(Le32(b, at)) | uint64_t(Le32(b, at + 4)) << 32; }

// Opens `bytes` from memory and expects a refusal: invalid, empty, one error line naming the source.
std::string ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& source = "mem.quelt3d") {
    // The capture has to exist before the load, or the refusal's error line would be missed.
    LogCapture log;
    auto b = AssetBundle::LoadFromMemory(bytes, source);
    // A refusal is a bundle object whose IsValid() is false, not a null pointer. Fatal ASSERT
    // macros need a void function, so this helper pairs EXPECT with early returns. The empty
    // string it then returns also fails the caller's search for the expected text.
    EXPECT_NE(b, nullptr);
    if (!b) return {};
    EXPECT_FALSE(b->IsValid());
    EXPECT_EQ(b->Count(), 0u);
    EXPECT_TRUE(b->AssetNames().empty());
    auto errors = log.Errors();
    EXPECT_EQ(errors.size(), 1u);
    if (errors.size() != 1) return {};
    EXPECT_NE(errors[0].find(source), std::string::npos) << errors[0];
    return errors[0];
}

}  // namespace

TEST(BundleCrc, MatchesKnownValuesAndBitwiseReference) {
    struct Case {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {{"", 0u}, {"a", 0xE8B7BE43u}, {"123456789", 0xCBF43926u},
                          {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
    for (const auto& c : cases) EXPECT_EQ(bundle_format::Crc32(Bytes(c.text)), c.crc) << c.text;

    // Every length around the 4-byte stride, and chaining, against the one-bit-at-a-time form.
    std::vector<uint8_t> data;
    // data grows by one byte per pass, so lengths 0 to 69 are covered and every remainder of the
    // 4-byte stride comes up many times.
    for (int n = 0; n < 70; ++n) {
        EXPECT_EQ(bundle_format::Crc32(data), BitwiseCrc(data)) << "length " << n;
        // Steps of 7 put the split at every alignment to the 4-byte stride: 0, 7, 14 and 21 leave
        // remainders 0, 3, 2 and 1. Split 0 also shows that chaining from an empty first part,
        // whose CRC is 0, equals starting afresh.
        for (size_t split = 0; split <= data.size(); split += 7) {
            uint32_t first = bundle_format::Crc32({data.data(), split});
            // The CRC of the first part is the seed for the second, and the result must equal the
            // CRC of the undivided bytes.
            EXPECT_EQ(bundle_format::Crc32({data.data() + split, data.size() - split}, first), BitwiseCrc(data));
        }
        data.push_back(uint8_t(n * 37 + 11));
    }
}

TEST(BundleUtf8, AcceptsWellFormedAndRefusesMalformed) {
    struct Case {
        std::string text;
        bool valid;
    };
    // The bad inputs cover a lone continuation byte (80), an overlong "/" (C0 AF), the surrogate
    // U+D800, a three-byte sequence cut to two, U+110000 just past the limit, and FF, which never
    // occurs in UTF-8. The last literal is written in two pieces because "\xFFb" would be read as
    // one longer hex escape.
    const Case cases[] = {
        {"plain", true},          {"caf\xC3\xA9", true},          {"\xE6\x97\xA5\xE6\x9C\xAC", true},
        {"\xF0\x9F\x98\x80", true}, {"\x80", false},              {"\xC0\xAF", false} /* overlong */,
        {"\xED\xA0\x80", false} /* surrogate */,                  {"\xE6\x97", false} /* cut */,
        {"\xF4\x90\x80\x80", false} /* past U+10FFFF */,          {"a\xFF" "b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(bundle_format::IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(BundleLayout, HeaderAndTableOfContentsAreWhereTheFormatSays) {
    BundleWriter w;
    ASSERT_TRUE(w.Add("ab", AssetType::TextAsset, std::string("hello")));
    ASSERT_TRUE(w.Add("c", AssetType::Texture, std::string("xyz")));
    auto f = w.Build();
    // The fixed header takes 32 bytes; the reads below index into it without checks, so this must
    // be a fatal assertion.
    ASSERT_GE(f.size(), 32u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "QLT3");
    EXPECT_EQ(f[4] | f[5] << 8, 1);
    EXPECT_EQ(Le32(f, 8), 2u);
    uint32_t tocSize = Le32(f, 12);
    // A record is a 2-byte name length, the name, 1 byte of type, 8 of offset, 8 of size and 4 of
    // CRC. That makes 23 bytes plus the name: 25 for "ab" and 24 for "c", so 49 in all.
    EXPECT_EQ(tocSize, (2 + 2 + 1 + 8 + 8 + 4) + (2 + 1 + 1 + 8 + 8 + 4));
    std::vector<uint8_t> toc(f.begin() + 32, f.begin() + 32 + tocSize);
    EXPECT_EQ(Le32(f, 16), BitwiseCrc(toc));
    EXPECT_EQ(Le64(f, 20), 8u);
    // The header's checksum is its last field and covers the 28 bytes before it, including the
    // table's size and checksum.
    EXPECT_EQ(Le32(f, 28), BitwiseCrc({f.begin(), f.begin() + 28}));
    // Header, table and data follow each other without padding: 32 + 49 + 8 = 89 bytes.
    EXPECT_EQ(f.size(), 32 + tocSize + 8);

    // First record: "ab", TextAsset, offset 0, size 5; second: "c", Texture, offset 5, size 3.
    size_t r = 32;
    EXPECT_EQ(f[r] | f[r + 1] << 8, 2);
    EXPECT_EQ(std::string(f.begin() + long(r) + 2, f.begin() + long(r) + 4), "ab");
    EXPECT_EQ(f[r + 4], uint8_t(AssetType::TextAsset));
    EXPECT_EQ(Le64(f, r + 5), 0u);
    EXPECT_EQ(Le64(f, r + 13), 5u);
    EXPECT_EQ(Le32(f, r + 21), BitwiseCrc(Bytes("hello")));
    // Skips the 25-byte record of "ab". The name of "c" is one byte shorter, so its later fields
    // sit one byte earlier than in the first record.
    r += 25;
    EXPECT_EQ(f[r + 3], uint8_t(AssetType::Texture));
    EXPECT_EQ(Le64(f, r + 4), 5u);
    EXPECT_EQ(Le64(f, r + 12), 3u);
    // Blob offsets count from the start of the data section, and blobs are packed in the order
    // they were added.
    EXPECT_EQ(std::string(f.end() - 8, f.end()), "helloxyz");
}

TEST(BundleRoundTrip, EveryTypeComesBackThroughAFile) {
    TempDir dir;
    // The test doesn't create these nested folders, so WriteFile has to make them itself. The
    // bundle's name is later expected to be the file name without folders or extension.
    auto path = dir / "AssetBundles/Linux/others.quelt3d";
    ASSERT_TRUE(Sample::Writer().WriteFile(path));

    LogCapture log;
    auto b = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(b && b->IsValid());
    EXPECT_EQ(b->GetName(), "others");
    // Names come back in the order Sample::Writer added them, not sorted.
    EXPECT_EQ(b->AssetNames(), (std::vector<std::string>{"table", "atlas", "button", "click", "panel", "face",
                                                         "AssetBundleManifest", "blob", "empty"}));

    auto* text = b->LoadAsset<TextAsset>("table");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), Sample::Text());
    EXPECT_EQ(text->GetName(), "table");

    auto* tex = b->LoadAsset<Texture2D>("atlas");
    ASSERT_TRUE(tex);
    ASSERT_EQ(tex->Width(), Sample::kTexW);
    ASSERT_EQ(tex->Height(), Sample::kTexH);
    EXPECT_TRUE(tex->IsReadable());
    for (int y = 0; y < Sample::kTexH; ++y)
        for (int x = 0; x < Sample::kTexW; ++x) EXPECT_EQ(tex->GetPixel32(x, y), Sample::TexPixel(x, y)) << x << "," << y;

    auto* sprite = b->LoadAsset<Sprite>("button");
    ASSERT_TRUE(sprite);
    auto d = Sample::SpriteDesc();
    // The sprite names its texture "atlas" in JSON; resolving it must give the very object loaded
    // above, not a second decoded copy.
    EXPECT_EQ(sprite->GetTexture(), tex);
    EXPECT_EQ(sprite->GetRect(), d.rect);
    EXPECT_EQ(sprite->GetPivot(), d.pivot);
    EXPECT_EQ(sprite->GetBorder(), d.border);
    EXPECT_EQ(sprite->PixelsPerUnit(), d.pixelsPerUnit);

    auto* clip = b->LoadAsset<AudioClip>("click");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 22050);
    // The eight interleaved samples make four stereo frames and include both ends of the 16-bit
    // range, so clamping or rescaling would show.
    EXPECT_EQ(clip->Samples(), Sample::WavSamples());

    auto* tpl = b->LoadAsset<TemplateAsset>("panel");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->Document(), nlohmann::json::parse(Sample::TemplateJson()));

    auto* font = b->LoadAsset<FontAsset>("face");
    ASSERT_TRUE(font && font->Bytes());
    EXPECT_EQ(*font->Bytes(), MakeFontBytes("ttcf"));
    EXPECT_TRUE(font->IsCollection());

    auto* manifest = b->LoadManifest();
    ASSERT_TRUE(manifest);
    // Both routes must return the same object: the manifest is an ordinary entry under a reserved
    // name.
    EXPECT_EQ(manifest, b->LoadAsset<AssetBundleManifest>(AssetBundleManifest::kAssetName));
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"gamedatas", "textures"}));
    EXPECT_TRUE(manifest->Contains("textures"));
    EXPECT_FALSE(manifest->Contains("sounds"));

    // An entry stored as Binary can be loaded as a TextAsset. Its bytes start with a zero, so
    // handling them as a C string would lose them all.
    auto* blob = b->LoadAsset<TextAsset>("blob");
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->GetText(), Sample::BinaryBytes());
    auto* empty = b->LoadAsset<TextAsset>("empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetText(), "");

    // Atlas and manifest were each reached twice but count once, so the nine entries give a loaded
    // count of nine.
    EXPECT_EQ(b->LoadedCount(), b->Count());
    EXPECT_TRUE(log.Errors().empty());
}

TEST(BundleRoundTrip, EmptyBundleIsValid) {
    // With no entries and no data the file is just the 32-byte header, the smallest valid bundle.
    auto b = AssetBundle::LoadFromMemory(BundleWriter().Build(), "empty");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->IsValid());
    EXPECT_EQ(b->Count(), 0u);
}

TEST(BundleDamage, EveryTruncationIsRefused) {
    auto full = Sample::Writer().Build();
    // Cuts run from 0 to one byte short of the full size. Each must be reported as truncated, not
    // as a checksum mismatch, even where the magic itself is incomplete.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        std::string msg = ExpectRefused({full.begin(), full.begin() + long(cut)});
        EXPECT_NE(msg.find("truncated"), std::string::npos) << "cut at " << cut << ": " << msg;
    }
}

TEST(BundleDamage, TruncatedFilesOnDiskAreRefused) {
    TempDir dir;
    auto full = Sample::Writer().Build();
    // The sizes include both sides of the 32-byte header boundary and a file lacking only its last
    // byte. Unlike the in-memory test above, the error must name the full path.
    for (size_t cut : {size_t(0), size_t(3), size_t(31), size_t(32), size_t(100), full.size() / 2, full.size() - 1}) {
        auto path = dir / ("cut" + std::to_string(cut) + ".quelt3d");
        WriteBytes(path, {full.begin(), full.begin() + long(cut)});
        LogCapture log;
        auto b = AssetBundle::LoadFromFile(path);
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->IsValid()) << cut;
        auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u) << cut;
        EXPECT_NE(errors[0].find(path.string()), std::string::npos);
        EXPECT_NE(errors[0].find("truncated"), std::string::npos) << errors[0];
    }
}

TEST(BundleDamage, EveryFlippedByteIsCaughtAndPlaced) {
    auto full = Sample::Writer().Build();
    auto probe = AssetBundle::LoadFromMemory(full, "probe");
    ASSERT_TRUE(probe->IsValid());
    // The data section starts here: the 32-byte header plus the table size stored at byte 12.
    const size_t tocEnd = 32 + Le32(full, 12);
    // The entry whose blob covers each data byte, from the table of contents.
    auto ownerOf = [&](size_t at) -> std::string {
        size_t r = 32;
        for (uint32_t i = 0; i < Le32(full, 8); ++i) {
            size_t n = full[r] | full[r + 1] << 8;
            std::string name(full.begin() + long(r) + 2, full.begin() + long(r + 2 + n));
            // After an n-byte name and the type byte, the offset is at r + 3 + n and the size at r
            // + 11 + n. For "ab" in the layout test that gives r + 5 and r + 13. Adding tocEnd
            // turns the stored offset into a file position.
            uint64_t off = tocEnd + Le64(full, r + 3 + n), size = Le64(full, r + 11 + n);
            if (at >= off && at < off + size) return name;
            r += 2 + n + 1 + 8 + 8 + 4;
        }
        // No entry has this name, so a data byte without an owner would make the message check
        // fail.
        return "?";
    };
    for (size_t at = 0; at < full.size(); ++at) {
        // One mask flips a single bit and the other all eight, so both the smallest and the
        // largest change to a byte are tried.
        for (uint8_t mask : {uint8_t(0x01), uint8_t(0xFF)}) {
            auto bad = full;
            bad[at] ^= mask;
            std::string msg = ExpectRefused(bad);
            std::string where = "byte " + std::to_string(at) + ": " + msg;
            // The expected messages fix the order of the reader's checks: magic, version, header
            // checksum, and only then the other header fields. A flipped table size (bytes 12 to
            // 15) or data size (20 to 27) must read as a corrupt header, not as truncation. A
            // damaged blob is blamed on its own asset.
            if (at < 4)
                EXPECT_NE(msg.find("not an asset bundle"), std::string::npos) << where;
            else if (at < 6)
                EXPECT_NE(msg.find("version"), std::string::npos) << where;
            else if (at < 32)
                EXPECT_NE(msg.find("corrupt header"), std::string::npos) << where;
            else if (at < tocEnd)
                EXPECT_NE(msg.find("corrupt table of contents"), std::string::npos) << where;
            else
                EXPECT_NE(msg.find("asset \"" + ownerOf(at) + "\" is corrupt"), std::string::npos) << where;
        }
    }
}

TEST(BundleDamage, StructuralFaultsWithGoodChecksumsAreRefused) {
    // Leaves crcOverride at -1, so RawBundle::Build fills in the true CRC whenever the range lies
    // within the data.
    auto entry = [](std::string name, uint64_t off, uint64_t size) {
        RawEntry e;
        e.name = std::move(name);
        e.offset = off;
        e.size = size;
        return e;
    };
    struct Case {
        const char* what;
        std::function<void(RawBundle&)> damage;
        const char* expected;
    };
    // Each case is set against 8 data bytes. "size wrapping around" has offset 1 and size 2^64 -
    // 1, whose sum wraps to 0, so the reader can't just compare offset + size with the data size.
    // "blob inside another" shows that even an empty blob may not lie within a neighbour. "zero
    // name length" adds one padding byte to a 23-byte record, making 24, the length of a record
    // with a one-byte name.
    const std::vector<Case> cases = {
        {"overlapping blobs", [&](RawBundle& r) { r.entries = {entry("a", 0, 6), entry("b", 4, 4)}; }, "overlap"},
        {"blob inside another", [&](RawBundle& r) { r.entries = {entry("a", 0, 8), entry("b", 2, 0)}; }, "overlap"},
        {"blob past the data", [&](RawBundle& r) { r.entries = {entry("a", 4, 5)}; }, "outside the data"},
        {"offset past the data", [&](RawBundle& r) { r.entries = {entry("a", 9, 0)}; }, "outside the data"},
        {"size wrapping around", [&](RawBundle& r) { r.entries = {entry("a", 1, ~uint64_t(0))}; }, "outside the data"},
        {"duplicate names", [&](RawBundle& r) { r.entries = {entry("a", 0, 4), entry("a", 4, 4)}; }, "duplicate asset name \"a\""},
        {"absurd count", [&](RawBundle& r) { r.countOverride = 0x7FFFFFFF; }, "absurd entry count"},
        {"count larger than the table", [&](RawBundle& r) { r.countOverride = 3; }, "does not fit"},
        {"count short of the table", [&](RawBundle& r) { r.countOverride = 1; }, "unused bytes"},
        {"table ends inside a record",
         [&](RawBundle& r) {
             // Two real records take 48 bytes; 30 of padding make 78, enough for three 24-byte
             // records, so a plain size estimate can't catch this. The third record then claims a
             // 40-byte name with only 28 bytes left after its length field.
             r.countOverride = 3;
             r.tocPadding = std::vector<uint8_t>(30, 0);
             r.tocPadding[0] = 40;  // a name of 40 bytes that is not there
         },
         "ends early"},
        {"unknown type zero", [&](RawBundle& r) { r.entries[0].type = 0; }, "unknown type 0"},
        {"unknown type 99", [&](RawBundle& r) { r.entries[1].type = 99; }, "unknown type 99"},
        {"zero name length", [&](RawBundle& r) { r.entries = {entry("", 0, 8)}; r.tocPadding = {0}; }, "bad name length 0"},
        {"name not UTF-8", [&](RawBundle& r) { r.entries[0].name = "bad\xC0\xAF"; }, "UTF-8"},
        {"stray bytes after the data", [&](RawBundle& r) { r.trailing = {1, 2, 3}; }, "3 stray bytes"},
        {"data size beyond the file", [&](RawBundle& r) { r.dataSizeOverride = int64_t(1) << 40; }, "truncated"},
        {"unknown flags", [&](RawBundle& r) { r.flags = 4; }, "flags"},
        {"later version", [&](RawBundle& r) { r.version = 2; }, "unsupported format version 2"},
        {"blob checksum", [&](RawBundle& r) { r.entries[1].crcOverride = 1234; }, "asset \"b\" is corrupt"},
    };
    for (const auto& c : cases) {
        RawBundle raw;
        raw.data = Bytes("abcdefgh");
        raw.entries = {entry("a", 0, 4), entry("b", 4, 4)};
        // The untouched layout is a good bundle: each case then differs from it in one respect.
        ASSERT_TRUE(AssetBundle::LoadFromMemory(raw.Build(), "ok")->IsValid());
        // The damage is done before Build, which computes the table and header checksums afresh.
        // The reader thus gets past them and must find the fault in the structure itself.
        c.damage(raw);
        std::string msg = ExpectRefused(raw.Build());
        EXPECT_NE(msg.find(c.expected), std::string::npos) << c.what << ": " << msg;
    }
}

TEST(BundleDamage, ForeignAndMissingFilesAreRefused) {
    TempDir dir;
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    // The ten-byte archive is shorter than a header yet must be called foreign, so the magic is
    // compared before the length is judged. Only an empty file or one with the right magic counts
    // as truncated.
    const Case cases[] = {
        {"image.png", MakePng(4, 4, [](int, int) { return Color32{1, 2, 3, 4}; }), "not an asset bundle"},
        {"notes.txt", Bytes("Level 1 is the easy one; level 61 is not.\n"), "not an asset bundle"},
        {"data.json", Bytes(R"({"bundles":["a"]})"), "not an asset bundle"},
        {"archive.zip", {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0}, "not an asset bundle"},
        {"empty.quelt3d", {}, "truncated"},
        {"magic-only.quelt3d", Bytes("QLT3"), "truncated"},
    };
    for (const auto& c : cases) {
        auto path = dir / c.file;
        WriteBytes(path, c.bytes);
        LogCapture log;
        auto b = AssetBundle::LoadFromFile(path);
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->IsValid()) << c.file;
        auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u) << c.file;
        EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    }

    struct Missing {
        std::filesystem::path path;
        const char* expected;
    };
    // A folder exists but isn't a file, so it needs its own message and not the "cannot open" of a
    // missing path.
    const Missing missing[] = {{dir / "nothing-here.quelt3d", "cannot open"}, {dir.Path(), "folder"}};
    for (const auto& m : missing) {
        LogCapture log;
        auto b = AssetBundle::LoadFromFile(m.path);
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->IsValid());
        auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(m.expected), std::string::npos) << errors[0];
    }
}

TEST(BundleWriterTest, RefusesBadEntriesWithAnErrorLine) {
    struct Case {
        std::string name;
        AssetType type;
        const char* expected;
    };
    // "taken" is refused although its type differs from the entry already there: names are unique
    // across the whole bundle, not per type.
    const Case cases[] = {
        {"", AssetType::TextAsset, "name must be"},
        {std::string(bundle_format::kMaxNameLength + 1, 'n'), AssetType::TextAsset, "name must be"},
        {"bad\xFF", AssetType::TextAsset, "UTF-8"},
        {"taken", AssetType::Texture, "already used"},
        {"typeless", AssetType(0), "unknown type"},
        {"typeless", AssetType(9), "unknown type"},
    };
    for (const auto& c : cases) {
        BundleWriter w;
        ASSERT_TRUE(w.Add("taken", AssetType::TextAsset, std::string("x")));
        LogCapture log;
        EXPECT_FALSE(w.Add(c.name, c.type, std::string("y")));
        // A refused Add must leave the writer as it was, with only "taken" in it.
        EXPECT_EQ(w.Count(), 1u);
        auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    }
    BundleWriter w;
    // The length limit is inclusive, and the reader must accept the longest name the writer
    // allows.
    EXPECT_TRUE(w.Add(std::string(bundle_format::kMaxNameLength, 'n'), AssetType::TextAsset, std::string()));
    EXPECT_TRUE(AssetBundle::LoadFromMemory(w.Build(), "long names")->IsValid());
}

TEST(BundleWriterTest, ReplacesFilesWholeAndLeavesNoTemporaries) {
    TempDir dir;
    auto path = dir / "out/textures.quelt3d";
    // Counts regular files directly inside "out", so a leftover temporary there would show while
    // the blocking folder doesn't. The folder must exist first, so call this only after a
    // successful write.
    auto countFiles = [&] {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(path.parent_path())) n += e.is_regular_file();
        return n;
    };

    BundleWriter first;
    first.Add("old", AssetType::TextAsset, std::string("1"));
    ASSERT_TRUE(first.WriteFile(path));
    BundleWriter second;
    second.Add("new", AssetType::TextAsset, std::string("2"));
    ASSERT_TRUE(second.WriteFile(path));
    EXPECT_EQ(countFiles(), 1u);
    auto b = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(b->IsValid());
    // Only "new" remains: the second write replaces the bundle and doesn't merge with it.
    EXPECT_EQ(b->AssetNames(), std::vector<std::string>{"new"});

    // A folder in the way: the write fails, says so, and leaves the folder and no temporary.
    auto blocked = dir / "out/blocked.quelt3d";
    // The subfolder makes the target a non-empty directory, and its survival shows that the failed
    // write didn't clear the way by deleting it.
    std::filesystem::create_directories(blocked / "inside");
    LogCapture log;
    EXPECT_FALSE(second.WriteFile(blocked));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("blocked.quelt3d"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    EXPECT_EQ(countFiles(), 1u);
}
