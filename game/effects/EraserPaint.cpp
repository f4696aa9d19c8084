/*
 * Keeps a writable copy of the raw image's picture and changes its pixels in brush-shaped patches
 * as the pointer crosses it. Init measures the element, builds the copy and picks three member
 * functions: the brush shape, what the brush does to a pixel, and the opposite operation for the
 * starting state. OnPointerEnter opens a stroke, Update stamps along the path covered since the
 * last frame, and OnPointerExit ends it. Colours are read from the source texture, which is not
 * written here, so stamping a spot twice gives the same pixels. Strokes and ChargeComplete need an
 * Init that ran to its end.
 */
#include "game/effects/EraserPaint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/templates/Reflection.h"
#include "engine/ui/RectTransformUtility.h"

using namespace engine;

namespace quelt {

namespace {
// Largest a >= 0 with a * a <= n (n >= 0).
int IntSqrt(int n) {
    // The floating-point root is only a first guess; the two integer loops correct it if rounding
    // left it one too high or too low.
    int a = int(std::sqrt(double(n)));
    while (a > 0 && a * a > n) --a;
    while ((a + 1) * (a + 1) <= n) ++a;
    return a;
}
}  // namespace

void EraserPaint::Reflect(Reflector& r) {
    r.Enum("m_DrawShape", m_DrawShape, {"Diamond", "Circle"});
    r.Enum("m_DrawType", m_DrawType, {"Eraser", "Draw"});
    r.Field("m_BrushSize", m_BrushSize);
    r.Field("m_CompleteRate", m_CompleteRate);
    r.Method("Init", &EraserPaint::Init);
    r.Method("ResetTex", &EraserPaint::ResetTex);
}

void EraserPaint::OnEnable() {
    if (!m_Inited) Init();
}

// Each failed check returns with m_Inited still false, so the next OnEnable tries again.
void EraserPaint::Init() {
    if (m_Inited) return;  // the raw image shows the working texture by now; preparing again would copy that
    m_trans = GetRectTransform();
    m_Image = GetComponent<RawImage>();
    if (!m_Image) {
        Log::Error(Str("EraserPaint on ", GetGameObject()->GetPath(), ": no RawImage on the object"));
        return;
    }
    Texture2D* region = m_Image->GetTexture();
    if (!region || !region->IsReadable()) {
        Log::Error(Str("EraserPaint on ", GetGameObject()->GetPath(), ": the raw image has no readable texture"));
        return;
    }
    Vector2 size = m_trans->GetSize();
    // Both sizes are divisors for m_Ratio below; the negated test also turns away NaN.
    if (!(size.x > 0) || !(size.y > 0)) {
        Log::Error(Str("EraserPaint on ", GetGameObject()->GetPath(), ": the element has no area"));
        return;
    }
    if (m_BrushSize < 4) {
        // A quarter of the brush is the stamp spacing; below 4 it would be 0.
        Log::Warning(Str("EraserPaint on ", GetGameObject()->GetPath(), ": brush size ", m_BrushSize, " raised to 4"));
        m_BrushSize = 4;
    }
    m_RegionTex = region;
    // Texture pixels per layout unit: a 512 pixel wide texture on an element 256 units wide gives
    // 2, and a brush of 80 then has a half width of 80 pixels.
    m_Ratio = {float(region->Width()) / size.x, float(region->Height()) / size.y};
    m_NowTex = std::make_unique<Texture2D>(region->Width(), region->Height());
    m_NowTex->SetName(region->GetName() + " (paint)");
    m_NowTex->SetFilterMode(region->GetFilterMode());

    // Local points are measured from the pivot, so the lower left corner has to be the origin
    // before they can be scaled straight to pixels.
    m_trans->SetPivot({0, 0});

    m_Quality = m_BrushSize / 4;
    m_BrushHalfX = int(m_Ratio.x * float(m_BrushSize) * 0.5f);
    m_BrushHalfY = int(m_Ratio.y * float(m_BrushSize) * 0.5f);
    // The larger half size sets the radius. With halves of 80 and 40 this is 6400, so the disc
    // keeps its full width but is cut flat at 40 rows above and below the centre.
    m_BrushSqrt = std::max(m_BrushHalfX * m_BrushHalfX, m_BrushHalfY * m_BrushHalfY);

    m_ShapeMethod = m_DrawShape == DrawShape::Diamond ? &EraserPaint::DrawDiamond : &EraserPaint::DrawCircle;
    if (m_DrawType == DrawType::Draw) {
        m_TypeMethod = &EraserPaint::Draw;
        m_InitTypeMethod = &EraserPaint::Eraser;
    } else {
        m_TypeMethod = &EraserPaint::Eraser;
        m_InitTypeMethod = &EraserPaint::Draw;
    }

    m_MaxProgress = 0;
    // Only this pass sums the source alpha, the full amount ChargeComplete divides by; ResetTex
    // passes false so that a reset does not add to it again.
    WholePass(m_InitTypeMethod, true);
    m_NowTex->Apply();
    ResetTex();
    m_Image->SetTexture(m_NowTex.get());
    m_Inited = true;
}

void EraserPaint::ResetTex() {
    if (!m_NowTex || !m_RegionTex) {
        Log::Warning("EraserPaint::ResetTex: the surface is not prepared");
        return;
    }
    WholePass(m_InitTypeMethod, false);
    MarkChanged();
}

void EraserPaint::WholePass(TypeDelegate op, bool sumAlpha) {
    const Texture2D* region = m_RegionTex.Get();
    if (!region || !op) return;
    const int w = region->Width(), h = region->Height();
    const std::vector<Color32>& src = region->GetPixels32();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            // Rows are stored top first while y counts from the bottom: with h = 4, y = 0 reads
            // row 3.
            Color32 c = src[size_t(h - 1 - y) * size_t(w) + size_t(x)];
            if (sumAlpha) m_MaxProgress += float(c.a) / 255.0f;
            (this->*op)(x, y, c);
        }
}

void EraserPaint::Draw(int x, int y, Color32 c) {
    const int w = m_NowTex->Width(), h = m_NowTex->Height();
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    m_NowTex->Pixels()[size_t(h - 1 - y) * size_t(w) + size_t(x)] = c;
}

void EraserPaint::Eraser(int x, int y, Color32 c) {
    // Only the alpha goes to 0; the source's colour channels are still written.
    c.a = 0;
    Draw(x, y, c);
}

void EraserPaint::DrawCircle(Vector2 p) {
    if (!m_NowTex || !m_RegionTex || !m_TypeMethod) return;
    const int w = m_NowTex->Width(), h = m_NowTex->Height();
    const int px = int(m_Ratio.x * p.x), py = int(m_Ratio.y * p.y);
    const std::vector<Color32>& src = m_RegionTex->GetPixels32();
    for (int b = -m_BrushHalfY; b <= m_BrushHalfY; ++b) {
        const int y = py + b;
        const int rest = m_BrushSqrt - b * b;
        if (y < 0 || y >= h || rest < 0) continue;
        // In the 80 by 40 case the outermost row, b = 40, leaves 6400 - 1600 = 4800, whose root is
        // 69, so it reaches 69 pixels to each side.
        const int reach = std::min(m_BrushHalfX, IntSqrt(rest));  // a * a + b * b <= m_BrushSqrt
        // Clipping to the texture keeps the read from src in range; a brush wholly off one side
        // gives x0 > x1 and the loop does not run.
        const int x0 = std::max(0, px - reach), x1 = std::min(w - 1, px + reach);
        const size_t row = size_t(h - 1 - y) * size_t(w);
        for (int x = x0; x <= x1; ++x) (this->*m_TypeMethod)(x, y, src[row + size_t(x)]);
    }
}

void EraserPaint::DrawDiamond(Vector2 p) {
    if (!m_NowTex || !m_RegionTex || !m_TypeMethod) return;
    const int w = m_NowTex->Width(), h = m_NowTex->Height();
    const int px = int(m_Ratio.x * p.x), py = int(m_Ratio.y * p.y);
    const std::vector<Color32>& src = m_RegionTex->GetPixels32();
    // The half size in x serves both axes: a filled square.
    const int y0 = std::max(0, py - m_BrushHalfX), y1 = std::min(h - 1, py + m_BrushHalfX);
    const int x0 = std::max(0, px - m_BrushHalfX), x1 = std::min(w - 1, px + m_BrushHalfX);
    for (int y = y0; y <= y1; ++y) {
        const size_t row = size_t(h - 1 - y) * size_t(w);
        for (int x = x0; x <= x1; ++x) (this->*m_TypeMethod)(x, y, src[row + size_t(x)]);
    }
}

void EraserPaint::Stamp(Vector2 localPoint) {
    if (!m_ShapeMethod) return;
    (this->*m_ShapeMethod)(localPoint);
    MarkChanged();
}

void EraserPaint::Update() {
    if (!m_DragNow || !m_Inited || m_Quality <= 0) return;
    Vector2 now;
    // On failure m_LastPos stays as it was, so the next point that converts is joined to the last
    // good one.
    if (!PointerLocal(PointerScreenPosition(), now)) return;
    Vector2 delta = now - m_LastPos;
    // The longer axis decides, so stamps are at most m_Quality apart on either axis. With a
    // spacing of 20 and a move of (50, -30) the counts are 3 and 2, giving stamps at 0, 1/3 and
    // 2/3 of the way. A pointer at rest gives 0 steps, hence no division by 0.
    int steps = std::max(int(std::ceil(std::fabs(delta.x) / float(m_Quality))),
                         int(std::ceil(std::fabs(delta.y) / float(m_Quality))));
    // The new point itself is stamped as the next frame's start.
    for (int k = 0; k < steps; ++k) Stamp(Vector2::Lerp(m_LastPos, now, float(k) / float(steps)));
    m_LastPos = now;
}

void EraserPaint::OnPointerEnter(PointerEventData& e) {
    m_PointerId = e.pointerId;
    m_PointerScreen = e.position;
    Vector2 local;
    if (!PointerLocal(e.position, local)) return;
    // The stroke starts where the pointer came in; without this the next Update would draw a line
    // from where the previous stroke left off.
    m_LastPos = local;
    m_DragNow = true;
}

void EraserPaint::OnPointerExit(PointerEventData&) { m_DragNow = false; }

bool EraserPaint::ChargeComplete() {
    if (!m_Inited) {
        Log::Warning("EraserPaint::ChargeComplete: the surface is not prepared");
        return false;
    }
    if (!(m_MaxProgress > 0)) return false;  // a fully transparent picture has nothing to reveal or clear
    const int w = m_NowTex->Width(), h = m_NowTex->Height();
    const std::vector<Color32>& px = m_NowTex->GetPixels32();
    float sum = 0;
    // Adds in the same order as WholePass, so float rounding falls the same way in both sums.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) sum += float(px[size_t(h - 1 - y) * size_t(w) + size_t(x)].a) / 255.0f;
    // Share of the source alpha still on the surface. In Eraser mode with m_CompleteRate at 80 it
    // must drop below 0.2; in Draw mode it must rise above 0.8.
    float share = sum / m_MaxProgress;
    if (m_DrawType == DrawType::Draw) return share > m_CompleteRate / 100.0f;
    return share < (100.0f - m_CompleteRate) / 100.0f;
}

bool EraserPaint::PointerLocal(Vector2 screen, Vector2& local) const {
    RectTransform* rt = m_trans.Get();
    return rt && RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screen, &local);
}

Vector2 EraserPaint::PointerScreenPosition() const {
    if (EventSystem* es = EventSystem::Current())
        if (const PointerEventData* d = es->GetPointerData(m_PointerId)) return d->position;
    // Written only on entry, so without event data the stroke stays at the point where the pointer
    // came in.
    return m_PointerScreen;
}

void EraserPaint::MarkChanged() {
    // One Apply per frame: the renderer uploads once before it next draws the texture.
    long long frame = Time::FrameCount();
    if (frame == m_AppliedFrame || !m_NowTex) return;
    m_AppliedFrame = frame;
    m_NowTex->Apply();
}

}  // namespace quelt
