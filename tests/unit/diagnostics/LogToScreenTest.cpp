/*
 * Checks the on-screen log console: which messages it keeps, which of them it shows, and when its
 * window closes and opens again. Messages go through the global log, and the console gathers them
 * without a frame being stepped. The drawing tests rely on the harness to run GUI frames, and
 * judge the result by the button's rectangle and the number of draw commands.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/scene/GameObject.h"
#include "game/diagnostics/LogToScreen.h"
#include "tests/unit/diagnostics/GuiHarness.h"

using namespace engine;
using namespace diagtest;
using quelt::LogToScreen;

namespace {

class LogToScreenTest : public GuiHarness {
protected:
    // The component belongs to its game object, so a test gets rid of a console by destroying that
    // object and must not use the pointer afterwards.
    LogToScreen* Console() { return GameObject::Create("Console")->AddComponent<LogToScreen>(); }
    static std::vector<std::string> Texts(const std::vector<LogToScreen::Log>& logs) {
        std::vector<std::string> out;
        for (auto& l : logs) out.push_back(l.message);
        return out;
    }
};

TEST_F(LogToScreenTest, HearsEveryMessageInOrder) {
    LogToScreen* c = Console();
    // The full width of the harness screen and a quarter of its height: 960 / 4 = 240.
    EXPECT_EQ(LogToScreen::windowRect, Rect(0, 0, 540, 240));
    Log::Info("one");
    Log::Warning("two");
    Log::Write(LogType::Error, "three", "at Level.Update()");
    // Joined before the logs are read, so the message from the other thread is sure to have been
    // written and comes last.
    std::thread([] { Log::Info("from the ad thread"); }).join();
    auto logs = c->Logs();
    ASSERT_EQ(Texts(logs), (std::vector<std::string>{"one", "two", "three", "from the ad thread"}));
    EXPECT_EQ(logs[1].type, LogType::Warning);
    EXPECT_EQ(logs[2].stackTrace, "at Level.Update()");
    EXPECT_EQ(LogToScreen::LabelText(logs[2]), "three\nat Level.Update()") << "errors show their stack";
    EXPECT_EQ(LogToScreen::LabelText(logs[1]), "two");
    c->Clear();
    EXPECT_TRUE(c->Logs().empty());

    Object::DestroyImmediate(c->GetGameObject());
    Log::Info("after");  // no longer heard (a dangling listener would crash under the sanitizer)
}

TEST_F(LogToScreenTest, ClosedItStaysClosedUntilAnErrorOrException) {
    struct Case {
        LogType type;
        bool reopens;
    };
    for (Case k : {Case{LogType::Log, false}, Case{LogType::Warning, false}, Case{LogType::Assert, false},
                   Case{LogType::Error, true}, Case{LogType::Exception, true}}) {
        LogToScreen* c = Console();
        EXPECT_TRUE(c->m_DrawWindow) << "shown at start";
        c->Close();
        Log::Info("plain");
        Log::Warning("careful");
        EXPECT_FALSE(c->m_DrawWindow);
        Log::Write(k.type, "the message");
        EXPECT_EQ(c->m_DrawWindow, k.reopens) << LogTypeName(k.type);
        // The two harmless messages plus the one under test.
        EXPECT_EQ(c->Logs().size(), 3u) << "closed or not, every message is kept";
        // Removes this console before the next pass creates its own.
        Object::DestroyImmediate(c->GetGameObject());
    }
}

TEST_F(LogToScreenTest, CollapseHidesAMessageEqualToTheOneBefore) {
    LogToScreen* c = Console();
    for (const char* m : {"a", "a", "b", "a", "a", "a", "c"}) Log::Info(m);
    c->collapse = false;
    EXPECT_EQ(Texts(c->VisibleLogs()), (std::vector<std::string>{"a", "a", "b", "a", "a", "a", "c"}));
    c->collapse = true;
    // Only neighbours are compared: the a after b shows again, which leaves four of the seven
    // messages.
    EXPECT_EQ(Texts(c->VisibleLogs()), (std::vector<std::string>{"a", "b", "a", "c"}));
    EXPECT_EQ(c->Logs().size(), 7u) << "collapsing hides, it does not drop";
}

TEST_F(LogToScreenTest, TheCloseButtonHidesTheWindow) {
    LogToScreen* c = Console();
    Log::Warning("something to show");
    // The button has a rectangle only after the window has been drawn in a GUI frame, so frames
    // must pass before it is read. The command count is kept as the measure of an open window.
    Frames(2);
    size_t open = lastCommands;
    Rect close = c->CloseButtonRect();
    ASSERT_GT(close.width, 0);
    EXPECT_LT(close.y + close.height, 240 + 1) << "inside the console's quarter of the screen";
    // Aims at the middle of the button; the click takes three frames, to move, press and release.
    Click({close.x + close.width / 2, close.y + close.height / 2});
    EXPECT_FALSE(c->m_DrawWindow);
    Frame();
    EXPECT_LT(lastCommands, open) << "the window is no longer drawn";
    Log::Error("boom");
    Frame();
    EXPECT_TRUE(c->m_DrawWindow);
    EXPECT_EQ(lastCommands, open);
}

TEST_F(LogToScreenTest, DrawsNothingWithoutAGuiFrame) {
    LogToScreen* c = GameObject::Create("Console")->AddComponent<LogToScreen>();
    Log::Info("x");
    // Called directly, with no frame begun, so nothing is laid out and the button's rectangle
    // stays empty.
    c->LateUpdate();  // outside NewFrame/Render: must not touch the GUI
    EXPECT_EQ(c->CloseButtonRect().width, 0);
}

}  // namespace
