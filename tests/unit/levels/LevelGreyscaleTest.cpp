// Every level at rest, turned to greyscale: the parts a level asks the player to tell apart (marked
// LayoutMark m_ToldApart, one group per set) still look different, so no clue rests on colour alone.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/levels/LevelBase.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

constexpr int kSide = 24;            // each part's picture, resampled
constexpr double kMinDifference = 6; // mean greyscale difference, of 255, that reads as different

using Grey = std::vector<double>;

// The part's on-screen box, resampled to kSide x kSide in greyscale (Rec. 709 luma).
Grey GreyOf(const engine::Texture2D& shot, const engine::RectTransform* t) {
    engine::Vector3 corners[4];
    t->GetWorldCorners(corners);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (auto& c : corners) {
        engine::Vector2 s = engine::RectTransformUtility::WorldToScreenPoint(c);
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
    Grey g(kSide * kSide, 0);
    const auto& px = shot.GetPixels32();
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            int x = std::clamp(int(x0 + (x1 - x0) * (float(i) + 0.5f) / kSide), 0, shot.Width() - 1);
            // Screen points count from the bottom; the picture's rows from the top.
            int y = std::clamp(shot.Height() - 1 - int(y0 + (y1 - y0) * (float(j) + 0.5f) / kSide), 0, shot.Height() - 1);
            const auto& c = px[size_t(y) * size_t(shot.Width()) + size_t(x)];
            g[size_t(j * kSide + i)] = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
        }
    return g;
}

double Difference(const Grey& a, const Grey& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
    return sum / double(a.size());
}

void Collect(engine::Transform* t, std::map<std::string, std::vector<engine::RectTransform*>>& groups) {
    if (!t->GetGameObject()->ActiveInHierarchy()) return;
    if (auto* mark = t->GetGameObject()->GetComponent<engine::LayoutMark>(); mark && !mark->toldApart.empty())
        if (auto* rect = dynamic_cast<engine::RectTransform*>(t)) groups[mark->toldApart].push_back(rect);
    for (int i = 0; i < t->GetChildCount(); ++i) Collect(t->GetChild(i), groups);
}

class LevelGreyscaleTest : public LevelTest {};

TEST_F(LevelGreyscaleTest, PartsToldApartDifferWithoutColour) {
    int groupsSeen = 0;
    for (auto& [n, name] : BuiltLevels()) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        LevelBase* level = OpenLevel(n);
        if (!level) continue;
        WaitUntilLevelTime(2.5);
        std::map<std::string, std::vector<engine::RectTransform*>> groups;
        Collect(level->GetTransform(), groups);
        if (groups.empty()) continue;
        auto shot = ScreenPicture();
        ASSERT_TRUE(shot);
        for (auto& [group, parts] : groups) {
            ++groupsSeen;
            EXPECT_GE(parts.size(), 2u) << "group \"" << group << "\" has one part: nothing to tell apart";
            std::vector<Grey> greys;
            for (auto* p : parts) greys.push_back(GreyOf(*shot, p));
            for (size_t a = 0; a < parts.size(); ++a)
                for (size_t b = a + 1; b < parts.size(); ++b) {
                    double d = Difference(greys[a], greys[b]);
                    EXPECT_GE(d, kMinDifference) << "in greyscale " << parts[a]->GetGameObject()->GetPath() << " and "
                                                 << parts[b]->GetGameObject()->GetPath() << " look alike (" << d << ")";
                }
        }
    }
    EXPECT_GT(groupsSeen, 0) << "no level marks what the player tells apart";
}

}  // namespace
}  // namespace quelt::testing
