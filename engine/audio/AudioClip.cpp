#include "engine/audio/AudioClip.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
    : m_Channels(channels), m_Frequency(frequency), m_Samples(std::move(samples)) {
    m_Name = std::move(name);
}

}  // namespace engine

#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> b, std::string name) {
    auto fail = [&](const char* why) {
        Log::Error(Str("audio clip \"", name, "\": ", why));
        return std::unique_ptr<AudioClip>();
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    int channels = 0, rate = 0, bits = 0;
    bool haveFmt = false;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint8_t* h = b.data() + pos;
        uint32_t size = U32(h + 4);
        size_t body = pos + 8;
        if (size > b.size() - body) return fail("chunk runs past the end of the file");
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16) return fail("short fmt chunk");
            if (U16(b.data() + body) != 1) return fail("only PCM is supported");
            channels = U16(b.data() + body + 2);
            rate = int(U32(b.data() + body + 4));
            bits = U16(b.data() + body + 14);
            if (channels < 1 || channels > 2 || rate <= 0 || (bits != 8 && bits != 16)) return fail("unsupported format");
            haveFmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            if (!haveFmt) return fail("data before fmt");
            std::vector<int16_t> samples;
            if (bits == 16) {
                samples.resize(size / 2);
                for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(U16(b.data() + body + 2 * i));
            } else {
                samples.resize(size);
                for (size_t i = 0; i < size; ++i) samples[i] = int16_t((int(b[body + i]) - 128) << 8);
            }
            samples.resize(samples.size() - samples.size() % size_t(channels));
            return std::make_unique<AudioClip>(std::move(name), channels, rate, std::move(samples));
        }
        pos = body + size + (size & 1);
    }
    return fail("no data chunk");
}

}  // namespace engine
