#include "engine/runtime/Player.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/gui/DebugGui.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// A ring from radius `inner` to `outer` (0 inner: a disc) around (cx, cy), target pixels y down.
void AddRing(DrawList& list, float cx, float cy, float inner, float outer, Rgba c) {
    constexpr int kSegments = 48;
    DrawVertex v[2 * kSegments];
    int idx[6 * kSegments];
    for (int i = 0; i < kSegments; ++i) {
        float a = 6.2831853f * float(i) / float(kSegments);
        float dx = std::cos(a), dy = std::sin(a);
        for (int k = 0; k < 2; ++k) {
            float r = k == 0 ? outer : inner;
            DrawVertex& d = v[2 * i + k];
            d.x = cx + dx * r;
            d.y = cy + dy * r;
            d.r = c.r, d.g = c.g, d.b = c.b, d.a = c.a;
        }
        int o0 = 2 * i, i0 = o0 + 1, o1 = 2 * ((i + 1) % kSegments), i1 = o1 + 1;
        int* t = idx + 6 * i;
        t[0] = o0, t[1] = o1, t[2] = i0, t[3] = i0, t[4] = o1, t[5] = i1;
    }
    list.AddTriangles(nullptr, v, 2 * kSegments, idx, 6 * kSegments);
}

// A marker on each finger pinned with the mouse: on the window only, after the game, so the
// game's own screen captures (the failure window's picture) never show one.
void AddPinnedFingerMarkers(DrawList& list, float height) {
    const auto& pins = Input::PinnedFingers();
    if (pins.empty()) return;
    float r = Input::PinnedFingerRadius();
    float edge = std::max(1.5f, r * 0.06f), rim = r * 0.2f;
    constexpr Rgba kOutline{0x0d, 0x0c, 0x10, 0xff}, kBrass{0xc9, 0xa2, 0x27, 0xff};
    for (const auto& p : pins) {
        float x = p.position.x, y = height - 1 - p.position.y;
        AddRing(list, x, y, 0, r - edge - rim, Rgba{0xc9, 0xa2, 0x27, uint8_t(p.grabbed ? 0x70 : 0x40)});
        AddRing(list, x, y, r - 2 * edge - rim, r - edge - rim, kOutline);
        AddRing(list, x, y, r - edge - rim, r - edge, kBrass);
        AddRing(list, x, y, r - edge, r, kOutline);
    }
}

}  // namespace

Player::Player(PlayerOptions options) : m_Options(std::move(options)) {
    if (m_Options.headless) {
        auto clock = std::make_unique<ManualClock>();
        m_ManualClock = clock.get();
        m_Engine = std::make_unique<Engine>(std::move(clock), m_Options.settings);
        m_Renderer = CreateRenderer(RendererKind::Software, m_Options.width, m_Options.height);
        m_Audio = AudioDevice::Open(AudioDeviceKind::Null);
    } else {
        m_Engine = std::make_unique<Engine>(nullptr, m_Options.settings);
        RendererOptions ro;
        ro.title = m_Options.title;
        m_Renderer = CreateRenderer(RendererKind::Window, m_Options.width, m_Options.height, ro);
        m_SdlVideo = m_Renderer != nullptr;
        m_Audio = AudioDevice::Open(AudioDeviceKind::Auto);
        Input::OpenAccelerometer();
    }
    if (!m_Renderer) Log::Error("player: no renderer could be created; nothing will be drawn");
    if (m_Audio) m_Audio->AttachClock(*m_Engine);
    int w = m_Renderer ? m_Renderer->OutputWidth() : m_Options.width;
    int h = m_Renderer ? m_Renderer->OutputHeight() : m_Options.height;
    Screen::SetSize(w, h);
    if (m_Options.debugGui) m_Gui = std::make_unique<DebugGui>();

    // Input first, so the event system reads this frame's pointers.
    m_InputHook = Input::Attach(*m_Engine);
    m_EventHook = m_Engine->AddPhaseHook(FramePhase::Input, [this] { FeedEventSystem(); });
    m_RenderHook = m_Engine->AddPhaseHook(FramePhase::Render, [this] {
        if (m_DrawThisFrame) Draw();
    });
    ScreenCapture::SetHandlers([this](const std::string& path) { return Screenshot(path); },
                               [this](Texture2D& into) { return CaptureInto(into); },
                               [this](ScreenCapture::FrameReader read) { return ReadEndOfFrame(std::move(read)); });
    GameObject* es = GameObject::Create("EventSystem");
    es->AddComponent<EventSystem>()->SetDragThresholdForDpi(Screen::Dpi());
}

Player::~Player() {
    ScreenCapture::SetHandlers(nullptr, nullptr);
    // Objects go while sound, input and drawing still exist.
    m_Engine->GetScene().DestroyAll();
    m_Gui.reset();
    m_Engine.reset();
    m_Audio.reset();
    m_Renderer.reset();
}

void Player::FeedEventSystem() {
    Vector2 screen{float(Screen::Width()), float(Screen::Height())};
    for (Canvas* c : Canvas::RootCanvases()) c->SetScreenSize(screen);
    if (m_Gui) {
        // The debug windows see the mouse first; y down for them.
        Vector2 p = Input::MousePosition();
        m_Gui->SetPointer({p.x, screen.y - 1 - p.y}, Input::GetMouseButton(0), Input::GetMouseButton(1));
        m_Gui->AddWheel(Input::MouseScrollDelta().y);
        m_Gui->NewFrame(Time::UnscaledDeltaTime(), Screen::Width(), Screen::Height());
    }
    EventSystem::FeedFromInput(m_Gui && m_Gui->WantsPointer());
}

void Player::Draw() {
    m_DrawThisFrame = false;
    if (!m_Renderer) return;
    Vector2 screen{float(m_Renderer->OutputWidth()), float(m_Renderer->OutputHeight())};
    DrawList list;
    Canvas::BuildAllDrawLists(list, screen);
    m_Renderer->BeginFrame(m_Options.clearColor);
    m_Renderer->Draw(list);
    if (!m_FrameReads.empty()) {
        // Readers may ask again from inside; those get the next frame.
        auto reads = std::move(m_FrameReads);
        m_FrameReads.clear();
        if (m_Renderer->ReadPixels(m_FramePixels)) {
            ScreenCapture::FramePixels frame{m_FramePixels.data(), m_Renderer->OutputWidth(), m_Renderer->OutputHeight()};
            for (auto& read : reads) read(frame);
        }
    }
    // Over the game and after any capture of it: the pinned-finger markers, then the debug GUI.
    DrawList over;
    AddPinnedFingerMarkers(over, screen.y);
    if (m_Gui && m_Gui->InFrame()) m_Gui->Render(over);
    if (!over.Commands().empty()) m_Renderer->Draw(over);
    m_Renderer->EndFrame();
}

void Player::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) Application::Quit(0);
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: Application::NotifyPause(true); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: Application::NotifyPause(false); break;
                default: break;
            }
        }
        Input::HandleSdlEvent(e);
    }
}

void Player::Frame() {
    if (m_Options.headless) {
        // Background loads finish between frames, so a scripted run is the same every time.
        AssetBundleRequest::WaitForWorkers();
        m_ManualClock->Advance(m_Options.fixedFrameTime);
        m_Engine->StepFrame(m_Options.fixedFrameTime);
    } else {
        PumpEvents();
        m_DrawThisFrame = true;
        m_Engine->RunFrame();
    }
    if (m_AfterFrame) m_AfterFrame();
}

void Player::Advance(double seconds) {
    int frames = int(seconds / m_Options.fixedFrameTime + 0.5);
    for (int i = 0; i < frames && !Application::IsQuitRequested(); ++i) Frame();
}

int Player::Run() {
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    while (!Application::IsQuitRequested()) {
        Frame();
        int fps = Application::TargetFrameRate();
        if (fps <= 0) fps = 60;
        next += std::chrono::nanoseconds(1'000'000'000 / fps);
        auto now = clock::now();
        if (next > now) std::this_thread::sleep_until(next);
        else if (now - next > std::chrono::milliseconds(100)) next = now;  // fell behind: do not race to catch up
    }
    return Application::QuitExitCode();
}

bool Player::Screenshot(const std::string& path) {
    if (!m_Renderer) return false;
    for (Canvas* c : Canvas::RootCanvases())
        c->SetScreenSize({float(m_Renderer->OutputWidth()), float(m_Renderer->OutputHeight())});
    Vector2 screen{float(m_Renderer->OutputWidth()), float(m_Renderer->OutputHeight())};
    DrawList list;
    Canvas::BuildAllDrawLists(list, screen);
    if (m_Gui && m_Gui->InFrame()) m_Gui->Render(list);
    m_Renderer->BeginFrame(m_Options.clearColor);
    m_Renderer->Draw(list);
    bool ok = m_Renderer->SaveScreenshot(path);
    m_Renderer->EndFrame();
    if (ok) Log::Info(Str("screenshot: ", path));
    return ok;
}

bool Player::CaptureInto(Texture2D& into) {
    if (!m_Renderer) return false;
    Vector2 screen{float(m_Renderer->OutputWidth()), float(m_Renderer->OutputHeight())};
    for (Canvas* c : Canvas::RootCanvases()) c->SetScreenSize(screen);
    DrawList list;
    Canvas::BuildAllDrawLists(list, screen);
    m_Renderer->BeginFrame(m_Options.clearColor);
    m_Renderer->Draw(list);
    bool ok = m_Renderer->CaptureInto(into);
    m_Renderer->EndFrame();
    return ok;
}

bool Player::ReadEndOfFrame(ScreenCapture::FrameReader read) {
    if (!m_Renderer || !read) return false;
    m_FrameReads.push_back(std::move(read));
    m_DrawThisFrame = true;
    return true;
}

void Player::Resize(int width, int height) {
    if (m_Renderer && m_Renderer->Resize(width, height)) Screen::SetSize(m_Renderer->OutputWidth(), m_Renderer->OutputHeight());
    else Screen::SetSize(width, height);
}

}  // namespace engine
