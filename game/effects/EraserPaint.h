#pragma once
// A paint or erase surface on the raw image of its own object. While the pointer is over it, a
// brush (a disc, or the square called Diamond) is stamped along the pointer's path, either
// restoring the source picture (Draw: the surface starts empty) or clearing it (Eraser: the
// surface starts full). ChargeComplete tells whether enough has been revealed or cleared.
#include <memory>

#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine { class Reflector; }

namespace quelt {

enum class DrawShape { Diamond = 0, Circle = 1 };
enum class DrawType { Eraser = 0, Draw = 1 };

class EraserPaint : public engine::Behaviour,
                    public engine::IPointerEnterHandler,
                    public engine::IPointerExitHandler {
public:
    using ShapeDelegate = void (EraserPaint::*)(engine::Vector2 localPoint);
    using TypeDelegate = void (EraserPaint::*)(int x, int y, engine::Color32 regionColour);

    // Settings (from the template).
    DrawShape m_DrawShape = DrawShape::Circle;
    DrawType m_DrawType = DrawType::Eraser;
    int m_BrushSize = 80;         // diameter in layout units; at least 4
    float m_CompleteRate = 0;     // percent

    void OnEnable() override;  // the first activation prepares the surface
    void Update() override;
    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;

    void Init();
    void ResetTex();
    bool ChargeComplete();

    // The stamps, at a local point of the element (layout units from its lower left corner).
    void DrawCircle(engine::Vector2 localPoint);
    void DrawDiamond(engine::Vector2 localPoint);
    // The pixel operations, at texture pixel (x, y) counted from the lower left corner.
    void Draw(int x, int y, engine::Color32 regionColour);
    void Eraser(int x, int y, engine::Color32 regionColour);

    bool IsInited() const { return m_Inited; }
    bool IsDragging() const { return m_DragNow; }
    engine::Texture2D* NowTexture() const { return m_NowTex.get(); }
    float MaxProgress() const { return m_MaxProgress; }
    engine::Vector2 Ratio() const { return m_Ratio; }
    int Quality() const { return m_Quality; }
    int BrushHalfX() const { return m_BrushHalfX; }
    int BrushHalfY() const { return m_BrushHalfY; }
    int BrushSqrt() const { return m_BrushSqrt; }

    void Reflect(engine::Reflector& r);

private:
    // Applies `op` over the whole texture (columns outer, rows inner); optionally sums the alpha.
    void WholePass(TypeDelegate op, bool sumAlpha);
    void Stamp(engine::Vector2 localPoint);
    bool PointerLocal(engine::Vector2 screen, engine::Vector2& local) const;
    engine::Vector2 PointerScreenPosition() const;
    void MarkChanged();

    engine::Ref<engine::RawImage> m_Image;
    engine::Ref<engine::RectTransform> m_trans;
    engine::Ref<engine::Texture2D> m_RegionTex;
    std::unique_ptr<engine::Texture2D> m_NowTex;
    engine::Vector2 m_Ratio{1, 1};
    int m_Quality = 0;
    int m_BrushHalfX = 0;
    int m_BrushHalfY = 0;
    int m_BrushSqrt = 0;
    float m_MaxProgress = 0;
    bool m_DragNow = false;
    engine::Vector2 m_LastPos;
    int m_PointerId = engine::EventSystem::kMousePointerId;
    engine::Vector2 m_PointerScreen;  // where the pointer was last seen, when the event system cannot say
    ShapeDelegate m_ShapeMethod = nullptr;
    TypeDelegate m_TypeMethod = nullptr;
    TypeDelegate m_InitTypeMethod = nullptr;
    bool m_Inited = false;
    long long m_AppliedFrame = -1;
};

}  // namespace quelt
