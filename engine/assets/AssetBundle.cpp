/*
 * Reads bundle files into memory, has them checked, and turns their entries into cached engine
 * objects on demand. An AssetBundleRequest does the reading and checking on a worker thread, then
 * builds the bundle on the thread that polls it. Loads by name or type end in LoadEntry, which
 * answers from the cache or calls Decode; for a sprite, Decode calls LoadEntry again to get the
 * texture. m_Assets, m_Failed and m_Stamp run parallel to m_Data.entries, so one index serves them
 * all.
 */
#include "engine/assets/AssetBundle.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr size_t kReadChunk = 1024 * 1024;  // between cancel checks and progress reports
constexpr uint64_t kMaxFileSize = uint64_t(1) << 31;  // a bundle is read whole into memory
// Reading is most of the work; the checksums take the rest of the progress bar.
constexpr float kReadShare = 0.8f;

// Copies the entry's bytes, so the string may outlive the bundle data. The entry must belong to
// the same Parsed, since its offset counts from the start of those bytes.
std::string View(const bundle_format::Parsed& d, const bundle_format::Entry& e) {
    return std::string(reinterpret_cast<const char*>(d.bytes.data() + e.offset), size_t(e.size));
}
}  // namespace

// The reason in error carries no path; the caller adds it. Once the file has been opened, a
// failure leaves out empty, so a partial read is never handed on.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string& error,
                   const std::atomic<bool>* cancel, const std::function<void(float)>& progress) {
    std::error_code ec;
    // On Linux fopen accepts a folder and only the later read fails, so testing first gives a
    // clearer reason.
    if (std::filesystem::is_directory(path, ec)) return error = "is a folder, not a file", false;
    // The size is only a hint (for progress and the first allocation): pipes and special files
    // report none, and a file may change while it is read; the read goes on until end of file.
    uint64_t expected = 0;
    if (std::filesystem::is_regular_file(path, ec)) {
        expected = std::filesystem::file_size(path, ec);
        if (ec) expected = 0;
    }
    if (expected > kMaxFileSize) return error = Str("too large (", expected, " bytes)"), false;
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    if (!f) return error = "cannot open the file", false;
    out.clear();
    bool ok = true;
    try {
        // The buffer is sized once for the expected bytes and read straight into: growing it chunk
        // by chunk zero-filled each chunk and copied the whole file again at the last one.
        out.resize(size_t(expected));
        size_t used = 0;
        for (;;) {
            // Checked once per pass, so a cancel is noticed after at most one chunk. Relaxed order
            // is enough because the flag guards no other data.
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                error = "cancelled";
                ok = false;
                break;
            }
            if (used == out.size()) {
                // At the expected end: a file that grew (or reported no size) goes on in chunks,
                // probed through a small buffer so a file of the right size costs no growth.
                uint8_t probe[4096];
                size_t n = std::fread(probe, 1, sizeof probe, f);
                if (n == 0) {
                    if (std::ferror(f)) error = "read error", ok = false;
                    break;
                }
                // The limit is tested again here because the expected size may have been 0 or out
                // of date. At this point out holds only bytes really read, so the sum is the true
                // total.
                if (out.size() + n > kMaxFileSize) {
                    error = "too large";
                    ok = false;
                    break;
                }
                out.insert(out.end(), probe, probe + n);
                used = out.size();
                // A full probe suggests more data, so room for a whole chunk is added and the next
                // pass reads straight into it. A pipe delivering 10000 bytes fills the probe with
                // 4096, then the chunk read returns the other 5904 and the buffer is cut to 10000.
                if (n == sizeof probe) out.resize(used + kReadChunk);
                continue;
            }
            size_t want = std::min(kReadChunk, out.size() - used);
            size_t n = std::fread(out.data() + used, 1, want, f);
            used += n;
            // A short fread means end of file or an error, and ferror tells which. Cutting to used
            // drops the zero-filled tail, which also covers a file that shrank after it was
            // measured.
            if (n < want) {
                out.resize(used);
                if (std::ferror(f)) error = "read error", ok = false;
                break;
            }
            if (progress && expected > 0) progress(float(std::min(1.0, double(used) / double(expected))));
        }
    } catch (const std::bad_alloc&) {
        // Caught here rather than left to the caller, so that the file is still closed below.
        error = "out of memory";
        ok = false;
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

// --- AssetBundle ------------------------------------------------------------------------------

AssetBundle::AssetBundle(std::string source, bool valid, bundle_format::Parsed data)
    : m_Source(std::move(source)), m_Valid(valid), m_Data(std::move(data)) {
    // An invalid bundle keeps no entries, so lookups miss and the per-entry arrays are empty
    // without any caller testing m_Valid.
    if (!m_Valid) m_Data = {};
    m_Assets.resize(m_Data.entries.size());
    m_Failed.assign(m_Data.entries.size(), 0);
    m_Stamp.assign(m_Data.entries.size(), 0);
    std::filesystem::path p(m_Source);
    m_Name = (p.extension() == bundle_format::kFileExtension ? p.stem() : p.filename()).string();
}

// The remaining assets go with the members, which are destroyed in reverse order of declaration:
// m_Assets before m_Data. Textures that still refer to the bundle's bytes therefore never outlive
// them.
AssetBundle::~AssetBundle() {
    // Sprites before the textures they point at, so no sprite ever sees its texture half gone.
    for (size_t i = 0; i < m_Assets.size(); ++i)
        if (m_Data.entries[i].type == AssetType::Sprite) m_Assets[i].reset();
}

// The one place that builds a bundle, for both synchronous and asynchronous opens, so a failed
// open is logged once and on the calling thread. The constructor is private, which is why this
// uses new and not make_unique.
std::unique_ptr<AssetBundle> AssetBundle::Make(std::string source, bool ok, bundle_format::Parsed data,
                                               const std::string& error) {
    if (!ok) Log::Error(Str("asset bundle \"", source, "\": ", error));
    return std::unique_ptr<AssetBundle>(new AssetBundle(std::move(source), ok, std::move(data)));
}

std::unique_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    bundle_format::Parsed data;
    bool ok = ReadWholeFile(path, bytes, error) && bundle_format::Parse(std::move(bytes), data, error);
    return Make(path.string(), ok, std::move(data), error);
}

std::unique_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes, std::string source) {
    std::string error;
    bundle_format::Parsed data;
    bool ok = bundle_format::Parse(std::move(bytes), data, error);
    return Make(std::move(source), ok, std::move(data), error);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadFromFileAsync(const std::filesystem::path& path) {
    return std::make_shared<AssetBundleRequest>(path);
}

std::vector<std::string> AssetBundle::AssetNames() const {
    std::vector<std::string> names;
    names.reserve(m_Data.entries.size());
    for (const auto& e : m_Data.entries) names.push_back(e.name);
    return names;
}

std::optional<AssetType> AssetBundle::TypeOf(const std::string& name) const {
    int i = Find(name);
    if (i < 0) return std::nullopt;
    return m_Data.entries[size_t(i)].type;
}

int AssetBundle::Find(const std::string& name) const {
    auto it = m_Data.index.find(name);
    return it == m_Data.index.end() ? -1 : int(it->second);
}

// Only the first manifest entry is tried; if it does not decode, the result is null even when
// another follows.
AssetBundleManifest* AssetBundle::LoadManifest() {
    for (size_t i = 0; i < m_Data.entries.size(); ++i)
        if (m_Data.entries[i].type == AssetType::Manifest) return static_cast<AssetBundleManifest*>(LoadEntry(i));
    return nullptr;
}

size_t AssetBundle::LoadedCount() const {
    size_t n = 0;
    for (const auto& a : m_Assets) n += a != nullptr;
    return n;
}

// The index must be below Count(). A decoded asset comes from the cache, and a failed one returns
// null from then on without a second attempt or log line.
Object* AssetBundle::LoadEntry(size_t index) {
    if (m_Assets[index]) return m_Assets[index].get();
    if (m_Failed[index]) return nullptr;
    const bundle_format::Entry& e = m_Data.entries[index];
    // Marked first: a sprite naming itself as its texture must not recurse.
    m_Failed[index] = 1;
    std::string error;
    std::unique_ptr<Object> asset = Decode(e, error);
    // Pixels decoded ahead for this entry (textures only) go to its texture, or with it.
    auto ahead = m_DecodedAhead.find(index);
    if (!asset) {
        if (ahead != m_DecodedAhead.end()) m_DecodedAhead.erase(ahead);
        Log::Error(Str("asset bundle \"", m_Source, "\": ", AssetTypeName(e.type), " \"", e.name, "\": ", error));
        return nullptr;
    }
    m_Failed[index] = 0;
    if (ahead != m_DecodedAhead.end()) {
        // The cast holds because DecodeAhead lists only entries of type Texture.
        static_cast<Texture2D*>(asset.get())->AdoptDecoded(std::move(ahead->second));
        m_DecodedAhead.erase(ahead);
    }
    m_Assets[index] = std::move(asset);
    // Stamped after decoding, so a texture loaded on behalf of a sprite gets the lower number:
    // with the mark at 5, the texture takes 5 and the sprite 6, and both count as decoded since
    // that mark.
    m_Stamp[index] = m_NextStamp++;
    return m_Assets[index].get();
}

// Raw pointers from LoadAsset do not count as holders and dangle once their asset is freed here,
// so whatever must survive the call needs a Ref. m_Failed stays 0 for freed entries, which is what
// lets LoadEntry decode them again.
size_t AssetBundle::UnloadUnusedPictures(uint64_t sinceMark) {
    // The asset's own life token is shared with every Ref made to it; one owner means no handle.
    auto unheld = [&](size_t i) {
        return m_Assets[i] && m_Stamp[i] >= sinceMark && m_Assets[i]->Life().use_count() == 1;
    };
    size_t freed = 0;
    for (AssetType pass : {AssetType::Sprite, AssetType::Texture})
        for (size_t i = 0; i < m_Assets.size(); ++i)
            if (m_Data.entries[i].type == pass && unheld(i)) {
                m_Assets[i].reset();
                m_Stamp[i] = 0;
                ++freed;
            }
    return freed;
}

size_t AssetBundle::DecodedTextureBytes() const {
    size_t bytes = 0;
    for (size_t i = 0; i < m_Assets.size(); ++i)
        if (m_Assets[i] && m_Data.entries[i].type == AssetType::Texture) {
            bytes += static_cast<const Texture2D*>(m_Assets[i].get())->ResidentBytes();
        }
    // Capacity, not size, is the memory really held. LoadEntry erases a picture from this map when
    // its texture adopts it, so no pixels are counted twice.
    for (const auto& [entry, pixels] : m_DecodedAhead) bytes += pixels.capacity() * sizeof(Color32);
    return bytes;
}

// Works from the parsed data alone, without a bundle object, so the worker can call it before any
// bundle exists.
std::map<size_t, std::vector<Color32>> AssetBundle::DecodeAhead(const bundle_format::Parsed& data) {
    std::vector<size_t> entries;
    std::vector<std::span<const uint8_t>> pngs;
    for (const auto& list : data.entries) {
        if (list.name != kDecodeAheadName || (list.type != AssetType::TextAsset && list.type != AssetType::Binary)) continue;
        std::string text = View(data, list);
        // Walks the text line by line; the last line needs no newline, because npos is cut down to
        // the text size. For "a\nb" the names are "a" and "b", then at becomes 4, past the size of
        // 3, and the loop ends.
        for (size_t at = 0; at < text.size();) {
            size_t end = std::min(text.find('\n', at), text.size());
            std::string name = text.substr(at, end - at);
            at = end + 1;
            // Unknown names, entries that are not textures and repeated names are skipped before
            // either vector grows, so entries and pngs stay the same length and line up by index.
            auto it = data.index.find(name);
            if (it == data.index.end() || data.entries[it->second].type != AssetType::Texture ||
                std::find(entries.begin(), entries.end(), it->second) != entries.end())
                continue;
            const auto& e = data.entries[it->second];
            entries.push_back(it->second);
            // The span points into data.bytes, so data must not be moved or changed until the
            // decoding below has finished.
            pngs.emplace_back(data.bytes.data() + e.offset, size_t(e.size));
        }
    }
    std::map<size_t, std::vector<Color32>> out;
    std::vector<std::vector<Color32>> pixels = Texture2D::DecodePngsTogether(pngs);
    // An empty result marks a picture that did not decode. Leaving it out of the map lets its
    // texture take the ordinary deferred path.
    for (size_t i = 0; i < entries.size(); ++i)
        if (!pixels[i].empty()) out.emplace(entries[i], std::move(pixels[i]));
    return out;
}

size_t AssetBundle::DropDecodedAhead() {
    size_t n = m_DecodedAhead.size();
    m_DecodedAhead.clear();
    return n;
}

// Returns null with the reason in error and leaves caching, stamping and logging to LoadEntry.
std::unique_ptr<Object> AssetBundle::Decode(const bundle_format::Entry& e, std::string& error) {
    std::span<const uint8_t> bytes(m_Data.bytes.data() + e.offset, size_t(e.size));
    switch (e.type) {
        case AssetType::TextAsset:
        case AssetType::Binary: return std::make_unique<TextAsset>(e.name, View(m_Data, e));
        // Decoded when first drawn or read: the bundle's bytes live as long as its assets.
        case AssetType::Texture: return Texture2D::FromPngDeferred(bytes, e.name, &error);
        case AssetType::AudioClip: {
            auto clip = AudioClip::FromWav(bytes, e.name);  // logs its own reason
            if (!clip) error = "not a playable WAV file";
            return clip;
        }
        case AssetType::Template: return TemplateAsset::FromJson(View(m_Data, e), e.name, &error);
        case AssetType::Font: return FontAsset::FromBytes(View(m_Data, e), e.name, &error);
        case AssetType::Manifest: return AssetBundleManifest::FromJson(View(m_Data, e), e.name, &error);
        case AssetType::Sprite: {
            Sprite::Description d;
            if (!Sprite::ParseDescription(View(m_Data, e), d, error)) return nullptr;
            int t = Find(d.texture);
            // The texture must be an entry of this same bundle. Checking its type here is what
            // makes the static_cast below valid.
            if (t < 0 || m_Data.entries[size_t(t)].type != AssetType::Texture)
                return error = Str("\"", d.texture, "\" is not a texture in this bundle"), nullptr;
            auto* texture = static_cast<Texture2D*>(LoadEntry(size_t(t)));
            return Sprite::FromDescription(d, texture, e.name, error);
        }
    }
    error = "unknown type";
    return nullptr;
}

// --- AssetBundleRequest -----------------------------------------------------------------------

namespace {
// Workers still reading, for WaitForWorkers.
std::mutex g_WorkMutex;
std::condition_variable g_WorkDone;
// Counts the workers of all requests together; read and changed only under g_WorkMutex.
int g_Working = 0;
std::atomic<bool> g_DecodeAhead{false};
}  // namespace

void AssetBundleRequest::SetDecodeAhead(bool on) { g_DecodeAhead.store(on, std::memory_order_relaxed); }

// Returns at once when nothing is running. After a time-out the result is the condition tested one
// last time.
bool AssetBundleRequest::WaitForWorkers(double timeoutSeconds) {
    std::unique_lock lock(g_WorkMutex);
    return g_WorkDone.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [] { return g_Working == 0; });
}

AssetBundleRequest::AssetBundleRequest(std::filesystem::path path) : m_Path(std::move(path)), m_Job(std::make_unique<Job>()) {
    {
        std::lock_guard lock(g_WorkMutex);
        // Counted before the thread starts, so a WaitForWorkers call right after construction
        // cannot miss this request.
        ++g_Working;
    }
    // The worker touches only the job: no objects, no log, no engine state.
    auto work = [job = m_Job.get(), path = m_Path, ahead = g_DecodeAhead.load(std::memory_order_relaxed)] {
        // An exception leaving a thread function ends the program, so a throw from parsing or
        // decoding becomes a failed load with its message.
        try {
            std::vector<uint8_t> bytes;
            // Reading fills the first 0.8 of the bar and checking the rest: half read shows 0.4,
            // half checked shows 0.9.
            auto readProgress = [job](float f) { job->progress.store(f * kReadShare, std::memory_order_relaxed); };
            auto checkProgress = [job](float f) {
                job->progress.store(kReadShare + f * (1.f - kReadShare), std::memory_order_relaxed);
            };
            job->ok = ReadWholeFile(path, bytes, job->error, &job->cancel, readProgress) &&
                      bundle_format::Parse(std::move(bytes), job->data, job->error, checkProgress);
            if (ahead && job->ok && !job->cancel.load(std::memory_order_relaxed))
                job->decodedAhead = AssetBundle::DecodeAhead(job->data);
        } catch (const std::exception& ex) {
            job->ok = false;
            job->error = Str("load failed: ", ex.what());
        }
        // The release store pairs with the acquire load in IsDone and publishes ok, data,
        // decodedAhead and error. It must stay after the last write to any of them.
        job->done.store(true, std::memory_order_release);
        {
            std::lock_guard lock(g_WorkMutex);
            // Counted down only after done is set, so when WaitForWorkers returns true, the next
            // IsDone on any request started before it succeeds.
            --g_Working;
        }
        g_WorkDone.notify_all();
    };
    try {
        m_Thread = std::thread(work);
    } catch (const std::system_error&) {
        // The constructor then blocks for the whole load. m_Thread stays unjoinable, which is why
        // each join in this class is guarded.
        work();  // no thread to be had: load here rather than never
    }
}

// The worker holds a bare pointer to the job, so it must be joined before m_Job is freed. Only the
// file read watches the cancel flag; checks already under way run to their end first.
AssetBundleRequest::~AssetBundleRequest() {
    m_Job->cancel.store(true, std::memory_order_relaxed);
    if (m_Thread.joinable()) m_Thread.join();
}

bool AssetBundleRequest::IsDone() {
    // m_Finished keeps Finish to a single run, since it moves the data out of the job.
    if (!m_Finished && m_Job->done.load(std::memory_order_acquire)) Finish();
    return m_Finished;
}

// Once joined, the worker has set done, so the IsDone call is certain to finish the request.
void AssetBundleRequest::Wait() {
    if (m_Thread.joinable()) m_Thread.join();
    IsDone();
}

// When reached by polling, the join is short: done is already set and the worker only has to count
// itself down.
void AssetBundleRequest::Finish() {
    if (m_Thread.joinable()) m_Thread.join();
    m_Finished = true;
    m_Bundle = AssetBundle::Make(m_Path.string(), m_Job->ok, std::move(m_Job->data), m_Job->error);
    // The map's keys are entry indices, which mean nothing to an invalid bundle without entries.
    if (m_Bundle->IsValid()) m_Bundle->m_DecodedAhead = std::move(m_Job->decodedAhead);
    m_Job->data = {};
    m_Job->decodedAhead.clear();
}

float AssetBundleRequest::Progress() const {
    if (m_Finished) return 1.f;
    // Capped below 1 because the job can reach 1 while pictures are still being decoded ahead or
    // before the bundle has been built.
    return std::min(m_Job->progress.load(std::memory_order_relaxed), 0.99f);
}

AssetBundle* AssetBundleRequest::GetBundle() {
    IsDone();
    return m_Bundle.get();
}

// Gives up ownership, so GetBundle returns null afterwards although IsDone stays true. Called
// before the load is done, it returns null and takes nothing.
std::unique_ptr<AssetBundle> AssetBundleRequest::TakeBundle() {
    IsDone();
    return std::move(m_Bundle);
}

// --- AssetLoadRequest -------------------------------------------------------------------------

AssetLoadRequest::AssetLoadRequest(AssetBundle* bundle, std::string name, std::function<Object*(AssetBundle&)> load)
    : m_Bundle(bundle), m_Name(std::move(name)), m_Load(std::move(load)) {}

// The first call does the whole load, so the result is always true. m_Done is set before m_Load
// runs, so a poll from inside the load cannot start it again; clearing m_Load afterwards frees
// what it captured.
bool AssetLoadRequest::IsDone() {
    if (!m_Done) {
        m_Done = true;
        if (AssetBundle* b = m_Bundle.Get()) m_Asset = m_Load(*b);
        m_Load = nullptr;
    }
    return true;
}

// The request keeps the asset in a Ref, which counts as a handle: while the request lives,
// UnloadUnusedPictures will not free that picture.
Object* AssetLoadRequest::GetAsset() {
    IsDone();
    return m_Asset.Get();
}

}  // namespace engine
