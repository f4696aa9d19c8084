#include "engine/runtime/Player.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Pictures take megabytes each and come and go with what shows. Blocks that big get mappings of
// their own, handed back to the system when freed; glibc's moving threshold would put them in the
// heap once the first was freed and keep the holes they leave. Smaller blocks stay in a heap that
// is not trimmed on every free (a frame's scratch is reused, not handed back and faulted in again);
// the renderer hands free pages back when a screen's textures go. Two arenas: the loaders' and
// decoders' threads do not each keep a heap of their own.
void TuneAllocator() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
}

// Room left around a fitted window for its title bar and frame, in points.
constexpr int kFrameAllowance = 48;

// The size for a window showing a width x height screen on the display the window is on (or the
// first one), scaled down to the display's usable area. Video must be initialised.
WindowSize DesktopFit(int width, int height, int display = 0) {
#if defined(__EMSCRIPTEN__)
    // In a browser the page is the display and the game's screen is the page in device pixels:
    // the window is as many CSS pixels, which SDL backs with device pixels one for one.
    (void)display;
    double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
    return {std::max(1, int(std::lround(width / ratio))), std::max(1, int(std::lround(height / ratio)))};
#endif
    SDL_Rect usable;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return {width, height};
    return FitWindow(width, height, usable.w, usable.h, kFrameAllowance);
}
}  // namespace

WindowSize FitWindow(int width, int height, int usableWidth, int usableHeight, int margin) {
    int64_t aw = usableWidth - margin, ah = usableHeight - margin, w = width, h = height;
    if (w <= 0 || h <= 0 || aw <= 0 || ah <= 0 || (w <= aw && h <= ah)) return {width, height};
    if (w * ah <= aw * h) return {int(std::max<int64_t>(1, (w * ah + h / 2) / h)), int(ah)};  // the height decides
    return {int(aw), int(std::max<int64_t>(1, (h * aw + w / 2) / w))};
}

WindowSize KeepShape(int width, int height, WindowSize was, WindowSize now) {
    if (width <= 0 || height <= 0 || now.width <= 0 || now.height <= 0) return now;
    double dw = was.width > 0 ? std::abs(now.width - was.width) / double(was.width) : 1;
    double dh = was.height > 0 ? std::abs(now.height - was.height) / double(was.height) : 0;
    if (dw >= dh) return {now.width, std::max(1, int(std::lround(double(now.width) * height / width)))};
    return {std::max(1, int(std::lround(double(now.height) * width / height))), now.height};
}

Player::Player(PlayerOptions options) : m_Options(std::move(options)) {
    TuneAllocator();
    if (const char* v = std::getenv("QUELT_EXIT_AFTER_FIRST_FRAME"); v && std::string(v) == "1")
        m_Options.exitAfterFirstFrame = true;
    if (m_Options.headless) {
        auto clock = std::make_unique<ManualClock>();
        m_ManualClock = clock.get();
        m_Engine = std::make_unique<Engine>(std::move(clock), m_Options.settings);
        if (m_Options.beforeWindow) m_Options.beforeWindow();
        m_Renderer = CreateRenderer(RendererKind::Software, m_Options.width, m_Options.height);
        m_Audio = AudioDevice::Open(AudioDeviceKind::Null);
    } else {
        m_Engine = std::make_unique<Engine>(nullptr, m_Options.settings);
        // The first frame follows the loads closely: the pictures bundles list for it are decoded
        // while the window is made.
        AssetBundleRequest::SetDecodeAhead(true);
        if (m_Options.beforeWindow) m_Options.beforeWindow();
        RendererOptions ro;
        ro.title = m_Options.title;
        // Held across the renderer's creation so the display is asked and the window made on one
        // video start.
        bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        m_Window = video ? DesktopFit(m_Options.width, m_Options.height) : WindowSize{m_Options.width, m_Options.height};
        ro.windowWidth = m_Window.width;
        ro.windowHeight = m_Window.height;
#if defined(__EMSCRIPTEN__)
        ro.resizable = false;  // SDL would size the canvas to the page's CSS box and stretch the picture
#endif
        m_Renderer = CreateRenderer(RendererKind::Window, m_Options.width, m_Options.height, ro);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_SdlVideo = m_Renderer != nullptr;
        if (m_Renderer && (m_Window.width != m_Options.width || m_Window.height != m_Options.height))
            Log::Info(Str("player: the ", m_Options.width, " x ", m_Options.height, " screen shows in a ", m_Window.width,
                          " x ", m_Window.height, " window, scaled to fit the desktop"));
        // Pointer positions reach the input already in the game's pixels (MapToScreen).
        Screen::SetPixelsPerPoint(1);
        // Sound output opens after the first frame is shown (Draw); until then the null device
        // keeps time, and what started playing carries over.
        m_Audio = AudioDevice::Open(AudioDeviceKind::Null);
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
    if (!m_Options.headless) AssetBundleRequest::SetDecodeAhead(false);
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
    // Asked here, after this frame's update: the picture drawn below shows the state that was ready.
    bool exitAfter = m_Options.exitAfterFirstFrame && !m_Options.headless &&
                     (!m_Options.firstFrameReady || m_Options.firstFrameReady());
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
    if (exitAfter) {
        // On standard output the moment it shows, for whoever times the start from outside.
        std::fputs("first frame presented\n", stdout);
        std::fflush(stdout);
        Log::Info("player: the first frame is presented; quitting as asked");
        Application::Quit(0);
    } else if (!m_Options.headless && !m_OutputOpened && m_Audio) {
        m_OutputOpened = true;
        m_Audio->OpenOutput();
    }
}

void Player::MapToScreen(SDL_Event& e) const {
    if (!m_Renderer) return;
    auto map = [this](Sint32& x, Sint32& y) {
        Vector2 p = m_Renderer->WindowPointToOutput({float(x), float(y)});
        x = Sint32(std::lround(p.x));
        y = Sint32(std::lround(p.y));
    };
    switch (e.type) {
        case SDL_MOUSEMOTION: map(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: map(e.button.x, e.button.y); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Fingers come normalised to the window; the input reads them normalised to the screen.
            int w = m_Renderer->OutputWidth(), h = m_Renderer->OutputHeight();
            if (m_Window.width <= 0 || m_Window.height <= 0 || w < 2 || h < 2) break;
            Vector2 p = m_Renderer->WindowPointToOutput({e.tfinger.x * float(m_Window.width), e.tfinger.y * float(m_Window.height)});
            e.tfinger.x = p.x / float(w - 1);
            e.tfinger.y = p.y / float(h - 1);
            break;
        }
        default: break;
    }
}

void Player::FollowResize(unsigned windowId, int width, int height) {
    WindowSize was = m_Window;
    m_Window = {width, height};
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (window && (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN))) return;  // bars instead
    WindowSize want = KeepShape(m_Options.width, m_Options.height, was, m_Window);
    SDL_Rect usable;
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetDisplayUsableBounds(std::max(display, 0), &usable) == 0)
        want = FitWindow(want.width, want.height, usable.w, usable.h, kFrameAllowance);
    if (std::abs(want.width - width) > 1 || std::abs(want.height - height) > 1) {
        m_Renderer->SetWindowSize(want.width, want.height);
        m_Window = want;
    }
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
                // The user's new size, brought back to the game's shape; the game's screen stays.
                case SDL_WINDOWEVENT_RESIZED: FollowResize(e.window.windowID, e.window.data1, e.window.data2); continue;
                case SDL_WINDOWEVENT_SIZE_CHANGED: continue;
                default: break;
            }
        }
        MapToScreen(e);
        Input::HandleSdlEvent(e);
    }
    // Where the renderer could not scale, the drawing follows the window and the screen with it.
    if (m_Renderer && (Screen::Width() != m_Renderer->OutputWidth() || Screen::Height() != m_Renderer->OutputHeight()))
        Screen::SetSize(m_Renderer->OutputWidth(), m_Renderer->OutputHeight());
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
    if (m_Renderer && m_Renderer->Resize(width, height)) {
        Screen::SetSize(m_Renderer->OutputWidth(), m_Renderer->OutputHeight());
        if (!m_Options.headless) {
            m_Options.width = width;
            m_Options.height = height;
            m_Window = DesktopFit(width, height);
            m_Renderer->SetWindowSize(m_Window.width, m_Window.height);
        }
    } else {
        Screen::SetSize(width, height);
    }
}

}  // namespace engine
