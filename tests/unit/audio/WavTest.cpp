/*
 * Builds small WAV files in memory, byte by byte, and checks what AudioClip makes of them: the
 * samples, rate and channels of readable files, and the null result and logged reason for
 * malformed ones. Fmt and Chunk produce finished chunks, Wav joins them under a RIFF header, and
 * the table-driven tests hand the bytes to AudioClip::FromWav. A LogRecorder made inside the loops
 * keeps one case's messages from satisfying another. The last test skips the parser and calls the
 * AudioClip constructor directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "AudioTestSupport.h"

using namespace engine;

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian, as RIFF stores its numbers; the casts drop whatever lies above 16 bits.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Low half first: 8000 is 0x1F40 and comes out as the bytes 40 1F 00 00.
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A chunk; `declared` overrides the size field (to describe a chunk longer than its bytes).
Bytes Chunk(const char* id, const Bytes& body, std::optional<uint32_t> declared = {}) {
    // Takes exactly four characters without the terminator, so a three-letter id needs its
    // trailing space, as in "fmt ".
    Bytes b(id, id + 4);
    Put32(b, declared.value_or(uint32_t(body.size())));
    b.insert(b.end(), body.begin(), body.end());
    // The pad byte keeps the next chunk on an even offset and is not counted in the size field:
    // the three bytes of LIST declare 3 and take up 4.
    if (body.size() % 2) b.push_back(0);
    return b;
}

// The plain layout is 16 bytes long. Tag 0xFFFE adds 24 more, and the real format then sits in
// subTag: 1 for PCM, 3 for float.
Bytes Fmt(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag = 1, uint16_t subTag = 1) {
    Bytes f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    // Unsigned 32-bit arithmetic, so the rate 0x80000000 wraps to a byte rate of 0 here.
    Put32(f, rate * channels * bits / 8);
    Put16(f, uint16_t(channels * bits / 8));
    Put16(f, bits);
    if (tag == 0xFFFE) {
        Put16(f, 22);        // extension size
        Put16(f, bits);      // valid bits
        Put32(f, 3);         // channel mask
        Put16(f, subTag);    // first two bytes of the sub-format GUID
        f.insert(f.end(), 14, 0);
    }
    return Chunk("fmt ", f);
}

Bytes Wav(std::vector<Bytes> chunks, const char* riff = "RIFF", const char* wave = "WAVE") {
    Bytes body(wave, wave + 4);
    for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b(riff, riff + 4);
    // The size covers the form type and the chunks but not the eight bytes before them; with no
    // chunks it is 4 and the file is 12 bytes long.
    Put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

struct Good {
    const char* name;
    Bytes file;
    int channels, rate;
    std::vector<int16_t> samples;
};

TEST(WavParsing, ReadsPcmLayouts) {
    // Eight-bit samples are unsigned around 128 and widen as (v - 128) * 256, so 255 gives 32512,
    // not 32767. In the partial frame case 6 bytes hold one whole 4-byte stereo frame, which
    // leaves {1, 2}.
    const Good cases[] = {
        {"16-bit mono", Wav({Fmt(1, 8000, 16), Chunk("data", {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F})}), 1, 8000,
         {16384, -16384, 32767}},
        {"16-bit stereo", Wav({Fmt(2, 44100, 16), Chunk("data", {1, 0, 0xFF, 0xFF, 0, 0x80, 0xFF, 0x7F})}), 2, 44100,
         {1, -1, -32768, 32767}},
        {"8-bit mono", Wav({Fmt(1, 11025, 8), Chunk("data", {0, 128, 255})}), 1, 11025, {-32768, 0, 32512}},
        {"8-bit stereo", Wav({Fmt(2, 22050, 8), Chunk("data", {0, 255, 128, 64})}), 2, 22050, {-32768, 32512, 0, -16384}},
        {"extensible PCM", Wav({Fmt(1, 48000, 16, 0xFFFE), Chunk("data", {0x00, 0x20})}), 1, 48000, {8192}},
        {"odd-sized chunk before data is padded",
         Wav({Chunk("LIST", {1, 2, 3}), Fmt(1, 8000, 16), Chunk("junk", {9}), Chunk("data", {0x00, 0x10})}), 1, 8000,
         {4096}},
        {"partial last frame is dropped", Wav({Fmt(2, 8000, 16), Chunk("data", {1, 0, 2, 0, 3, 0})}), 2, 8000, {1, 2}},
        {"empty data", Wav({Fmt(1, 8000, 16), Chunk("data", {})}), 1, 8000, {}},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.name);
        audiotest::LogRecorder log;
        auto clip = AudioClip::FromWav(c.file, "clip");
        ASSERT_NE(clip, nullptr);
        // Padding, unknown chunks and a dropped partial frame must all pass without a warning.
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_EQ(clip->GetName(), "clip");
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->Frequency(), c.rate);
        EXPECT_EQ(clip->Samples(), c.samples);
        EXPECT_EQ(clip->FrameCount(), c.samples.size() / size_t(c.channels));
        EXPECT_FLOAT_EQ(clip->Length(), float(c.samples.size() / size_t(c.channels)) / float(c.rate));
    }
}

TEST(WavParsing, DataChunkCutShortKeepsWhatIsThereWithAWarning) {
    audiotest::LogRecorder log;
    // The size field claims 1000 bytes while four follow, enough for two samples.
    Bytes file = Wav({Fmt(1, 8000, 16), Chunk("data", {0x00, 0x40, 0x00, 0xC0}, 1000)});
    auto clip = AudioClip::FromWav(file, "cut");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Samples(), (std::vector<int16_t>{16384, -16384}));
    EXPECT_TRUE(log.Has("cut short"));
}

TEST(WavParsing, RejectsMalformedFiles) {
    struct Bad {
        const char* name;
        Bytes file;
        const char* reason;
    };
    Bytes data = Chunk("data", {0, 0});
    // Two bytes short of the 16 that a PCM fmt chunk needs.
    Bytes tinyFmt = Chunk("fmt ", Bytes(14, 0));
    Bytes headerOnly = Wav({});
    // A data chunk running past the end is kept in part, but a fmt chunk doing so is refused, as
    // the last case shows.
    const Bad cases[] = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"shorter than a header", Bytes(headerOnly.begin(), headerOnly.begin() + 10), "not a RIFF/WAVE file"},
        {"not RIFF", Wav({Fmt(1, 8000, 16), data}, "RIFX"), "not a RIFF/WAVE file"},
        {"not WAVE", Wav({Fmt(1, 8000, 16), data}, "RIFF", "AVI "), "not a RIFF/WAVE file"},
        {"no chunks", headerOnly, "no data chunk"},
        {"no data chunk", Wav({Fmt(1, 8000, 16)}), "no data chunk"},
        {"data before fmt", Wav({data, Fmt(1, 8000, 16)}), "data before fmt"},
        {"float samples", Wav({Fmt(1, 8000, 32, 3), data}), "only PCM"},
        {"extensible float", Wav({Fmt(1, 8000, 32, 0xFFFE, 3), data}), "only PCM"},
        {"24-bit", Wav({Fmt(1, 8000, 24), data}), "sample size 24"},
        {"no channels", Wav({Fmt(0, 8000, 16), data}), "channel count 0"},
        {"three channels", Wav({Fmt(3, 8000, 16), data}), "channel count 3"},
        {"zero rate", Wav({Fmt(1, 0, 16), data}), "sample rate 0"},
        {"absurd rate", Wav({Fmt(1, 0x80000000u, 16), data}), "sample rate"},
        {"short fmt chunk", Wav({tinyFmt, data}), "short fmt"},
        {"fmt chunk past the end", Wav({Chunk("fmt ", Bytes(16, 0), 400)}), "\"fmt \" runs past the end"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        audiotest::LogRecorder log;
        EXPECT_EQ(AudioClip::FromWav(c.file, "bad"), nullptr);
        EXPECT_TRUE(log.Has("audio clip \"bad\": "));
        EXPECT_TRUE(log.Has(c.reason)) << c.reason;
    }
}

TEST(AudioClipLayout, UnsupportedLayoutGivesASilentClip) {
    struct Case {
        int channels, rate;
        size_t samples;
        bool error;
        size_t frames;
    };
    // Five stereo samples make two whole frames; the odd one is dropped, leaving four.
    for (Case c : {Case{1, 8000, 5, false, 5}, Case{2, 8000, 5, false, 2}, Case{3, 8000, 6, true, 0},
                   Case{0, 8000, 4, true, 0}, Case{1, 0, 4, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        audiotest::LogRecorder log;
        AudioClip clip("x", c.channels, c.rate, std::vector<int16_t>(c.samples, 7));
        EXPECT_EQ(log.Has("unsupported layout"), c.error);
        EXPECT_EQ(clip.FrameCount(), c.frames);
        // A refused layout has zero frames, so no samples may remain either; the max only keeps
        // the factor at 1 for zero channels.
        EXPECT_EQ(clip.Samples().size(), c.frames * size_t(std::max(c.channels, 1)));
    }
}

}  // namespace
