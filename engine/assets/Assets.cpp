/*
 * Turns raw bytes or JSON text into asset objects. Each factory tests its input first and leaves
 * through Fail when it refuses it; otherwise it moves the accepted content into a new object. The
 * constructors run none of these tests, so code that calls one directly vouches for the content
 * itself.
 */
#include "engine/assets/Assets.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/core/Log.h"

namespace engine {

namespace {
// `T` only picks the pointer type of the null result. With `error` set, `kind` and `name` are left
// out of the text.
template <class T>
std::unique_ptr<T> Fail(std::string* error, const char* kind, const std::string& name, std::string why) {
    if (error)
        *error = std::move(why);
    else
        Log::Error(Str(kind, " \"", name, "\": ", why));
    return nullptr;
}
}  // namespace

// `m_Name` is inherited, so it can't go in the initialiser list and is assigned in the body.
TextAsset::TextAsset(std::string name, std::string bytes) : m_Bytes(std::move(bytes)) { m_Name = std::move(name); }

TemplateAsset::TemplateAsset(std::string name, nlohmann::json document) : m_Document(std::move(document)) {
    m_Name = std::move(name);
}

std::unique_ptr<TemplateAsset> TemplateAsset::FromJson(std::string_view text, std::string name, std::string* error) {
    // With exceptions off, bad or empty text comes back as a discarded value. Any valid JSON
    // passes, even a bare number, so readers of Document() must check its shape.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return Fail<TemplateAsset>(error, "template", name, "not valid JSON");
    return std::make_unique<TemplateAsset>(std::move(name), std::move(doc));
}

FontAsset::FontAsset(std::string name, std::shared_ptr<const std::string> bytes) : m_Bytes(std::move(bytes)) {
    m_Name = std::move(name);
}

bool FontAsset::IsCollection() const { return m_Bytes && m_Bytes->size() >= 4 && m_Bytes->compare(0, 4, "ttcf") == 0; }

std::unique_ptr<FontAsset> FontAsset::FromBytes(std::string bytes, std::string name, std::string* error) {
    // Compared with memcmp because the first tag holds zero bytes. Only the tag and minimum length
    // are tested, not the tables behind them.
    static constexpr char kTags[4][4] = {{0, 1, 0, 0}, {'t', 'r', 'u', 'e'}, {'O', 'T', 'T', 'O'}, {'t', 't', 'c', 'f'}};
    // 12 bytes: the smallest sfnt header (tag, table count and search fields).
    bool known = bytes.size() >= 12 &&
                 std::any_of(std::begin(kTags), std::end(kTags), [&](const char* t) { return std::memcmp(bytes.data(), t, 4) == 0; });
    if (!known) return Fail<FontAsset>(error, "font", name, "not a TrueType, OpenType or collection file");
    return std::make_unique<FontAsset>(std::move(name), std::make_shared<const std::string>(std::move(bytes)));
}

AssetBundleManifest::AssetBundleManifest(std::string name, std::vector<std::string> bundles)
    : m_Bundles(std::move(bundles)) {
    m_Name = std::move(name);
}

bool AssetBundleManifest::Contains(std::string_view bundle) const {
    return std::find(m_Bundles.begin(), m_Bundles.end(), bundle) != m_Bundles.end();
}

std::unique_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(std::string_view text, std::string name,
                                                                   std::string* error) {
    auto fail = [&](std::string why) { return Fail<AssetBundleManifest>(error, "manifest", name, std::move(why)); };
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return fail("not valid JSON");
    // The order matters: `[]` on a non-const document would add a missing key or throw on a
    // non-object. An empty array is accepted.
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array())
        return fail("expected an object with a \"bundles\" array");
    std::vector<std::string> bundles;
    std::set<std::string> seen;
    for (const auto& b : doc["bundles"]) {
        if (!b.is_string() || b.get_ref<const std::string&>().empty()) return fail("bundle names must be non-empty strings");
        const auto& s = b.get_ref<const std::string&>();
        // The set only detects repeats, so ["a", "b", "a"] fails at the third name; the vector
        // keeps the listed order.
        if (!seen.insert(s).second) return fail(Str("bundle \"", s, "\" is listed twice"));
        bundles.push_back(s);
    }
    return std::make_unique<AssetBundleManifest>(std::move(name), std::move(bundles));
}

std::string AssetBundleManifest::ToJson() const { return nlohmann::json{{"bundles", m_Bundles}}.dump(); }

}  // namespace engine
