/*
 * Collects named blobs in memory and writes them out as one bundle file. Add checks and copies
 * each asset, Build lays out header, table and data in the order of adding, and WriteFile puts
 * Build's result on disk through a temporary file. Add enforces the same name, type and count
 * limits that the parser applies, so Build has no failure path for them. Build and WriteFile leave
 * the collected assets alone and can be called again after more are added.
 */
#include "engine/assets/BundleWriter.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Low byte first on any host, as the parser's readers expect: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& o, uint64_t v) {
    for (int i = 0; i < 8; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
}  // namespace

bool BundleWriter::Add(std::string name, AssetType type, std::span<const uint8_t> bytes) {
    using namespace bundle_format;
    auto fail = [&](const std::string& why) {
        Log::Error(Str("bundle writer: asset \"", name, "\": ", why));
        return false;
    };
    if (name.empty() || name.size() > kMaxNameLength) return fail(Str("name must be 1..", kMaxNameLength, " bytes"));
    if (!IsValidUtf8(name)) return fail("name is not valid UTF-8");
    if (!IsKnownAssetType(uint8_t(type))) return fail(Str("unknown type ", int(type)));
    if (m_Entries.size() >= kMaxEntries) return fail("too many entries");
    // A repeated name is refused and the first asset stays.
    if (m_Names.count(name)) return fail("name already used in this bundle");
    // Must come before the next line, which moves `name` away.
    m_Names.insert(name);
    m_Entries.push_back({std::move(name), type, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    return true;
}

bool BundleWriter::Add(std::string name, AssetType type, std::string_view bytes) {
    return Add(std::move(name), type, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

bool BundleWriter::Contains(std::string_view name) const { return m_Names.count(std::string(name)) != 0; }

std::vector<uint8_t> BundleWriter::Build() const {
    using namespace bundle_format;
    std::vector<uint8_t> toc;
    uint64_t offset = 0;
    for (const Entry& e : m_Entries) {
        Put16(toc, uint16_t(e.name.size()));
        toc.insert(toc.end(), e.name.begin(), e.name.end());
        toc.push_back(uint8_t(e.type));
        // Offsets are running totals: blobs of 3, 0 and 5 bytes get 0, 3 and 3, and the data size
        // ends as 8. An empty blob shares its offset with the next one, which the parser allows.
        Put64(toc, offset);
        Put64(toc, e.bytes.size());
        Put32(toc, Crc32(e.bytes));
        offset += e.bytes.size();
    }
    std::vector<uint8_t> header;
    header.reserve(kHeaderSize);
    for (char c : kMagic) header.push_back(uint8_t(c));
    Put16(header, kVersion);
    Put16(header, 0);
    Put32(header, uint32_t(m_Entries.size()));
    // Fits 32 bits: the largest record is 1047 bytes, and 2^20 of them make about 1.1 billion.
    Put32(header, uint32_t(toc.size()));
    Put32(header, Crc32(toc));
    Put64(header, offset);
    // The header holds exactly 28 bytes here, so the checksum covers all fields before itself. A
    // field added after this line would break that.
    Put32(header, Crc32(header));

    std::vector<uint8_t> out(kHeaderSize + toc.size() + size_t(offset));
    uint8_t* p = out.data();
    std::memcpy(p, header.data(), kHeaderSize);
    p += kHeaderSize;
    // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
    if (!toc.empty()) std::memcpy(p, toc.data(), toc.size());
    p += toc.size();
    for (const Entry& e : m_Entries) {
        if (!e.bytes.empty()) std::memcpy(p, e.bytes.data(), e.bytes.size());
        p += e.bytes.size();
    }
    return out;
}

bool BundleWriter::WriteFile(const std::filesystem::path& path) const {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) {
        Log::Error(Str("bundle writer: \"", path.string(), "\": ", why));
        return false;
    };
    if (path.filename().empty()) return fail("no file name");
    std::vector<uint8_t> bytes = Build();
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        // Tests `ec` and not the return value, which is also false when the folder already exists.
        if (ec) return fail(Str("cannot create folder: ", ec.message()));
    }
    // Unique per process and call, so two builders writing side by side never share a temporary.
    static std::atomic<uint64_t> counter{0};
    auto stamp = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // Kept in the target's folder, so the rename needn't cross file systems.
    fs::path tmp = path;
    tmp += Str(".", stamp, "-", counter++, ".tmp");
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return fail("cannot create the temporary file");
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes buffered data, so a late failure such as a full disk shows in the test
        // below.
        f.close();
        if (!f) {
            fs::remove(tmp, ec);
            return fail("write failed");
        }
    }
    // Until this succeeds, an existing file at `path` keeps its old content.
    fs::rename(tmp, path, ec);
    if (ec) {
        // A separate code, so the clean-up can't overwrite the rename error reported next.
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return fail(Str("cannot replace the file: ", ec.message()));
    }
    return true;
}

}  // namespace engine
