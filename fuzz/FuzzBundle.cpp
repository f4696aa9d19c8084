// The bundle reader on arbitrary bytes, then every asset of a bundle that opens is decoded
// (pictures, sounds, sprites, templates, manifests, fonts, texts).
//
// Built twice. fuzz_bundle takes the bytes as they are, so it mostly exercises the checks of the
// header and the table of contents. fuzz_bundle_repair first rewrites the data size and every
// checksum to match the mutated bytes, as a writer would have, so that mutations inside the blobs
// get past the CRCs and reach the decoders.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleFormat.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

namespace bf = engine::bundle_format;

#ifdef QUELT_FUZZ_REPAIR_CHECKSUMS
uint64_t Get(const std::vector<uint8_t>& b, size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
    return v;
}

void Put(std::vector<uint8_t>& b, size_t at, int n, uint64_t v) {
    for (int i = 0; i < n; ++i, v >>= 8) b[at + size_t(i)] = uint8_t(v);
}

uint32_t Crc(const std::vector<uint8_t>& b, size_t at, size_t n) { return bf::Crc32({b.data() + at, n}); }

// The layout is in BundleFormat.h. Walks the table of contents as far as it is well formed and
// fixes what a writer would have written; anything it cannot make sense of is left for the reader.
void RepairChecksums(std::vector<uint8_t>& b) {
    if (b.size() < bf::kHeaderSize) return;
    uint64_t tocSize = Get(b, 12, 4);
    if (bf::kHeaderSize + tocSize > b.size()) return;
    const size_t dataAt = bf::kHeaderSize + size_t(tocSize);
    const uint64_t dataSize = b.size() - dataAt;
    Put(b, 20, 8, dataSize);
    size_t at = bf::kHeaderSize;
    for (uint64_t i = 0, count = Get(b, 8, 4); i < count; ++i) {
        if (at + 2 > dataAt) break;
        size_t nameLen = size_t(Get(b, at, 2));
        size_t rec = at + 2 + nameLen;  // type, offset, size, crc
        if (rec + 21 > dataAt) break;
        uint64_t offset = Get(b, rec + 1, 8), size = Get(b, rec + 9, 8);
        if (offset <= dataSize && size <= dataSize - offset) Put(b, rec + 17, 4, Crc(b, dataAt + size_t(offset), size_t(size)));
        at = rec + 21;
    }
    Put(b, 16, 4, Crc(b, bf::kHeaderSize, size_t(tocSize)));
    Put(b, 28, 4, Crc(b, 0, 28));
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    static engine::Engine engine(std::make_unique<engine::ManualClock>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
#ifdef QUELT_FUZZ_REPAIR_CHECKSUMS
    RepairChecksums(bytes);
#endif
    auto bundle = engine::AssetBundle::LoadFromMemory(std::move(bytes), "fuzz");
    if (!bundle->IsValid()) return 0;
    for (const std::string& name : bundle->AssetNames()) bundle->LoadAsset<engine::Object>(name);
    bundle->LoadManifest();
    return 0;
}
