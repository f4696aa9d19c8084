// render_sound <recipe.sfx> <out.wav>   renders one recipe and prints numbers to judge it by
// render_sound --all <dir>              renders every recipe in a folder and times each
//
// The numbers stand in for listening: length, peak, the loudness envelope over time and the
// zero-crossing rate (a rough brightness) per slice, and how the ends meet for loops.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/content/Synth.h"

namespace {

// Returns false and leaves text untouched when the file cannot be opened. An empty file counts as
// read and gives an empty text. Binary mode keeps the bytes as stored, line endings included.
bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// An empty clip is fine: its slices are empty too, and the guards on the divisions make their
// figures 0. The rate must not be zero.
void PrintStats(const content::SynthResult& r) {
    const auto& s = r.samples;
    double seconds = double(s.size()) / r.rate, peak = 0, sum = 0;
    for (float v : s) peak = std::max(peak, double(std::fabs(v))), sum += double(v) * v;
    std::printf("%.3f s at %d Hz%s, peak %.3f, rms %.3f\n", seconds, r.rate, r.loop ? " (loop)" : "", peak,
                std::sqrt(sum / std::max<size_t>(1, s.size())));
    const int slices = 20;
    std::printf("slice  rms    zcr/s  (each slice %.3f s)\n", seconds / slices);
    for (int k = 0; k < slices; ++k) {
        // Multiplying before dividing spreads the remainder over the slices, so they meet without
        // gaps and the last one ends at the final sample: 1003 samples give 0 to 50 first and 952
        // to 1003 last.
        size_t a = s.size() * k / slices, b = s.size() * (k + 1) / slices;
        double e = 0;
        int zc = 0;
        for (size_t i = a; i < b; ++i) {
            e += double(s[i]) * s[i];
            // Counts sign changes between neighbours inside the slice, with zero taken as
            // positive. A 440 Hz sine crosses twice a cycle, so its column shows about 880.
            if (i > a && (s[i - 1] < 0) != (s[i] < 0)) ++zc;
        }
        double rms = b > a ? std::sqrt(e / double(b - a)) : 0;
        std::printf("%5d  %.3f  %6.0f  %s\n", k, rms, b > a ? zc * double(r.rate) / double(b - a) : 0.0,
                    std::string(size_t(rms * 60), '#').c_str());
    }
    // 220 samples at 44100 Hz. The minimum keeps s.size() - edge from wrapping below zero on a
    // shorter clip, where both windows then cover the whole of it.
    size_t edge = std::min(s.size(), size_t(r.rate * 0.005));
    double head = 0, tail = 0;
    for (size_t i = 0; i < edge; ++i) head = std::max(head, double(std::fabs(s[i])));
    for (size_t i = s.size() - edge; i < s.size(); ++i) tail = std::max(tail, double(std::fabs(s[i])));
    std::printf("first 5 ms peak %.3f, last 5 ms peak %.3f, seam jump %.4f\n", head, tail,
                s.empty() ? 0.0 : std::fabs(double(s.back()) - s.front()));
}

}  // namespace

// Exit codes: 2 for wrong usage, 1 when a recipe fails or a file cannot be read or written, 0
// otherwise.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--all") {
        std::vector<std::filesystem::path> files;
        for (auto& e : std::filesystem::directory_iterator(argv[2]))
            if (e.path().extension() == ".sfx") files.push_back(e.path());
        // The directory iterator promises no order; sorting keeps the listings of two runs
        // comparable.
        std::sort(files.begin(), files.end());
        double total = 0;
        int failed = 0;
        for (auto& f : files) {
            std::string text;
            ReadFile(f, text);
            auto t0 = std::chrono::steady_clock::now();
            auto r = content::RenderRecipe(text);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            total += ms;
            float peak = 0;
            for (float v : r.samples) peak = std::max(peak, std::fabs(v));
            std::printf("%-28s %7.2f ms  %6.3f s  peak %.2f %s\n", f.stem().string().c_str(), ms,
                        double(r.samples.size()) / r.rate, peak, r.ok ? "" : r.error.c_str());
            // A bad recipe prints its error in its row and the batch goes on; only the exit code
            // remembers it.
            failed += r.ok ? 0 : 1;
        }
        std::printf("%zu recipes, %.1f ms in all\n", files.size(), total);
        return failed ? 1 : 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_sound <recipe.sfx> <out.wav>\n       render_sound --all <dir>\n");
        return 2;
    }
    std::string text;
    if (!ReadFile(argv[1], text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    auto r = content::RenderRecipe(text);
    if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", argv[1], r.error.c_str());
        return 1;
    }
    auto bytes = content::EncodeWav(r.samples, r.rate);
    // A failed open sets the stream's fail bit and turns the write into a no-op, so the one test
    // below covers the open as well.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    PrintStats(r);
    return 0;
}
