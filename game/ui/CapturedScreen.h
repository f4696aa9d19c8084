#pragma once
// A raw image that, when enabled, captures the screen as it is at that moment, blurs it and shows
// it. The blur runs on the CPU at a reduced resolution: the capture is box-averaged down by
// m_Downsample, then blurred by m_Passes separable box passes of m_BlurRadius (three passes come
// close to a gaussian), and drawn stretched back over the element.
#include <memory>

#include "engine/assets/Texture2D.h"
#include "engine/ui/Graphic.h"

namespace engine { class Reflector; }

namespace quelt {

class CapturedScreen : public engine::RawImage {
public:
    void OnEnable() override;
    void OnDestroy() override;
    void Reflect(engine::Reflector& r);

    // Captures and blurs now; false (the old picture kept) when nothing can capture.
    bool Capture();
    // The blur on its own: `src` shrunk by `downsample` and blurred into `dst`.
    static void Blur(const engine::Texture2D& src, engine::Texture2D& dst, int downsample, int radius, int passes);

    // Set by the template.
    bool m_CaptureOnEnable = true;
    int m_Downsample = 4;
    int m_BlurRadius = 4;
    int m_Passes = 3;

    engine::Texture2D* Blurred() const { return m_Blurred.get(); }

private:
    std::unique_ptr<engine::Texture2D> m_Screen;
    std::unique_ptr<engine::Texture2D> m_Blurred;
};

}  // namespace quelt
