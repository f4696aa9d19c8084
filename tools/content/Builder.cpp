/*
 * Turns a content folder into five asset bundles plus a manifest bundle. Run drives one Build
 * object through fixed steps: tables, pictures, sounds and the others folder fill per-bundle entry
 * lists and sets of known names, then the templates are validated against those names, pictures
 * are trimmed, and Write puts the bundles on disk. Problems are gathered in one shared error list
 * instead of stopping at the first, and no bundle is written while that list holds anything.
 * Rendered SVGs and sounds are kept in a cache whose file names are SHA-256 hashes of their
 * inputs. The slow work runs on several threads, where a worker changes just its own item and
 * leaves reporting to the main thread.
 */
#include "tools/content/Builder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <sstream>
#include <thread>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include "engine/assets/Assets.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/audio/AudioClip.h"
#include "engine/templates/Template.h"
#include "tools/content/Synth.h"

// The environment handed on to spawned programs, so they run with the same PATH and settings as
// this tool.
extern char** environ;

namespace content {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Bumped when the cached files' meaning changes, so old caches are not trusted.
constexpr const char* kCacheFormat = "quelt-content-cache-1";
// Largest "scale" a picture's sidecar may ask for; the limit itself is allowed, so 16 passes and
// 16.5 is an error.
constexpr double kMaxScale = 16;

// ---- SHA-256 ---------------------------------------------------------------------------------

class Sha256 {
public:
    // Takes input in pieces of any size and gives the same digest as one call with the joined
    // bytes. With 60 bytes waiting in the block and 10 new ones, 4 complete the block, which is
    // compressed, and the other 6 start the next one. A size of 0 touches nothing.
    void Update(const void* data, size_t size) {
        auto* p = static_cast<const uint8_t*>(data);
        m_Length += size;
        while (size > 0) {
            size_t n = std::min(size, 64 - m_Fill);
            std::memcpy(m_Block + m_Fill, p, n);
            m_Fill += n, p += n, size -= n;
            if (m_Fill == 64) Compress(), m_Fill = 0;
        }
    }
    // Finishes the hash, so call it once and last: the padding goes through Update and changes the
    // state. The padding is a 0x80 byte, zeros until 56 bytes of a block are filled, then the
    // message length in 8 bytes.
    std::string HexDigest() {
        // Read before padding, since Update also counts the padding bytes in m_Length. A 3-byte
        // message must record 24 bits here.
        uint64_t bits = m_Length * 8;
        uint8_t pad = 0x80;
        Update(&pad, 1);
        // After a 3-byte message and the 0x80 byte m_Fill is 4, so 52 zeros follow. If it already
        // stands at 61, 3 zeros close that block and 56 more start another, leaving room for the
        // length in both cases.
        uint8_t zero = 0;
        while (m_Fill != 56) Update(&zero, 1);
        uint8_t len[8];
        // The length is stored most significant byte first, as SHA-256 requires.
        for (int i = 0; i < 8; ++i) len[i] = uint8_t(bits >> (56 - 8 * i));
        Update(len, 8);
        static const char* kHex = "0123456789abcdef";
        std::string out;
        // Eight words of eight hex digits, highest digit first, give 64 lower-case characters,
        // which serve directly as cache file names.
        for (uint32_t h : m_H)
            for (int s = 28; s >= 0; s -= 4) out.push_back(kHex[(h >> s) & 15]);
        return out;
    }

private:
    // Rotates right. n must lie between 1 and 31, because a shift by 32 is undefined for a 32-bit
    // value.
    static uint32_t Rot(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
    // Mixes one full 64-byte block into m_H. The caller makes sure the block is full and resets
    // m_Fill afterwards. The additions rely on unsigned 32-bit wrap-around.
    void Compress() {
        static const uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        uint32_t w[64];
        // Words are assembled byte by byte in big-endian order, so the digest doesn't depend on
        // the machine's byte order.
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(m_Block[4 * i]) << 24 | uint32_t(m_Block[4 * i + 1]) << 16 |
                   uint32_t(m_Block[4 * i + 2]) << 8 | uint32_t(m_Block[4 * i + 3]);
        // Stretches the 16 words of the block to 64; a word depends on those 2, 7, 15 and 16
        // places before it, so they must be computed in rising order.
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = Rot(w[i - 15], 7) ^ Rot(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = Rot(w[i - 2], 17) ^ Rot(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = m_H[0], b = m_H[1], c = m_H[2], d = m_H[3], e = m_H[4], f = m_H[5], g = m_H[6], h = m_H[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t t1 = h + (Rot(e, 6) ^ Rot(e, 11) ^ Rot(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            uint32_t t2 = (Rot(a, 2) ^ Rot(a, 13) ^ Rot(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The shift runs from h down to a, so that a variable is read before it is
            // overwritten; reversing the order would spread one value through them.
            h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        // The result is added to the earlier state, not stored over it, which chains a block to
        // those before it.
        m_H[0] += a, m_H[1] += b, m_H[2] += c, m_H[3] += d, m_H[4] += e, m_H[5] += f, m_H[6] += g, m_H[7] += h;
    }
    // Initial state fixed by the SHA-256 standard. HexDigest doesn't restore it, so a new message
    // needs a new object.
    uint32_t m_H[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t m_Block[64] = {};
    // Bytes waiting in m_Block. It is below 64 whenever Update returns, which keeps the copy
    // length in Update above zero.
    size_t m_Fill = 0;
    uint64_t m_Length = 0;
};

// ---- files -----------------------------------------------------------------------------------

bool ReadFile(const fs::path& path, std::string& out) {
    // Binary mode keeps the bytes exactly as stored, which matters for PNG data and for hashing.
    // An empty file counts as read and gives an empty string; a file that can't be opened leaves
    // `out` as it was.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

// Writes to a temporary file beside the target and then renames it, so a reader of `path` meets
// the old file or the new one, not one half written. Both names share a folder because a rename
// can't cross file systems.
bool WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    static std::atomic<unsigned> counter{0};
    fs::path tmp = path;
    // The process id keeps two running builds apart and the counter keeps threads of one build
    // apart, even when they store the same target.
    tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    {
        // The inner block closes the stream, and so flushes it, before the rename makes the file
        // visible under its final name.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

// One file found by ListFiles. `path` is for opening, `display` for messages, and `stem` becomes
// the asset name, so files in different folders with equal stems compete for one name.
struct SourceFile {
    fs::path path;
    std::string rel;      // "templates/ui/UIRoot.json", '/' separated
    std::string display;  // "content/templates/ui/UIRoot.json", for messages
    std::string stem;
    std::string ext;      // lower case, with the dot
};

// The cast is needed because tolower is undefined for negative values, which bytes above 127
// become where char is signed.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every regular file under `dir`, sorted by relative path so the output never depends on the order
// the file system lists them in. Hidden files and folders (editor backups, .DS_Store) and Markdown
// notes are left out.
std::vector<SourceFile> ListFiles(const fs::path& contentDir, const std::string& label, const std::string& sub) {
    std::vector<SourceFile> out;
    fs::path dir = contentDir / sub;
    std::error_code ec;
    // A missing subfolder is not an error: content without, say, a "sounds" folder just gives an
    // empty list.
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::follow_directory_symlink, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Skipping a hidden folder's own entry is not enough, as the iterator would still go down
        // into it; recursion is switched off for it first.
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        if (Lower(it->path().extension().string()) == ".md") continue;  // notes for the people writing content
        SourceFile f;
        f.path = it->path();
        f.rel = fs::relative(it->path(), contentDir).generic_string();
        f.display = label + "/" + f.rel;
        f.stem = it->path().stem().string();
        f.ext = Lower(it->path().extension().string());
        out.push_back(std::move(f));
    }
    std::sort(out.begin(), out.end(), [](const SourceFile& a, const SourceFile& b) { return a.rel < b.rel; });
    return out;
}

// Name of the content folder as used at the start of messages. For "game/content/" the trailing
// slash leaves an empty file name, so the parent path supplies "content". A path without any name,
// such as "/", falls back to "content".
std::string ContentLabel(const fs::path& contentDir) {
    fs::path p = contentDir.lexically_normal();
    std::string name = p.filename().string();
    if (name.empty()) name = p.parent_path().filename().string();
    return name.empty() ? "content" : name;
}

// ---- running a program -----------------------------------------------------------------------

// Runs `argv` directly (no shell), with its standard output and error read into `output`.
// Returns the exit status, or -1 when the program could not be started.
int RunProgram(const std::vector<std::string>& argv, std::string& output) {
    int pipeFds[2];
    // Close-on-exec keeps the original pipe ends out of this child and of others started by
    // parallel workers. An inherited write end would hold the pipe open and delay the end of file
    // the read loop waits for. The copies made by dup2 don't carry the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        output = std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    // With /dev/null as input, a program that tries to read from standard input gets end of file
    // instead of hanging the build.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    // The pointers refer to the strings in `argv`, which stays alive through the spawn. The list
    // must end in a null pointer, and `argv` must have at least one element.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // A name with a slash is run as that path; a bare name such as "rsvg-convert" is searched for
    // in PATH.
    int rc = argv[0].find('/') != std::string::npos
                 ? posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ)
                 : posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    // The parent's write end is closed next, before any reading: while it is open, read would
    // never report end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        output = std::strerror(rc);
        return -1;
    }
    output.clear();
    char buf[4096];
    // The output is drained before waiting for the exit. In the other order, a child that fills
    // the pipe would block on its write while the parent blocks on the child. A read interrupted
    // by a signal is tried again.
    for (;;) {
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n > 0) output.append(buf, size_t(n));
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // glibc's posix_spawn reports a missing program as exit status 127 from the child.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Death by a signal is reported as a shell does it: signal 9 gives 137. That keeps it apart
    // from the -1 of a failed start.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Shortens program output to one line for messages and for the version text in cache keys. Text
// without a newline is taken whole, and a trailing carriage return or spaces are cut.
std::string FirstLine(const std::string& s) {
    std::string line = s.substr(0, s.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// Runs fn(i) for i in [0, n) on `jobs` threads; each call writes only its own slot.
template <class F>
void ParallelFor(size_t n, int jobs, F fn) {
    // A job count of 0 or less means one thread per hardware thread, and the inner max covers
    // systems that report 0. There are never more workers than items, so n = 0 ends in the serial
    // branch and does nothing.
    size_t workers = std::min<size_t>(n, size_t(jobs > 0 ? jobs : std::max(1u, std::thread::hardware_concurrency())));
    if (workers <= 1) {
        for (size_t i = 0; i < n; ++i) fn(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (size_t w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            // Workers draw the next index from a shared counter, so a slow item holds up one
            // thread and not a fixed share of the work. At the end a worker draws an index of n or
            // more and stops. `fn` must not throw here, since an exception leaving a thread ends
            // the process.
            for (size_t i; (i = next++) < n;) fn(i);
        });
    // Joining before return lets the caller read the results without a lock.
    for (auto& t : pool) t.join();
}

// ---- checks on cached and produced files -----------------------------------------------------

bool PngSize(std::string_view png, int& w, int& h) {
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. That makes the reads at offsets 16 and 20 stay inside the buffer.
    if (png.size() < 33 || std::memcmp(png.data(), kSig, 8) != 0 || png.substr(12, 4) != "IHDR") return false;
    auto be = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    // Compared while still unsigned: a huge value would turn negative as an int and slip under the
    // upper limit.
    uint32_t uw = be(16), uh = be(20);
    if (uw == 0 || uh == 0 || uw > uint32_t(engine::Texture2D::kMaxSize) || uh > uint32_t(engine::Texture2D::kMaxSize))
        return false;
    w = int(uw), h = int(uh);
    return true;
}

// A quick test that a cached file is a WAV at all; 44 bytes is the size of the usual header. An
// empty or cut-off header fails it, and the sound is rendered again.
bool LooksLikeWav(std::string_view wav) {
    return wav.size() >= 44 && wav.substr(0, 4) == "RIFF" && wav.substr(8, 4) == "WAVE";
}

// 17 significant digits tell any two doubles apart, so different scales give different cache keys.
// Whole numbers stay short: 16 prints as "16".
std::string FormatNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// ---- the build -------------------------------------------------------------------------------

struct Picture {
    SourceFile file;
    bool svg = false;
    double scale = 1;
    // Multiplied by `scale` in AddPictures, so a sidecar's border stays valid when its scale is
    // changed.
    std::array<float, 4> border{};  // left, bottom, right, top at scale 1
    float pivot[2] = {0.5f, 0.5f};
    std::string key;  // cache key (SVGs)
    std::string png;
    int width = 0, height = 0;
    std::string error;
    bool cached = false;
};

// A sound recipe and its rendered WAV. One worker in Sounds fills it, and the main thread reads it
// after the join.
struct Sound {
    SourceFile file;
    std::string recipe;
    std::string key;
    std::string wav;
    std::string error;
    bool cached = false;
};

// One asset waiting to be written into a bundle.
struct Entry {
    std::string name;
    engine::AssetType type;
    std::string bytes;
    std::string source;  // display path, for duplicate-name messages
};

// State of a single build. The steps depend on what earlier ones left in the members, so they are
// meant to be called through Run, once per object.
class Build {
public:
    explicit Build(const BuildOptions& o) : m_O(o), m_Label(ContentLabel(o.contentDir)) {}

    BuildResult Run();

private:
    // Records a problem without stopping, so one run can report many. The list has no lock: call
    // this from the main thread, not inside ParallelFor.
    void Error(const std::string& where, const std::string& what) { m_R.errors.push_back(where + ": " + what); }

    // Adds to a bundle's list, refusing a name the bundle already has.
    void Add(std::vector<Entry>& bundle, std::map<std::string, std::string>& names, Entry e) {
        auto [it, fresh] = names.emplace(e.name, e.source);
        if (!fresh) {
            Error(e.source, "asset name \"" + e.name + "\" is already used by " + it->second);
            return;
        }
        bundle.push_back(std::move(e));
    }

    void Tables();
    bool CheckRows(const SourceFile& f, const json& doc, bool language, std::map<std::string, std::string>& keys);
    bool ReadJson(const SourceFile& f, std::string& text, json& doc);
    void CollectPictures(const std::string& sub, std::vector<Picture>& out, std::vector<SourceFile>* rest);
    bool ReadSidecar(const SourceFile& sidecar, Picture& p);
    void Rasterise(std::vector<Picture*>& pictures);
    void AddPictures(std::vector<Picture>& pictures, std::vector<Entry>& bundle, std::map<std::string, std::string>& names);
    void TrimPictures();
    void Sounds();
    void Others(std::vector<Picture>& pictures, const std::vector<SourceFile>& rest);
    void TemplatesBundle();
    bool Write();

    // A reference, not a copy: the options must outlive this object.
    const BuildOptions& m_O;
    std::string m_Label;
    BuildResult m_R;
    std::string m_RsvgVersion;

    // Entries per bundle, in the order they will be added. The maps below hold name and source for
    // the same lists, which is how Add finds duplicates.
    std::vector<Entry> m_Gamedatas, m_Textures, m_Prefabs, m_Sounds, m_Others;
    std::map<std::string, std::string> m_GamedataNames, m_TextureNames, m_PrefabNames, m_SoundNames, m_OtherNames;

    // What templates may name, by the field's asset type.
    std::set<std::string> m_SpriteNames, m_TexNames, m_ClipNames, m_TextNames;
    // Lets a template that names a sprite lead to the texture behind it, for the decode-ahead
    // list.
    std::map<std::string, std::string> m_SpriteTexture;  // each picture's sprite -> its texture
    // Textures templates name themselves (raw images, paint effects): their pixels are read as
    // they are, so they are never trimmed.
    std::set<std::string> m_TexturesNamed;
    // Each picture's texture and sprite entries, for trimming once the templates have been read.
    struct PictureEntries {
        // Positions are stored, not pointers to entries, because the lists grow and would move
        // them. Entries may be appended after this is recorded, but not inserted earlier, removed
        // or sorted.
        std::vector<Entry>* bundle;
        size_t texture, sprite;
    };
    std::vector<PictureEntries> m_PictureEntries;
};

// ---- tables

// Checks the rows of one table file; `keys` spans every file of one table (key -> where first seen).
bool Build::CheckRows(const SourceFile& f, const json& doc, bool language, std::map<std::string, std::string>& keys) {
    // Presence is tested before indexing, since operator[] on a const json object requires that
    // the key exists.
    if (!doc.is_object() || !doc.contains("Datas") || !doc["Datas"].is_array()) {
        Error(f.display, "root must be an object with a \"Datas\" array");
        return false;
    }
    // Success is judged by whether the error count grew, so the loop can go on after a bad row and
    // still report the later ones.
    size_t before = m_R.errors.size();
    const json& rows = doc["Datas"];
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string at = "Datas[" + std::to_string(i) + "]";
        const json& row = rows[i];
        if (!row.is_object() || !row.contains("Data") || !row["Data"].is_array()) {
            Error(f.display, at + ": a row must be an object with a \"Data\" array");
            continue;
        }
        const json& data = row["Data"];
        // Must come before any get<std::string>(), which throws on other types. An empty array
        // passes this test and is caught by the next one.
        bool strings = std::all_of(data.begin(), data.end(), [](const json& v) { return v.is_string(); });
        if (!strings) {
            Error(f.display, at + ".Data: every value must be a string");
            continue;
        }
        if (data.empty() || data[0].get<std::string>().empty()) {
            Error(f.display, at + ".Data[0]: the key is missing");
            continue;
        }
        std::string key = data[0].get<std::string>();
        // The place is stored with the key, so that a repeat can point to its first use, such as
        // "content/tables/Items.json Datas[3]".
        auto [it, fresh] = keys.emplace(key, f.display + " " + at);
        if (!fresh) Error(f.display, at + ".Data[0]: duplicate key \"" + key + "\" (first in " + it->second + ")");
        if (language) {
            // The column count is checked first; the loop after it then reports each empty text on
            // its own, so three missing translations give three messages.
            if (data.size() != 8) {
                Error(f.display, at + ": \"" + key + "\" has " + std::to_string(data.size()) +
                                     " entries, a language row has 8 (id and 7 languages)");
                continue;
            }
            for (size_t c = 1; c < data.size(); ++c)
                if (data[c].get<std::string>().empty())
                    Error(f.display, at + ".Data[" + std::to_string(c) + "]: \"" + key + "\" has no text");
        }
    }
    return m_R.errors.size() == before;
}

// Loads one table file. False means the caller must skip it; the warning or error has already been
// recorded. `text` keeps the file as read, because plain tables are stored from it.
bool Build::ReadJson(const SourceFile& f, std::string& text, json& doc) {
    if (f.ext != ".json") {
        m_R.warnings.push_back(f.display + ": not a .json table, left out");
        return false;
    }
    if (!ReadFile(f.path, text)) {
        Error(f.display, "cannot read the file");
        return false;
    }
    // With the last argument false, a syntax error gives a "discarded" value instead of an
    // exception.
    doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        Error(f.display, "not valid JSON");
        return false;
    }
    return true;
}

// Fills the gamedatas bundle. The asset name is "GameData_" plus the stem without its folder, so
// two tables with the same stem in different subfolders are reported as duplicates by Add.
void Build::Tables() {
    for (const SourceFile& f : ListFiles(m_O.contentDir, m_Label, "tables")) {
        std::string text;
        json doc;
        if (!ReadJson(f, text, doc)) continue;
        // A new map per file: keys must be unique inside a table, while two tables may use the
        // same key.
        std::map<std::string, std::string> keys;
        if (!CheckRows(f, doc, f.stem == "Language", keys)) continue;
        Add(m_Gamedatas, m_GamedataNames, {"GameData_" + f.stem, engine::AssetType::TextAsset, text, f.display});
        m_TextNames.insert("GameData_" + f.stem);
    }
    // content/language/*.json: the rows of the one language table, split by topic; merged in
    // file order into "GameData_Language", ids unique across the files.
    std::vector<SourceFile> parts = ListFiles(m_O.contentDir, m_Label, "language");
    if (parts.empty()) return;
    json merged = {{"Datas", json::array()}};
    // Shared by the language files, unlike the map above, so an id repeated in another topic file
    // is an error.
    std::map<std::string, std::string> keys;
    bool ok = true;
    for (const SourceFile& f : parts) {
        std::string text;
        json doc;
        if (!ReadJson(f, text, doc) || !CheckRows(f, doc, true, keys)) {
            ok = false;
            continue;
        }
        for (auto& row : doc["Datas"]) merged["Datas"].push_back(row);
    }
    if (!ok) return;
    // The merged table has no single source file, so the folder stands as its source. A
    // "Language.json" among the tables claims the same asset name and is reported as a duplicate.
    Add(m_Gamedatas, m_GamedataNames,
        {"GameData_Language", engine::AssetType::TextAsset, merged.dump(), m_Label + "/language"});
    m_TextNames.insert("GameData_Language");
}

// ---- pictures

bool Build::ReadSidecar(const SourceFile& sidecar, Picture& p) {
    std::string text;
    if (!ReadFile(sidecar.path, text)) {
        Error(sidecar.display, "cannot read the file");
        return false;
    }
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Error(sidecar.display, "a picture's settings must be a JSON object");
        return false;
    }
    bool ok = true;
    for (auto& [k, v] : doc.items()) {
        if (k == "scale") {
            // Type is tested before value, since get<double>() throws on a non-number.
            if (!v.is_number() || !(v.get<double>() > 0) || v.get<double>() > kMaxScale) {
                Error(sidecar.display, "scale: must be a number above 0 and at most " + FormatNumber(kMaxScale));
                ok = false;
            } else if (!p.svg) {
                Error(sidecar.display, "scale: only SVG pictures can be scaled");
                ok = false;
            } else {
                p.scale = v.get<double>();
            }
        } else if (k == "border") {
            bool good = v.is_array() && v.size() == 4 &&
                        std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number() && n.get<double>() >= 0; });
            if (!good) {
                Error(sidecar.display, "border: must be [left, bottom, right, top], numbers of at least 0");
                ok = false;
            } else {
                for (size_t i = 0; i < 4; ++i) p.border[i] = v[i].get<float>();
            }
        } else if (k == "pivot") {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
                Error(sidecar.display, "pivot: must be [x, y]");
                ok = false;
            } else {
                p.pivot[0] = v[0].get<float>(), p.pivot[1] = v[1].get<float>();
            }
        } else {
            Error(sidecar.display, "unknown key \"" + k + "\" (scale, border, pivot)");
            ok = false;
        }
    }
    return ok;
}

// Pictures under `sub`, with their sidecars. Files that are neither pictures nor sidecars go to
// `rest` when given (the others bundle takes anything), else they are reported.
void Build::CollectPictures(const std::string& sub, std::vector<Picture>& out, std::vector<SourceFile>* rest) {
    std::vector<SourceFile> files = ListFiles(m_O.contentDir, m_Label, sub);
    // Folder plus stem, so "art/ui/button.json" belongs to "art/ui/button.svg" and not to a button
    // in another folder.
    auto keyOf = [](const SourceFile& f) { return (f.path.parent_path() / f.stem).generic_string(); };
    std::map<std::string, const SourceFile*> sidecars;
    std::set<std::string> pictures;
    // A first pass indexes the files, because a sidecar can come before its picture in sorted
    // order: "button.json" sorts before "button.svg". The stored pointers refer into `files`,
    // which must not change afterwards.
    for (const SourceFile& f : files) {
        if (f.ext == ".svg" || f.ext == ".png") pictures.insert(keyOf(f));
        if (f.ext == ".json") sidecars[keyOf(f)] = &f;
    }
    for (const SourceFile& f : files) {
        if (f.ext == ".svg" || f.ext == ".png") {
            Picture p;
            p.file = f;
            p.svg = f.ext == ".svg";
            auto sc = sidecars.find(keyOf(f));
            // Bad settings drop the picture; ReadSidecar has already recorded why.
            if (sc != sidecars.end() && !ReadSidecar(*sc->second, p)) continue;
            out.push_back(std::move(p));
        } else if (f.ext == ".json" && pictures.count(keyOf(f))) {
            continue;  // a sidecar, read with its picture
        } else if (rest) {
            rest->push_back(f);
        } else if (f.ext == ".json") {
            Error(f.display, "picture settings without a picture named \"" + f.stem + "\" beside them");
        } else {
            m_R.warnings.push_back(f.display + ": not a picture (.svg or .png), left out");
        }
    }
}

// Fills png, width and height for the pictures, or their error. PNG files are taken as they are;
// SVGs come from the cache or from a run of rsvg-convert.
void Build::Rasterise(std::vector<Picture*>& pictures) {
    // The converter is needed just for SVGs, so content with PNGs alone builds without it
    // installed.
    bool anySvg = std::any_of(pictures.begin(), pictures.end(), [](const Picture* p) { return p->svg; });
    if (anySvg) {
        std::string out;
        int rc = RunProgram({m_O.rsvgConvert, "--version"}, out);
        // Asked once before the threads start, so a missing program gives one message instead of
        // one per picture. After the return the pictures have no PNG data, and AddPictures skips
        // them.
        if (rc != 0) {
            Error(m_O.rsvgConvert, rc == -1 || rc == 127
                                       ? "cannot run it (" + FirstLine(out) + "); install librsvg2-bin"
                                       : "--version failed: " + FirstLine(out));
            return;
        }
        m_RsvgVersion = FirstLine(out);
    }
    fs::path pngCache = m_O.cacheDir / "png";
    std::mutex counts;
    // Workers write to their own Picture and put failures in p.error; the shared result is updated
    // after the join.
    ParallelFor(pictures.size(), m_O.jobs, [&](size_t i) {
        Picture& p = *pictures[i];
        std::string source;
        if (!ReadFile(p.file.path, source)) {
            p.error = "cannot read the file";
            return;
        }
        if (!p.svg) {
            p.png = std::move(source);
            if (!PngSize(p.png, p.width, p.height)) p.error = "not a PNG file of a usable size";
            return;
        }
        Sha256 h;
        // Everything that decides the pixels goes into the key: cache format, kind, converter
        // version, tool version, scale and, below, the source. A change in one of them gives a new
        // file name, so stale files are not found and nothing has to be deleted.
        std::string settings = std::string(kCacheFormat) + "\nsvg\n" + m_RsvgVersion + "\n" + m_O.toolVersion +
                               "\nscale " + FormatNumber(p.scale) + "\n";
        h.Update(settings.data(), settings.size());
        h.Update(source.data(), source.size());
        p.key = h.HexDigest();
        fs::path cached = pngCache / (p.key + ".png");
        // A cached file is checked as well as read. One that is damaged falls through to a new
        // render, which replaces it.
        if (ReadFile(cached, p.png) && PngSize(p.png, p.width, p.height)) {
            p.cached = true;
            return;
        }
        static std::atomic<unsigned> counter{0};
        std::error_code ec;
        fs::create_directories(pngCache, ec);
        // Two pictures with equal content and scale share a key and may render at the same moment.
        // Separate temporary names keep them from writing into one file, and whichever rename
        // comes last leaves the same picture.
        fs::path tmp = pngCache / (p.key + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".png");
        std::vector<std::string> argv = {m_O.rsvgConvert, "--format", "png", "--output", tmp.string()};
        if (p.scale != 1) argv.insert(argv.end(), {"--zoom", FormatNumber(p.scale)});
        argv.push_back(p.file.path.string());
        std::string out;
        int rc = RunProgram(argv, out);
        if (rc != 0) {
            fs::remove(tmp, ec);
            p.error = "rsvg-convert failed" + (FirstLine(out).empty() ? std::string() : ": " + FirstLine(out));
            return;
        }
        // An exit status of 0 is not taken as proof of a picture: the file must exist, start like
        // a PNG and fit the size limit.
        if (!ReadFile(tmp, p.png) || !PngSize(p.png, p.width, p.height)) {
            fs::remove(tmp, ec);
            p.error = "rsvg-convert gave no usable PNG (is the picture larger than " +
                      std::to_string(engine::Texture2D::kMaxSize) + " pixels a side?)";
            return;
        }
        fs::rename(tmp, cached, ec);
        if (ec) fs::remove(tmp, ec);  // the cache is an optimisation: a failed store costs only time
    });
    // Reported here in list order, so messages come out in the same order however the threads ran.
    // PNG sources count neither as reused nor as made.
    for (Picture* p : pictures) {
        if (!p->error.empty()) Error(p->file.display, p->error);
        if (p->svg && p->error.empty()) (p->cached ? m_R.cacheHits : m_R.cacheMisses)++;
    }
}

// Turns a picture into two entries: "logo.svg" gives the texture "logo_tex" and the sprite "logo"
// that refers to it. Pictures without PNG data are passed over, as their problem is already
// recorded.
void Build::AddPictures(std::vector<Picture>& pictures, std::vector<Entry>& bundle,
                        std::map<std::string, std::string>& names) {
    for (Picture& p : pictures) {
        if (!p.error.empty() || p.png.empty()) continue;
        float s = float(p.scale);
        engine::Sprite::Description d;
        d.texture = p.file.stem + "_tex";
        d.pivot = {p.pivot[0], p.pivot[1]};
        // The border is given at scale 1 while the PNG is already scaled: a border of 10 at scale
        // 2 becomes 20 pixels. The check below compares it with the scaled size, and a border that
        // exactly fills the picture is accepted.
        d.border = {p.border[0] * s, p.border[1] * s, p.border[2] * s, p.border[3] * s};
        if (d.border.left + d.border.right > float(p.width) || d.border.bottom + d.border.top > float(p.height)) {
            Error(p.file.display, "the border is larger than the picture (" + std::to_string(p.width) + " x " +
                                      std::to_string(p.height) + " pixels)");
            continue;
        }
        const size_t before = bundle.size();
        Add(bundle, names, {d.texture, engine::AssetType::Texture, std::move(p.png), p.file.display});
        Add(bundle, names, {p.file.stem, engine::AssetType::Sprite, engine::Sprite::DescriptionToJson(d), p.file.display});
        // Recorded just when both entries went in; otherwise one of the two positions would point
        // at something else. With 6 entries before, the texture is at 6 and the sprite at 7.
        if (bundle.size() == before + 2) m_PictureEntries.push_back({&bundle, before, before + 1});
        // Names are noted even if Add refused a duplicate. The build fails anyway, and templates
        // using the name don't add misleading messages about a missing asset.
        m_TexNames.insert(d.texture);
        m_SpriteNames.insert(p.file.stem);
        m_SpriteTexture[p.file.stem] = d.texture;
    }
}

// Cuts each picture down to its visible pixels plus one transparent pixel all round (so that
// filtering at the edges samples what it sampled before) and records the cut margins in the
// sprite, which still lays out and draws the whole picture: the screen shows the same pixels while
// the decoded texture is smaller. Sliced pictures, textures templates name directly and pictures
// that would shrink by less than a tenth are kept whole.
void Build::TrimPictures() {
    // A worker changes one texture and sprite pair that no other worker touches, and
    // m_TexturesNamed is just read, so no lock is needed.
    ParallelFor(m_PictureEntries.size(), m_O.jobs, [&](size_t i) {
        Entry& tex = (*m_PictureEntries[i].bundle)[m_PictureEntries[i].texture];
        Entry& sprite = (*m_PictureEntries[i].bundle)[m_PictureEntries[i].sprite];
        if (m_TexturesNamed.count(tex.name)) return;
        engine::Sprite::Description d;
        std::string error;
        if (!engine::Sprite::ParseDescription(sprite.bytes, d, error) || d.hasRect || !d.border.IsZero()) return;
        auto image = engine::Texture2D::FromPng(
            std::span(reinterpret_cast<const uint8_t*>(tex.bytes.data()), tex.bytes.size()), tex.name, &error);
        if (!image) return;  // the bundle's own check reports it
        const int w = image->Width(), h = image->Height();
        const auto& px = image->GetPixels32();
        // The box starts inside out, so the first visible pixel sets all four sides. x1 and y1 lie
        // one past the last visible pixel. A box still inverted after the loop means a fully
        // transparent picture.
        int x0 = w, y0 = h, x1 = 0, y1 = 0;  // visible pixels, rows from the top
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px[size_t(y) * size_t(w) + size_t(x)].a != 0) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                }
        if (x1 <= x0 || y1 <= y0) return;  // nothing visible: left whole, the rare case is not worth a rule
        // Clamped to the image, so a side where visible pixels touch the edge gets no margin.
        x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1), x1 = std::min(w, x1 + 1), y1 = std::min(h, y1 + 1);
        const int tw = x1 - x0, th = y1 - y0;
        // Compares areas in whole numbers. For a 100 x 100 picture, 91 x 100 gives 91000 against
        // 90000 and is kept whole, while 90 x 100 gives equality and is cut. 64 bits keep the
        // products from overflowing.
        if (int64_t(tw) * th * 10 > int64_t(w) * h * 9) return;
        std::vector<engine::Color32> cut(size_t(tw) * size_t(th));
        for (int y = 0; y < th; ++y)
            std::copy_n(px.begin() + ptrdiff_t(size_t(y0 + y) * size_t(w) + size_t(x0)), tw,
                        cut.begin() + ptrdiff_t(size_t(y) * size_t(tw)));
        std::string png;
        auto sink = [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size));
        };
        // Four bytes per pixel, with rows tightly packed. If encoding fails, both entries are
        // still untouched and the whole picture is used.
        if (!stbi_write_png_to_func(sink, &png, tw, th, 4, cut.data(), tw * 4) || png.empty()) return;
        // Order is left, bottom, right, top, and rows count from the top, so the bottom margin is
        // h - y1. In a 100 x 80 picture with visible columns 20 to 59 and rows 10 to 29, the box
        // is 19..61 by 9..31, the cut picture is 42 x 22, and the trim is 19, 49, 39, 9.
        d.trim = {float(x0), float(h - y1), float(w - x1), float(y0)};
        // Both entries change together, after the last early return: a cut texture with an
        // untrimmed sprite would be drawn in the wrong place and size.
        tex.bytes = std::move(png);
        sprite.bytes = engine::Sprite::DescriptionToJson(d);
    });
}

// ---- sounds

void Build::Sounds() {
    std::vector<Sound> sounds;
    for (const SourceFile& f : ListFiles(m_O.contentDir, m_Label, "sounds")) {
        if (f.ext != ".sfx") {
            m_R.warnings.push_back(f.display + ": not a .sfx recipe, left out");
            continue;
        }
        sounds.push_back({f, {}, {}, {}, {}, false});
    }
    fs::path wavCache = m_O.cacheDir / "wav";
    // Same pattern as the pictures: hash the inputs, try the cache, otherwise render. RenderRecipe
    // runs on several threads at once, so it must not depend on shared changing state.
    ParallelFor(sounds.size(), m_O.jobs, [&](size_t i) {
        Sound& s = sounds[i];
        if (!ReadFile(s.file.path, s.recipe)) {
            s.error = "cannot read the file";
            return;
        }
        Sha256 h;
        // The kind "sfx" separates these keys from those of pictures. The tool version stands for
        // the synthesiser, so changing how sounds are rendered needs a new version for cached
        // files to be replaced.
        std::string settings = std::string(kCacheFormat) + "\nsfx\n" + m_O.toolVersion + "\n";
        h.Update(settings.data(), settings.size());
        h.Update(s.recipe.data(), s.recipe.size());
        s.key = h.HexDigest();
        fs::path cached = wavCache / (s.key + ".wav");
        if (ReadFile(cached, s.wav) && LooksLikeWav(s.wav)) {
            s.cached = true;
            return;
        }
        SynthResult r = RenderRecipe(s.recipe);
        if (!r.ok) {
            s.error = r.error;
            return;
        }
        if (r.samples.empty()) {
            s.error = "the recipe makes no sound (length 0)";
            return;
        }
        std::vector<uint8_t> wav = EncodeWav(r.samples, r.rate);
        s.wav.assign(wav.begin(), wav.end());
        WriteFileAtomic(cached, s.wav);  // a failed store costs only time next build
    });
    // Back on the main thread and in file order. A failed sound is reported and gets no entry, and
    // its name is not offered to templates.
    for (Sound& s : sounds) {
        if (!s.error.empty()) {
            Error(s.file.display, s.error);
            continue;
        }
        (s.cached ? m_R.cacheHits : m_R.cacheMisses)++;
        m_ClipNames.insert(s.file.stem);
        Add(m_Sounds, m_SoundNames, {s.file.stem, engine::AssetType::AudioClip, std::move(s.wav), s.file.display});
    }
}

// ---- others

void Build::Others(std::vector<Picture>& pictures, const std::vector<SourceFile>& rest) {
    // Pictures go through the same path as art but land in the others bundle, so their texture and
    // sprite names must be unique among the loose files there too.
    AddPictures(pictures, m_Others, m_OtherNames);
    for (const SourceFile& f : rest) {
        std::string bytes;
        if (!ReadFile(f.path, bytes)) {
            Error(f.display, "cannot read the file");
            continue;
        }
        if (f.ext == ".json") {
            // Parsed just to check the syntax; the entry keeps the file's original bytes. The name
            // drops the extension, so "a.json" and "a.bin" would collide in Add.
            if (json::parse(bytes, nullptr, false).is_discarded()) {
                Error(f.display, "not valid JSON");
                continue;
            }
            m_TextNames.insert(f.stem);
            Add(m_Others, m_OtherNames, {f.stem, engine::AssetType::TextAsset, std::move(bytes), f.display});
        } else {
            m_TextNames.insert(f.stem);  // binary entries load as text assets
            Add(m_Others, m_OtherNames, {f.stem, engine::AssetType::Binary, std::move(bytes), f.display});
        }
    }
}

// ---- templates

void Build::TemplatesBundle() {
    struct Doc {
        SourceFile file;
        json doc;
    };
    std::vector<Doc> docs;
    std::unordered_map<std::string, size_t> byStem;
    for (const SourceFile& f : ListFiles(m_O.contentDir, m_Label, "templates")) {
        if (f.ext != ".json") {
            m_R.warnings.push_back(f.display + ": not a .json template, left out");
            continue;
        }
        std::string text;
        if (!ReadFile(f.path, text)) {
            Error(f.display, "cannot read the file");
            continue;
        }
        json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded()) {
            Error(f.display, "not valid JSON");
            continue;
        }
        // The index is that of the element pushed below; a duplicate is skipped before the push,
        // so indices and `docs` stay in step. Indices also remain valid when the vector
        // reallocates.
        auto [it, fresh] = byStem.emplace(f.stem, docs.size());
        if (!fresh) {
            Error(f.display, "template name \"" + f.stem + "\" is already used by " + docs[it->second].file.display);
            continue;
        }
        docs.push_back({f, std::move(doc)});
    }

    // The pictures the first window's templates name, for the textures bundle to decode ahead.
    bool firstWindow = false;
    std::set<std::string> decodeAhead;
    // Notes the texture behind a name for decoding ahead. A sprite "logo" leads to "logo_tex". The
    // second lookup limits the list to the textures bundle, since m_TexNames also holds pictures
    // from the others folder.
    auto notePicture = [&](std::type_index type, const std::string& name) {
        std::string texture = name;
        if (type == typeid(engine::Sprite) || type == typeid(engine::Object))
            if (auto it = m_SpriteTexture.find(name); it != m_SpriteTexture.end()) texture = it->second;
        if (m_TexNames.count(texture) && m_TextureNames.count(texture)) decodeAhead.insert(texture);
    };
    engine::TemplateContext ctx;
    // Answers whether a name exists and also records how it is used, so validation has lasting
    // effects: it fills decodeAhead and m_TexturesNamed. TrimPictures relies on the second.
    ctx.assetExists = [this, &byStem, &firstWindow, &notePicture](std::type_index type, const std::string& name) {
        if (firstWindow) notePicture(type, name);
        if (type == typeid(engine::Sprite)) return m_SpriteNames.count(name) > 0;
        // A field of the general Object type can hold a texture too, so naming one there also
        // keeps it from being trimmed.
        if ((type == typeid(engine::Texture2D) || type == typeid(engine::Object)) && m_TexNames.count(name))
            m_TexturesNamed.insert(name);
        if (type == typeid(engine::Texture2D)) return m_TexNames.count(name) > 0;
        if (type == typeid(engine::AudioClip)) return m_ClipNames.count(name) > 0;
        if (type == typeid(engine::TextAsset)) return m_TextNames.count(name) > 0;
        if (type == typeid(engine::TemplateAsset)) return byStem.count(name) > 0;
        if (type == typeid(engine::Object))
            return m_SpriteNames.count(name) || m_TexNames.count(name) || m_ClipNames.count(name) ||
                   m_TextNames.count(name) || byStem.count(name);
        return false;  // fonts come from the system, nothing else is bundled
    };
    // Returns a pointer into `docs`, which must not grow while templates are being validated.
    ctx.findTemplate = [&](const std::string& name) -> const json* {
        auto it = byStem.find(name);
        return it == byStem.end() ? nullptr : &docs[it->second].doc;
    };
    for (const Doc& d : docs) {
        const auto& first = m_O.firstWindowTemplates;
        // Set before Validate, because the assetExists callback reads it by reference to know
        // whose names it is seeing.
        firstWindow = std::find(first.begin(), first.end(), d.file.stem) != first.end();
        std::vector<std::string> problems = engine::Templates::Validate(d.doc, ctx, d.file.display);
        m_R.errors.insert(m_R.errors.end(), problems.begin(), problems.end());
        // A template with problems is left out, but its errors are in the list and stop Write, so
        // a partial prefabs bundle is never written.
        if (problems.empty())
            Add(m_Prefabs, m_PrefabNames, {d.file.stem, engine::AssetType::Template, d.doc.dump(), d.file.display});
    }
    // One name per line, sorted and without repeats because it comes from a set. It is appended
    // after the pictures, so the positions in m_PictureEntries still hold.
    if (!decodeAhead.empty()) {
        std::string list;
        for (const std::string& name : decodeAhead) list += name + "\n";
        Add(m_Textures, m_TextureNames,
            {engine::AssetBundle::kDecodeAheadName, engine::AssetType::TextAsset, std::move(list), "the first window's templates"});
    }
}

// ---- writing

bool Build::Write() {
    struct Out {
        const char* name;
        std::vector<Entry>* entries;
    };
    const Out outs[] = {{"gamedatas", &m_Gamedatas}, {"textures", &m_Textures}, {"prefabs", &m_Prefabs},
                        {"sounds", &m_Sounds},       {"others", &m_Others}};
    std::vector<std::pair<std::string, engine::BundleWriter>> writers;
    for (const Out& o : outs) {
        engine::BundleWriter w;
        for (Entry& e : *o.entries)
            if (!w.Add(e.name, e.type, std::string_view(e.bytes))) Error(e.source, "asset name \"" + e.name + "\" is not usable");
        writers.emplace_back(o.name, std::move(w));
    }
    // The manifest lists kBundleNames while the files come from `outs`; the two must name the same
    // bundles, or a reader would look for one that was not made.
    engine::AssetBundleManifest manifest(engine::AssetBundleManifest::kAssetName,
                                         std::vector<std::string>(std::begin(kBundleNames), std::end(kBundleNames)));
    engine::BundleWriter mw;
    mw.Add(engine::AssetBundleManifest::kAssetName, engine::AssetType::Manifest, manifest.ToJson());
    writers.emplace_back(m_O.platform, std::move(mw));
    // The gate for the whole build: errors recorded by any earlier step end here.
    if (!m_R.errors.empty()) return false;

    // The manifest goes last: a reader that finds it finds every bundle it names.
    for (size_t i = 0; i < writers.size(); ++i) {
        const auto& [name, w] = writers[i];
        bool isManifest = i + 1 == writers.size();
        // Passing the platform as the bundle name is what gives the manifest its path without an
        // extension.
        fs::path path = BundlePath(m_O.outDir, m_O.platform, isManifest ? m_O.platform : name);
        if (!w.WriteFile(path)) {
            Error(path.string(), "cannot write the bundle");
            return false;
        }
        std::error_code ec;
        m_R.bundles.push_back({name, path, w.Count(), uint64_t(fs::file_size(path, ec))});
    }
    return true;
}

// Runs the steps in the order their shared state requires. Just the two checks at the start return
// early; later problems are collected and decided on in Write.
BuildResult Build::Run() {
    std::error_code ec;
    if (!fs::is_directory(m_O.contentDir, ec)) {
        Error(m_O.contentDir.string(), "no such content folder");
        return m_R;
    }
    // The platform names both a folder and the manifest file. With a slash it would become several
    // path parts, and a name such as "textures" would give that bundle and the manifest the same
    // path.
    if (m_O.platform.empty() || m_O.platform.find('/') != std::string::npos ||
        std::find(std::begin(kBundleNames), std::end(kBundleNames), m_O.platform) != std::end(kBundleNames)) {
        Error("--platform", "\"" + m_O.platform + "\" cannot name the manifest bundle");
        return m_R;
    }

    Tables();

    // "art" and "textures" share one list and end up in the textures bundle, so names must be
    // unique across both folders.
    std::vector<Picture> art, others;
    std::vector<SourceFile> otherFiles;
    CollectPictures("art", art, nullptr);
    CollectPictures("textures", art, nullptr);
    CollectPictures("others", others, &otherFiles);
    // Pointers let one thread pool serve both lists. They refer into `art` and `others`, so
    // neither vector may grow until Rasterise is done.
    std::vector<Picture*> all;
    for (auto& p : art) all.push_back(&p);
    for (auto& p : others) all.push_back(&p);
    Rasterise(all);
    AddPictures(art, m_Textures, m_TextureNames);

    Sounds();
    Others(others, otherFiles);
    TemplatesBundle();  // last: it checks names against everything above
    TrimPictures();     // after the templates, which say which textures are read whole

    m_R.ok = Write();
    return m_R;
}

}  // namespace

// `options` outlives the temporary Build, which holds a reference to it. The result's `ok` is true
// only if the bundles were written.
BuildResult BuildContent(const BuildOptions& options) { return Build(options).Run(); }

// For platform "Linux", the bundle "Linux" gives "AssetBundles/Linux/Linux" under the streaming
// folder, and "sounds" gives a file there with the bundle extension.
fs::path BundlePath(const fs::path& streamingDir, const std::string& platform, const std::string& bundle) {
    fs::path dir = streamingDir / "AssetBundles" / platform;
    return bundle == platform ? dir / bundle : dir / (bundle + engine::bundle_format::kFileExtension);
}

// Opens RunProgram to other code, with the same rules: no shell, output and errors joined, -1 when
// the program could not be started.
int RunTool(const std::vector<std::string>& argv, std::string& output) { return RunProgram(argv, output); }

// Hash of one buffer as 64 lower-case hex digits. With size 0 the data is not read.
std::string Sha256Hex(const void* data, size_t size) {
    Sha256 h;
    h.Update(data, size);
    return h.HexDigest();
}

}  // namespace content
