// quelt_build_content --content <dir> --out <streaming dir> --cache <dir> [--platform Linux] [--jobs N]
//                     [--font-subset <file.otf>]
//
// Builds the game's asset bundles from the content sources (see tools/content/Builder.h). Prints
// one line per bundle; on any problem prints every one of them, writes nothing and exits with 1.
// --font-subset also writes the CJK font cut down to the content's characters (FontSubset.h),
// which the browser build ships in place of the system's font.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/templates/EngineComponents.h"
#include "game/GameComponents.h"
#include "tools/content/Builder.h"
#include "tools/content/FontSubset.h"

#ifndef QUELT_CONTENT_TOOL_VERSION
#define QUELT_CONTENT_TOOL_VERSION ""
#endif

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: quelt_build_content --content <dir> --out <streaming dir> --cache <dir> "
                 "[--platform Linux] [--jobs N] [--font-subset <file.otf>]\n");
    return 2;
}

std::string Size(uint64_t bytes) {
    char buf[32];
    if (bytes >= 1024 * 1024) std::snprintf(buf, sizeof buf, "%.2f MiB", double(bytes) / (1024.0 * 1024.0));
    else if (bytes >= 1024) std::snprintf(buf, sizeof buf, "%.1f KiB", double(bytes) / 1024.0);
    else std::snprintf(buf, sizeof buf, "%llu B", static_cast<unsigned long long>(bytes));
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    content::BuildOptions o;
    std::string fontSubset;
    o.toolVersion = QUELT_CONTENT_TOOL_VERSION;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        std::string v = argv[++i];
        if (a == "--content") o.contentDir = v;
        else if (a == "--out") o.outDir = v;
        else if (a == "--cache") o.cacheDir = v;
        else if (a == "--platform") o.platform = v;
        else if (a == "--jobs") o.jobs = std::atoi(v.c_str());
        else if (a == "--font-subset") fontSubset = v;
        else return Usage();
    }
    if (o.contentDir.empty() || o.outDir.empty() || o.cacheDir.empty()) return Usage();

    engine::RegisterEngineComponents();
    quelt::RegisterGameComponents();

    content::BuildResult r = content::BuildContent(o);
    for (const auto& w : r.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
    if (!r.ok) {
        for (const auto& e : r.errors) std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "content build failed: %zu problem%s, no bundle written\n", r.errors.size(),
                     r.errors.size() == 1 ? "" : "s");
        return 1;
    }
    for (const auto& b : r.bundles)
        std::printf("%-12s %5zu entries  %10s  %s\n", b.name.c_str(), b.entries, Size(b.bytes).c_str(),
                    b.path.string().c_str());
    std::printf("cache: %d reused, %d made\n", r.cacheHits, r.cacheMisses);
    if (!fontSubset.empty()) {
        content::FontSubsetOptions f;
        f.contentDir = o.contentDir;
        f.out = fontSubset;
        f.cacheDir = o.cacheDir;
        content::FontSubsetResult fr = content::BuildFontSubset(f);
        if (!fr.ok) {
            std::fprintf(stderr, "font subset failed: %s\n", fr.error.c_str());
            return 1;
        }
        std::printf("%-12s %5zu chars    %10s  %s%s\n", "font", fr.characters, Size(fr.bytes).c_str(), fontSubset.c_str(),
                    fr.fromCache ? " (cached)" : "");
    }
    return 0;
}
