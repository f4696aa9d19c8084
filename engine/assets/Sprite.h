#pragma once
// A region of a texture drawn as one picture. Sprites from a bundle point at a texture owned by the
// same bundle; runtime sprites may point at any texture. The handle reads null once the texture
// is gone.
//
// Coordinates: `rect` is in texture pixels measured from the texture's lower-left corner (y up,
// like Rect everywhere and like texture UVs), so a texture's top row is at y = height - 1.
// `pivot` is normalised inside the rect, (0, 0) lower-left, (0.5, 0.5) the centre.
// `border` is the nine-slice margin in pixels.
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace engine {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const SpriteBorder&) const = default;
    constexpr bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

class Sprite : public Object {
public:
    static constexpr float kDefaultPixelsPerUnit = 100.f;

    Sprite(std::string name, Texture2D* texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = kDefaultPixelsPerUnit, SpriteBorder border = {});
    // The whole texture, centred.
    static std::unique_ptr<Sprite> Create(Texture2D* texture, std::string name = "Sprite");

    Texture2D* GetTexture() const { return m_Texture.Get(); }
    const Ref<Texture2D>& TextureRef() const { return m_Texture; }
    const Rect& GetRect() const { return m_Rect; }
    Vector2 GetPivot() const { return m_Pivot; }
    Vector2 PivotPixels() const { return {m_Pivot.x * m_Rect.width, m_Pivot.y * m_Rect.height}; }
    const SpriteBorder& GetBorder() const { return m_Border; }
    float PixelsPerUnit() const { return m_PixelsPerUnit; }
    // Size in world units: the rect divided by pixelsPerUnit.
    Vector2 WorldSize() const { return m_Rect.Size() / m_PixelsPerUnit; }
    // The rect in normalised texture coordinates (lower-left origin); zero when the texture is gone.
    Rect UvRect() const;

    // Describes a sprite in a bundle: {"texture": "name", "rect": {"x","y","width","height"},
    // "pivot": {"x","y"}, "border": {"left","bottom","right","top"}, "pixelsPerUnit": 100}.
    // Only "texture" is required; the rect defaults to the whole texture.
    struct Description {
        std::string texture;
        bool hasRect = false;
        Rect rect;
        Vector2 pivot{0.5f, 0.5f};
        SpriteBorder border;
        float pixelsPerUnit = kDefaultPixelsPerUnit;
    };
    static bool ParseDescription(std::string_view json, Description& out, std::string& error);
    static std::string DescriptionToJson(const Description& d);
    // Checks the description against its texture and makes the sprite; null with `error` when they disagree.
    static std::unique_ptr<Sprite> FromDescription(const Description& d, Texture2D* texture, std::string name,
                                                   std::string& error);

private:
    Ref<Texture2D> m_Texture;
    Rect m_Rect;
    Vector2 m_Pivot;
    float m_PixelsPerUnit;
    SpriteBorder m_Border;
};

}  // namespace engine
