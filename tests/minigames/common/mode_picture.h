#pragma once
// The picture every mode has: its scene loaded as the gameplay page loads it, on a hidden window under
// the virtual display, read back and written as a PNG in the build folder, and checked not blank and
// with the mode's main objects inside the view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/desktop/gl_fixture.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/runtime/thread_pool.h"
#include "minigames/common/testing/player.h"
#include "minigames/testing/mode_session.h"

namespace MinigameTesting {

class ModePicture : public Engine::Testing::GLWindowTest {
protected:
    using Player = Tablewise::Minigames::Testing::Player;

    // The session goes before the window takes the backend with it.
    void TearDown() override {
        player.reset();
        session.reset();
        GLWindowTest::TearDown();
    }

    // The window's frame; with `waitForWorkers` it also waits for the thread pool, so that a worker's
    // result arrives in the next frame.
    void Frame() {
        PumpAndRunFrame();
        if (_waitForWorkers) Engine::ThreadPool::WaitIdle();
    }

    // Loads the option on the window's frames and makes the player; null when the mode is not there.
    template <class Mode>
    Mode* Load(Tablewise::GameModes gameMode, int option, bool waitForWorkers = false) {
        _waitForWorkers = waitForWorkers;
        session = std::make_unique<Tablewise::Minigames::Testing::ModeSession>(gameMode, [this] { Frame(); });
        auto* mode = dynamic_cast<Mode*>(session->Load(option));
        if (mode) player = std::make_unique<Player>(Engine::Camera::Main(), [this] { Frame(); });
        return mode;
    }

    static std::size_t ScreenPixels() {
        return static_cast<std::size_t>(Engine::Screen::Width() * Engine::Screen::Height());
    }
    // The screen as it shows now, also written as a PNG at `file` when it was read whole.
    std::vector<Engine::Color32> Shot(const std::string& file) {
        int w = Engine::Screen::Width(), h = Engine::Screen::Height();
        std::vector<Engine::Color32> pixels = backend->ReadScreen(0, 0, w, h);
        if (pixels.size() != ScreenPixels()) return pixels;
        Engine::Texture2D shot(w, h);
        shot.SetPixels32(pixels);
        std::vector<std::uint8_t> png = shot.EncodeToPng();
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return pixels;
    }

    static bool Near(Engine::Color32 a, Engine::Color32 b, int tolerance = 2) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }
    static Engine::Color32 Clear() {
        return Engine::Color32::From(Engine::Camera::Main()->BackgroundColor());
    }
    // The share of the pixels that differ from the clear colour.
    static double DrawnShare(const std::vector<Engine::Color32>& pixels) {
        Engine::Color32 clear = Clear();
        std::size_t drawn = 0;
        for (auto p : pixels) drawn += Near(p, clear) ? 0 : 1;
        return static_cast<double>(drawn) / static_cast<double>(pixels.size());
    }
    // The pixel at a screen point (bottom-left origin) of a whole shot.
    static Engine::Color32 PixelAt(const std::vector<Engine::Color32>& pixels, Engine::Vector2 at) {
        return pixels[static_cast<std::size_t>(static_cast<int>(at.y) * Engine::Screen::Width() +
                                               static_cast<int>(at.x))];
    }

    // Every corner of what the object shows is on the screen (a fatal failure when it shows nothing).
    void ExpectInView(const Engine::GameObject* object) const {
        auto box = Player::VisibleBounds(object);
        ASSERT_TRUE(box.has_value()) << object->Name();
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                Engine::Vector3 corner = box->center + box->extents * Engine::Vector3(sx, sy, 0);
                EXPECT_TRUE(player->OnScreen(corner)) << object->Name() << " reaches off the screen";
            }
    }
    // Something other than the clear colour is drawn at the centre of what the object shows.
    void ExpectDrawn(const std::vector<Engine::Color32>& pixels, const Engine::GameObject* object) const {
        Engine::Vector2 at = player->ScreenPoint(Player::VisibleBounds(object)->center);
        EXPECT_FALSE(Near(PixelAt(pixels, at), Clear())) << object->Name() << " is not drawn";
    }

    std::unique_ptr<Tablewise::Minigames::Testing::ModeSession> session;
    std::unique_ptr<Player> player;

private:
    bool _waitForWorkers = false;
};

}  // namespace MinigameTesting
