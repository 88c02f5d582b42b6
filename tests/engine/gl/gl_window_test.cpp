// The window and the OpenGL backend under a virtual X display.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "engine/gl/virtual_display.h"
#include "engine/platform/window/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/testing/test_world.h"

namespace {

using Engine::Color32;

// Each test gets its own log world, a hidden window and a backend built on top of it. The options
// set just hidden and vsync, so the size a test sees is the default one.
class GLWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TABLEWISE_REQUIRE_VIRTUAL_DISPLAY();
        Engine::WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        window = std::make_unique<Engine::Window>(options);
        backend = std::make_unique<Engine::GLBackend>();
    }
    void TearDown() override {
        // OpenGL calls need a current context, so the backend goes first, while the window it was
        // made under still exists.
        backend.reset();
        window.reset();
    }

    Engine::Testing::TestWorld world;
    std::unique_ptr<Engine::Window> window;
    std::unique_ptr<Engine::GLBackend> backend;
};

TEST_F(GLWindowTest, OpensAPortraitWindowWithACoreContext) {
    // SetUp leaves the size alone, so 540 by 1170 are the defaults of WindowOptions.
    EXPECT_EQ(window->PixelWidth(), 540);
    EXPECT_EQ(window->PixelHeight(), 1170);
    EXPECT_EQ(Engine::Window::Current(), window.get());
    // While the fixture's window lives, making another one must throw instead of replacing it as
    // Current().
    EXPECT_THROW(Engine::Window second, Engine::WindowError);
    EXPECT_TRUE(world.Log().Contains("OpenGL"));
}

TEST_F(GLWindowTest, ClearColourReadsBackFromTheScreenAndTheWindow) {
    const Color32 colour(51, 102, 204, 255);
    backend->BeginScreen(window->PixelWidth(), window->PixelHeight());
    backend->ClearScreen(colour.ToColor());
    // Two opposite corners of the 540 by 1170 screen, its middle and a point near the left edge,
    // so a clear that covers part of the screen fails.
    for (auto [x, y] : {std::pair{0, 0}, {539, 1169}, {270, 585}, {10, 1100}}) {
        auto pixel = backend->ReadScreen(x, y, 1, 1);
        ASSERT_EQ(pixel.size(), 1u);
        EXPECT_EQ(pixel[0], colour) << "at " << x << "," << y;
    }
    // A read that hangs over the edge keeps its shape; the part outside is transparent black.
    auto edge = backend->ReadScreen(538, 0, 4, 1);
    // Columns 538 to 541 against a width of 540: indexes 0 and 1 lie inside, 2 and 3 outside.
    ASSERT_EQ(edge.size(), 4u);
    EXPECT_EQ(edge[1], colour);
    EXPECT_EQ(edge[2], Color32(0, 0, 0, 0));

    // Present copies the screen into the window's own framebuffer.
    backend->Present(window->PixelWidth(), window->PixelHeight());
    unsigned char shown[4] = {};
    // Framebuffer 0 is the window's own. Reading it with plain OpenGL calls checks Present without
    // going through ReadScreen.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(270, 585, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, shown);
    EXPECT_EQ(Color32(shown[0], shown[1], shown[2], 255), colour);
}

TEST_F(GLWindowTest, ResizingTheWindowReportsTheNewPixelSize) {
    int width = 0, height = 0;
    window->Resized += [&](int w, int h) {
        width = w;
        height = h;
    };
    // No events are pumped before the checks, so SetSize itself has to raise Resized before it
    // returns.
    window->SetSize(600, 800);
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 800);
    backend->BeginScreen(width, height);
    EXPECT_EQ(backend->ScreenWidth(), 600);
    EXPECT_EQ(backend->ScreenHeight(), 800);
}

TEST_F(GLWindowTest, EscapeIsTheBackKeyAndCloseAsksToClose) {
    std::vector<bool> back;
    window->BackKey += [&](bool down) { back.push_back(down); };
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = window->Id();
    key.key.keysym.sym = SDLK_ESCAPE;
    // SDL copies the event into its queue, so the same struct can be changed and pushed again.
    SDL_PushEvent(&key);
    key.key.repeat = 1;  // held keys repeat; the back key goes down once
    SDL_PushEvent(&key);
    key.type = SDL_KEYUP;
    key.key.repeat = 0;
    SDL_PushEvent(&key);
    window->PumpEvents();
    // Three key events give two calls, because the repeat is dropped.
    EXPECT_EQ(back, (std::vector<bool>{true, false}));
    EXPECT_FALSE(window->CloseRequested());

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = window->Id();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    window->PumpEvents();
    EXPECT_TRUE(window->CloseRequested());
}

}  // namespace
