#pragma once
// A region of a texture drawn as one picture. Sprites from a bundle point at a texture owned by the
// same bundle; runtime sprites may point at any texture. The handle reads null once the texture
// is gone.
//
// Coordinates: `rect` is in texture pixels measured from the texture's lower-left corner (y up,
// like Rect everywhere and like texture UVs), so a texture's top row is at y = height - 1.
// `pivot` is normalised inside the picture, (0, 0) lower-left, (0.5, 0.5) the centre.
// `border` is the nine-slice margin in pixels.
// `trim` is the transparent margin (pixels) the content builder cut off around the rect: the
// picture is the rect grown by it, so size, pivot and layout stay those of the uncut picture while
// the texture holds only its visible part. Sliced sprites are never trimmed.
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
           float pixelsPerUnit = kDefaultPixelsPerUnit, SpriteBorder border = {}, SpriteBorder trim = {});
    // The whole texture, centred.
    static std::unique_ptr<Sprite> Create(Texture2D* texture, std::string name = "Sprite");

    Texture2D* GetTexture() const { return m_Texture.Get(); }
    const Ref<Texture2D>& TextureRef() const { return m_Texture; }
    const Rect& GetRect() const { return m_Rect; }
    Vector2 GetPivot() const { return m_Pivot; }
    // The whole picture in pixels: the rect with the trimmed margins put back.
    Vector2 FullSize() const {
        return {m_Rect.width + m_Trim.left + m_Trim.right, m_Rect.height + m_Trim.bottom + m_Trim.top};
    }
    Vector2 PivotPixels() const { return {m_Pivot.x * FullSize().x, m_Pivot.y * FullSize().y}; }
    const SpriteBorder& GetBorder() const { return m_Border; }
    const SpriteBorder& GetTrim() const { return m_Trim; }
    float PixelsPerUnit() const { return m_PixelsPerUnit; }
    // Size in world units: the whole picture divided by pixelsPerUnit.
    Vector2 WorldSize() const { return FullSize() / m_PixelsPerUnit; }
    // The rect in normalised texture coordinates (lower-left origin); zero when the texture is gone.
    Rect UvRect() const;

    // Describes a sprite in a bundle: {"texture": "name", "rect": {"x","y","width","height"},
    // "pivot": {"x","y"}, "border": {"left","bottom","right","top"}, "pixelsPerUnit": 100,
    // "trim": {"left","bottom","right","top"}}. Only "texture" is required; the rect defaults to
    // the whole texture.
    struct Description {
        std::string texture;
        bool hasRect = false;
        Rect rect;
        Vector2 pivot{0.5f, 0.5f};
        SpriteBorder border;
        float pixelsPerUnit = kDefaultPixelsPerUnit;
        SpriteBorder trim;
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
    SpriteBorder m_Trim;
};

}  // namespace engine
