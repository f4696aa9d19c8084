/*
 * Turns a texture region into a sprite and moves its settings to and from JSON. Loading runs in
 * two steps: ParseDescription checks the text alone, then FromDescription checks the numbers
 * against the real texture and constructs the sprite. The split exists because the texture is
 * known only by name while the JSON is read. Failures in both steps come back through an error
 * string, whereas the constructor repairs a bad scale and logs a warning.
 */
#include "engine/assets/Sprite.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

Sprite::Sprite(std::string name, Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, SpriteBorder border,
               SpriteBorder trim)
    : m_Texture(texture), m_Rect(rect), m_Pivot(pivot), m_PixelsPerUnit(pixelsPerUnit), m_Border(border), m_Trim(trim) {
    // m_Name comes from the base class, so it cannot go in the initialiser list. It is set before
    // the check below because the warning prints it.
    m_Name = std::move(name);
    // A zero or negative scale would make every size infinite or flipped.
    if (!(m_PixelsPerUnit > 0) || !std::isfinite(m_PixelsPerUnit)) {
        Log::Warning(Str("sprite \"", m_Name, "\": pixelsPerUnit ", pixelsPerUnit, " is not positive, using ",
                         kDefaultPixelsPerUnit));
        // The negated comparison above also catches NaN, for which every ordering test is false.
        // WorldSize divides by this value without checking it again.
        m_PixelsPerUnit = kDefaultPixelsPerUnit;
    }
}

// A null texture gives a sprite with a default rect rather than a failure.
std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture, std::string name) {
    Rect r = texture ? Rect(0, 0, float(texture->Width()), float(texture->Height())) : Rect();
    return std::make_unique<Sprite>(std::move(name), texture, r);
}

// Divides pixels by the texture size: rect (32, 0, 32, 64) in a 128x64 texture gives (0.25, 0,
// 0.25, 1). The early return covers a texture that is gone and also prevents division by zero.
// Trim plays no part, since the cut margins are not in the texture.
Rect Sprite::UvRect() const {
    Texture2D* t = m_Texture.Get();
    if (!t || t->Width() == 0 || t->Height() == 0) return {};
    float w = float(t->Width()), h = float(t->Height());
    return {m_Rect.x / w, m_Rect.y / h, m_Rect.width / w, m_Rect.height / h};
}

namespace {
// Reads one required number. On failure `out` is untouched and `error` names the place, such as
// "rect.width is not a finite number".
bool Number(const nlohmann::json& obj, const char* key, float& out, std::string& error, const char* where) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        error = Str(where, " lacks \"", key, "\"");
        return false;
    }
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = Str(where, ".", key, " is not a finite number");
        return false;
    }
    out = it->get<float>();
    return true;
}
}  // namespace

bool Sprite::ParseDescription(std::string_view text, Description& out, std::string& error) {
    // The last argument turns exceptions off, so malformed text yields a discarded value that the
    // next line tests.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return error = "not valid JSON", false;
    if (!doc.is_object()) return error = "expected a JSON object", false;
    // Filled locally and moved to `out` at the very end, so a failed parse leaves the caller's
    // description as it was.
    Description d;
    auto tex = doc.find("texture");
    if (tex == doc.end() || !tex->is_string() || tex->get_ref<const std::string&>().empty())
        return error = "\"texture\" must name a texture", false;
    d.texture = tex->get<std::string>();
    // Null means the key is absent and the default stays. A key that is present with JSON null
    // still returns a pointer, and is then refused as not being an object.
    auto object = [&](const char* key) -> const nlohmann::json* {
        auto it = doc.find(key);
        if (it == doc.end()) return nullptr;
        return &*it;
    };
    if (auto* r = object("rect")) {
        if (!r->is_object()) return error = "\"rect\" must be an object", false;
        // Remembered separately because the default, the whole texture, needs a size that is first
        // known in FromDescription.
        d.hasRect = true;
        if (!Number(*r, "x", d.rect.x, error, "rect") || !Number(*r, "y", d.rect.y, error, "rect") ||
            !Number(*r, "width", d.rect.width, error, "rect") || !Number(*r, "height", d.rect.height, error, "rect"))
            return false;
    }
    if (auto* p = object("pivot")) {
        if (!p->is_object()) return error = "\"pivot\" must be an object", false;
        if (!Number(*p, "x", d.pivot.x, error, "pivot") || !Number(*p, "y", d.pivot.y, error, "pivot")) return false;
    }
    if (auto* b = object("border")) {
        if (!b->is_object()) return error = "\"border\" must be an object", false;
        if (!Number(*b, "left", d.border.left, error, "border") || !Number(*b, "bottom", d.border.bottom, error, "border") ||
            !Number(*b, "right", d.border.right, error, "border") || !Number(*b, "top", d.border.top, error, "border"))
            return false;
    }
    if (auto* t = object("trim")) {
        if (!t->is_object()) return error = "\"trim\" must be an object", false;
        if (!Number(*t, "left", d.trim.left, error, "trim") || !Number(*t, "bottom", d.trim.bottom, error, "trim") ||
            !Number(*t, "right", d.trim.right, error, "trim") || !Number(*t, "top", d.trim.top, error, "trim"))
            return false;
    }
    if (doc.contains("pixelsPerUnit") && !Number(doc, "pixelsPerUnit", d.pixelsPerUnit, error, "sprite")) return false;
    if (!(d.pixelsPerUnit > 0)) return error = "pixelsPerUnit must be positive", false;
    out = std::move(d);
    return true;
}

// Leaves out a missing rect and zero border or trim; ParseDescription restores the same defaults
// when those keys are absent.
std::string Sprite::DescriptionToJson(const Description& d) {
    nlohmann::json j{{"texture", d.texture},
                     {"pivot", {{"x", d.pivot.x}, {"y", d.pivot.y}}},
                     {"pixelsPerUnit", d.pixelsPerUnit}};
    if (d.hasRect) j["rect"] = {{"x", d.rect.x}, {"y", d.rect.y}, {"width", d.rect.width}, {"height", d.rect.height}};
    if (!d.border.IsZero())
        j["border"] = {{"left", d.border.left}, {"bottom", d.border.bottom}, {"right", d.border.right}, {"top", d.border.top}};
    if (!d.trim.IsZero())
        j["trim"] = {{"left", d.trim.left}, {"bottom", d.trim.bottom}, {"right", d.trim.right}, {"top", d.trim.top}};
    return j.dump();
}

std::unique_ptr<Sprite> Sprite::FromDescription(const Description& d, Texture2D* texture, std::string name,
                                                std::string& error) {
    if (!texture) return error = Str("texture \"", d.texture, "\" is not available"), nullptr;
    const float w = float(texture->Width()), h = float(texture->Height());
    // Resolves the missing rect before the checks, so a texture with a zero side is refused here
    // too.
    Rect r = d.hasRect ? d.rect : Rect(0, 0, w, h);
    if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.XMax() > w || r.YMax() > h)
        return error = Str("rect (", r.x, ", ", r.y, ", ", r.width, ", ", r.height, ") does not fit texture \"",
                           d.texture, "\" of ", w, "x", h),
               nullptr;
    // Opposite margins may meet but not overlap: in a rect 16 wide, left 8 and right 8 pass, while
    // 10 and 10 are refused.
    const SpriteBorder& b = d.border;
    if (b.left < 0 || b.bottom < 0 || b.right < 0 || b.top < 0 || b.left + b.right > r.width ||
        b.bottom + b.top > r.height)
        return error = "border does not fit inside the rect", nullptr;
    // Trim has no upper limit against the rect, because it lies outside it: a 10 pixel rect may
    // carry a 50 pixel margin.
    const SpriteBorder& t = d.trim;
    if (t.left < 0 || t.bottom < 0 || t.right < 0 || t.top < 0)
        return error = "trim margins must be at least 0", nullptr;
    // A nine-slice border is measured from the picture's edge; cut margins would move it.
    if (!t.IsZero() && !b.IsZero()) return error = "a sliced sprite (with a border) cannot be trimmed", nullptr;
    return std::make_unique<Sprite>(std::move(name), texture, r, d.pivot, d.pixelsPerUnit, b, t);
}

}  // namespace engine
