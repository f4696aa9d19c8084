// The failure window's blurred screen: the blur against a plain reference written out here
// (average each block, then for every pass the mean of the 2r + 1 clamped neighbours along rows,
// then along columns), and the picture a capture makes of the phone screens the game runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/GameObject.h"
#include "game/ui/CapturedScreen.h"

namespace quelt {
namespace {

using engine::Color32;
using engine::Texture2D;

// RGB as doubles, w x h, row 0 at the top.
struct Picture {
    int w = 0, h = 0;
    std::vector<double> px;
    // Three doubles per pixel, row by row: in a picture 4 wide, At(1, 2, 0) is entry (2 * 4 + 1) *
    // 3 = 27. Nothing checks the range, so callers must stay inside w and h.
    double& At(int x, int y, int c) { return px[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)]; }
};

// Values stay doubles through all passes, so no rounding builds up here; only the comparing test
// rounds, once per channel.
Picture Reference(const Texture2D& src, int dw, int dh, int ds, int radius, int passes) {
    Picture p{dw, dh, std::vector<double>(size_t(dw) * size_t(dh) * 3, 0.0)};
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int yy = y * ds; yy < (y + 1) * ds; ++yy)
                for (int xx = x * ds; xx < (x + 1) * ds; ++xx) {
                    // Pixels outside the source are neither summed nor counted, so a partial block
                    // is the mean of its inside part. With a 10 x 7 source and ds 4, the last
                    // block covers columns 8..11 and rows 4..7 but averages only the 2 x 3 pixels
                    // that exist.
                    if (xx >= src.Width() || yy >= src.Height()) continue;
                    Color32 c = src.GetPixel32(xx, yy);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                    ++n;
                }
            // A block wholly outside the source has n == 0 and becomes black instead of dividing
            // by zero.
            for (int c = 0; c < 3; ++c) p.At(x, y, c) = n ? sum[c] / n : 0;
        }
    // With radius 0 no pass runs and the block averages are the result.
    for (int pass = 0; pass < passes && radius > 0; ++pass)
        for (bool rows : {true, false}) {
            // Results go into a copy while p is still read. Writing into p directly would feed
            // already blurred neighbours into the next mean.
            Picture out = p;
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x)
                    for (int c = 0; c < 3; ++c) {
                        double sum = 0;
                        for (int k = -radius; k <= radius; ++k) {
                            // Clamping repeats the border pixel: at x = 0 with radius 3, column 0
                            // is read four times (k = -3..0), then columns 1, 2 and 3.
                            int xx = rows ? std::clamp(x + k, 0, dw - 1) : x;
                            int yy = rows ? y : std::clamp(y + k, 0, dh - 1);
                            sum += p.At(xx, yy, c);
                        }
                        // The divisor is the same at the edges, because clamped neighbours are
                        // repeated and never skipped.
                        out.At(x, y, c) = sum / (2 * radius + 1);
                    }
            p = out;
        }
    return p;
}

Texture2D Filled(int w, int h, Color32 c) { return Texture2D(w, h, std::vector<Color32>(size_t(w) * size_t(h), c)); }

// One blur run. The target size is written out per case and not computed, because both roundings
// are covered: 19 / 4 gives 4 columns in one case, 10 / 4 gives 3 in another. `paint` draws on a
// source already filled with opaque black.
struct BlurCase {
    const char* name;
    int w, h, ds, radius, passes;
    int dw, dh;  // the picture blurred into
    std::function<void(Texture2D&)> paint;
};

const Color32 kBlack{0, 0, 0, 255};

// The numbers in each row are w, h, ds, radius, passes, dw, dh, in the order of the fields.
std::vector<BlurCase> BlurCases() {
    return {
        {"bright pixel in the middle", 21, 21, 1, 2, 3, 21, 21,
         [](Texture2D& t) { t.SetPixel32(10, 10, {255, 255, 255, 255}); }},
        {"bright pixel in a corner: the edge repeats it", 9, 7, 1, 3, 2, 9, 7,
         [](Texture2D& t) { t.SetPixel32(0, 6, {255, 128, 0, 255}); }},
        {"vertical edge, shrunk", 32, 12, 2, 2, 3, 16, 6,
         [](Texture2D& t) {
             // The edge at x = 20 falls on a block border (20 / 2 = 10), so the shrink keeps it
             // sharp and any softness comes from the blur.
             for (int y = 0; y < 12; ++y)
                 for (int x = 20; x < 32; ++x) t.SetPixel32(x, y, {250, 240, 230, 255});
         }},
        {"horizontal edge of one channel", 12, 30, 3, 1, 3, 4, 10,
         [](Texture2D& t) {
             // Row 12 is the last lit one, so the reduced row 4 (source rows 12..14) is one third
             // lit: 200 / 3 = 66.7 before the blur.
             for (int y = 0; y < 13; ++y)
                 for (int x = 0; x < 12; ++x) t.SetPixel32(x, y, {0, 0, 200, 255});
         }},
        {"odd size: the columns and rows past the last whole block are left out", 19, 13, 4, 1, 1, 4, 3,
         [](Texture2D& t) {
             // The largest values are 18 * 13 = 234, 12 * 19 = 228 and 18 * 12 = 216, so no
             // channel wraps. The 4 x 3 target reads only columns 0..15 and rows 0..11.
             for (int y = 0; y < 13; ++y)
                 for (int x = 0; x < 19; ++x) t.SetPixel32(x, y, {uint8_t(x * 13), uint8_t(y * 19), uint8_t((x * y) % 256), 255});
         }},
        {"odd size into a rounded-up picture: the last blocks average what is inside", 10, 7, 4, 1, 2, 3, 2,
         [](Texture2D& t) {
             // Blue is lit only in columns 8 and 9, the inside part of the last block column. That
             // column therefore starts at 255; counting the two absent columns as black would
             // halve it.
             for (int y = 0; y < 7; ++y)
                 for (int x = 0; x < 10; ++x) t.SetPixel32(x, y, {uint8_t(25 * x), uint8_t(36 * y), uint8_t(x < 8 ? 0 : 255), 255});
         }},
        {"radius wider than the picture", 5, 3, 1, 8, 3, 5, 3,
         [](Texture2D& t) { t.SetPixel32(4, 1, {255, 255, 255, 255}); }},
        {"no blur: the shrink alone", 17, 9, 4, 0, 3, 4, 2,
         [](Texture2D& t) {
             // Each block of the lower row holds two lit pixels out of 16, so red and blue come to
             // 2 * 255 / 16 = 31.875.
             for (int x = 0; x < 17; x += 2) t.SetPixel32(x, 5, {255, 0, 255, 255});
         }},
        {"a translucent source comes out opaque", 8, 8, 2, 1, 1, 4, 4,
         [](Texture2D& t) {
             // Alpha runs from 0 to 210 down the rows. The reference ignores it, so colours must
             // not be weighted by it either.
             for (int y = 0; y < 8; ++y)
                 for (int x = 0; x < 8; ++x) t.SetPixel32(x, y, {uint8_t(x * 30), 90, 10, uint8_t(y * 30)});
         }},
    };
}

TEST(CapturedScreenBlur, MatchesTheReferenceOnSmallPictures) {
    for (const BlurCase& c : BlurCases()) {
        SCOPED_TRACE(c.name);
        Texture2D src = Filled(c.w, c.h, kBlack);
        c.paint(src);
        Texture2D dst(c.dw, c.dh);
        // Taken before the blur, since the check is that the version grows during the call.
        uint64_t version = dst.Version();
        CapturedScreen::Blur(src, dst, c.ds, c.radius, c.passes);
        EXPECT_GT(dst.Version(), version) << "the picture is marked for upload";
        Picture want = Reference(src, c.dw, c.dh, c.ds, c.radius, c.passes);
        int worst = 0;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                Color32 got = dst.GetPixel32(x, y);
                ASSERT_EQ(got.a, 255);
                uint8_t ch[3] = {got.r, got.g, got.b};
                for (int k = 0; k < 3; ++k) {
                    // The reference is rounded to a whole number and a difference of one is
                    // accepted: for 31.875, results 31 to 33 pass.
                    int d = std::abs(int(ch[k]) - int(std::lround(want.At(x, y, k))));
                    if (d > worst) worst = d;
                    EXPECT_LE(d, 1) << "at " << x << "," << y << " channel " << k << ": " << int(ch[k]) << " for "
                                    << want.At(x, y, k);
                }
            }
    }
}

TEST(CapturedScreenBlur, AFlatFieldStaysExactlyFlat) {
    // Odd sizes, a radius past the edges and many passes: any weight that does not sum to one shows.
    for (int ds : {1, 3, 4}) {
        // The comparison below is exact, without the tolerance of one used against the reference,
        // so a loss of a single step in any channel fails.
        Texture2D src = Filled(23, 31, {40, 81, 123, 255});
        Texture2D dst(CapturedScreen::ReducedSize(23, ds), CapturedScreen::ReducedSize(31, ds));
        CapturedScreen::Blur(src, dst, ds, 9, 4);
        for (const Color32& c : dst.GetPixels32()) ASSERT_EQ(c, (Color32{40, 81, 123, 255})) << "downsample " << ds;
    }
}

// A fake player: keeps the end-of-frame readers until the test hands them a frame.
class CapturedScreenCapture : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler only stores the reader, so no picture exists until EndFrame runs. The lambda
        // holds `this`, which is why TearDown has to replace the handlers before the fixture goes
        // away.
        engine::ScreenCapture::SetHandlers(nullptr, nullptr, [this](engine::ScreenCapture::FrameReader read) {
            m_Readers.push_back(std::move(read));
            return true;
        });
    }
    void TearDown() override { engine::ScreenCapture::SetHandlers(nullptr, nullptr); }
    // Draws the frame: the readers asked for so far get it.
    void EndFrame(const std::vector<Color32>& px, int w, int h) {
        // The list is moved out first, so a reader that asks for another frame while it runs is
        // queued for the next EndFrame and does not disturb this loop.
        auto readers = std::move(m_Readers);
        m_Readers.clear();
        // The frame points into px, so a reader may use the pixels only during this call.
        for (auto& r : readers) r({px.data(), w, h});
    }
    CapturedScreen* Make(int downsample) {
        auto* go = engine::GameObject::Create("Capture");
        // The object is made inactive before the component is added, so the fields can be set
        // before enabling asks for a frame. Tests activate it themselves.
        go->SetActive(false);
        auto* cap = go->AddComponent<CapturedScreen>();
        cap->m_Downsample = downsample;
        return cap;
    }

    // Declared before the readers, so it is destroyed after them.
    engine::Engine m_Engine{std::make_unique<engine::ManualClock>()};
    std::vector<engine::ScreenCapture::FrameReader> m_Readers;
};

// Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right (row 0 at the top).
std::vector<Color32> Quadrants(int w, int h) {
    std::vector<Color32> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer halves: for a width of 1080, columns 0..539 are left and 540..1079 right.
            bool right = x >= w / 2, bottom = y >= h / 2;
            px[size_t(y) * size_t(w) + size_t(x)] = !bottom ? (right ? Color32{0, 255, 0, 255} : Color32{255, 0, 0, 255})
                                                            : (right ? Color32{255, 255, 255, 255} : Color32{0, 0, 255, 255});
        }
    return px;
}

TEST_F(CapturedScreenCapture, SizeAndAspectOnThePhoneScreens) {
    struct ScreenCase {
        int w, h, ds, wantW, wantH;
    };
    // Sides round down: 2048 / 7 = 292.57 gives 292. For 1080 x 2340 by 7, the 154 x 334 picture
    // stretched to full height is 154 * 2340 / 334 = 1078.9 wide, about 1.1 short of the screen.
    const ScreenCase cases[] = {
        {1080, 1920, 4, 270, 480}, {1080, 2340, 4, 270, 585}, {1536, 2048, 4, 384, 512},
        {1080, 1920, 7, 154, 274}, {1080, 2340, 7, 154, 334}, {1536, 2048, 7, 219, 292},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " / " + std::to_string(c.ds));
        engine::Screen::SetSize(c.w, c.h);
        CapturedScreen* cap = Make(c.ds);
        // A small radius keeps the corners pure for the colour checks below: the nearest quadrant
        // border is about 77 reduced columns from a corner even in the narrowest picture.
        cap->m_BlurRadius = 2;
        cap->GetGameObject()->SetActive(true);
        // Exactly one, because the previous case's reader was used up by its EndFrame.
        ASSERT_EQ(m_Readers.size(), 1u) << "enabling asks for the frame";
        EXPECT_EQ(cap->GetTexture(), nullptr) << "nothing to show before the frame is drawn";
        EndFrame(Quadrants(c.w, c.h), c.w, c.h);
        ASSERT_NE(cap->GetTexture(), nullptr);
        const Texture2D* t = cap->GetTexture();
        EXPECT_EQ(t->Width(), c.wantW);
        EXPECT_EQ(t->Height(), c.wantH);
        // Stretched back over the screen, each side is off by less than one reduced pixel.
        EXPECT_LT(std::abs(float(t->Width()) * float(c.h) / float(t->Height()) - float(c.w)), float(c.ds) * 1.01f);
        // The quadrants stay where they were: the frame is read neither flipped nor turned.
        EXPECT_EQ(t->GetPixel32(0, 0), (Color32{255, 0, 0, 255}));
        EXPECT_EQ(t->GetPixel32(t->Width() - 1, 0), (Color32{0, 255, 0, 255}));
        EXPECT_EQ(t->GetPixel32(0, t->Height() - 1), (Color32{0, 0, 255, 255}));
        EXPECT_EQ(t->GetPixel32(t->Width() - 1, t->Height() - 1), (Color32{255, 255, 255, 255}));
        engine::Object::DestroyImmediate(cap->GetGameObject());
    }
}

TEST_F(CapturedScreenCapture, ANewFrameSizeMakesANewPictureAndAGoneComponentIsNotHandedOne) {
    CapturedScreen* cap = Make(4);
    cap->GetGameObject()->SetActive(true);
    EndFrame(Quadrants(64, 32), 64, 32);
    ASSERT_NE(cap->GetTexture(), nullptr);
    EXPECT_EQ(cap->GetTexture()->Width(), 16);
    // Switching the component off and on asks for a new frame while the old picture is still held.
    cap->SetEnabled(false);
    cap->SetEnabled(true);
    EndFrame(Quadrants(32, 64), 32, 64);  // the screen turned between the two captures
    EXPECT_EQ(cap->GetTexture()->Width(), 8);
    EXPECT_EQ(cap->GetTexture()->Height(), 16);

    cap->SetEnabled(false);
    cap->SetEnabled(true);
    // The pixel pointer may be null here, so the reader has to look at the size before it reads.
    EndFrame({}, 0, 0);  // an empty frame: the old picture stays
    EXPECT_EQ(cap->GetTexture()->Width(), 8);

    cap->SetEnabled(false);
    cap->SetEnabled(true);
    engine::Object::DestroyImmediate(cap->GetGameObject());
    // Confirms that a request is still pending after the destruction; without it the last EndFrame
    // would call nothing and prove nothing.
    ASSERT_EQ(m_Readers.size(), 1u);
    EndFrame(Quadrants(64, 32), 64, 32);  // would write into a destroyed component
}

}  // namespace
}  // namespace quelt
