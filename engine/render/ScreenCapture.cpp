#include "engine/render/ScreenCapture.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
ScreenCapture::FileHandler g_File;
ScreenCapture::TextureHandler g_Texture;
}  // namespace

void ScreenCapture::SetHandlers(FileHandler toFile, TextureHandler toTexture) {
    g_File = std::move(toFile);
    g_Texture = std::move(toTexture);
}

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
    if (!g_File) {
        Log::Error(Str("screen capture: nothing draws the screen; \"", path, "\" not written"));
        return false;
    }
    return g_File(path);
}

bool ScreenCapture::CaptureIntoTexture(Texture2D& into) {
    if (!g_Texture) {
        Log::Error("screen capture: nothing draws the screen");
        return false;
    }
    return g_Texture(into);
}

}  // namespace engine
