#pragma once
// Screen capture for game code, which does not know the renderer: the player installs the
// handlers that draw the current frame and write it (PNG or JPG by the extension), and the one
// that reads a frame it draws anyway, at the end of its drawing.
#include <functional>
#include <string>

namespace engine {

class Object;
class Texture2D;
struct Color32;

class ScreenCapture {
public:
    // A drawn frame: RGBA8, row 0 at the top, width * height pixels, valid during the call only.
    struct FramePixels {
        const Color32* pixels = nullptr;
        int width = 0, height = 0;
    };
    using FrameReader = std::function<void(const FramePixels& frame)>;
    using FileHandler = std::function<bool(const std::string& path)>;
    using TextureHandler = std::function<bool(Texture2D& into)>;
    using FrameHandler = std::function<bool(FrameReader read)>;
    static void SetHandlers(FileHandler toFile, TextureHandler toTexture, FrameHandler endOfFrame = nullptr);
    // False (with a log line) when nothing can capture.
    static bool CaptureScreenshot(const std::string& path);
    // Fills `into` (resized to the screen) with what is on screen now. This draws the screen a
    // second time in the frame, which a software renderer pays dearly for on a large screen.
    static bool CaptureIntoTexture(Texture2D& into);
    // Hands `read` this frame's pixels once the scene is drawn, before the debug overlay and the
    // present (the next frame's when this one is past drawing), so nothing is drawn twice. Dropped
    // when `owner` is gone by then. False (no log) when nothing reads frames at their end.
    static bool ReadEndOfFrame(const Object* owner, FrameReader read);
};

}  // namespace engine
