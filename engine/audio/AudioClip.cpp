/*
 * Converts between WAV bytes and 16-bit sample clips. FromWav walks the chunks, takes the layout
 * from "fmt ", converts the first "data" chunk to signed 16-bit samples and passes them to the
 * constructor, which keeps them in a shared read-only vector. EncodeWav16 goes the other way,
 * writing a plain PCM header followed by the samples. Both handle multi-byte values one byte at a
 * time, so the result does not depend on the machine's byte order.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>

#include "engine/core/Log.h"

namespace engine {

// An unsupported layout still yields a usable object, just without samples. Otherwise the samples
// are cut to whole frames: 7 samples in stereo become 6. The test for positive channels below
// guards the remainder against division by zero.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
    : m_Channels(channels), m_Frequency(frequency) {
    m_Name = std::move(name);
    if (channels < 1 || channels > 2 || frequency <= 0) {
        Log::Error(Str("audio clip \"", m_Name, "\": unsupported layout (", channels, " channels at ", frequency,
                       " Hz); the clip is silent"));
        samples.clear();
    }
    // A trailing partial frame cannot be played.
    if (channels > 0) samples.resize(samples.size() - samples.size() % size_t(channels));
    m_Samples = std::make_shared<const std::vector<int16_t>>(std::move(samples));
}

namespace {
// Little-endian, as WAV requires. The cast comes before the shift so that a top byte of 128 or
// more does not shift into an int's sign bit.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;  // its sub-format GUID starts with the plain format tag
// Also keeps the rate well within int, to which FromWav converts it.
constexpr uint32_t kMaxRate = 384000;
}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> b, std::string name) {
    auto fail = [&](const std::string& why) {
        Log::Error(Str("audio clip \"", name, "\": ", why));
        return std::unique_ptr<AudioClip>();
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    int channels = 0, rate = 0, bits = 0;
    bool haveFmt = false;
    size_t pos = 12;
    // Needs a whole 8-byte chunk header, which also guarantees that `body` is not past the end and
    // the subtraction below cannot wrap.
    while (pos + 8 <= b.size()) {
        const uint8_t* h = b.data() + pos;
        std::string id(reinterpret_cast<const char*>(h), 4);
        size_t size = U32(h + 4);
        size_t body = pos + 8;
        if (size > b.size() - body) {
            // Writers that stream often leave a data size that is too large; the samples that are
            // there are still good. Any other chunk that overruns means the file is broken.
            if (id != "data") return fail(Str("chunk \"", id, "\" runs past the end of the file"));
            Log::Warning(Str("audio clip \"", name, "\": data chunk is cut short; using the ", b.size() - body,
                             " bytes present"));
            size = b.size() - body;
        }
        const uint8_t* d = b.data() + body;
        if (id == "fmt ") {
            if (size < 16) return fail("short fmt chunk");
            uint16_t tag = U16(d);
            if (tag == kFormatExtensible) {
                if (size < 40) return fail("short extensible fmt chunk");
                // The sub-format follows 16 basic bytes, a 2-byte extension size, 2 bytes of valid
                // bits and a 4-byte channel mask: offset 24.
                tag = U16(d + 24);
            }
            if (tag != kFormatPcm) return fail(Str("only PCM is supported (format tag ", tag, ")"));
            channels = U16(d + 2);
            uint32_t r = U32(d + 4);
            bits = U16(d + 14);
            if (channels < 1 || channels > 2) return fail(Str("unsupported channel count ", channels));
            if (bits != 8 && bits != 16) return fail(Str("unsupported sample size ", bits, " bits"));
            if (r == 0 || r > kMaxRate) return fail(Str("unsupported sample rate ", r, " Hz"));
            rate = int(r);
            haveFmt = true;
        } else if (id == "data") {
            if (!haveFmt) return fail("data before fmt");
            // Not zero, because "fmt " has been checked by now: from 1 byte for 8-bit mono to 4
            // for 16-bit stereo. With 4, a size of 10 is cut to 8.
            size_t frameBytes = size_t(channels) * size_t(bits / 8);
            size -= size % frameBytes;
            std::vector<int16_t> samples;
            if (bits == 16) {
                samples.resize(size / 2);
                for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(U16(d + 2 * i));
            } else {
                // 8-bit WAV is unsigned with its midpoint at 128.
                samples.resize(size);
                // Scales to the 16-bit range: 0 becomes -32768, 128 becomes 0 and 255 becomes
                // 32512.
                for (size_t i = 0; i < size; ++i) samples[i] = int16_t((int(d[i]) - 128) * 256);
            }
            return std::make_unique<AudioClip>(std::move(name), channels, rate, std::move(samples));
        }
        // Chunks are padded to an even length, and the padding is not counted in the size: a
        // 5-byte chunk takes up 6. Without this, each later header would be read one byte off.
        pos = body + size + (size & 1);
    }
    return fail("no data chunk");
}

}  // namespace engine

namespace engine {

// Expects interleaved samples and does not check the layout. The sizes are 32-bit fields, so the
// sample data has to stay below 4 GB.
std::vector<uint8_t> EncodeWav16(int channels, int frequency, std::span<const int16_t> samples) {
    std::vector<uint8_t> b;
    b.reserve(44 + samples.size() * 2);
    // Byte by byte: GCC 12 reports a false overflow for inserting initializer lists here.
    auto tag = [&](const char* four) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(four[i]));
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    uint32_t dataSize = uint32_t(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36. With 100 samples it is 236, in a file of 244 bytes.
    u32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(frequency));
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400. The next field is the
    // size of one frame, 4 in that case.
    u32(uint32_t(frequency * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    tag("data");
    // Two bytes per sample make this even, so no padding byte is needed at the end.
    u32(dataSize);
    for (int16_t s : samples) u16(uint16_t(s));
    return b;
}

}  // namespace engine
