/*
 * Rubs pixels out of a copy of an image along the pointer's path and finishes once enough of them
 * are gone. Prepare makes the copy and puts it on the image; pointer events lead to Scratch, which
 * clears a disc and adds the newly cleared pixels to colorA. The first stroke that lands starts
 * the repeating CheckPercent, which compares the cleared share with `rate` and ends the card. Once
 * isEndEraser is set, the pointer handlers ignore further input.
 */
#include "game/effects/EraseMask.h"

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
constexpr const char* kPollName = "CheckPercent";
constexpr float kPollInterval = 0.2f;
}  // namespace

void EraseMask::Reflect(Reflector& r) {
    r.Field("uiTex", uiTex);
    r.Field("brushSize", brushSize);
    r.Field("rate", rate);
}

void EraseMask::Awake() { Prepare(); }

void EraseMask::Prepare() {
    if (!uiTex) {
        Log::Error(Str("EraseMask on ", GetGameObject()->GetPath(), ": no raw image (uiTex) set"));
        return;
    }
    Texture2D* source = uiTex->GetTexture();
    // The copy is built from the source's pixels, so they must be readable. Returning here leaves
    // MyTex null, which makes Scratch do nothing.
    if (!source || !source->IsReadable()) {
        Log::Error(Str("EraseMask on ", GetGameObject()->GetPath(), ": the raw image has no readable texture"));
        return;
    }
    tex = source;
    MyTex = std::make_unique<Texture2D>(source->Width(), source->Height(), source->GetPixels32());
    MyTex->SetName(source->GetName() + " (scratch)");
    MyTex->SetFilterMode(source->GetFilterMode());
    MyTex->Apply();
    uiTex->SetTexture(MyTex.get());

    mWidth = MyTex->Width();
    mHeight = MyTex->Height();
    // Counts all pixels, while colorA leaves out those that were transparent from the start. If a
    // fifth of the picture is transparent, the share can reach 80 percent at most, and `rate` must
    // not be above that.
    maxColorA = float(mWidth) * float(mHeight);
    colorA = 0;
    isStartEraser = false;
    isEndEraser = false;

    // Scratching maps layout units to pixels one to one around the centre; say so when it will not.
    if (RectTransform* rt = uiTex->GetRectTransform()) {
        Vector2 size = rt->GetSize(), pivot = rt->GetPivot();
        if (std::fabs(size.x - float(mWidth)) > 0.5f || std::fabs(size.y - float(mHeight)) > 0.5f ||
            pivot != Vector2{0.5f, 0.5f})
            Log::Warning(Str("EraseMask on ", GetGameObject()->GetPath(), ": image is ", size.x, "x", size.y,
                             " with pivot ", pivot.x, ",", pivot.y, " but the texture is ", mWidth, "x", mHeight,
                             "; strokes will not land under the finger"));
    }
}

void EraseMask::OnPointerDown(PointerEventData& e) {
    if (isEndEraser) return;
    // The press point pulls the first curve of the drag; later ones take their pull point from the
    // curve before.
    penultPos = e.position;
    Scratch(e.position);
}

void EraseMask::OnDrag(PointerEventData& e) {
    if (isEndEraser) return;
    Vector2 p = e.position;
    float moved = Vector2::Distance(lastPos, p);
    // The first sample after a press only records lastPos, because a curve needs two drag points;
    // until then `moved` is measured from an old position and must not count. Later samples no
    // more than `distance` away also just move lastPos.
    if (twoPoints && moved > distance) {
        Scratch(p);
        // One segment per `radius` of travel: 60 units / 12 gives 5, 500 gives 41 and is held to
        // 10, and anything under 12 gives 1.
        int segments = std::clamp(int(moved / radius), 1, 10);
        std::vector<Vector2> curve = Beizier(penultPos, lastPos, p, segments);
        for (Vector2 q : curve) {
            if (isEndEraser) return;  // a poll can only end the card between frames, but stay safe
            Scratch(q);
        }
        lastPos = p;
        // The point just before the end pulls the next curve, so it carries on in this one's
        // direction. A single segment yields two points and leaves penultPos as it was.
        if (curve.size() >= 3) penultPos = curve[curve.size() - 2];
    } else {
        twoPoints = true;
        lastPos = p;
    }
}

void EraseMask::OnPointerUp(PointerEventData&) {
    if (isEndEraser) return;
    twoPoints = false;
}

std::vector<Vector2> EraseMask::Beizier(Vector2 start, Vector2 mid, Vector2 end, int segments) {
    if (segments < 1) segments = 1;
    std::vector<Vector2> points;
    points.reserve(size_t(segments) + 1);
    points.push_back(mid);
    for (int i = 1; i < segments; ++i) {
        float t = float(i) / float(segments);
        float u = 1 - t;
        // `start` is only the control point and is not passed through: at t = 0.5 the weights are
        // 0.25 mid, 0.5 start and 0.25 end. The two ends are added exactly, outside the loop, so
        // successive curves meet.
        points.push_back(mid * (u * u) + start * (2 * t * u) + end * (t * t));
    }
    points.push_back(end);
    return points;
}

double EraseMask::RoundedPercent(float cleared, float all) {
    // Written as a negation so that NaN is turned away along with zero and negative totals.
    if (!(all > 0)) return 0;
    double percent = double(cleared / all * 100.0f);
    // 1 of 3 pixels is 33.333 percent; times 100 it rounds to 3333, giving 33.33.
    return std::nearbyint(percent * 100.0) / 100.0;  // the default rounding mode: halves to even
}

void EraseMask::Scratch(Vector2 screenPoint) {
    if (!MyTex || !uiTex) return;
    RectTransform* rt = uiTex->GetRectTransform();
    Vector3 world = RectTransformUtility::ScreenPointToWorldPoint(screenPoint);
    Vector2 local;
    if (!rt || !RectTransformUtility::WorldToLocalProjected(rt, world.XY(), &local)) return;
    const float x = local.x, y = local.y;
    const int halfW = mWidth / 2, halfH = mHeight / 2;
    // The centre must lie strictly inside the image. A point on or past the edge clears nothing,
    // even where its disc would overlap the picture.
    if (!(x > float(-halfW) && x < float(halfW)) || !(y > float(-halfH) && y < float(halfH))) return;

    const int cx = int(x), cy = int(y), r = brushSize;
    const float r2 = float(r) * float(r);
    std::vector<Color32>& px = MyTex->Pixels();
    const int colLo = std::max(cx - r, -halfW), colHi = std::min(cx + r - 1, halfW);
    const int rowLo = std::max(cy - r, -halfH), rowHi = std::min(cy + r - 1, halfH);
    int cleared = 0;
    for (int j = rowLo; j <= rowHi; ++j) {
        const float dy = float(j) - y;
        const float rest = r2 - dy * dy;
        if (rest < 0) continue;
        // With a height of 100, j = 49 is row 0 and j = -50 is row 99. j = 50 would be row -1,
        // which the next line skips.
        const int row = mHeight - 1 - (j + halfH);  // texture rows run top down, UI y runs up
        if (row < 0 || row >= mHeight) continue;
        // The disc's span on this row, found directly and then held to the exact test.
        auto inside = [&](int i) {
            float dx = float(i) - x;
            return dx * dx + dy * dy <= r2;
        };
        const float s = std::sqrt(rest);
        int a = std::max(colLo, int(std::ceil(x - s)));
        int b = std::min(colHi, int(std::floor(x + s)));
        while (a > colLo && inside(a - 1)) --a;
        while (a <= b && !inside(a)) ++a;
        while (b < colHi && inside(b + 1)) ++b;
        while (b >= a && !inside(b)) --b;
        b = std::min(b, mWidth - 1 - halfW);  // the column at +width/2 lies outside the texture
        // Points at the centre column, so `line` is indexed with negative i as well: i = -halfW is
        // column 0.
        Color32* line = px.data() + size_t(row) * size_t(mWidth) + size_t(halfW);
        for (int i = a; i <= b; ++i) {  // branch-free: most of a stroke goes over cleared pixels
            // Counts before the alpha is cleared, so overlapping discs add each pixel to colorA
            // only once.
            cleared += line[i].a != 0;
            line[i].a = 0;
        }
    }
    colorA += float(cleared);

    // Reached only by a stroke that landed on the image, so a press outside it neither starts the
    // polling nor raises the start event.
    if (!isStartEraser) {
        isStartEraser = true;
        InvokeRepeating(kPollName, 0, kPollInterval, [this] { CheckPercent(); });
        if (eraserStartEvent) eraserStartEvent();
    }
    MarkChanged();
}

void EraseMask::CheckPercent() {
    if (isEndEraser) return;
    fate = RoundedPercent(colorA, maxColorA);
    // Compares the rounded share, so with a rate of 90 a true 89.996 percent already completes the
    // card.
    if (fate < double(rate)) return;
    // The flag is set and the poll cancelled before the end event, so its handler finds the card
    // finished, and another CheckPercent returns at once.
    isEndEraser = true;
    CancelInvoke(kPollName);
    GetGameObject()->SetActive(false);
    if (eraserEndEvent) eraserEndEvent();
}

void EraseMask::MarkChanged() {
    // The renderer uploads a changed texture once before it next draws it, so one Apply per frame
    // carries every stroke of that frame.
    long long frame = Time::FrameCount();
    if (frame == m_AppliedFrame) return;
    m_AppliedFrame = frame;
    MyTex->Apply();
}

}  // namespace quelt
