#pragma once
// A raw image that, when enabled, captures the screen as it is at that moment, blurs it and shows
// it. The blur runs on the CPU at a reduced resolution: the capture is box-averaged down by
// m_Downsample as it is read, then blurred by m_Passes separable box passes of m_BlurRadius (three
// passes come close to a gaussian), and drawn stretched back over the element.
//
// Where the player can, the capture reads the frame being drawn anyway, at the end of its drawing,
// and the picture shows from the next frame: drawing the screen a second time for it costs a
// software renderer several frames on a phone-sized screen.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Graphic.h"

namespace engine { class Reflector; }

namespace quelt {

class CapturedScreen : public engine::RawImage {
public:
    void OnEnable() override;
    void OnDestroy() override;
    void Reflect(engine::Reflector& r);

    // Asks for the screen: read when this frame is drawn (shown from the next), or drawn and read
    // now where frames cannot be read at their end. False (the old picture kept) when nothing can
    // capture.
    bool Capture();
    // The blur on its own: `src` shrunk by `downsample` and blurred into `dst`.
    static void Blur(const engine::Texture2D& src, engine::Texture2D& dst, int downsample, int radius, int passes);
    // The blurred picture's size for a screen: each side shrunk by the downsample, at least 1.
    static int ReducedSize(int screenSide, int downsample);

    // Set by the template.
    bool m_CaptureOnEnable = true;
    int m_Downsample = 4;
    int m_BlurRadius = 4;
    int m_Passes = 3;

    engine::Texture2D* Blurred() const { return m_Blurred.get(); }

    // Buffers of one blur, kept between captures so that a capture allocates nothing.
    struct Work {
        // One reduced row's sums down each frame column, RGBA (16 bits while they fit).
        std::vector<uint16_t> columnSums16;
        std::vector<uint32_t> columnSums;
        std::vector<float> px, out;        // the reduced picture, RGB
        std::vector<float> sums;           // running sums of a vertical pass, per column and channel
    };

private:
    void Show(const engine::ScreenCapture::FramePixels& frame);

    std::unique_ptr<engine::Texture2D> m_Screen;  // only for a capture drawn apart
    std::unique_ptr<engine::Texture2D> m_Blurred;
    Work m_Work;
};

}  // namespace quelt
