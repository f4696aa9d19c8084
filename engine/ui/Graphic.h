#pragma once
// Things the canvas draws and ray casts: the Graphic base, Image (sprites, fills) and RawImage.
#include <vector>

#include "engine/core/Math.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Component.h"

namespace engine {


class Canvas;
class Reflector;

// The part of a texture an Image shows. `rect` is in texture pixels measured from the texture's
// bottom-left corner (y up, like every UI coordinate); `border` insets (left, bottom, right, top)
// are used by sliced images; `trim` is the transparent margin cut off around the rect (see Sprite):
// the image lays out and draws the whole picture, the texture fills only its inner part.
// A sprite asset converts to this with one constructor.
struct UISprite {
    Ref<Texture2D> texture;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    SpriteBorder border;
    float pixelsPerUnit = 100;
    Ref<Object> source;  // the sprite asset this came from, for identity checks; may be empty
    SpriteBorder trim;

    bool IsValid() const { return texture.Get() != nullptr && rect.width > 0 && rect.height > 0; }
    Vector2 FullSize() const { return {rect.width + trim.left + trim.right, rect.height + trim.bottom + trim.top}; }
    // The part of the unit square (the whole picture) the texture's rect covers.
    Rect InnerUnit() const;
    // The whole texture.
    static UISprite FromTexture(Texture2D* texture);
    // What a sprite asset shows; empty for null.
    static UISprite FromSprite(const Sprite* sprite);
};

// Geometry in the graphic's local space (units of its RectTransform), drawn by the canvas.
struct UIVertex {
    Vector2 position;
    Color color;
    Vector2 uv;  // 0,0 = top-left of the texture, as the draw list wants it
};
struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<int> indices;
    const Texture2D* texture = nullptr;  // null: untextured
    void Clear() { vertices.clear(); indices.clear(); texture = nullptr; }
    void AddQuad(Rect r, Color c, Rect uv);  // uv given bottom-left origin, flipped here
    void AddTriangle(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
    int AddVertex(Vector2 p, Color c, Vector2 uvTopLeft) {
        vertices.push_back({p, c, uvTopLeft});
        return int(vertices.size()) - 1;
    }
};

class Graphic : public Behaviour {
public:
    void Reflect(Reflector& r);
    Color GetColor() const { return m_Color; }
    void SetColor(Color c) { m_Color = c; }
    bool GetRaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool on) { m_RaycastTarget = on; }
    // A second colour set by widget transitions (button tints), multiplied at drawing time so that
    // it never fights with code or tweens that set the colour itself.
    Color GetTransitionTint() const { return m_Tint; }
    void SetTransitionTint(Color c) { m_Tint = c; }

    virtual const Texture2D* GetMainTexture() const { return nullptr; }
    // Geometry in local units; the default is a plain quad over the rect.
    virtual void PopulateMesh(UIMesh& mesh, const Canvas& canvas);
    // A finer hit test once the point is known to lie inside the rect (local units).
    virtual bool IsRaycastLocationValid(Vector2 localPoint) const;

    // Size the layout system asks for when nothing else says (0 = no preference).
    virtual Vector2 GetPreferredSize() const { return {0, 0}; }

protected:
    Color m_Color = Color::White();
    Color m_Tint = Color::White();
    bool m_RaycastTarget = true;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Fill origins, by method:
    //   Horizontal: 0 left, 1 right.  Vertical: 0 bottom, 1 top.
    //   Radial90: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right (the corner of the fan).
    //   Radial180: 0 bottom, 1 left, 2 top, 3 right (the edge the half-disc stands on).
    //   Radial360: 0 bottom, 1 right, 2 top, 3 left (where the sweep starts).

    const UISprite& GetSprite() const { return Current(); }
    Sprite* GetSpriteAsset() const { return m_SpriteAsset.Get(); }
    void SetSprite(const UISprite& s);
    void SetSprite(Sprite* sprite);
    void ClearSprite();
    Type GetType() const { return m_Type; }
    void SetType(Type t) { m_Type = t; }
    FillMethod GetFillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod m) { m_FillMethod = m; }
    int GetFillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int o);
    bool GetFillClockwise() const { return m_Clockwise; }
    void SetFillClockwise(bool cw) { m_Clockwise = cw; }
    float GetFillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);
    bool GetPreserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool on) { m_PreserveAspect = on; }
    bool GetFillCenter() const { return m_FillCenter; }
    void SetFillCenter(bool on) { m_FillCenter = on; }
    // 0 turns alpha testing off; otherwise a point hits only where the sprite's alpha >= threshold.
    float GetAlphaHitTestMinimumThreshold() const { return m_AlphaThreshold; }
    void SetAlphaHitTestMinimumThreshold(float t) { m_AlphaThreshold = t; }

    // Sizes the rect to the sprite's pixels (at the sprite's pixels per unit, 100 = 1:1).
    void SetNativeSize();

    const Texture2D* GetMainTexture() const override;
    void PopulateMesh(UIMesh& mesh, const Canvas& canvas) override;
    bool IsRaycastLocationValid(Vector2 localPoint) const override;
    Vector2 GetPreferredSize() const override;

    // The part of the rect the picture covers (the rect itself unless the aspect is preserved).
    Rect GetDrawingRect() const;

    void Reflect(Reflector& r);

private:
    // The drawn sprite, following the sprite asset a template or code set.
    const UISprite& Current() const;
    void AddFilled(UIMesh& mesh, Rect r, Rect uv, Color c) const;
    void AddFilledTrimmed(UIMesh& mesh, Rect r, Rect uv, Color c) const;
    void AddSliced(UIMesh& mesh, Rect r, Color c) const;

    mutable UISprite m_Sprite;
    Ref<Sprite> m_SpriteAsset;
    Type m_Type = Type::Simple;
    FillMethod m_FillMethod = FillMethod::Radial360;
    int m_FillOrigin = 0;
    bool m_Clockwise = true;
    float m_FillAmount = 1;
    bool m_PreserveAspect = false;
    bool m_FillCenter = true;
    float m_AlphaThreshold = 0;
};

// A whole texture (or the uvRect part of it, bottom-left origin in 0..1) stretched over the rect.
class RawImage : public Graphic {
public:
    void Reflect(Reflector& r);
    Texture2D* GetTexture() const { return m_Texture.Get(); }
    void SetTexture(Texture2D* t) { m_Texture = t; }
    Rect GetUVRect() const { return m_UV; }
    void SetUVRect(Rect r) { m_UV = r; }
    void SetNativeSize();

    const Texture2D* GetMainTexture() const override { return m_Texture.Get(); }
    void PopulateMesh(UIMesh& mesh, const Canvas& canvas) override;

private:
    Ref<Texture2D> m_Texture;
    Rect m_UV{0, 0, 1, 1};
};

}  // namespace engine
