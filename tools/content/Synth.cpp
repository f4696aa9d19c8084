#include "tools/content/Synth.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace content {

namespace {

constexpr double kTau = 6.283185307179586;

enum class Wave { Sine, Square, Saw, Triangle, Noise, Pink };

struct Note {
    double start;  // seconds from the layer's start
    double length;
    std::vector<double> freqs;
};

struct Layer {
    Wave wave = Wave::Sine;
    double at = 0, dur = 0.2;
    double f0 = 440, f1 = -1;
    bool expSlide = true;
    double attack = 0.002, decay = 0.0, sustain = 1.0, release = 0.02;
    double gain = 0.5, duty = 0.5;
    double vibRate = 0, vibDepth = 0;
    double tremRate = 0, tremDepth = 0;
    double lp0 = -1, lp1 = -1, hp = -1;
    double crackleRate = 0, crackleGain = 0;
    int repeat = 1;
    double repeatGap = 0;
    std::vector<Note> notes;
    bool hasNotes = false;
};

// Deterministic noise.
struct Rng {
    uint32_t s;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) / 4294967295.0f * 2.f - 1.f;
    }
};

double Envelope(const Layer& l, double t, double len) {
    if (t < 0 || t > len) return 0;
    double a = std::min(l.attack, len), r = std::min(l.release, std::max(0.0, len - a));
    double d = std::min(l.decay, std::max(0.0, len - a - r));
    if (t < a) return a > 0 ? t / a : 1;
    if (t < a + d) return 1 - (1 - l.sustain) * ((t - a) / d);
    double relStart = len - r;
    if (t < relStart) return l.sustain;
    return r > 0 ? l.sustain * std::max(0.0, (len - t) / r) : 0;
}

double Osc(Wave w, double phase, double duty, Rng& rng, double& pink) {
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return std::sin(kTau * p);
        case Wave::Square: return p < duty ? 1 : -1;
        case Wave::Saw: return 2 * p - 1;
        case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        case Wave::Noise: return rng.Next();
        case Wave::Pink: pink = 0.97 * pink + 0.03 * rng.Next() * 6; return std::clamp(pink, -1.0, 1.0);
    }
    return 0;
}

// One voice of a layer: a single pitch track over [0, len).
void RenderVoice(const Layer& l, double start, double len, double fa, double fb, int rate, Rng& rng,
                 std::vector<float>& out) {
    double phase = 0, lp = 0, hpPrev = 0, hpOut = 0, pink = 0;
    size_t first = size_t(std::max(0.0, start) * rate);
    size_t count = size_t(len * rate);
    if (first + count > out.size()) out.resize(first + count, 0.f);
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / rate;
        double u = len > 0 ? t / len : 0;
        double f = fa;
        if (fb > 0) f = l.expSlide ? fa * std::pow(fb / fa, u) : fa + (fb - fa) * u;
        if (l.vibDepth > 0) f *= std::pow(2.0, l.vibDepth * std::sin(kTau * l.vibRate * t) / 12.0);
        phase += f / rate;
        double s = Osc(l.wave, phase, l.duty, rng, pink);
        if (l.crackleRate > 0 && (rng.Next() * 0.5 + 0.5) < l.crackleRate / rate) s += l.crackleGain * (rng.Next() > 0 ? 1 : -1) * 3;
        if (l.lp0 > 0) {
            double cut = l.lp1 > 0 ? l.lp0 + (l.lp1 - l.lp0) * u : l.lp0;
            double k = 1 - std::exp(-kTau * cut / rate);
            lp += k * (s - lp);
            s = lp;
        }
        if (l.hp > 0) {
            double rc = 1.0 / (kTau * l.hp), dt = 1.0 / rate, a = rc / (rc + dt);
            hpOut = a * (hpOut + s - hpPrev);
            hpPrev = s;
            s = hpOut;
        }
        double amp = l.gain * Envelope(l, t, len);
        if (l.tremDepth > 0) amp *= 1 - l.tremDepth * (0.5 + 0.5 * std::sin(kTau * l.tremRate * t));
        out[first + i] += float(s * amp);
    }
}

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
        double beats = std::atof(tok.c_str() + colon + 1);
        if (beats <= 0) {
            err = "note \"" + tok + "\" has no length";
            return false;
        }
        std::string names = tok.substr(0, colon);
        Note n{t, beats * beat, {}};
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
        t += beats * beat;
    }
    l.hasNotes = true;
    l.dur = t;
    return true;
}

}  // namespace

double NoteFrequency(const std::string& note) {
    static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return -1;
    int semi = kSemis[note[0] - 'A'];
    size_t i = 1;
    if (note[i] == '#') semi++, i++;
    else if (note[i] == 'b') semi--, i++;
    if (i >= note.size()) return -1;
    char* end = nullptr;
    long octave = std::strtol(note.c_str() + i, &end, 10);
    if (*end != '\0' || octave < 0 || octave > 9) return -1;
    int midi = int(12 * (octave + 1) + semi);
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

SynthResult RenderRecipe(const std::string& recipe, uint32_t seed) {
    SynthResult r;
    double length = -1, normalize = 0.0, echoDelay = 0, echoFeedback = 0;
    std::vector<Layer> layers;
    std::istringstream lines(recipe);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        r.ok = false;
        r.error = "line " + std::to_string(lineNo) + ": " + why;
        return r;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string key;
        if (!(in >> key)) continue;
        auto num = [&](double& v) { return bool(in >> v); };
        std::string rest;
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
        } else if (key == "layer") {
            std::string w;
            in >> w;
            Layer l;
            if (w == "sine") l.wave = Wave::Sine;
            else if (w == "square") l.wave = Wave::Square;
            else if (w == "saw") l.wave = Wave::Saw;
            else if (w == "triangle") l.wave = Wave::Triangle;
            else if (w == "noise") l.wave = Wave::Noise;
            else if (w == "pink") l.wave = Wave::Pink;
            else return fail("unknown wave \"" + w + "\"");
            layers.push_back(l);
        } else {
            if (layers.empty()) return fail("\"" + key + "\" before any layer");
            Layer& l = layers.back();
            bool ok = true;
            if (key == "at") ok = num(l.at) && l.at >= 0;
            else if (key == "dur") ok = num(l.dur) && l.dur > 0 && l.dur <= 120;
            else if (key == "freq") {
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
            else if (key == "gain") ok = num(l.gain) && l.gain >= 0 && l.gain <= 4;
            else if (key == "duty") ok = num(l.duty) && l.duty > 0 && l.duty < 1;
            else if (key == "vibrato") ok = num(l.vibRate) && num(l.vibDepth);
            else if (key == "tremolo") ok = num(l.tremRate) && num(l.tremDepth) && l.tremDepth <= 1;
            else if (key == "lowpass") {
                ok = num(l.lp0) && l.lp0 > 0;
                std::string word;
                if (ok && in >> word) ok = word == "to" && num(l.lp1) && l.lp1 > 0;
            } else if (key == "highpass") ok = num(l.hp) && l.hp > 0;
            else if (key == "crackle") ok = num(l.crackleRate) && num(l.crackleGain);
            else if (key == "repeat") {
                double n;
                ok = num(n) && num(l.repeatGap) && n >= 1 && n <= 1000 && l.repeatGap >= 0;
                l.repeat = int(n);
            } else if (key == "notes") {
                std::string err;
                if (!ParseNotes(in, l, err)) return fail(err);
            } else return fail("unknown directive \"" + key + "\"");
            if (!ok) return fail("bad values for \"" + key + "\"");
        }
    }
    if (layers.empty()) return fail("no layers");

    Rng rng{seed ? seed : 1};
    std::vector<float>& out = r.samples;
    for (const Layer& l : layers)
        for (int rep = 0; rep < l.repeat; ++rep) {
            double base = l.at + rep * l.repeatGap;
            if (l.hasNotes) {
                for (const Note& n : l.notes)
                    for (double f : n.freqs) RenderVoice(l, base + n.start, n.length, f, -1, r.rate, rng, out);
            } else {
                RenderVoice(l, base, l.dur, l.f0, l.f1, r.rate, rng, out);
            }
        }
    size_t total = length > 0 ? size_t(length * r.rate) : out.size();
    out.resize(total, 0.f);
    if (echoDelay > 0) {
        size_t d = size_t(echoDelay * r.rate);
        for (size_t i = d; i < out.size(); ++i) out[i] += out[i - d] * float(echoFeedback);
    }
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    float scale = normalize > 0 && peak > 0 ? float(normalize) / peak : (peak > 1 ? 1.f / peak : 1.f);
    for (float& s : out) s *= scale;
    r.ok = true;
    return r;
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int rate) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    uint32_t dataSize = uint32_t(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + dataSize);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(dataSize);
    for (float s : samples) {
        int v = int(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f));
        u16(uint16_t(int16_t(v)));
    }
    return b;
}

}  // namespace content
