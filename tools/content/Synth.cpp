/*
 * Turns a text recipe into audio samples and packs samples as 16-bit WAV. RenderRecipe parses the
 * whole recipe before making any sound, so settings such as the sample rate apply to every layer
 * wherever they stand. Each layer is then expanded into repeats, notes and unison voices, and
 * RenderVoice adds every voice into one shared buffer. Echo, reverb and level scaling run last,
 * over the finished mix. Randomness comes from two seeded streams consumed in rendering order, so
 * changing the order or number of draws changes the sound of what follows.
 */
#include "tools/content/Synth.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace content {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// The three noise kinds ignore the oscillator phase, so frequency, slide, vibrato and FM have no
// effect on them.
enum class Wave { Sine, Square, Saw, Triangle, Noise, Pink, Brown };

// One note or chord: all of freqs sound together. Rests are not stored; they only move the start
// of later notes.
struct Note {
    double start;  // seconds from the layer's start
    double length;
    double velocity;
    std::vector<double> freqs;
};

// The settings of one layer, filled in by the directives that follow its "layer" line. Times are
// in seconds and frequencies in Hz; -1 marks an optional value that was not given, and a zero rate
// or depth switches its effect off.
struct Layer {
    Wave wave = Wave::Sine;
    double at = 0, dur = 0.2;
    double f0 = 440, f1 = -1;
    // An exponential slide moves by equal ratios, a linear one by equal steps: halfway from 440 to
    // 110 the first is at 220, the second at 275.
    bool expSlide = true;
    double attack = 0.002, decay = 0.0, sustain = 1.0, release = 0.02;
    // Time for the level to fall to 1/e. This decay multiplies the envelope rather than replacing
    // it.
    double expTau = 0;
    double gain = 0.5, duty = 0.5;
    // The depth is in semitones to either side of the pitch.
    double vibRate = 0, vibDepth = 0;
    double tremRate = 0, tremDepth = 0;
    // A starting pitch offset that dies away: 12 semitones with a time constant of 0.05 s starts
    // an octave up and is about 4.4 semitones up after 0.05 s.
    double pitchSemis = 0, pitchTau = 0;
    // The modulator runs at fmRatio times the current pitch; the index is the peak phase shift in
    // radians.
    double fmRatio = 0, fmIndex0 = 0, fmIndex1 = -1;
    int unison = 1;
    // The whole spread from the lowest voice to the highest, not the step between neighbours.
    double unisonCents = 0;
    double lp0 = -1, lp1 = -1, hp = -1;
    double bp0 = -1, bp1 = -1, bpQ = 1;
    double drive = 0;
    double crackleRate = 0, crackleGain = 0;
    int repeat = 1;
    double repeatGap = 0;
    double scatterTime = 0, scatterSemis = 0, scatterGain = 0;
    std::vector<Note> notes;
    bool hasNotes = false;
    // Extra length for each note, letting it ring over the next one without moving the next one's
    // start.
    double tail = 0;
};

// Deterministic noise.
struct Rng {
    // Must not be zero: the xorshift steps below would turn zero into zero for good.
    uint32_t s;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) / 4294967295.0f * 2.f - 1.f;
    }
    // Maps the -1..1 range onto 0..1, both ends included.
    double Unit() { return Next() * 0.5 + 0.5; }
};

// Gives the level at time t of a voice len seconds long, and zero outside it. With a release of
// 0.02 and a length of 0.2 the fall starts at 0.18, and at 0.19 the level is half the sustain.
double Envelope(const Layer& l, double t, double len) {
    if (t < 0 || t > len) return 0;
    // When the voice is too short for all stages, attack is served first, then release, then
    // decay. A length of 0.15 with attack and release of 0.1 each leaves 0.05 for the release and
    // nothing for decay.
    double a = std::min(l.attack, len), r = std::min(l.release, std::max(0.0, len - a));
    double d = std::min(l.decay, std::max(0.0, len - a - r));
    if (t < a) return a > 0 ? t / a : 1;
    if (t < a + d) return 1 - (1 - l.sustain) * ((t - a) / d);
    double relStart = len - r;
    if (t < relStart) return l.sustain;
    return r > 0 ? l.sustain * std::max(0.0, (len - t) / r) : 0;
}

// Filter memory for pink and brown noise. Each voice has its own, so one voice's noise does not
// lean on the last value of another.
struct NoiseState {
    double pink = 0, brown = 0;
};

// The phase is counted in cycles, not radians. Taking off the floor also wraps negative phases,
// which FM can produce.
double Osc(Wave w, double phase, double duty, Rng& rng, NoiseState& ns) {
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(kTau * p);
        case Wave::Square: return p < duty ? 1 : -1;
        case Wave::Saw: return 2 * p - 1;
        case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        case Wave::Noise: return rng.Next();
        case Wave::Pink: ns.pink = 0.97 * ns.pink + 0.03 * rng.Next() * 6; return std::clamp(ns.pink, -1.0, 1.0);
        case Wave::Brown:
            // Leaky integration keeps the walk centred; the gain brings it to about full scale.
            ns.brown = 0.996 * ns.brown + 0.04 * rng.Next();
            return std::clamp(ns.brown * 2.5, -1.0, 1.0);
    }
    return 0;
}

// Zavalishin's trapezoidal state-variable filter, band output scaled to unity at the centre.
struct BandPass {
    // The two integrator states persist across Set, which changes only the coefficients, so the
    // centre can move while the filter runs.
    double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
    void Set(double hz, double q, int rate) {
        // The tangent grows without bound towards half the sample rate, so the centre is held at
        // 0.45 of it, which is 19845 Hz at 44100.
        double g = std::tan(kPi * std::min(hz, 0.45 * rate) / rate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double Process(double x) {
        double v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return k * v1;
    }
};

// Start and len are in seconds and phase in cycles. An fb of zero or less means the pitch does not
// slide.
struct VoiceParams {
    double start, len, fa, fb, gain, phase;
};

// One voice of a layer: a single pitch track over [0, len).
void RenderVoice(const Layer& l, const VoiceParams& v, int rate, Rng& rng, std::vector<float>& out) {
    double phase = v.phase, modPhase = 0, lp = 0, hpPrev = 0, hpOut = 0;
    NoiseState ns;
    size_t first = size_t(std::max(0.0, v.start) * rate);
    size_t count = size_t(v.len * rate);
    // Returning here also protects the divisions by count below.
    if (count == 0) return;
    // Voices may come in any order of start time. The buffer only grows, with silence, and samples
    // are added to what is already there.
    if (first + count > out.size()) out.resize(first + count, 0.f);
    const double dt = 1.0 / rate;
    // Per-sample steps instead of pow/exp each sample: the music renders millions of these.
    double f = v.fa;
    const bool slide = v.fb > 0;
    // The count-th root of the ratio, applied once per sample: 440 to 880 over 4 samples
    // multiplies by 2^(1/4) each time.
    const double slideMul = slide && l.expSlide ? std::pow(v.fb / v.fa, 1.0 / count) : 1.0;
    const double slideAdd = slide && !l.expSlide ? (v.fb - v.fa) / count : 0.0;
    double pitchOff = l.pitchSemis;
    const double pitchMul = l.pitchTau > 0 ? std::exp(-dt / l.pitchTau) : 0.0;
    double expAmp = 1;
    const double expMul = l.expTau > 0 ? std::exp(-dt / l.expTau) : 1.0;
    const bool lpSlide = l.lp0 > 0 && l.lp1 > 0;
    // One-pole smoothing factor for the cutoff; 1000 Hz at a rate of 44100 gives about 0.133.
    double lpK = l.lp0 > 0 ? 1 - std::exp(-kTau * l.lp0 / rate) : 0;
    const double hpA = l.hp > 0 ? (1.0 / (kTau * l.hp)) / (1.0 / (kTau * l.hp) + dt) : 0;
    BandPass bp;
    const bool bpSlide = l.bp0 > 0 && l.bp1 > 0;
    if (l.bp0 > 0) bp.Set(l.bp0, l.bpQ, rate);
    // Scales the tanh curve so that an input of 1 still comes out as 1, whatever the drive.
    const double driveNorm = l.drive > 0 ? 1.0 / std::tanh(l.drive) : 1.0;
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) * dt;
        double u = double(i) / count;
        double fNow = f;
        if (l.vibDepth > 0) fNow *= std::exp2(l.vibDepth * std::sin(kTau * l.vibRate * t) / 12.0);
        if (pitchOff != 0) {
            fNow *= std::exp2(pitchOff / 12.0);
            // Once the offset is too small to hear it becomes exactly zero, which skips this
            // branch for the rest of the voice.
            pitchOff = std::fabs(pitchOff) > 1e-4 ? pitchOff * pitchMul : 0.0;
        }
        // Summing the phase step by step keeps the waveform continuous while the pitch moves;
        // frequency times time would jump.
        phase += fNow * dt;
        double p = phase;
        if (l.fmRatio > 0) {
            modPhase += fNow * l.fmRatio * dt;
            double index = l.fmIndex1 >= 0 ? l.fmIndex0 + (l.fmIndex1 - l.fmIndex0) * u : l.fmIndex0;
            // The index is in radians and the phase in cycles, hence the division by kTau.
            p += index * std::sin(kTau * (modPhase - std::floor(modPhase))) / kTau;
        }
        double s = Osc(l.wave, p, l.duty, rng, ns);
        // The chance per sample is the rate over the sample rate, giving about crackleRate clicks
        // a second. The random draw happens only when crackle is on, so other layers' noise is
        // unaffected. Clicks go in before the filters, which then colour them.
        if (l.crackleRate > 0 && rng.Unit() < l.crackleRate / rate) s += l.crackleGain * (rng.Next() > 0 ? 1 : -1) * 3;
        if (l.lp0 > 0) {
            // The low-pass cutoff slides linearly in Hz, unlike the band-pass centre below, which
            // slides by equal ratios.
            if (lpSlide) lpK = 1 - std::exp(-kTau * (l.lp0 + (l.lp1 - l.lp0) * u) / rate);
            lp += lpK * (s - lp);
            s = lp;
        }
        if (l.hp > 0) {
            hpOut = hpA * (hpOut + s - hpPrev);
            hpPrev = s;
            s = hpOut;
        }
        if (l.bp0 > 0) {
            // Refreshed only every 16th sample, since Set needs a tangent and this a power.
            if (bpSlide && (i & 15) == 0) bp.Set(l.bp0 * std::pow(l.bp1 / l.bp0, u), l.bpQ, rate);
            s = bp.Process(s);
        }
        // Distortion comes before the envelope, so the tone stays equally driven as the sound
        // fades.
        if (l.drive > 0) s = std::tanh(l.drive * s) * driveNorm;
        double amp = v.gain * Envelope(l, t, v.len) * expAmp;
        expAmp *= expMul;
        // Swings the level between full and 1 - tremDepth; it never goes above full.
        if (l.tremDepth > 0) amp *= 1 - l.tremDepth * (0.5 + 0.5 * std::sin(kTau * l.tremRate * t));
        out[first + i] += float(s * amp);
        f = slide ? (l.expSlide ? f * slideMul : f + slideAdd) : f;
    }
}

// Reads a tempo and then tokens of the form names:beats[:velocity]. At 120 bpm, C4+E4:2:0.5 plays
// both notes for one second at half velocity. Time starts at zero on each call while notes are
// appended, so a second "notes" line in a layer plays together with the first.
bool ParseNotes(std::istringstream& in, Layer& l, std::string& err) {
    double bpm;
    if (!(in >> bpm) || bpm <= 0) {
        err = "notes needs a tempo";
        return false;
    }
    double beat = 60.0 / bpm, t = 0;
    std::string tok;
    while (in >> tok) {
        size_t colon = tok.find(':');
        if (colon == std::string::npos) {
            err = "note \"" + tok + "\" needs :beats";
            return false;
        }
        char* end = nullptr;
        double beats = std::strtod(tok.c_str() + colon + 1, &end);
        // Written as a negation so that NaN is refused as well.
        if (!(beats > 0)) {
            err = "note \"" + tok + "\" has no length";
            return false;
        }
        double velocity = 1;
        // strtod left end on the first character after the beats, so a colon here starts the
        // velocity.
        if (*end == ':') {
            velocity = std::strtod(end + 1, &end);
            if (*end != '\0' || !(velocity > 0) || velocity > 4) {
                err = "note \"" + tok + "\" has a bad velocity";
                return false;
            }
        } else if (*end != '\0') {
            err = "note \"" + tok + "\" has a bad length";
            return false;
        }
        std::string names = tok.substr(0, colon);
        Note n{t, beats * beat, velocity, {}};
        if (names != "r") {
            std::stringstream ns(names);
            std::string one;
            while (std::getline(ns, one, '+')) {
                double f = NoteFrequency(one);
                if (f <= 0) {
                    err = "unknown note \"" + one + "\"";
                    return false;
                }
                n.freqs.push_back(f);
            }
            l.notes.push_back(n);
        }
        // Rests move the time on too.
        t += beats * beat;
    }
    // Set even when every token was a rest, so such a layer stays silent instead of playing its
    // plain freq tone.
    l.hasNotes = true;
    l.dur = t;
    return true;
}

// Echo then reverb, one sample at a time, so that a loop can be run round several times.
class Effects {
public:
    Effects(int rate, double echoDelay, double echoFeedback, double reverbMix, double reverbTime)
        : m_echoFeedback(echoFeedback), m_reverbMix(reverbMix) {
        // At least one sample long, because the position wraps with a modulo by the size.
        if (echoDelay > 0) m_echo.assign(std::max<size_t>(1, size_t(echoDelay * rate)), 0.f);
        if (reverbMix > 0) {
            // Delays in samples at 44100, scaled to the actual rate. Their unequal lengths keep
            // the repeats from falling together.
            static const int kCombs[6] = {1116, 1188, 1277, 1356, 1422, 1491};
            static const int kAllpasses[3] = {556, 441, 341};
            double scale = rate / 44100.0;
            for (int d : kCombs) {
                size_t n = std::max<size_t>(1, size_t(d * scale));
                // The feedback lets each comb lose 60 dB over reverbTime. A delay of 1116 samples
                // at 44100 with a time of 1 s gives about 0.84. The time must be above zero, which
                // the recipe parser ensures.
                m_combs.push_back({std::vector<float>(n, 0.f), 0, std::pow(10.0, -3.0 * double(n) / rate / reverbTime), 0});
            }
            for (int d : kAllpasses) m_allpasses.push_back({std::vector<float>(std::max<size_t>(1, size_t(d * scale)), 0.f), 0});
        }
    }
    bool Active() const { return !m_echo.empty() || !m_combs.empty(); }
    float Process(float x) {
        if (!m_echo.empty()) {
            // The output is fed back, so every repeat is repeated in turn. The reverb below
            // receives the signal with its echoes.
            float y = x + m_echo[m_echoPos] * float(m_echoFeedback);
            m_echo[m_echoPos] = y;
            m_echoPos = (m_echoPos + 1) % m_echo.size();
            x = y;
        }
        if (m_combs.empty()) return x;
        double wet = 0;
        for (Comb& c : m_combs) {
            double o = c.buf[c.pos];
            // A low-pass inside the feedback loop, so high frequencies die away sooner than low
            // ones.
            c.damp = o * 0.7 + c.damp * 0.3;
            c.buf[c.pos] = float(x + c.damp * c.feedback);
            c.pos = (c.pos + 1) % c.buf.size();
            wet += o;
        }
        wet *= 0.1;  // brings the wet path near the dry level for noise-like input
        for (Allpass& a : m_allpasses) {
            double o = a.buf[a.pos];
            // The buffer takes the incoming wet value, so this has to come before wet is
            // overwritten below.
            a.buf[a.pos] = float(wet + o * 0.5);
            a.pos = (a.pos + 1) % a.buf.size();
            wet = o - wet;
        }
        // The dry signal stays at full level; the mix only sets how much reverb is added.
        return float(x + m_reverbMix * wet);
    }

private:
    struct Comb {
        std::vector<float> buf;
        size_t pos;
        double feedback, damp;
    };
    struct Allpass {
        std::vector<float> buf;
        size_t pos;
    };
    std::vector<float> m_echo;
    size_t m_echoPos = 0;
    double m_echoFeedback;
    double m_reverbMix;
    std::vector<Comb> m_combs;
    std::vector<Allpass> m_allpasses;
};

}  // namespace

// Equal temperament with A4 at 440 Hz, or -1 for text that is not a note. C#4 is semitone 1 of
// octave 4, so MIDI 61 and about 277.2 Hz.
double NoteFrequency(const std::string& note) {
    static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return -1;
    int semi = kSemis[note[0] - 'A'];
    size_t i = 1;
    // The octave stays with the letter, so semi may leave 0..11: Cb4 gives MIDI 59, the same as
    // B3.
    if (note[i] == '#') semi++, i++;
    else if (note[i] == 'b') semi--, i++;
    if (i >= note.size()) return -1;
    char* end = nullptr;
    long octave = std::strtol(note.c_str() + i, &end, 10);
    // With no digits strtol leaves end at the start, so this check refuses that case too.
    if (*end != '\0' || octave < 0 || octave > 9) return -1;
    int midi = int(12 * (octave + 1) + semi);
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

SynthResult RenderRecipe(const std::string& recipe, uint32_t seed) {
    SynthResult r;
    // A negative length means that the end of the last voice decides it.
    double length = -1, normalize = 0.0, echoDelay = 0, echoFeedback = 0, reverbMix = 0, reverbTime = 0;
    std::vector<Layer> layers;
    std::istringstream lines(recipe);
    std::string line;
    int lineNo = 0;
    // Drops any samples so that a failed result holds no sound. Failures found after the parsing
    // loop carry the number of the last line handled.
    auto fail = [&](const std::string& why) {
        r.ok = false;
        r.error = "line " + std::to_string(lineNo) + ": " + why;
        r.samples.clear();
        return r;
    };
    // A comment starts at a '#' that begins a word, so sharps like C#4 stay notes.
    auto stripComment = [](std::string& text) {
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])))) {
                text.erase(i);
                return;
            }
    };
    // A line ending in a backslash goes on in the next one (long note lists); errors name the first.
    auto continues = [](std::string& text) {
        size_t end = text.find_last_not_of(" \t\r");
        if (end == std::string::npos || text[end] != '\\') return false;
        text.erase(end);
        return true;
    };
    int physicalLine = 0;
    while (std::getline(lines, line)) {
        lineNo = ++physicalLine;
        // Comments go first, so a backslash may be followed by one, and a backslash inside a
        // comment does not continue the line.
        stripComment(line);
        std::string next;
        while (continues(line) && std::getline(lines, next)) {
            ++physicalLine;
            stripComment(next);
            line += ' ' + next;
        }
        std::istringstream in(line);
        std::string key;
        if (!(in >> key)) continue;
        // Refuses infinities and NaN as well as unreadable text, so the range checks below compare
        // ordinary numbers.
        auto num = [&](double& v) { return bool(in >> v) && std::isfinite(v); };
        if (key == "length") {
            if (!num(length) || length <= 0 || length > 120) return fail("length needs seconds (0..120]");
        } else if (key == "rate") {
            double v;
            if (!num(v) || v < 8000 || v > 96000) return fail("rate must be 8000..96000");
            r.rate = int(v);
        } else if (key == "normalize") {
            if (!num(normalize) || normalize < 0 || normalize > 1) return fail("normalize needs 0..1");
        } else if (key == "echo") {
            if (!num(echoDelay) || !num(echoFeedback) || echoDelay <= 0 || echoFeedback < 0 || echoFeedback >= 1)
                return fail("echo needs a delay and a feedback below 1");
        } else if (key == "reverb") {
            if (!num(reverbMix) || !num(reverbTime) || reverbMix <= 0 || reverbMix > 1 || reverbTime <= 0 || reverbTime > 20)
                return fail("reverb needs a wet level (0..1] and a decay time (0..20] s");
        } else if (key == "loop") {
            r.loop = true;
        } else if (key == "layer") {
            std::string w;
            in >> w;
            // Every layer starts from the defaults; nothing carries over from the one before.
            Layer l;
            if (w == "sine") l.wave = Wave::Sine;
            else if (w == "square") l.wave = Wave::Square;
            else if (w == "saw") l.wave = Wave::Saw;
            else if (w == "triangle") l.wave = Wave::Triangle;
            else if (w == "noise") l.wave = Wave::Noise;
            else if (w == "pink") l.wave = Wave::Pink;
            else if (w == "brown") l.wave = Wave::Brown;
            else return fail("unknown wave \"" + w + "\"");
            layers.push_back(l);
        } else {
            if (layers.empty()) return fail("\"" + key + "\" before any layer");
            Layer& l = layers.back();
            bool ok = true;
            if (key == "at") ok = num(l.at) && l.at >= 0;
            else if (key == "dur") ok = num(l.dur) && l.dur > 0 && l.dur <= 120;
            else if (key == "freq") {
                // Takes "440", "440 to 110" or "440 to 110 lin"; without the last word the slide
                // is exponential.
                ok = num(l.f0) && l.f0 > 0;
                std::string word;
                if (ok && in >> word) {
                    ok = word == "to" && num(l.f1) && l.f1 > 0;
                    if (ok && in >> word) {
                        ok = word == "exp" || word == "lin";
                        l.expSlide = word == "exp";
                    }
                }
            } else if (key == "env") ok = num(l.attack) && num(l.decay) && num(l.sustain) && num(l.release) &&
                                          l.attack >= 0 && l.decay >= 0 && l.sustain >= 0 && l.release >= 0;
            else if (key == "expdecay") ok = num(l.expTau) && l.expTau > 0;
            else if (key == "gain") ok = num(l.gain) && l.gain >= 0 && l.gain <= 4;
            else if (key == "duty") ok = num(l.duty) && l.duty > 0 && l.duty < 1;
            else if (key == "vibrato") ok = num(l.vibRate) && num(l.vibDepth);
            else if (key == "tremolo") ok = num(l.tremRate) && num(l.tremDepth) && l.tremDepth <= 1;
            else if (key == "pitch") ok = num(l.pitchSemis) && num(l.pitchTau) && l.pitchTau > 0 && std::fabs(l.pitchSemis) <= 96;
            else if (key == "fm") {
                ok = num(l.fmRatio) && num(l.fmIndex0) && l.fmRatio > 0 && l.fmIndex0 >= 0;
                std::string word;
                if (ok && in >> word) ok = word == "to" && num(l.fmIndex1) && l.fmIndex1 >= 0;
            } else if (key == "unison") {
                double n;
                ok = num(n) && num(l.unisonCents) && n >= 1 && n <= 8 && l.unisonCents >= 0;
                l.unison = int(n);
            } else if (key == "lowpass") {
                ok = num(l.lp0) && l.lp0 > 0;
                std::string word;
                if (ok && in >> word) ok = word == "to" && num(l.lp1) && l.lp1 > 0;
            } else if (key == "highpass") ok = num(l.hp) && l.hp > 0;
            else if (key == "bandpass") {
                ok = num(l.bp0) && num(l.bpQ) && l.bp0 > 0 && l.bpQ >= 0.1 && l.bpQ <= 100;
                std::string word;
                if (ok && in >> word) ok = word == "to" && num(l.bp1) && l.bp1 > 0;
            } else if (key == "drive") ok = num(l.drive) && l.drive > 0 && l.drive <= 50;
            else if (key == "crackle") ok = num(l.crackleRate) && num(l.crackleGain);
            else if (key == "repeat") {
                double n;
                ok = num(n) && num(l.repeatGap) && n >= 1 && n <= 1000 && l.repeatGap >= 0;
                l.repeat = int(n);
            } else if (key == "scatter") {
                ok = num(l.scatterTime) && num(l.scatterSemis) && num(l.scatterGain) && l.scatterTime >= 0 &&
                     l.scatterSemis >= 0 && l.scatterSemis <= 48 && l.scatterGain >= 0 && l.scatterGain <= 1;
            } else if (key == "tail") ok = num(l.tail) && l.tail >= 0 && l.tail <= 20;
            else if (key == "notes") {
                std::string err;
                if (!ParseNotes(in, l, err)) return fail(err);
            } else return fail("unknown directive \"" + key + "\"");
            if (!ok) return fail("bad values for \"" + key + "\"");
        }
    }
    if (layers.empty()) return fail("no layers");

    // A zero seed is replaced because the generator cannot leave zero.
    Rng rng{seed ? seed : 1};
    // Random choices of scatter come from their own stream so that adding scatter to one layer
    // does not change the noise of the others.
    Rng choice{(seed ? seed : 1) * 2654435761u + 1};
    std::vector<float>& out = r.samples;
    // All layers draw noise from the same stream, so reordering them changes their noise, and
    // repeats of a noise layer differ from each other.
    for (const Layer& l : layers)
        for (int rep = 0; rep < l.repeat; ++rep) {
            // The gap runs from start to start: three repeats with a gap of 0.25 begin at 0, 0.25
            // and 0.5 s after the layer's start.
            double base = l.at + rep * l.repeatGap, pitch = 1, gain = l.gain;
            if (l.scatterTime > 0 || l.scatterSemis > 0 || l.scatterGain > 0) {
                // Scatter only delays and only softens, while pitch moves both ways. All three
                // draws are made even if just one amount is set, so turning on another does not
                // shift the later choices.
                base += l.scatterTime * choice.Unit();
                pitch = std::exp2(l.scatterSemis * choice.Next() / 12.0);
                gain *= 1 - l.scatterGain * choice.Unit();
            }
            auto voices = [&](double start, double len, double fa, double fb, double g) {
                for (int v = 0; v < l.unison; ++v) {
                    // Spreads the voices evenly around the pitch: three voices over 20 cents sit
                    // at -10, 0 and +10. A single voice skips the division by zero.
                    double cents = l.unison > 1 ? l.unisonCents * (double(v) / (l.unison - 1) - 0.5) : 0;
                    double m = std::exp2(cents / 1200.0);
                    // Unison voices start at scattered phases, or they would sum to one loud click.
                    double phase = l.unison > 1 ? choice.Unit() : 0;
                    // Dividing by the square root of the voice count keeps the loudness about
                    // level; four voices each get half the gain.
                    RenderVoice(l, {start, len, fa * m, fb > 0 ? fb * m : -1, g / std::sqrt(double(l.unison)), phase},
                                r.rate, rng, out);
                }
            };
            if (l.hasNotes) {
                for (const Note& n : l.notes)
                    for (double f : n.freqs) voices(base + n.start, n.length + l.tail, f * pitch, -1, gain * n.velocity);
            } else {
                voices(base, l.dur, l.f0 * pitch, l.f1 > 0 ? l.f1 * pitch : -1, gain);
            }
        }
    Effects fx(r.rate, echoDelay, echoFeedback, reverbMix, reverbTime);
    // A given length wins. Otherwise the reverb time is added to the last voice's end, except in a
    // loop, where the tail wraps round instead. Echo adds no length of its own.
    size_t total = length > 0 ? size_t(length * r.rate + 0.5)
                              : out.size() + (reverbMix > 0 && !r.loop ? size_t(reverbTime * r.rate) : 0);
    // The loop code below divides by total, so zero has to stop here.
    if (total == 0) return fail("the recipe makes no sound");
    if (r.loop) {
        // Fold everything past the end back onto the start, then run the effects round the loop
        // until their tails have wrapped in too; the last round is the steady state.
        for (size_t i = total; i < out.size(); ++i) out[i % total] += out[i];
        out.resize(total, 0.f);
        if (fx.Active()) {
            // The tail is the longer of the reverb time and the time the echo takes to drop to a
            // thousandth. A delay of 0.25 s with feedback 0.5 needs about 2.5 s, so a loop of 1 s
            // runs 1 + 3 rounds. Zero feedback is left out because its logarithm is infinite.
            double tailSeconds = reverbMix > 0 ? reverbTime : 0;
            if (echoDelay > 0 && echoFeedback > 0)
                tailSeconds = std::max(tailSeconds, echoDelay * std::log(0.001) / std::log(echoFeedback));
            size_t rounds = 1 + std::min<size_t>(400, size_t(std::ceil(tailSeconds * r.rate / double(total))));
            std::vector<float> dry = out;
            // The delay lines are not cleared between rounds, so each round starts with the tail
            // of the one before.
            for (size_t round = 0; round < rounds; ++round)
                for (size_t i = 0; i < total; ++i) {
                    float y = fx.Process(dry[i]);
                    if (round + 1 == rounds) out[i] = y;
                }
        }
    } else {
        out.resize(total, 0.f);
        if (fx.Active())
            for (float& s : out) s = fx.Process(s);
    }
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    // With normalize set, the peak is brought up or down to that level; without it, only a mix
    // above 1 is lowered, so a peak of 1.6 is scaled by 0.625. Silence is left alone, which avoids
    // dividing by zero.
    float scale = normalize > 0 && peak > 0 ? float(normalize) / peak : (peak > 1 ? 1.f / peak : 1.f);
    for (float& s : out) s *= scale;
    r.ok = true;
    return r;
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int rate) {
    std::vector<int16_t> pcm(samples.size());
    // Clamping comes first because a value beyond full scale would not fit 16 bits. Full scale
    // maps to 32767 on both sides.
    for (size_t i = 0; i < samples.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
    return engine::EncodeWav16(1, rate, pcm);
}

}  // namespace content
