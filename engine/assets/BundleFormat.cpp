/*
 * Checks a bundle file held in memory and turns it into a table of entries with an index by name.
 * Parse works from the outside in: header, table of contents, blob placement, then blob checksums,
 * and each stage relies on limits the earlier ones proved. Cursor walks the table while the
 * little-endian readers decode its fields. The CRC and UTF-8 helpers and the type check also serve
 * the bundle writer, so both sides apply the same rules.
 */
#include "engine/assets/BundleFormat.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

const char* AssetTypeName(AssetType type) {
    switch (type) {
        case AssetType::TextAsset: return "TextAsset";
        case AssetType::Texture: return "Texture";
        case AssetType::Sprite: return "Sprite";
        case AssetType::AudioClip: return "AudioClip";
        case AssetType::Template: return "Template";
        case AssetType::Font: return "Font";
        case AssetType::Manifest: return "Manifest";
        case AssetType::Binary: return "Binary";
    }
    return "unknown";
}

// The bounds mirror the first and last AssetType values. A new type needs a wider range here as
// well as a name above, or Parse and the writer refuse it. Zero is refused.
bool IsKnownAssetType(uint8_t value) { return value >= 1 && value <= 8; }

namespace bundle_format {

namespace {

// Slice-by-8 tables: the checks run over every byte of every bundle at open time, on the
// start-up path (several MB of sounds).
struct CrcTables {
    std::array<std::array<uint32_t, 256>, 8> t{};
    CrcTables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Table `s` gives the CRC effect of a byte followed by `s` zero bytes. Table 0 must be
        // complete first, since each step looks up an arbitrary byte in it.
        for (uint32_t i = 0; i < 256; ++i)
            for (size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};
const CrcTables& Tables() {
    // Built on the first call and shared afterwards; initialisation of a local static is
    // thread-safe.
    static const CrcTables tables;
    return tables;
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t U64(const uint8_t* p) { return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32; }

// Reads the table of contents without ever stepping past its end.
class Cursor {
public:
    Cursor(const uint8_t* p, size_t n) : m_P(p), m_N(n) {}
    // Written as a subtraction so that a huge `n` can't overflow a sum. It relies on `m_Pos` never
    // passing `m_N`.
    bool Has(size_t n) const { return n <= m_N - m_Pos; }
    // Does no check of its own: call Has for at least `n` bytes first.
    const uint8_t* Take(size_t n) {
        const uint8_t* p = m_P + m_Pos;
        m_Pos += n;
        return p;
    }
    size_t Remaining() const { return m_N - m_Pos; }

private:
    const uint8_t* m_P;
    size_t m_N;
    size_t m_Pos = 0;
};

}  // namespace

// Pass an earlier result as `crc` to continue over more data: the inversion here undoes the one at
// the end. Empty input returns `crc` unchanged.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
    const auto& t = Tables().t;
    crc = ~crc;
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    while (n >= 8) {
        uint32_t lo = U32(p) ^ crc, hi = U32(p + 4);
        // The first of the eight bytes has seven more after it, so it uses table 7, and the last
        // uses table 0. The byte loop below finishes the 0 to 7 left over.
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = uint8_t(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07;
        } else {
            return false;
        }
        if (s.size() - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            auto cc = uint8_t(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = cp << 6 | (cc & 0x3F);
        }
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, surrogates and values past Unicode's end. C3 A9 gives 3 << 6 |
        // 0x29 = 0xE9 and passes; C0 80 gives 0, below the two-byte minimum 0x80, and fails.
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

bool Parse(std::vector<uint8_t> bytes, Parsed& out, std::string& error, const std::function<void(float)>& progress) {
    auto fail = [&](std::string why) {
        error = std::move(why);
        return false;
    };
    const size_t fileSize = bytes.size();
    const uint8_t* b = bytes.data();

    // A foreign file is told apart from a cut one by its first bytes.
    if (fileSize >= 4 && std::memcmp(b, kMagic, 4) != 0) return fail("not an asset bundle (bad magic)");
    // From here on, every fixed header field can be read without further length checks.
    if (fileSize < kHeaderSize)
        return fail(Str("truncated: ", fileSize, " bytes, the header alone needs ", kHeaderSize));
    // The version comes before the header checksum: a later format may lay its header out anew.
    uint16_t version = U16(b + 4);
    if (version != kVersion) return fail(Str("unsupported format version ", version, " (this build reads ", kVersion, ")"));
    if (U32(b + 28) != Crc32({b, 28})) return fail("corrupt header (checksum mismatch)");
    if (U16(b + 6) != 0) return fail(Str("unknown header flags 0x", std::hex, U16(b + 6)));

    const uint32_t count = U32(b + 8);
    const uint64_t tocSize = U32(b + 12);
    const uint32_t tocCrc = U32(b + 16);
    const uint64_t dataSize = U64(b + 20);
    if (count > kMaxEntries) return fail(Str("absurd entry count ", count));
    // Bounds the count by bytes the file claims to hold before anything is reserved for it. With
    // 24 bytes as the smallest record, a 48-byte table can hold at most 2 entries.
    if (uint64_t(count) * kMinEntrySize > tocSize)
        return fail(Str("entry count ", count, " does not fit a table of contents of ", tocSize, " bytes"));
    // The cap keeps the 64-bit sum below from wrapping round to a small size that would match the
    // file.
    if (dataSize > (uint64_t(1) << 48)) return fail(Str("absurd data size ", dataSize));
    const uint64_t expected = kHeaderSize + tocSize + dataSize;
    if (fileSize < expected) return fail(Str("truncated: ", fileSize, " bytes, the header says ", expected));
    if (fileSize > expected) return fail(Str(fileSize - expected, " stray bytes after the data"));

    const uint8_t* toc = b + kHeaderSize;
    if (Crc32({toc, size_t(tocSize)}) != tocCrc) return fail("corrupt table of contents (checksum mismatch)");

    const uint64_t dataStart = kHeaderSize + tocSize;
    std::vector<Entry> entries;
    entries.reserve(count);
    std::unordered_map<std::string, size_t> index;
    index.reserve(count);
    Cursor c(toc, size_t(tocSize));
    for (uint32_t i = 0; i < count; ++i) {
        auto where = [&] { return Str("entry ", i, ": "); };
        if (!c.Has(2)) return fail(where() + "table of contents ends early");
        size_t nameLen = U16(c.Take(2));
        if (nameLen == 0 || nameLen > kMaxNameLength) return fail(Str(where(), "bad name length ", nameLen));
        // Covers the rest of the record at once, so the Take calls below need no checks. A 5-byte
        // name needs 26 bytes.
        if (!c.Has(nameLen + 1 + 8 + 8 + 4)) return fail(where() + "table of contents ends early");
        Entry e;
        e.name.assign(reinterpret_cast<const char*>(c.Take(nameLen)), nameLen);
        if (!IsValidUtf8(e.name)) return fail(where() + "name is not valid UTF-8");
        uint8_t type = *c.Take(1);
        if (!IsKnownAssetType(type)) return fail(Str(where(), "\"", e.name, "\" has unknown type ", int(type)));
        e.type = AssetType(type);
        uint64_t offset = U64(c.Take(8));
        e.size = U64(c.Take(8));
        e.crc = U32(c.Take(4));
        // Testing `offset` first keeps the subtraction from wrapping; adding offset and size
        // instead could overflow.
        if (offset > dataSize || e.size > dataSize - offset)
            return fail(Str(where(), "\"", e.name, "\" lies outside the data (offset ", offset, ", size ", e.size,
                            ", data ", dataSize, ")"));
        // Now counted from the file start: with one asset named "a" the table is 24 bytes, so
        // offset 0 becomes 32 + 24 = 56.
        e.offset = dataStart + offset;
        // The index stores the position the entry is about to take, so this must run before the
        // push, which also moves the name away.
        if (!index.emplace(e.name, entries.size()).second) return fail(Str("duplicate asset name \"", e.name, "\""));
        entries.push_back(std::move(e));
    }
    if (c.Remaining() != 0) return fail(Str(c.Remaining(), " unused bytes at the end of the table of contents"));

    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts positions, leaving `entries` in file order for the index. Ties put the smaller blob
    // first: an empty one at 100 and a 5-byte one at 100 pass in that order, while the reverse
    // would look like an overlap, as 100 < 105.
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return entries[x].offset != entries[y].offset ? entries[x].offset < entries[y].offset
                                                      : entries[x].size < entries[y].size;
    });
    for (size_t k = 1; k < order.size(); ++k) {
        const Entry& prev = entries[order[k - 1]];
        const Entry& cur = entries[order[k]];
        // Neighbours are enough: once each blob starts at or after the end of the one before, no
        // two further apart can overlap.
        if (cur.offset < prev.offset + prev.size)
            return fail(Str("assets \"", prev.name, "\" and \"", cur.name, "\" overlap"));
    }

    uint64_t checked = 0;
    for (const Entry& e : entries) {
        if (Crc32({b + e.offset, size_t(e.size)}) != e.crc)
            return fail(Str("asset \"", e.name, "\" is corrupt (checksum mismatch)"));
        // As blobs don't overlap, this sum can't exceed `dataSize` and the fraction stays within
        // 0..1.
        checked += e.size;
        if (progress && dataSize > 0) progress(float(double(checked) / double(dataSize)));
    }

    // `out` is touched only after every check has passed, so a failed call leaves it as it was.
    out.bytes = std::move(bytes);
    out.entries = std::move(entries);
    out.index = std::move(index);
    return true;
}

}  // namespace bundle_format
}  // namespace engine
