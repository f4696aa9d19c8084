/*
 * Builds the meshes of UI graphics and decides whether a point on an image counts as hit. Image
 * keeps a UISprite that follows its sprite asset, fits a drawing rect to it and passes both to the
 * simple, sliced or filled builder; the alpha hit test uses the same drawing rect. Trimming and
 * filling work in fractions of the rect, so that one cut serves both positions and texture
 * coordinates. Sprite rects count from the bottom left, and V is flipped only when vertices are
 * written.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
constexpr float kReferencePixelsPerUnit = 100;

Rect SpriteUV(const UISprite& s) {
    const Texture2D* t = s.texture.Get();
    // Falls back to the whole texture, which also avoids dividing by a zero size. Otherwise x 32
    // and width 64 on a texture 256 wide give 0.125 and 0.25.
    if (!s.IsValid() || t->Width() == 0 || t->Height() == 0) return {0, 0, 1, 1};
    float w = float(t->Width()), h = float(t->Height());
    return {s.rect.x / w, s.rect.y / h, s.rect.width / w, s.rect.height / h};
}

float UnitsPerSpritePixel(const UISprite& s) {
    // A sprite with 200 pixels per unit gets 0.5 here, so it is laid out at half its pixel size; a
    // value of zero or less counts as 1.
    return s.pixelsPerUnit > 0 ? kReferencePixelsPerUnit / s.pixelsPerUnit : 1.f;
}

// The part `unit` (in the unit square) of `r`.
Rect Part(Rect r, Rect unit) {
    return {r.x + unit.x * r.width, r.y + unit.y * r.height, unit.width * r.width, unit.height * r.height};
}

// Sutherland-Hodgman against one side of a box: keeps the points with sign * (p[axis] - edge) >= 0.
std::vector<Vector2> ClipSide(const std::vector<Vector2>& in, int axis, float edge, float sign) {
    std::vector<Vector2> out;
    auto inside = [&](Vector2 p) { return sign * ((axis == 0 ? p.x : p.y) - edge) >= 0; };
    for (size_t i = 0; i < in.size(); ++i) {
        // The index wraps round so that the edge from the last point back to the first is cut too.
        Vector2 a = in[i], b = in[(i + 1) % in.size()];
        bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            // One end is inside and the other is not, so da - db cannot be zero. From 0.2 to 1.0
            // with the edge at 0.4: da = -0.2, db = 0.6, t = 0.25, and the new point lies at 0.4.
            float da = (axis == 0 ? a.x : a.y) - edge, db = (axis == 0 ? b.x : b.y) - edge;
            float t = da / (da - db);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}
}  // namespace

Rect UISprite::InnerUnit() const {
    Vector2 full = FullSize();
    if (trim.IsZero() || !(full.x > 0) || !(full.y > 0)) return {0, 0, 1, 1};
    // With a full width of 100, a left trim of 10 and a rect 80 wide, the texture's part starts at
    // 0.1 and is 0.8 wide.
    return {trim.left / full.x, trim.bottom / full.y, rect.width / full.x, rect.height / full.y};
}

UISprite UISprite::FromSprite(const Sprite* sprite) {
    UISprite s;
    if (!sprite) return s;
    s.texture = sprite->TextureRef();
    s.rect = sprite->GetRect();
    s.pivot = sprite->GetPivot();
    s.border = sprite->GetBorder();
    s.pixelsPerUnit = sprite->PixelsPerUnit();
    s.trim = sprite->GetTrim();
    // Image::Current compares this with the asset to see whether its copy is still of the same
    // sprite.
    s.source = Ref<Object>(const_cast<Sprite*>(sprite));
    return s;
}

const UISprite& Image::Current() const {
    // A template (or code) may set the sprite asset directly; the drawn sprite follows it.
    Sprite* asset = m_SpriteAsset.Get();
    // Renewed only when the asset is a different object. A null asset leaves m_Sprite alone, so a
    // sprite made straight from a texture stays.
    if (asset && asset != m_Sprite.source.Get()) m_Sprite = UISprite::FromSprite(asset);
    return m_Sprite;
}

void Image::SetSprite(Sprite* sprite) {
    m_SpriteAsset = sprite;
    m_Sprite = UISprite::FromSprite(sprite);
}

void Image::SetSprite(const UISprite& s) {
    m_Sprite = s;
    // The source may be a texture, for which the cast gives null; Current() then keeps s as it is.
    m_SpriteAsset = dynamic_cast<Sprite*>(s.source.Get());
}

void Image::ClearSprite() {
    m_Sprite = {};
    m_SpriteAsset = nullptr;
}

UISprite UISprite::FromTexture(Texture2D* texture) {
    UISprite s;
    s.texture = texture;
    if (texture) s.rect = {0, 0, float(texture->Width()), float(texture->Height())};
    s.source = texture;
    return s;
}

void UIMesh::AddQuad(Rect r, Color c, Rect uv) {
    // The mesh may already hold other quads, so the indices count from its present end.
    int b = int(vertices.size());
    // uv arrives with a bottom-left origin; the draw list wants top-left.
    vertices.push_back({{r.XMin(), r.YMin()}, c, {uv.XMin(), 1 - uv.YMin()}});
    vertices.push_back({{r.XMin(), r.YMax()}, c, {uv.XMin(), 1 - uv.YMax()}});
    vertices.push_back({{r.XMax(), r.YMax()}, c, {uv.XMax(), 1 - uv.YMax()}});
    vertices.push_back({{r.XMax(), r.YMin()}, c, {uv.XMax(), 1 - uv.YMin()}});
    // Two triangles with the same winding, sharing the diagonal from the first corner to the
    // third.
    indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

// ---- Graphic

void Graphic::PopulateMesh(UIMesh& mesh, const Canvas&) {
    mesh.AddQuad(GetRectTransform()->GetRect(), m_Color, {0, 0, 1, 1});
}

bool Graphic::IsRaycastLocationValid(Vector2) const { return true; }

// ---- Image

void Image::SetFillOrigin(int o) {
    // The limit comes from the fill method in force now, so code that changes both should set the
    // method first.
    int limit = (m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical) ? 1 : 3;
    if (o < 0 || o > limit) {
        Log::Warning(Str("Image \"", GetGameObject()->GetName(), "\": fill origin ", o, " out of range 0..", limit));
        o = Mathf::Clamp(o, 0, limit);
    }
    m_FillOrigin = o;
}

void Image::SetFillAmount(float amount) {
    // Comparisons with NaN are false, so a clamp cannot be relied on to remove it.
    if (std::isnan(amount)) {
        Log::Warning(Str("Image \"", GetGameObject()->GetName(), "\": fill amount is NaN, using 0"));
        amount = 0;
    }
    m_FillAmount = Mathf::Clamp01(amount);
}

const Texture2D* Image::GetMainTexture() const { return Current().IsValid() ? Current().texture.Get() : nullptr; }

Rect Image::GetDrawingRect() const {
    RectTransform* rt = GetRectTransform();
    Rect r = rt->GetRect();
    if (!m_PreserveAspect || !Current().IsValid() || r.width <= 0 || r.height <= 0) return r;
    // The full size includes the trimmed margin, so trimming does not change the proportions.
    float aspect = Current().FullSize().x / Current().FullSize().y;
    Vector2 pivot = rt->GetPivot();
    // The picture is wider than the rect, so the width stays and the height shrinks: a 200 x 100
    // sprite in a 100 x 100 rect becomes 50 high. The pivot divides the free space: 0 keeps the
    // bottom edge, 0.5 moves it up by 25, 1 keeps the top edge.
    if (aspect > r.width / r.height) {
        float h = r.width / aspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * aspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

void Image::PopulateMesh(UIMesh& mesh, const Canvas&) {
    mesh.texture = GetMainTexture();
    Rect r = GetDrawingRect();
    Rect uv = SpriteUV(Current());
    switch (m_Type) {
        // A trimmed picture's texture fills only the inner part of the rect; around it the
        // picture was transparent, so nothing is drawn there.
        case Type::Simple: mesh.AddQuad(Part(r, Current().InnerUnit()), m_Color, uv); break;
        case Type::Sliced: AddSliced(mesh, r, m_Color); break;
        case Type::Filled:
            // AddFilled spreads the texture over the whole rect, which is right only when no
            // margin was cut away.
            if (Current().trim.IsZero()) AddFilled(mesh, r, uv, m_Color);
            else AddFilledTrimmed(mesh, r, uv, m_Color);
            break;
    }
}

void Image::AddSliced(UIMesh& mesh, Rect r, Color c) const {
    const SpriteBorder& b = Current().border;
    // Handles a missing sprite as well, so the texture used below is there.
    if (!Current().IsValid() || (b.left <= 0 && b.right <= 0 && b.top <= 0 && b.bottom <= 0)) {
        mesh.AddQuad(Part(r, Current().InnerUnit()), c, SpriteUV(Current()));
        return;
    }
    // Borders are in sprite pixels: k scales them for the positions, while the texture cuts below
    // use them unscaled.
    float k = UnitsPerSpritePixel(Current());
    float l = b.left * k, rr = b.right * k, bo = b.bottom * k, t = b.top * k;
    // Borders wider than the rect shrink together so that the corners never overlap.
    if (l + rr > r.width && l + rr > 0) {
        // Borders of 30 and 50 in a width of 40 give s = 0.5, so they become 15 and 25 and nothing
        // is left for the middle.
        float s = r.width / (l + rr);
        l *= s;
        rr *= s;
    }
    if (bo + t > r.height && bo + t > 0) {
        float s = r.height / (bo + t);
        bo *= s;
        t *= s;
    }
    const Texture2D* tex = Current().texture.Get();
    float tw = float(tex->Width()), th = float(tex->Height());
    const Rect& sr = Current().rect;
    float xs[4] = {r.XMin(), r.XMin() + l, r.XMax() - rr, r.XMax()};
    float ys[4] = {r.YMin(), r.YMin() + bo, r.YMax() - t, r.YMax()};
    // The texture is cut at the full borders even when the drawn ones were shrunk, so corners are
    // squeezed and not cropped.
    float us[4] = {sr.XMin() / tw, (sr.XMin() + b.left) / tw, (sr.XMax() - b.right) / tw, sr.XMax() / tw};
    float vs[4] = {sr.YMin() / th, (sr.YMin() + b.bottom) / th, (sr.YMax() - b.top) / th, sr.YMax() / th};
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            if (ix == 1 && iy == 1 && !m_FillCenter) continue;
            Rect cell{xs[ix], ys[iy], xs[ix + 1] - xs[ix], ys[iy + 1] - ys[iy]};
            // A border of zero, or a middle squeezed away, leaves cells with no area.
            if (cell.width <= 0 || cell.height <= 0) continue;
            mesh.AddQuad(cell, c, {us[ix], vs[iy], us[ix + 1] - us[ix], vs[iy + 1] - vs[iy]});
        }
}

namespace {
// A fill's centre in the unit square, its start angle for each direction and its full sweep, in
// degrees counted counter-clockwise from the x axis.
struct RadialSetup {
    Vector2 centre;
    float cwStart, ccwStart, range;
};

RadialSetup Radial(Image::FillMethod m, int origin) {
    using M = Image::FillMethod;
    // Both directions cover the same area: from the bottom left corner, clockwise runs from 90
    // down to 0 and counter-clockwise from 0 up to 90.
    static const RadialSetup k90[4] = {{{0, 0}, 90, 0, 90}, {{0, 1}, 0, -90, 90}, {{1, 1}, -90, 180, 90}, {{1, 0}, 180, 90, 90}};
    static const RadialSetup k180[4] = {
        {{0.5f, 0}, 180, 0, 180}, {{0, 0.5f}, 90, -90, 180}, {{0.5f, 1}, 0, 180, 180}, {{1, 0.5f}, -90, 90, 180}};
    static const RadialSetup k360[4] = {
        {{0.5f, 0.5f}, -90, -90, 360}, {{0.5f, 0.5f}, 0, 0, 360}, {{0.5f, 0.5f}, 90, 90, 360}, {{0.5f, 0.5f}, 180, 180, 360}};
    origin = Mathf::Clamp(origin, 0, 3);
    return m == M::Radial90 ? k90[origin] : m == M::Radial180 ? k180[origin] : k360[origin];
}

// Where a ray from `c` (inside or on the unit square) leaves the square.
Vector2 ExitPoint(Vector2 c, double degrees) {
    double rad = degrees * 3.14159265358979323846 / 180.0;
    double dx = std::cos(rad), dy = std::sin(rad);
    // The cosine of 90 degrees comes out near 6e-17 and not 0; snapping it keeps an axis-parallel
    // ray from being tested against sides it runs along.
    if (std::fabs(dx) < 1e-9) dx = 0;
    if (std::fabs(dy) < 1e-9) dy = 0;
    double t = 1e30;
    if (dx != 0) {
        double tx = ((dx > 0 ? 1.0 : 0.0) - c.x) / dx;
        // A side that the start point lies on is at distance 0 and is passed over; the nearer of
        // the remaining sides is the exit. From the middle at 45 degrees both are 0.707 away,
        // which gives the corner (1, 1).
        if (tx > 1e-9) t = std::min(t, tx);
    }
    if (dy != 0) {
        double ty = ((dy > 0 ? 1.0 : 0.0) - c.y) / dy;
        if (ty > 1e-9) t = std::min(t, ty);
    }
    if (t > 1e29) return c;
    return {float(c.x + dx * t), float(c.y + dy * t)};
}
}  // namespace

void Image::AddFilled(UIMesh& mesh, Rect r, Rect uv, Color c) const {
    float f = m_FillAmount;
    if (f <= 0) return;
    auto vertex = [&](Vector2 n) {
        return mesh.AddVertex({r.x + n.x * r.width, r.y + n.y * r.height}, c,
                              {uv.x + n.x * uv.width, 1 - (uv.y + n.y * uv.height)});
    };
    // Cuts rect and texture by the same fractions, so the picture is uncovered and not squeezed:
    // at 0.25 from the left, the left quarter of the rect shows the left quarter of the texture.
    auto quad = [&](Vector2 lo, Vector2 hi) {
        Rect pr{r.x + lo.x * r.width, r.y + lo.y * r.height, (hi.x - lo.x) * r.width, (hi.y - lo.y) * r.height};
        Rect pu{uv.x + lo.x * uv.width, uv.y + lo.y * uv.height, (hi.x - lo.x) * uv.width, (hi.y - lo.y) * uv.height};
        mesh.AddQuad(pr, c, pu);
    };
    if (m_FillMethod == FillMethod::Horizontal) {
        if (m_FillOrigin == 0) quad({0, 0}, {f, 1});
        else quad({1 - f, 0}, {1, 1});
        return;
    }
    if (m_FillMethod == FillMethod::Vertical) {
        if (m_FillOrigin == 0) quad({0, 0}, {1, f});
        else quad({0, 1 - f}, {1, 1});
        return;
    }
    // Radial: work in the unit square (so the sweep is even in the picture's own proportions),
    // cut the square by the wedge and emit the piece as a fan from the centre. The rim follows
    // the square's edges through every corner the wedge contains, so the area is exact.
    RadialSetup s = Radial(m_FillMethod, m_FillOrigin);
    // Angles grow counter-clockwise, so a clockwise sweep subtracts.
    float sign = m_Clockwise ? -1.f : 1.f;
    float start = m_Clockwise ? s.cwStart : s.ccwStart;
    float sweep = f * s.range;
    std::vector<std::pair<float, Vector2>> rim;
    rim.push_back({0.f, ExitPoint(s.centre, start)});
    const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (Vector2 k : corners) {
        Vector2 d = k - s.centre;
        // In a 90 degree fill one corner is the centre itself and has no direction.
        if (d.SqrMagnitude() < 1e-12f) continue;
        float a = std::atan2(d.y, d.x) * kRad2Deg;
        // How far into the sweep the corner lies, from 0 to 360. For a clockwise full-circle fill
        // from the bottom (start -90), the bottom left corner is at -135 and gets phi 45. At a
        // fill of 0.25 the sweep is 90, so the rim runs (0.5, 0), (0, 0), (0, 0.5).
        float phi = Mathf::Repeat((a - start) * sign, 360.f);
        // Corners at the very start or end are already there as exit points; adding them again
        // would make triangles without area.
        if (phi > 1e-3f && phi < sweep - 1e-3f) rim.push_back({phi, k});
    }
    rim.push_back({sweep, ExitPoint(s.centre, double(start) + double(sign) * double(sweep))});
    // The corners were visited in a fixed order, not in sweep order. The two ends are already in
    // place and stay out of the sort.
    std::sort(rim.begin() + 1, rim.end() - 1, [](auto& a, auto& b) { return a.first < b.first; });
    int centre = vertex(s.centre);
    int prev = vertex(rim[0].second);
    for (size_t i = 1; i < rim.size(); ++i) {
        int next = vertex(rim[i].second);
        mesh.AddTriangle(centre, prev, next);
        prev = next;
    }
}

void Image::AddFilledTrimmed(UIMesh& mesh, Rect r, Rect uv, Color c) const {
    // The fill is shaped on the whole picture (the unit square), then cut to the part the texture
    // covers; texture coordinates follow the inner part.
    UIMesh unit;
    AddFilled(unit, {0, 0, 1, 1}, {0, 0, 1, 1}, c);
    const Rect in = Current().InnerUnit();
    // Each triangle is cut on its own: a convex piece stays convex, so what is left can be drawn
    // as a fan.
    for (size_t i = 0; i + 2 < unit.indices.size(); i += 3) {
        std::vector<Vector2> poly;
        for (size_t k = 0; k < 3; ++k) poly.push_back(unit.vertices[size_t(unit.indices[i + k])].position);
        poly = ClipSide(poly, 0, in.XMin(), 1);
        poly = ClipSide(poly, 0, in.XMax(), -1);
        poly = ClipSide(poly, 1, in.YMin(), 1);
        poly = ClipSide(poly, 1, in.YMax(), -1);
        // This triangle lay wholly in the trimmed margin.
        if (poly.size() < 3) continue;
        int first = -1, prev = -1;
        for (Vector2 p : poly) {
            // From a fraction of the whole picture to a fraction of the texture's part: with that
            // part starting at 0.1 and 0.8 wide, 0.3 becomes 0.25.
            Vector2 t{(p.x - in.x) / in.width, (p.y - in.y) / in.height};
            int v = mesh.AddVertex({r.x + p.x * r.width, r.y + p.y * r.height}, c,
                                   {uv.x + t.x * uv.width, 1 - (uv.y + t.y * uv.height)});
            // The second point still finds prev equal to first, so triangles start with the third;
            // four points give two.
            if (first < 0) first = v;
            else if (prev != first) mesh.AddTriangle(first, prev, v);
            prev = v;
        }
    }
}

bool Image::IsRaycastLocationValid(Vector2 local) const {
    // Zero or less switches the alpha test off; above 1 no pixel can reach the threshold, so
    // nothing is hit.
    if (m_AlphaThreshold <= 0) return true;
    if (m_AlphaThreshold > 1) return false;
    if (!Current().IsValid()) return true;
    const Texture2D* tex = Current().texture.Get();
    if (!tex->IsReadable()) {
        Log::Error(Str("Image \"", GetGameObject()->GetName(),
                       "\": alpha hit testing needs a readable texture; testing by the rect only"));
        return true;
    }
    Rect dr = GetDrawingRect();
    if (dr.width <= 0 || dr.height <= 0) return false;
    // The drawing rect can be smaller than the graphic's rect when the aspect is kept, so the
    // bands beside the picture miss.
    Vector2 n{(local.x - dr.x) / dr.width, (local.y - dr.y) / dr.height};
    if (n.x < 0 || n.x > 1 || n.y < 0 || n.y > 1) return false;
    // On a trimmed picture, outside the texture's part is the transparent margin cut away.
    const Rect in = Current().InnerUnit();
    n = {(n.x - in.x) / in.width, (n.y - in.y) / in.height};
    if (n.x < 0 || n.x > 1 || n.y < 0 || n.y > 1) return false;
    const Rect& sr = Current().rect;
    int px = int(std::floor(sr.x + n.x * sr.width));
    int py = int(std::floor(sr.y + n.y * sr.height));
    // At the far edge n.x is 1, one pixel too far: x 32 and width 64 give 96, which is brought
    // back to 95.
    px = Mathf::Clamp(px, int(sr.XMin()), int(std::ceil(sr.XMax())) - 1);
    py = Mathf::Clamp(py, int(sr.YMin()), int(std::ceil(sr.YMax())) - 1);
    // Texture rows run from the top; sprite rects from the bottom.
    uint8_t a = tex->GetPixel32(px, tex->Height() - 1 - py).a;
    // With a threshold of 0.5, an alpha of 128 (0.502) is a hit and 127 (0.498) is not.
    return float(a) / 255.f >= m_AlphaThreshold;
}

void Image::SetNativeSize() {
    if (!Current().IsValid()) {
        Log::Warning(Str("Image \"", GetGameObject()->GetName(), "\": SetNativeSize without a sprite"));
        return;
    }
    RectTransform* rt = GetRectTransform();
    // With both anchors at one point the size no longer depends on the parent, so the size delta
    // is the size itself.
    rt->SetAnchorMax(rt->GetAnchorMin());
    rt->SetSizeDelta(GetPreferredSize());
}

Vector2 Image::GetPreferredSize() const {
    if (!Current().IsValid()) return {0, 0};
    // Trimmed margins count, so a trimmed sprite takes the same room as the whole picture.
    return Current().FullSize() * UnitsPerSpritePixel(Current());
}

// ---- RawImage

void RawImage::PopulateMesh(UIMesh& mesh, const Canvas&) {
    mesh.texture = m_Texture.Get();
    mesh.AddQuad(GetRectTransform()->GetRect(), m_Color, m_UV);
}

void RawImage::SetNativeSize() {
    const Texture2D* t = m_Texture.Get();
    if (!t) {
        Log::Warning(Str("RawImage \"", GetGameObject()->GetName(), "\": SetNativeSize without a texture"));
        return;
    }
    RectTransform* rt = GetRectTransform();
    rt->SetAnchorMax(rt->GetAnchorMin());
    // Sized by the part shown: a texture 256 wide with a UV width of 0.5 gives 128.
    rt->SetSizeDelta({float(t->Width()) * m_UV.width, float(t->Height()) * m_UV.height});
}

}  // namespace engine
