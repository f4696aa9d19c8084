#pragma once
// The asset bundle file (".quelt3d"): one file holding many named, typed blobs.
//
// All integers are little-endian. Offsets are bytes.
//
//   header, 32 bytes
//     0   4  magic "QLT3"
//     4   2  format version (1)
//     6   2  flags (0; any other value is refused)
//     8   4  entry count
//     12  4  table-of-contents size in bytes
//     16  4  CRC-32 of the table of contents
//     20  8  data size in bytes
//     28  4  CRC-32 of header bytes 0..27
//   table of contents, `toc size` bytes, `entry count` records of
//     2  name length n (1..1024)
//     n  name, UTF-8, unique in the bundle
//     1  type (AssetType)
//     8  offset of the blob from the start of the data section
//     8  size of the blob
//     4  CRC-32 of the blob
//   data section, `data size` bytes, starting right after the table of contents
//
// The file is exactly 32 + toc size + data size bytes long. Blobs may not overlap and must lie
// inside the data section; the writer packs them in the order they were added, without gaps.
// CRC-32 is the common reflected polynomial 0xEDB88320 (zip, PNG), so any tool can check a file.
//
// Every check, blob checksums included, runs when the bundle is opened: bundles are read whole
// into memory anyway and are small, and a corrupt file is then refused as a whole at open time
// (the loader can report it once) instead of failing asset by asset later in play.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

enum class AssetType : uint8_t {
    TextAsset = 1,  // text or table bytes
    Texture = 2,    // PNG file bytes
    Sprite = 3,     // JSON: texture name, rect, pivot, border, pixelsPerUnit
    AudioClip = 4,  // WAV file bytes
    Template = 5,   // JSON document
    Font = 6,       // TTF/OTF/TTC file bytes
    Manifest = 7,   // JSON: {"bundles": [names]}
    Binary = 8,     // opaque bytes (loaded as a TextAsset)
};

const char* AssetTypeName(AssetType type);
bool IsKnownAssetType(uint8_t value);

namespace bundle_format {

inline constexpr char kMagic[4] = {'Q', 'L', 'T', '3'};
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kMaxNameLength = 1024;
inline constexpr uint32_t kMaxEntries = 1u << 20;
inline constexpr size_t kMinEntrySize = 2 + 1 + 1 + 8 + 8 + 4;  // with a one-byte name
inline constexpr const char* kFileExtension = ".quelt3d";

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
bool IsValidUtf8(std::string_view text);

struct Entry {
    std::string name;
    AssetType type = AssetType::Binary;
    uint64_t offset = 0;  // from the start of the file once parsed
    uint64_t size = 0;
    uint32_t crc = 0;
};

// A file that passed every check: its bytes and its table of contents.
struct Parsed {
    std::vector<uint8_t> bytes;
    std::vector<Entry> entries;  // in file order
    std::unordered_map<std::string, size_t> index;
};

// Validates `bytes` and fills `out`. On failure returns false with a one-line reason in `error`.
// Never reads outside `bytes`. `progress`, when set, hears fractions 0..1 of the checking work.
bool Parse(std::vector<uint8_t> bytes, Parsed& out, std::string& error,
           const std::function<void(float)>& progress = {});

}  // namespace bundle_format
}  // namespace engine
