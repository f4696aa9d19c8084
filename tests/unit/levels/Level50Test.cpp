/*
 * Presses the keys of a keypad by their signs and checks that triangle, moon, star, heart opens
 * the door while other sets of four drop the keypad. A press toggles the key's light and raises
 * the count, and a key from the right list is also pushed onto a stack. The fourth press brings
 * the verdict, whichever keys were used. Keys are looked up by object name, so most tests don't
 * depend on their places in the level's lists.
 */
#include "game/levels/Level50.h"

#include <map>

#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level50Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level50>(50);
        ASSERT_NE(level, nullptr);
    }
    // The key with the given sign, found by its object's name in the template.
    engine::Image* Key(const std::string& sign) const {
        // Right and wrong keys are in separate lists, so both are searched and empty entries
        // skipped. An unknown sign is reported as a failure and gives null, on which PressKey taps
        // nothing.
        for (auto* list : {&level->m_RightClick, &level->m_ErrorClick})
            for (auto& k : *list)
                if (k && k->GetGameObject()->GetName() == "Key_" + sign) return k.Get();
        ADD_FAILURE() << "no key " << sign;
        return nullptr;
    }
    void PressKey(const std::string& sign) {
        if (engine::Image* k = Key(sign)) Tap(0, WorldOf(k) + Vector2{20, -20});
    }
    Level50* level = nullptr;
};

TEST_F(Level50Test, TheSignsOfTheNoteInTheirOrderOpenTheDoor) {
    for (const char* s : {"triangle", "moon", "star"}) PressKey(s);
    EXPECT_EQ(level->m_ClickCount, 3);
    EXPECT_FALSE(level->GameFinish()) << "three presses are not judged";
    EXPECT_FLOAT_EQ(Key("moon")->GetColor().a, 1) << "a pressed key lights";
    PressKey("heart");
    EXPECT_TRUE(level->m_GreenOpen->IsEnabled());
    EXPECT_FALSE(level->m_RedOpen->IsEnabled());
    ExpectWon(level);
}

TEST_F(Level50Test, AnyOtherFourPressesDropTheKeypad) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
    } cases[] = {
        {"a wrong key among three right ones", {"triangle", "moon", "circle", "heart"}},
        {"the right keys in another order", {"moon", "triangle", "star", "heart"}},
        {"the note read backwards", {"heart", "star", "moon", "triangle"}},
        {"a right key twice", {"triangle", "triangle", "moon", "star"}},
        {"four wrong keys", {"cross", "wave", "square", "diamond"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // All keys but the last: with four keys, i runs from 0 to 2, and the game must still be
        // undecided after them.
        for (size_t i = 0; i + 1 < c.keys.size(); ++i) PressKey(c.keys[i]);
        ASSERT_FALSE(level->GameFinish());
        PressKey(c.keys.back());
        // The failure and the red light come with the press itself, but the keypad needs time to
        // fall, so its height is checked 0.6 s later.
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_TRUE(level->m_RedOpen->IsEnabled());
        EXPECT_FALSE(level->m_GreenOpen->IsEnabled());
        Seconds(0.6f);
        EXPECT_FLOAT_EQ(level->m_Keyboard->GetTransform()->GetLocalPosition().y, -660);
        EXPECT_EQ(PlayCount("effect_crash"), 1);
        ExpectDied(level);
    }
}

TEST_F(Level50Test, PressingAKeyAgainTogglesOnlyThatKey) {
    PressKey("triangle");
    PressKey("triangle");
    EXPECT_FLOAT_EQ(Key("triangle")->GetColor().a, 0) << "toggled back off";
    PressKey("wave");
    EXPECT_FLOAT_EQ(Key("wave")->GetColor().a, 1);
    for (const char* other : {"triangle", "moon", "star", "heart", "circle"})
        EXPECT_FLOAT_EQ(Key(other)->GetColor().a, 0) << other;
    // Presses are counted, not lit keys: two for the triangle and one for the wave. Switching the
    // triangle off doesn't take it from the stack either, which is why two entries are left.
    EXPECT_EQ(level->m_ClickCount, 3);
    EXPECT_EQ(level->m_StackIndex.size(), 2u) << "a wrong key pushes nothing";
}

TEST_F(Level50Test, TheCodeInTheTemplateIsTheOrderOfTheNote) {
    // The stack reads from the top: the last key pressed first.
    std::vector<std::string> pressOrder = {"triangle", "moon", "star", "heart"};
    ASSERT_EQ(level->m_RightIndex.size(), 4u);
    // m_RightIndex holds positions in m_RightClick, top of the stack first: k = 0 must lead to
    // heart (pressOrder[3]) and k = 3 to triangle (pressOrder[0]). Reordering one list in the
    // template without the other fails here.
    for (int k = 0; k < 4; ++k) {
        auto& key = level->m_RightClick[size_t(level->m_RightIndex[size_t(k)])];
        EXPECT_EQ(key->GetGameObject()->GetName(), "Key_" + pressOrder[size_t(3 - k)]);
    }
}

}  // namespace
}  // namespace quelt::testing
