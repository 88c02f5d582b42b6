#include "app/desktop.h"

#include <chrono>
#include <memory>
#include <thread>

#include "app/png_file.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/platform/window/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/runtime/frame_loop.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/time.h"
#include "engine/scene/scene_manager.h"

namespace Tablewise::App {

namespace {

constexpr int HeadlessFrames = 300;

struct Display {
    std::unique_ptr<Engine::Window> window;
    std::unique_ptr<Engine::GLBackend> backend;
};

// A window when one is wanted and can be had. Only an explicit --window makes a failure fatal.
bool OpenDisplay(const Options& options, Display& display) {
    bool wanted = options.display == DisplayMode::Window ||
                  (options.display == DisplayMode::Auto && Engine::Window::DisplayAvailable());
    if (!wanted) {
        Engine::Log::Info("No display; running headless.");
        return true;
    }
    try {
        display.window = std::make_unique<Engine::Window>();
        display.backend = std::make_unique<Engine::GLBackend>();
    } catch (const std::exception& error) {
        display.backend.reset();
        display.window.reset();
        if (options.display == DisplayMode::Window) {
            Engine::Log::Error(Engine::Format("Could not open the window: {0}", error.what()));
            return false;
        }
        Engine::Log::Warning(
            Engine::Format("Could not open a window ({0}); running headless.", error.what()));
    }
    return true;
}

bool WriteScreenshot(const std::string& path, Display& display) {
    int width = Engine::Screen::Width(), height = Engine::Screen::Height();
    std::vector<Engine::Color32> pixels;
    if (display.backend) {
        width = display.backend->ScreenWidth();
        height = display.backend->ScreenHeight();
        pixels = display.backend->ReadScreen(0, 0, width, height);
    } else {
        // Nothing is drawn headless: a blank image of the screen's size.
        pixels.assign(static_cast<size_t>(width) * height, Engine::Color32(0, 0, 0, 0));
    }
    if (!WritePng(path, width, height, pixels)) {
        Engine::Log::Error(Engine::Format("Could not write the screenshot {0}.", path));
        return false;
    }
    Engine::Log::Info(Engine::Format("Wrote the screenshot {0} ({1} by {2}).", path, width, height));
    return true;
}

}  // namespace

int RunDesktop(const Options& options) {
    Display display;
    if (!OpenDisplay(options, display)) return 1;
    Engine::Window* window = display.window.get();
    // Headless, the screen keeps the window's default shape, so the game lays out the same.
    if (!window) Engine::Screen::SetResolution(Engine::WindowOptions{}.width, Engine::WindowOptions{}.height);

    Engine::SceneManager::AddToBuild("Start", "Scenes/Start", [](Engine::Scene) {});
    Engine::Boot();
    Engine::Time::SetTargetFrameRate(60);

    using Clock = std::chrono::steady_clock;
    int frames = options.frames.value_or(window ? 0 : HeadlessFrames);
    auto last = Clock::now();
    for (int i = 0; frames == 0 || i < frames; ++i) {
        double delta = 1.0 / 60.0;
        if (window) {
            window->PumpEvents();
            if (window->CloseRequested()) break;
            auto now = Clock::now();
            if (i > 0) delta = std::chrono::duration<double>(now - last).count();
            last = now;
            display.backend->BeginScreen(Engine::Screen::Width(), Engine::Screen::Height());
            display.backend->ClearScreen(Engine::Color(0, 0, 0, 1));
        }
        Engine::FrameLoop::RunFrame(delta);
        if (window) {
            display.backend->Present(window->PixelWidth(), window->PixelHeight());
            window->SwapBuffers();
            // Swaps do not wait for the display everywhere (a virtual one never does).
            int fps = Engine::Time::TargetFrameRate();
            if (fps > 0) std::this_thread::sleep_until(last + std::chrono::duration<double>(1.0 / fps));
        }
        if (Engine::FrameLoop::QuitRequested()) break;
    }
    Engine::Log::Info(Engine::Format("Ran {0} frames of scene {1}{2}.", Engine::Time::FrameCount(),
                                     Engine::SceneManager::GetActiveScene().Name(),
                                     window ? " in a window" : " headless"));
    bool ok = options.screenshot.empty() || WriteScreenshot(options.screenshot, display);
    Engine::Application::NotifyQuit();
    return ok ? 0 : 1;
}

}  // namespace Tablewise::App
