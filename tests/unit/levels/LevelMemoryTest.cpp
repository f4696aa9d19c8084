// Level art lives only as long as a level shows it: going through every built level and back
// leaves the texture memory (pixels held by the bundles and the renderer's copies of what was
// drawn) where the first visit had it; and a picture that does not show is never decoded.
#include <algorithm>

#include "engine/assets/Sprite.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/core/AppConst.h"
#include "game/core/AssetBundleManager.h"
#include "game/data/GameDataManager.h"
#include "game/levels/Level49.h"
#include "game/levels/LevelBase.h"
#include "game/ui/WindowManager.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

constexpr size_t kMargin = 64 * 1024;  // bytes: pictures a level loads on its own while it plays

class LevelMemoryTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        renderer = engine::CreateRenderer(engine::RendererKind::Software, 1080, 1920);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        renderer.reset();
        LevelTest::TearDown();
    }
    // What the player sees now, drawn on the test's own renderer: it decodes what shows, keeps
    // its copies, and lets go of those whose textures are gone. Blocks of text live in the text
    // renderer's bounded cache, not with a level: emptied first, so only what shows counts.
    void Draw() {
        engine::TextRenderer::Instance().ClearCache();
        engine::DrawList list;
        engine::Canvas::BuildAllDrawLists(list, {1080, 1920});
        renderer->BeginFrame({0, 0, 0, 1});
        renderer->Draw(list);
        renderer->EndFrame();
    }
    size_t Held() const { return AssetBundleManager::Instance()->DecodedTextureBytes() + renderer->CachedTextureBytes(); }

    // Pictures of the level that do not show (the image off, or an object above it inactive)
    // whose pixels are in memory after a draw: none, unless the level reads them as pixels.
    static std::vector<std::string> HiddenButDecoded(const LevelBase* level) {
        std::vector<std::string> found;
        for (engine::Image* image : level->GetGameObject()->GetComponentsInChildren<engine::Image>(true)) {
            const engine::Texture2D* t = image->GetSprite().texture.Get();
            if (!image->IsActiveAndEnabled() && t && t->PixelsResident()) found.push_back(image->GetGameObject()->GetName());
        }
        return found;
    }

    std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(LevelMemoryTest, EveryLevelsArtIsFreedOnceTheNextHasReplacedIt) {
    const auto levels = BuiltLevels();
    ASSERT_GE(levels.size(), 27u) << "the bundles hold the built levels";
    ASSERT_TRUE(OpenLevel(0));
    Frames(3);
    Draw();
    const size_t first = Held();
    size_t largest = first;
    for (const auto& [index, name] : levels) {
        SCOPED_TRACE(name);
        LevelBase* level = OpenLevel(index);
        ASSERT_TRUE(level);
        Frames(3);  // the level before goes at the end of a frame, its art two frames after the ask
        Draw();
        largest = std::max(largest, Held());
        EXPECT_EQ(HiddenButDecoded(level), std::vector<std::string>{}) << "pictures that do not show were decoded";
    }
    ASSERT_TRUE(OpenLevel(0));
    Frames(3);
    Draw();
    EXPECT_LE(Held(), first + kMargin) << "level 0 again holds what it held the first time";
    EXPECT_GE(Held() + kMargin, first);
    EXPECT_GT(largest, first) << "the other levels do show art of their own";

    // Closing the game window frees the last level's art too; a second run ends in the same place.
    WindowManager::Instance()->CloseWindow(WindowName::Window_Game);
    Frames(3);
    Draw();
    const size_t closed = Held();
    EXPECT_LT(closed, first);
    WindowManager::Instance()->OpenWindow(WindowName::Window_Start);
    Frames(3);
    for (int index : {49, 54}) {
        ASSERT_TRUE(OpenLevel(index));
        Draw();
    }
    WindowManager::Instance()->CloseWindow(WindowName::Window_Game);
    Frames(3);
    Draw();
    EXPECT_LE(Held(), closed + kMargin);
}

// Level 49's five full-screen crack pictures are off at rest: none is decoded or drawn until the
// level shows it.
TEST_F(LevelMemoryTest, ACrackPictureIsDecodedWhenItFirstShows) {
    auto* level = Open<Level49>(49);
    ASSERT_NE(level, nullptr);
    Draw();
    const size_t atRest = Held();
    for (const auto& crack : level->m_CrashImage) {
        ASSERT_TRUE(crack && crack->GetSprite().texture);
        EXPECT_FALSE(crack->GetSprite().texture->PixelsResident());
    }
    level->m_CrashImage[0]->SetEnabled(true);
    Draw();
    const engine::Texture2D* shown = level->m_CrashImage[0]->GetSprite().texture.Get();
    EXPECT_GE(Held(), atRest + size_t(shown->Width()) * size_t(shown->Height()) * 4) << "drawn once it shows";
    for (size_t i = 1; i < level->m_CrashImage.size(); ++i)
        EXPECT_FALSE(level->m_CrashImage[i]->GetSprite().texture->PixelsResident()) << i;
}

}  // namespace
}  // namespace quelt::testing
