/*
 * Forwards game code's capture requests to three process-wide handlers. Until SetHandlers installs
 * them they are empty, and requests return false.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/core/Log.h"
#include "engine/scene/Object.h"

namespace engine {

namespace {
ScreenCapture::FileHandler g_File;
ScreenCapture::TextureHandler g_Texture;
ScreenCapture::FrameHandler g_Frame;
}  // namespace

void ScreenCapture::SetHandlers(FileHandler toFile, TextureHandler toTexture, FrameHandler endOfFrame) {
    g_File = std::move(toFile);
    g_Texture = std::move(toTexture);
    // All three are replaced together, so leaving out endOfFrame removes an earlier frame handler.
    g_Frame = std::move(endOfFrame);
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

bool ScreenCapture::ReadEndOfFrame(const Object* owner, FrameReader read) {
    if (!g_Frame || !owner || !read) return false;
    Ref<const Object> life(owner);
    // The handler may call back in a later frame, so the lambda carries a Ref to test then, not
    // the raw owner pointer.
    return g_Frame([life, read = std::move(read)](const FramePixels& frame) {
        if (life) read(frame);
    });
}

}  // namespace engine
