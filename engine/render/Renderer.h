#pragma once
// The one drawing interface the scene talks to. A frame is BeginFrame (clear), any number of
// Draw calls, then EndFrame (present). Backends: a desktop window, and two headless ones with no
// window and no X server (SDL's software renderer on a surface, byte-identical from run to run;
// SDL's offscreen video driver with OpenGL, fast where it exists).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"

namespace engine {

class DrawList;

enum class RendererKind {
    Window,     // a resizable desktop window, GPU-accelerated where there is one
    Software,   // headless: SDL's software renderer on a plain surface; deterministic pixels
    Offscreen,  // headless: SDL's "offscreen" video driver, hidden window, OpenGL renderer
};

const char* RendererKindName(RendererKind kind);

struct RendererOptions {
    std::string title = "Quelt";  // window backend only
    bool vsync = false;           // window backend only
    bool resizable = true;        // window backend only
    bool accelerated = true;      // window backend: try a GPU renderer before the software one
    // Window backend: the window's size in points when it differs from the drawing size (0: the
    // drawing size). Frames are drawn at the drawing size and scaled into the window.
    int windowWidth = 0;
    int windowHeight = 0;
};

// What the last frame cost, in backend calls; lets tests see which path a quad took.
struct RenderStats {
    int commands = 0;        // draw commands seen
    int copies = 0;          // textured rectangles drawn as one texture copy (fast path)
    int opaqueCopies = 0;    // of those, opaque ones drawn without blending
    int fills = 0;           // solid axis-aligned rectangles drawn as one fill (fast path)
    int geometryCalls = 0;   // triangle batches handed to SDL_RenderGeometry
    int triangles = 0;       // triangles in those batches
    int quadFallbacks = 0;   // quads the fast path could not take, drawn as triangles instead
    int covered = 0;         // draw-list triangles not drawn: a later opaque quad hides the target
    int uploads = 0;         // texture uploads (first use or changed Version())
};

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual RendererKind Kind() const = 0;
    virtual std::string BackendName() const = 0;  // the SDL render driver, e.g. "software", "opengl"

    // Clears the whole target. The output size is read here, so a resized window is followed.
    virtual void BeginFrame(Color clear) = 0;
    virtual void Draw(const DrawList& list) = 0;
    // Runs the before-present callbacks, then presents. On GPU backends the target's pixels are
    // undefined after this; read them inside a before-present callback or before EndFrame.
    virtual void EndFrame() = 0;

    // Waits until everything drawn so far is in the target (GPU backends read one pixel back).
    // For timing; a frame does not need it.
    virtual void Finish() = 0;

    // The drawing size in pixels. A window draws at its drawing size whatever the window's size,
    // and the frame is scaled into the window keeping its shape (bars where the shapes differ).
    virtual int OutputWidth() const = 0;
    virtual int OutputHeight() const = 0;
    // Window: a new drawing size, and the window asked for that size. Headless: a new target of
    // that size (the texture cache starts empty). False when the size cannot be had.
    virtual bool Resize(int width, int height) = 0;
    // Window: asks for a window of that size in points; the drawing size stays. Others: false.
    virtual bool SetWindowSize(int /*width*/, int /*height*/) { return false; }
    // Window: where a point of the window (SDL's window coordinates, y down) falls in the drawing,
    // in drawing pixels (y down), through the scaling. Others: the point itself.
    virtual Vector2 WindowPointToOutput(Vector2 point) const { return point; }

    // The target's pixels, RGBA8, row 0 at the top; `out` is resized to width * height.
    virtual bool ReadPixels(std::vector<Color32>& out) = 0;

    // One-shot callback run inside the next EndFrame, after all drawing and before present: the
    // place for captures requested from game code mid-frame.
    void RunBeforePresent(std::function<void(Renderer&)> callback);

    // Capture into an existing texture of the output's size (calls Apply()); false on mismatch.
    bool CaptureInto(Texture2D& target);
    // Capture into a new texture of the output's size; null on failure.
    std::unique_ptr<Texture2D> Capture();
    // PNG or JPG by the path's extension (.png, .jpg, .jpeg; case ignored).
    bool SaveScreenshot(const std::string& path);

    // Texture cache (Texture2D -> backend texture).
    virtual size_t CachedTextureCount() const = 0;
    // Pixel bytes of the cached backend textures (4 a pixel), and of scratch textures kept between frames.
    virtual size_t CachedTextureBytes() const = 0;
    virtual void ClearTextureCache() = 0;
    // Off: every quad goes through triangle geometry. The reference the fast path is checked against.
    virtual void SetQuadFastPath(bool enabled) = 0;
    virtual const RenderStats& LastFrameStats() const = 0;

protected:
    void RunBeforePresentCallbacks();

private:
    std::vector<std::function<void(Renderer&)>> m_BeforePresent;
};

// Null (with a logged reason) when the backend cannot be created here. Width or height <= 0
// means the default portrait size, 540 x 960.
std::unique_ptr<Renderer> CreateRenderer(RendererKind kind, int width = 540, int height = 960,
                                         const RendererOptions& options = {});

// Writes RGBA8 pixels (row 0 at the top) as PNG or JPG by the path's extension.
bool WriteImageFile(const std::string& path, const Color32* pixels, int width, int height);

}  // namespace engine
