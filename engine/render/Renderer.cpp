/*
 * Captures, the before-present queue and image writing, built on the backend's virtual ReadPixels
 * and output size. Each capture reads into a local vector first, so a failed read returns before a
 * texture or file is touched. SaveScreenshot hands its pixels to WriteImageFile, which picks the
 * encoder from the path's extension.
 */
#include "engine/render/Renderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace engine {

const char* RendererKindName(RendererKind kind) {
    switch (kind) {
        case RendererKind::Window: return "window";
        case RendererKind::Software: return "software";
        case RendererKind::Offscreen: return "offscreen";
    }
    return "?";
}

void Renderer::RunBeforePresent(std::function<void(Renderer&)> callback) {
    // An empty std::function would throw when called at present time, so it is dropped here.
    if (callback) m_BeforePresent.push_back(std::move(callback));
}

void Renderer::RunBeforePresentCallbacks() {
    // Callbacks may queue more for the next frame; those wait.
    auto pending = std::move(m_BeforePresent);
    // A moved-from vector's contents are unspecified; clearing it gives the callbacks an empty
    // queue to add to.
    m_BeforePresent.clear();
    for (auto& cb : pending) cb(*this);
}

bool Renderer::CaptureInto(Texture2D& target) {
    if (target.Width() != OutputWidth() || target.Height() != OutputHeight()) {
        Log::Warning(Str("Renderer: capture target is ", target.Width(), "x", target.Height(), ", output is ",
                         OutputWidth(), "x", OutputHeight()));
        return false;
    }
    std::vector<Color32> pixels;
    if (!ReadPixels(pixels)) return false;
    target.SetPixels32(std::move(pixels));
    target.Apply();
    return true;
}

std::unique_ptr<Texture2D> Renderer::Capture() {
    std::vector<Color32> pixels;
    if (!ReadPixels(pixels)) return nullptr;
    // The size is asked for after ReadPixels because the SDL backend refreshes it there; it has to
    // match the pixel count.
    return std::make_unique<Texture2D>(OutputWidth(), OutputHeight(), std::move(pixels));
}

bool Renderer::SaveScreenshot(const std::string& path) {
    std::vector<Color32> pixels;
    if (!ReadPixels(pixels)) return false;
    return WriteImageFile(path, pixels.data(), OutputWidth(), OutputHeight());
}

namespace {
std::string LowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("/\\");
    // A dot before the last slash belongs to a directory: "shots.v2/frame" has its dot at 5 and
    // slash at 8, so the result is empty and WriteImageFile rejects the path.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    // Taken as unsigned char because std::tolower is undefined for negative values, which
    // non-ASCII path bytes can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}
}  // namespace

bool WriteImageFile(const std::string& path, const Color32* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) {
        Log::Error(Str("WriteImageFile: nothing to write to ", path));
        return false;
    }
    std::string ext = LowerExtension(path);
    int ok = 0;
    if (ext == "png") {
        // The last argument is the row stride in bytes: 540 pixels give 2160.
        ok = stbi_write_png(path.c_str(), width, height, 4, pixels, width * 4);
    } else if (ext == "jpg" || ext == "jpeg") {
        // JPEG has no alpha: drop it rather than let the encoder guess.
        std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
        for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
            rgb[i * 3 + 0] = pixels[i].r;
            rgb[i * 3 + 1] = pixels[i].g;
            rgb[i * 3 + 2] = pixels[i].b;
        }
        ok = stbi_write_jpg(path.c_str(), width, height, 3, rgb.data(), 90);
    } else {
        Log::Error(Str("WriteImageFile: unknown image type '", ext, "' for ", path, " (use .png or .jpg)"));
        return false;
    }
    if (!ok) Log::Error(Str("WriteImageFile: could not write ", path));
    return ok != 0;
}

}  // namespace engine
