#pragma once
// Screen capture for game code, which does not know the renderer: the player installs the
// handler that draws the current frame and writes it (PNG or JPG by the extension).
#include <functional>
#include <string>

namespace engine {

class Texture2D;

class ScreenCapture {
public:
    using FileHandler = std::function<bool(const std::string& path)>;
    using TextureHandler = std::function<bool(Texture2D& into)>;
    static void SetHandlers(FileHandler toFile, TextureHandler toTexture);
    // False (with a log line) when nothing can capture.
    static bool CaptureScreenshot(const std::string& path);
    // Fills `into` (resized to the screen) with what is on screen now.
    static bool CaptureIntoTexture(Texture2D& into);
};

}  // namespace engine
