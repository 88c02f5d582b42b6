#include "app/desktop.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "core/startup.h"
#include "engine/backends/desktop/gl_backend.h"
#include "engine/backends/desktop/window.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/data_folder_lock.h"
#include "engine/platform/screen.h"
#include "engine/render/graphics.h"
#include "engine/render/texture.h"
#include "engine/runtime/frame_loop.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/time.h"
#include "engine/scene/scene_manager.h"
#include "minigames/all_modes.h"
#include "publisher_sdk/core/auto_initialize.h"
#include "shell/startup/game_screens.h"
#include "shell/views/view_startup.h"
#include "ui/startup.h"

namespace Tablewise::App {

namespace {

constexpr int HeadlessFrames = 300;

struct Display {
    std::unique_ptr<Engine::Window> window;
    // Owned by Graphics once installed.
    Engine::GLBackend* backend = nullptr;
};

// A window when one is wanted and can be had. Only an explicit --window makes a failure fatal.
// Without a display a screenshot is still drawn: off screen, through Mesa's surfaceless EGL.
bool OpenDisplay(const Options& options, Display& display) {
    bool wanted = options.display == DisplayMode::Window ||
                  (options.display == DisplayMode::Auto && Engine::Window::DisplayAvailable());
    bool offscreen = !wanted && options.display == DisplayMode::Auto && !options.screenshot.empty();
    if (!wanted && !offscreen) {
        Engine::Log::Info("No display; running headless.");
        return true;
    }
    try {
        Engine::WindowOptions windowOptions;
        windowOptions.hidden = offscreen;
        windowOptions.offscreen = offscreen;
        display.window = std::make_unique<Engine::Window>(windowOptions);
        auto backend = std::make_unique<Engine::GLBackend>();
        display.backend = backend.get();
        Engine::Graphics::SetBackend(std::move(backend));
        if (offscreen) Engine::Log::Info("No display; drawing off screen for the screenshot.");
    } catch (const std::exception& error) {
        display.backend = nullptr;
        display.window.reset();
        if (options.display == DisplayMode::Window) {
            Engine::Log::Error(Engine::Format("Could not open the window: {0}", error.what()));
            return false;
        }
        if (offscreen)
            Engine::Log::Warning(Engine::Format(
                "No display and no off-screen OpenGL ({0}); running headless, so the screenshot is blank: "
                "pictures need a display or Mesa's EGL.",
                error.what()));
        else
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

void RegisterGame() {
    Vorlane::RegisterCoreStartupHooks();
    Vorlane::UI::RegisterUiStartupHooks();
    Tablewise::RegisterViewStartupHooks();
    Tablewise::GameScreens::RegisterStartupHooks();
    // The publisher SDK on the desktop's own services: its chain starts from the splash.
    Qez::Components::AutoInitialize::RegisterStartupHooks();
    // "Splash" is the first scene; the modes join the build list after "Main".
    Tablewise::GameScreens::Register();
    Tablewise::Minigames::RegisterModes();
}

int RunDesktop(const Options& options) {
    Engine::Application::Describe(Description());
    // One program per data folder: a second one would write over the first one's saves.
    const std::string& dataFolder = Engine::Application::PersistentDataPath();
    if (Engine::DataFolderLock::Acquire(dataFolder) == Engine::DataFolderLock::Result::InUse) {
        Engine::Log::Error(Engine::Format("The data folder {0} is in use by another instance; exiting.", dataFolder));
        return 1;
    }
    Display display;
    if (!OpenDisplay(options, display)) return 1;
    Engine::Window* window = display.window.get();
    // Headless, the screen keeps the window's default shape, so the game lays out the same.
    if (!window) Engine::Screen::SetResolution(Engine::WindowOptions{}.width, Engine::WindowOptions{}.height);

    RegisterGame();
    Engine::Boot();

    using Clock = std::chrono::steady_clock;
    const bool offscreen =
        window && options.display == DisplayMode::Auto && !Engine::Window::DisplayAvailable();
    int frames = options.frames.value_or(window && !offscreen ? 0 : HeadlessFrames);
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
                                     offscreen ? " off screen"
                                     : window  ? " in a window"
                                               : " headless"));
    bool ok = options.screenshot.empty() || WriteScreenshot(options.screenshot);
    Engine::Application::NotifyQuit();
    // Every object goes while the backend that drew it is still there.
    Engine::ResetEngine();
    Engine::Graphics::SetBackend(nullptr);
    return ok ? 0 : 1;
}

}  // namespace Tablewise::App
