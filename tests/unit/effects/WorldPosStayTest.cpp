#include <gtest/gtest.h>

#include "engine/tween/Tweens.h"
#include "game/effects/WorldPosStay.h"
#include "tests/unit/effects/EffectsTestSupport.h"

using namespace engine;
using namespace fxtest;
using quelt::WorldPosStay;

namespace {

// Moves, turns and scales its object every frame.
class Wobble : public Behaviour {
public:
    void Update() override {
        ++m_Frame;
        GetTransform()->SetLocalPosition({float(m_Frame * 7), float(-m_Frame * 3), 0});
        GetTransform()->SetLocalEulerAngles({0, 0, float(m_Frame * 11)});
        GetTransform()->SetLocalScale({1 + 0.1f * float(m_Frame % 5), 1, 1});
    }
    int m_Frame = 0;
};

class WorldPosStayTest : public EffectsTest {};

TEST_F(WorldPosStayTest, StaysPutWhileItsParentMoves) {
    GameObject* parent = GameObject::Create("Parent", canvasGo->GetTransform());
    parent->AddComponent<Wobble>();
    GameObject* pinned = GameObject::Create("Pinned", parent->GetTransform());
    pinned->GetTransform()->SetPosition({30, 40, 5});
    pinned->AddComponent<WorldPosStay>();
    GameObject* loose = GameObject::Create("Loose", parent->GetTransform());
    loose->GetTransform()->SetPosition({30, 40, 0});
    // A tween too: it runs after Update, so the pin has to hold after it.
    Tweens::LocalMove(parent->GetTransform(), {-200, 100, 0}, 1.0f);

    for (int i = 0; i < 30; ++i) {
        Frame();
        Vector3 p = pinned->GetTransform()->GetPosition();
        ASSERT_NEAR(p.x, 30, 1e-3) << "frame " << i;
        ASSERT_NEAR(p.y, 40, 1e-3) << "frame " << i;
        EXPECT_NEAR(p.z, 0, 1e-4) << "z is dropped";
        // On screen too: the canvas maps world to screen one to one here.
        Vector2 s = canvas->WorldToScreen(p);
        EXPECT_NEAR(s.x, 570, 1e-2);
    }
    EXPECT_GT(Vector3::Distance(loose->GetTransform()->GetPosition(), {30, 40, 0}), 50) << "the control moved";
}

TEST_F(WorldPosStayTest, TheSpotIsTakenAtStartNotAtCreation) {
    GameObject* parent = GameObject::Create("Parent", canvasGo->GetTransform());
    GameObject* pinned = GameObject::Create("Pinned", parent->GetTransform());
    auto* stay = pinned->AddComponent<WorldPosStay>();
    pinned->GetTransform()->SetPosition({-15, 25, 0});  // before the first frame: Start has not run
    Frame();
    EXPECT_EQ(stay->RegionPos(), Vector2(-15, 25));
    parent->GetTransform()->SetPosition({100, 100, 0});
    Frame();
    EXPECT_NEAR(pinned->GetTransform()->GetPosition().x, -15, 1e-3);
    EXPECT_NEAR(pinned->GetTransform()->GetPosition().y, 25, 1e-3);
}

}  // namespace
