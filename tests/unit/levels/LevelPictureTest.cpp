// Every built level at rest on the three screen shapes, against reduced pictures that were looked
// at (tests/golden/levels): a change in a level's art or layout fails here and shows in review.
// After looking at a change, write the new pictures with
//   QUELT_UPDATE_GOLDENS=1 build/release/tests/test_levels --gtest_filter='*LevelPicture*'
// and look at them again (the failing ones are kept in build/<preset>/golden-diff).
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/assets/Texture2D.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kReduce = 8;          // a reference screen becomes 135 x 240
constexpr int kChannelSlack = 24;   // per channel, before a pixel counts as changed
constexpr double kChangedShare = 0.001;  // the pictures are drawn the same way every run

struct Shape {
    int width, height;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Box-filtered down by kReduce, so a change must be visible at phone size to count.
Picture Reduce(const engine::Texture2D& t) {
    Picture p;
    p.width = t.Width() / kReduce, p.height = t.Height() / kReduce;
    p.rgb.assign(size_t(p.width * p.height * 3), 0);
    const auto& px = t.GetPixels32();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < kReduce; ++dy)
                for (int dx = 0; dx < kReduce; ++dx) {
                    const auto& c = px[size_t(y * kReduce + dy) * size_t(t.Width()) + size_t(x * kReduce + dx)];
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                }
            for (int k = 0; k < 3; ++k) p.rgb[size_t((y * p.width + x) * 3 + k)] = uint8_t(sum[k] / (kReduce * kReduce));
        }
    return p;
}

std::optional<Picture> ReadPng(const fs::path& path) {
    auto t = LevelTest::ReadPicture(path.string());
    if (!t) return std::nullopt;
    Picture p;
    p.width = t->Width(), p.height = t->Height();
    const auto& px = t->GetPixels32();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const auto& c = px[size_t(y) * size_t(p.width) + size_t(x)];
            p.rgb.insert(p.rgb.end(), {c.r, c.g, c.b});
        }
    return p;
}

bool WritePng(const fs::path& path, const Picture& p) {
    fs::create_directories(path.parent_path());
    return stbi_write_png(path.string().c_str(), p.width, p.height, 3, p.rgb.data(), p.width * 3) != 0;
}

double ChangedShare(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return 1;
    size_t changed = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        bool differs = false;
        for (size_t k = 0; k < 3; ++k) differs |= std::abs(int(a.rgb[i + k]) - int(b.rgb[i + k])) > kChannelSlack;
        changed += differs;
    }
    return double(changed) / double(a.rgb.size() / 3);
}

class LevelPictureTest : public LevelTest, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        SetScreen(GetParam().width, GetParam().height);
        LevelTest::SetUp();
    }
};

TEST_P(LevelPictureTest, EveryLevelAtRestLooksAsItWasLookedAt) {
    const Shape shape = GetParam();
    const bool update = std::getenv("QUELT_UPDATE_GOLDENS") && std::string(std::getenv("QUELT_UPDATE_GOLDENS")) == "1";
    const fs::path golden = fs::path(QUELT_SOURCE_DIR) / "tests" / "golden" / "levels";
    const fs::path diff = fs::path(QUELT_BUILD_DIR) / "golden-diff";
    auto levels = BuiltLevels();
    ASSERT_GE(levels.size(), 14u) << "the bundles hold the built levels";
    for (auto& [number, name] : levels) {
        SCOPED_TRACE(name + " on " + std::to_string(shape.width) + " x " + std::to_string(shape.height));
        TearDown();
        SetUp();
        if (!OpenLevel(number)) continue;
        WaitUntilLevelTime(2.5);
        auto texture = ScreenPicture();
        ASSERT_TRUE(texture);
        Picture now = Reduce(*texture);
        std::string file = name + "_" + std::to_string(shape.width) + "x" + std::to_string(shape.height) + ".png";
        if (update) {
            EXPECT_TRUE(WritePng(golden / file, now));
            continue;
        }
        auto was = ReadPng(golden / file);
        if (!was) {
            WritePng(diff / file, now);
            ADD_FAILURE() << "no picture " << (golden / file) << "; look at " << (diff / file)
                          << " and write it with QUELT_UPDATE_GOLDENS=1";
            continue;
        }
        double share = ChangedShare(now, *was);
        if (share > kChangedShare) {
            WritePng(diff / file, now);
            ADD_FAILURE() << share * 100 << "% of the picture changed; the new one is " << (diff / file);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LevelPictureTest,
                         ::testing::Values(Shape{1080, 1920}, Shape{1080, 2340}, Shape{1536, 2048}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace quelt::testing
