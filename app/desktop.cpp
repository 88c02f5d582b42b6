#include "app/desktop.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "app/demo_scene.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/backends/desktop/window.h"
#include "engine/backends/desktop/gl_backend.h"
#include "engine/render/graphics.h"
#include "engine/render/texture.h"
#include "engine/runtime/frame_loop.h"
#include "engine/engine.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/time.h"
#include "engine/scene/scene_manager.h"
#include "minigames/common/mode_registry.h"

namespace Tablewise::App {

namespace {

constexpr int HeadlessFrames = 300;

struct Display {
    std::unique_ptr<Engine::Window> window;
    // Owned by Graphics once installed.
    Engine::GLBackend* backend = nullptr;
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
        auto backend = std::make_unique<Engine::GLBackend>();
        display.backend = backend.get();
        Engine::Graphics::SetBackend(std::move(backend));
    } catch (const std::exception& error) {
        display.backend = nullptr;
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

// The screen as the backend last drew it (blank with the null backend), as a PNG.
bool WriteScreenshot(const std::string& path) {
    int width = Engine::Screen::Width(), height = Engine::Screen::Height();
    Engine::Texture2D shot(width, height);
    Engine::RenderTexture::SetActive(nullptr);
    Engine::Graphics::Backend().ReadPixels(
        nullptr, Engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), shot, 0, 0);
    std::vector<std::uint8_t> png = shot.EncodeToPng();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (png.empty() || !out) {
        Engine::Log::Error(Engine::Format("Could not write the screenshot {0}.", path));
        return false;
    }
    Engine::Log::Info(Engine::Format("Wrote the screenshot {0} ({1} by {2}).", path, width, height));
    return true;
}

}  // namespace

Engine::ApplicationDescription Description() {
    Engine::ApplicationDescription d;
    d.productName = "Tablewise";
    d.version = "1.0.0";
    d.bundleId = "com.tablewise.game";
    d.buildNumber = "1";
    d.dataFolderSetting = "TABLEWISE_DATA_DIR";
    d.dataFolderName = "tablewise";
    d.bundleIdSetting = "TABLEWISE_BUNDLE_ID";
    d.buildNumberSetting = "TABLEWISE_BUILD_NUMBER";
    return d;
}

int RunDesktop(const Options& options) {
    Engine::Application::Describe(Description());
    Display display;
    if (!OpenDisplay(options, display)) return 1;
    Engine::Window* window = display.window.get();
    // Headless, the screen keeps the window's default shape, so the game lays out the same.
    if (!window) Engine::Screen::SetResolution(Engine::WindowOptions{}.width, Engine::WindowOptions{}.height);

    Engine::SceneManager::AddToBuild("Start", "Scenes/Start", [](Engine::Scene) { Demo::Build(); });
    // The modes join the build list after the first scene.
    Tablewise::Minigames::RegisterModes();
    Engine::Boot();
    Engine::Time::SetTargetFrameRate(60);

    using Clock = std::chrono::steady_clock;
    int frames = options.frames.value_or(window ? 0 : HeadlessFrames);
    auto last = Clock::now();
    bool presentFailed = false;
    for (int i = 0; frames == 0 || i < frames; ++i) {
        double delta = 1.0 / 60.0;
        if (window) {
            window->PumpEvents();
            if (window->CloseRequested()) break;
            auto now = Clock::now();
            if (i > 0) delta = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        Engine::FrameLoop::RunFrame(delta);
        if (window) {
            try {
                display.backend->Present(window->PixelWidth(), window->PixelHeight());
            } catch (const std::exception& error) {
                if (!presentFailed)
                    Engine::Log::Error(Engine::Format("Showing the frame failed: {0}", error.what()));
                presentFailed = true;
            }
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
    bool ok = options.screenshot.empty() || WriteScreenshot(options.screenshot);
    Engine::Application::NotifyQuit();
    Engine::Graphics::SetBackend(nullptr);
    return ok ? 0 : 1;
}

}  // namespace Tablewise::App
