#pragma once
// A test world with a hidden window and the OpenGL backend on a virtual X display; the test is skipped
// where no virtual display can be started.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <memory>

#include "engine/backends/desktop/virtual_display.h"
#include "engine/backends/desktop/window.h"
#include "engine/backends/desktop/gl_backend.h"
#include "engine/render/graphics.h"
#include "engine/testing/test_world.h"

namespace Engine::Testing {

class GLWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TABLEWISE_REQUIRE_VIRTUAL_DISPLAY();
        Engine::WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        window = std::make_unique<Engine::Window>(options);
        auto made = std::make_unique<Engine::GLBackend>();
        backend = made.get();
        Engine::Graphics::SetBackend(std::move(made));
    }
    // Closing the window takes the backend with it.
    void TearDown() override { window.reset(); }

    Engine::Color32 Pixel(int x, int y) const { return backend->ReadScreen(x, y, 1, 1)[0]; }

    // Queues an event for the window as the platform would.
    void Send(SDL_Event event) { SDL_PushEvent(&event); }
    void SendMouseButton(int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window->Id();
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        Send(e);
    }
    void SendMouseMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window->Id();
        e.motion.x = x;
        e.motion.y = y;
        Send(e);
    }
    void SendFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = window->Id();
        Send(e);
    }
    void SendWindowEvent(Uint8 which, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window->Id();
        e.window.event = which;
        e.window.data1 = data1;
        e.window.data2 = data2;
        Send(e);
    }
    void SendKey(SDL_Keycode key, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window->Id();
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        Send(e);
    }
    // The desktop frame: the window's events, then one engine frame.
    void PumpAndRunFrame() {
        window->PumpEvents();
        world.RunFrame();
    }

    TestWorld world;
    std::unique_ptr<Engine::Window> window;
    Engine::GLBackend* backend = nullptr;
};

}  // namespace Engine::Testing
