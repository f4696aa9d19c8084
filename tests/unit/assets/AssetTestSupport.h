#pragma once
#include "engine/audio/AudioClip.h"
// Helpers for the asset tests: log capture, private temporary folders, and small PNG, WAV and
// bundle files made on the fly.
#include <stb_image_write.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/BundleFormat.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"

namespace engine::test {

// Collects log lines (silencing stderr) for the scope's lifetime, with the thread that wrote them.
class LogCapture {
public:
    struct Line {
        LogType type;
        std::string message;
        std::thread::id thread;
    };
    LogCapture() {
        Log::SetEcho(false);
        m_Id = Log::AddListener([this](const std::string& m, const std::string&, LogType t) {
            std::lock_guard lock(m_Mutex);
            m_Lines.push_back({t, m, std::this_thread::get_id()});
        });
    }
    ~LogCapture() {
        Log::RemoveListener(m_Id);
        Log::SetEcho(true);
    }
    std::vector<Line> Lines() {
        std::lock_guard lock(m_Mutex);
        return m_Lines;
    }
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (auto& l : Lines())
            if (l.type == LogType::Error) out.push_back(l.message);
        return out;
    }
    size_t Count() { return Lines().size(); }
    void Clear() {
        std::lock_guard lock(m_Mutex);
        m_Lines.clear();
    }

private:
    std::mutex m_Mutex;
    std::vector<Line> m_Lines;
    int m_Id = 0;
};

// A fresh folder per test (tests run as parallel processes), removed at the end.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quelt-assets-XXXXXX").string();
        if (char* p = ::mkdtemp(tmpl.data())) m_Path = p;
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
    }
    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

private:
    std::filesystem::path m_Path;
};

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// RGBA8 PNG, row 0 at the top.
inline std::vector<uint8_t> MakePng(int w, int h, const std::function<Color32(int x, int y)>& pixel) {
    std::vector<Color32> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = pixel(x, y);
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(ctx);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

inline std::vector<uint8_t> MakeWav(int channels, int rate, const std::vector<int16_t>& samples) {
    return EncodeWav16(channels, rate, samples);
}

// The start of an sfnt file with a given tag; enough for the font asset's signature check.
inline std::string MakeFontBytes(const char tag[4], size_t size = 64) {
    std::string s(size, '\0');
    s.replace(0, 4, tag, 4);
    for (size_t i = 4; i < size; ++i) s[i] = char(i * 7);
    return s;
}

// Lays out a bundle field by field, with correct checksums, so the tests can build files whose
// structure is wrong in exactly one way. Independent of BundleWriter on purpose.
struct RawEntry {
    std::string name;
    uint8_t type = uint8_t(AssetType::Binary);
    uint64_t offset = 0;
    uint64_t size = 0;
    int64_t crcOverride = -1;  // otherwise the CRC of the bytes the entry covers (when in range)
    uint16_t nameLengthOverride = 0;
};
struct RawBundle {
    uint16_t version = bundle_format::kVersion;
    uint16_t flags = 0;
    int64_t countOverride = -1;
    std::vector<RawEntry> entries;
    std::vector<uint8_t> data;
    std::vector<uint8_t> tocPadding;  // extra bytes inside the table of contents
    std::vector<uint8_t> trailing;    // bytes after the data section
    int64_t dataSizeOverride = -1;

    std::vector<uint8_t> Build() const {
        auto put = [](std::vector<uint8_t>& o, uint64_t v, int n) {
            for (int i = 0; i < n; ++i) o.push_back(uint8_t(v >> (8 * i)));
        };
        std::vector<uint8_t> toc;
        for (const auto& e : entries) {
            put(toc, e.nameLengthOverride ? e.nameLengthOverride : e.name.size(), 2);
            toc.insert(toc.end(), e.name.begin(), e.name.end());
            toc.push_back(e.type);
            put(toc, e.offset, 8);
            put(toc, e.size, 8);
            uint32_t crc = 0;
            if (e.crcOverride >= 0)
                crc = uint32_t(e.crcOverride);
            else if (e.offset <= data.size() && e.size <= data.size() - e.offset)
                crc = bundle_format::Crc32({data.data() + e.offset, size_t(e.size)});
            put(toc, crc, 4);
        }
        toc.insert(toc.end(), tocPadding.begin(), tocPadding.end());
        std::vector<uint8_t> out{'Q', 'L', 'T', '3'};
        put(out, version, 2);
        put(out, flags, 2);
        put(out, countOverride >= 0 ? uint64_t(countOverride) : entries.size(), 4);
        put(out, toc.size(), 4);
        put(out, bundle_format::Crc32(toc), 4);
        put(out, dataSizeOverride >= 0 ? uint64_t(dataSizeOverride) : data.size(), 8);
        put(out, bundle_format::Crc32(out), 4);
        out.insert(out.end(), toc.begin(), toc.end());
        out.insert(out.end(), data.begin(), data.end());
        out.insert(out.end(), trailing.begin(), trailing.end());
        return out;
    }
};

// One entry of every type, with contents the tests check after a round trip.
struct Sample {
    static constexpr int kTexW = 6, kTexH = 4;
    static Color32 TexPixel(int x, int y) { return {uint8_t(x * 40), uint8_t(y * 60), uint8_t(x + y), uint8_t(255 - x)}; }
    static std::vector<int16_t> WavSamples() { return {0, 1000, -1000, 32767, -32768, 12, -12, 7}; }
    static std::string Text() { return "id,name\n1,caf\xC3\xA9\n"; }
    static std::string BinaryBytes() { return std::string("\0\x01\xFF\0zz", 6); }
    static std::string TemplateJson() { return R"({"root":{"name":"Panel","children":[1,2,3]}})"; }
    static Sprite::Description SpriteDesc() {
        Sprite::Description d;
        d.texture = "atlas";
        d.hasRect = true;
        d.rect = {1, 1, 4, 3};
        d.pivot = {0.25f, 1.f};
        d.border = {1, 0, 1, 2};
        d.pixelsPerUnit = 50;
        return d;
    }

    static BundleWriter Writer() {
        BundleWriter w;
        w.Add("table", AssetType::TextAsset, Text());
        w.Add("atlas", AssetType::Texture, MakePng(kTexW, kTexH, TexPixel));
        w.Add("button", AssetType::Sprite, Sprite::DescriptionToJson(SpriteDesc()));
        w.Add("click", AssetType::AudioClip, MakeWav(2, 22050, WavSamples()));
        w.Add("panel", AssetType::Template, TemplateJson());
        w.Add("face", AssetType::Font, MakeFontBytes("ttcf"));
        w.Add("AssetBundleManifest", AssetType::Manifest, std::string(R"({"bundles":["gamedatas","textures"]})"));
        w.Add("blob", AssetType::Binary, BinaryBytes());
        w.Add("empty", AssetType::TextAsset, std::string());
        return w;
    }
};

}  // namespace engine::test
