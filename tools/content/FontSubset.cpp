/*
 * Collects the distinct characters used by the JSON content and has pyftsubset cut a source font
 * down to them. BuildFontSubset first gets the character set as one sorted UTF-8 string, which
 * serves both as part of the cache key and as the text handed to the tool. On a cache miss the
 * tool runs and its result is moved into the cache. Hit or miss, the output is then copied from
 * the cache file. The first failing step puts its message in the result and ends the build.
 */
#include "tools/content/FontSubset.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/content/Builder.h"

namespace content {

namespace fs = std::filesystem;

namespace {

// UTF-8 of one code point; the JSON reader already rejected malformed text.
void AppendUtf8(std::string& out, char32_t c) {
    // The lead byte carries the top bits and each following byte six more. U+4E2D takes the
    // three-byte branch and becomes E4 B8 AD.
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Decodes UTF-8 by hand, taking the sequence length from the lead byte alone. That relies on the
// JSON parser having accepted the string as well-formed.
void AddCodePoints(const std::string& s, std::set<char32_t>& into) {
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (i + size_t(n) > s.size()) break;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        if (c >= 0x20) into.insert(c);  // control characters (line breaks) draw nothing
        i += size_t(n);
    }
}

// Numbers, booleans and null add nothing. The digits and letters they would print as are in the
// ASCII range that ContentCharacters always puts in.
void Walk(const nlohmann::json& j, std::set<char32_t>& into) {
    if (j.is_string()) {
        AddCodePoints(j.get_ref<const std::string&>(), into);
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            AddCodePoints(it.key(), into);
            Walk(it.value(), into);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) Walk(v, into);
    }
}

}  // namespace

std::string ContentCharacters(const fs::path& contentDir, std::string& error) {
    // The ordered set removes duplicates and sorts by code point, so the same characters give the
    // same string, and so the same cache key, whichever files they came from.
    std::set<char32_t> chars;
    for (char32_t c = 0x20; c < 0x7F; ++c) chars.insert(c);
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(contentDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    if (ec) error = contentDir.string() + ": " + ec.message();
    // Directory order is unspecified; sorting makes the file named in the error the same on each
    // run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
        if (j.is_discarded()) {
            // Only the first problem is kept, and a directory error goes before any parse error.
            // The remaining files are still read.
            if (error.empty()) error = f.string() + ": not valid JSON";
            continue;
        }
        Walk(j, chars);
    }
    std::string out;
    for (char32_t c : chars) AppendUtf8(out, c);
    return out;
}

FontSubsetResult BuildFontSubset(const FontSubsetOptions& o) {
    FontSubsetResult r;
    std::string error;
    std::string chars = ContentCharacters(o.contentDir, error);
    if (!error.empty()) return r.error = error, r;
    // Counts code points by skipping continuation bytes, which have the form 10xxxxxx.
    for (size_t i = 0; i < chars.size(); ++i)
        if ((static_cast<unsigned char>(chars[i]) & 0xC0) != 0x80) ++r.characters;
    std::error_code ec;
    auto sourceSize = fs::file_size(o.source, ec);
    if (ec) return r.error = o.source.string() + ": " + ec.message() + " (install fonts-noto-cjk)", r;
    // Whatever changes the tool's result has to be in this key. A new pyftsubset option below
    // needs adding here too, or older cached subsets would still be used.
    std::string keyText = chars + "\n" + o.source.string() + "\n" + std::to_string(sourceSize) + "\n" + std::to_string(o.face);
    fs::path cached = o.cacheDir / "fonts" / (Sha256Hex(keyText.data(), keyText.size()).substr(0, 24) + ".otf");
    fs::create_directories(cached.parent_path(), ec);
    fs::create_directories(o.out.parent_path(), ec);
    if (!fs::exists(cached)) {
        fs::path textFile = cached.string() + ".chars";
        fs::path tmp = cached.string() + ".tmp";
        {
            // The inner scope closes the stream, so the text is flushed to disk before the tool
            // reads it.
            std::ofstream t(textFile, std::ios::binary);
            t << chars;
        }
        std::string output;
        int rc = RunTool({o.pyftsubset, o.source.string(), "--font-number=" + std::to_string(o.face),
                          "--text-file=" + textFile.string(), "--output-file=" + tmp.string()},
                         output);
        fs::remove(textFile, ec);
        if (rc != 0) {
            fs::remove(tmp, ec);
            std::string first = output.substr(0, output.find('\n'));
            // 127 is the usual shell status for a command that was not found, so it gets the same
            // advice as a failed start.
            return r.error = rc == -1 || rc == 127 ? "cannot run " + o.pyftsubset + " (install fonttools)"
                                                   : o.pyftsubset + " failed: " + first,
                   r;
        }
        // The cache name appears only after a successful run, so its existence can stand for a
        // complete subset.
        fs::rename(tmp, cached, ec);
        if (ec) return r.error = cached.string() + ": " + ec.message(), r;
    } else {
        r.fromCache = true;
    }
    fs::path outTmp = o.out.string() + ".tmp";
    // Copying beside the target and renaming keeps a half-written font from appearing under the
    // final name.
    fs::copy_file(cached, outTmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(outTmp, o.out, ec);
    if (ec) return r.error = o.out.string() + ": " + ec.message(), r;
    r.bytes = fs::file_size(o.out, ec);
    r.ok = true;
    return r;
}

}  // namespace content
