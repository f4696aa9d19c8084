#include "game/levels/Level0.h"

#include "tests/unit/levels/LevelFixture.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level0Test : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        level = Open<Level0>(0);
        ASSERT_NE(level, nullptr);
        grip = WorldOf(level->m_HandleTrigger.Get()) + Vector2{90, 0};  // on the lever, right of the rose
    }
    float Angle() const { return level->m_HandleTrigger->GetTransform()->GetLocalEulerAngles().z; }
    Level0* level = nullptr;
    Vector2 grip;
};

TEST_F(Level0Test, TheFlashComesForThreeSecondsInEveryFive) {
    Frames(2);
    EXPECT_TRUE(level->IsFlashOn());
    EXPECT_TRUE(level->m_FlashTrigger->IsEnabled());
    for (auto& f : level->m_Flash) EXPECT_TRUE(f->IsEnabled());
    EXPECT_EQ(Loop(), "effect_flash");
    Seconds(3.2f);
    EXPECT_FALSE(level->IsFlashOn());
    EXPECT_FALSE(level->m_FlashTrigger->IsEnabled());
    for (auto& f : level->m_Flash) EXPECT_FALSE(f->IsEnabled());
    EXPECT_EQ(Loop(), "");
    Seconds(2);
    EXPECT_TRUE(level->IsFlashOn()) << "back after the 2 s of dark";
    EXPECT_FALSE(level->GameFinish());
}

TEST_F(Level0Test, TurningTheHandleDownInTheDarkOpensTheDoor) {
    Seconds(3.5f);
    ASSERT_FALSE(level->IsFlashOn());
    DragTo(grip, grip + Vector2{0, -80}, 4);  // -20 a step: at -80 the door is still shut
    EXPECT_FLOAT_EQ(Angle(), 280);
    EXPECT_EQ(Count("success"), 0);
    MoveTo(grip + Vector2{0, -100});  // crosses -90
    EXPECT_EQ(Count("success"), 1);
    EXPECT_TRUE(level->GameFinish());
    EXPECT_FLOAT_EQ(Angle(), 270) << "held at -90";
    EXPECT_EQ(Save(AppConst::KeyPassCount), "1");
    EXPECT_EQ(Save("Level0Death"), "");
    Release(grip + Vector2{0, -100});
    EXPECT_TRUE(DoorOpen(level));
    EXPECT_TRUE(Played("effect_doorOpen"));
    EXPECT_FLOAT_EQ(Angle(), 270) << "the end of the drag no longer turns it back";
    Seconds(3);
    EXPECT_FALSE(level->IsFlashOn()) << "the cycle stopped with the success";
    EXPECT_EQ(Count("failure"), 0);
}

TEST_F(Level0Test, DeathsByTheFlash) {
    struct Case {
        const char* name;
        bool holdHandle;  // else: a tap on the flash
    };
    for (Case c : {Case{"a tap on the flash", false}, Case{"holding the handle when the flash comes", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Vector2 at;
        if (c.holdHandle) {
            Seconds(3.5f);
            at = grip + Vector2{0, -40};
            DragTo(grip, at, 2);
            EXPECT_TRUE(level->IsDragHandle());
            Seconds(1);
            EXPECT_EQ(Count("failure"), 0) << "still dark";
            Seconds(0.7f);  // the flash comes while the finger rests on the handle
        } else {
            Seconds(1);
            at = {-200, 440};
            Tap(at);
        }
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_EQ(Count("success"), 0);
        EXPECT_EQ(Save("Level0Death"), "1");
        EXPECT_TRUE(Played("effect_flashHit"));
        ASSERT_TRUE(level->m_FlashHit->IsEnabled());
        EXPECT_NEAR(WorldOf(level->m_FlashHit.Get()).x, at.x, 0.5f);
        EXPECT_NEAR(WorldOf(level->m_FlashHit.Get()).y, at.y, 0.5f);
        for (auto& f : level->m_Flash) EXPECT_TRUE(f->IsEnabled());
        EXPECT_FALSE(DoorOpen(level));
    }
}

TEST_F(Level0Test, TheHandleNeitherTurnsUpNorStaysDown) {
    Seconds(3.5f);
    DragTo(grip, grip + Vector2{0, 60}, 3);
    EXPECT_FLOAT_EQ(Angle(), 10) << "stops at +10";
    EXPECT_EQ(PlayCount("effect_doorLock"), 3) << "the lock rattles on every push";
    Release(grip + Vector2{0, 60});
    Frames(2);
    EXPECT_FLOAT_EQ(Angle(), 0);

    DragTo(grip, grip + Vector2{0, -45}, 3);
    EXPECT_FLOAT_EQ(Angle(), 315);
    Release(grip + Vector2{0, -45});
    EXPECT_FALSE(level->m_HandleTrigger->GetRaycastTarget()) << "no grabbing while it swings back";
    Seconds(0.25f);
    EXPECT_GT(Angle(), 300);
    EXPECT_FALSE(level->m_HandleTrigger->GetRaycastTarget());
    Seconds(0.1f);  // 0.315 s for 45 degrees
    EXPECT_NEAR(Angle(), 0, 0.01f);
    EXPECT_TRUE(level->m_HandleTrigger->GetRaycastTarget());
    EXPECT_FALSE(level->GameFinish());
}

}  // namespace
}  // namespace quelt::testing
