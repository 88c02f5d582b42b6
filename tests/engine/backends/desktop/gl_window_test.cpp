// The window and the OpenGL backend under a virtual X display.
#include <gtest/gtest.h>

#include "engine/backends/desktop/gl_fixture.h"
#include "engine/backends/desktop/gl_scene.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"

namespace {

using Engine::Color32;
using Engine::Input;
using Engine::Vector2;
using GLWindowTest = Engine::Testing::GLWindowTest;

// The fixture has already opened the window, so this checks the state it leaves: the engine's
// screen has the window's size, and 1170 rows over 540 columns make it portrait.
TEST_F(GLWindowTest, OpensAPortraitWindowWithACoreContextAndTakesOverTheScreen) {
    EXPECT_EQ(window->PixelWidth(), 540);
    EXPECT_EQ(window->PixelHeight(), 1170);
    EXPECT_EQ(Engine::Screen::Width(), 540);
    EXPECT_EQ(Engine::Screen::Height(), 1170);
    // With no safe area set, it covers the whole screen.
    EXPECT_EQ(Engine::Screen::SafeArea(), Engine::Rect(0, 0, 540, 1170));
    EXPECT_EQ(Engine::Screen::Orientation(), Engine::ScreenOrientation::Portrait);
    EXPECT_EQ(Engine::Window::Current(), window.get());
    // The fixture's window is still open here, so constructing a second one must throw.
    EXPECT_THROW(Engine::Window second, Engine::WindowError);
    EXPECT_TRUE(world.Log().Contains("OpenGL"));
    EXPECT_EQ(Engine::Graphics::Backend().Name(), "opengl");
}

TEST_F(GLWindowTest, ACameraClearReadsBackFromTheScreenAndIsPresentedInTheWindow) {
    // The channels are 0.2, 0.4 and 0.8 of 255, so the colour survives the trip through floats and
    // back to bytes exactly.
    const Color32 colour(51, 102, 204, 255);
    Engine::Testing::MakeCamera(colour.ToColor());
    world.RunFrame();
    EXPECT_EQ(backend->ScreenWidth(), 540);
    EXPECT_EQ(backend->ScreenHeight(), 1170);
    // Both extreme corners are sampled, where the last valid pixel is the size minus one: 539 and
    // 1169.
    for (auto [x, y] : {std::pair{0, 0}, {539, 1169}, {270, 585}, {10, 1100}})
        EXPECT_EQ(Pixel(x, y), colour) << x << "," << y;
    // A read that hangs over the edge keeps its shape; the part outside is transparent black.
    auto edge = backend->ReadScreen(538, 0, 4, 1);
    // The read covers columns 538 to 541. The screen ends at 539, so edge[1] is the last real
    // column and edge[2] the first one outside.
    ASSERT_EQ(edge.size(), 4u);
    EXPECT_EQ(edge[1], colour);
    EXPECT_EQ(edge[2], Color32(0, 0, 0, 0));

    // Present copies the screen into the window's own framebuffer.
    backend->Present(window->PixelWidth(), window->PixelHeight());
    unsigned char shown[4] = {};
    // Framebuffer 0 is the window's own. Without this bind the read would come from whichever
    // framebuffer was bound for reading before.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(270, 585, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, shown);
    // Only red, green and blue are compared; the window's alpha is replaced by 255.
    EXPECT_EQ(Color32(shown[0], shown[1], shown[2], 255), colour);
}

TEST_F(GLWindowTest, TheScreenAndItsSafeAreaFollowTheWindowSize) {
    // This area leaves 40 rows free at the bottom and 30 at the top, so the check after the resize
    // can tell that it was reset to the full window.
    Engine::Screen::SetSafeArea(Engine::Rect(0, 40, 540, 1100));
    int width = 0, height = 0;
    window->Resized += [&](int w, int h) {
        width = w;
        height = h;
    };
    // SetSize takes effect at once: the handler and the screen are checked without pumping events
    // or running a frame.
    window->SetSize(800, 600);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(Engine::Screen::Width(), 800);
    EXPECT_EQ(Engine::Screen::Height(), 600);
    EXPECT_EQ(Engine::Screen::SafeArea(), Engine::Rect(0, 0, 800, 600));
    EXPECT_EQ(Engine::Screen::Orientation(), Engine::ScreenOrientation::LandscapeLeft);

    // The user dragging the window's edge arrives as a size event.
    SDL_SetWindowSize(window->Handle(), 500, 900);
    // The event is sent by hand with the size just set, so the check need not wait for the display
    // to report it.
    SendWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 500, 900);
    window->PumpEvents();
    EXPECT_EQ(Engine::Screen::Width(), 500);
    EXPECT_EQ(Engine::Screen::Height(), 900);
    // The backend's own screen size is checked only after a frame has been drawn at the new size.
    Engine::Testing::MakeCamera(Engine::Color(1, 0, 0, 1));
    world.RunFrame();
    EXPECT_EQ(backend->ScreenWidth(), 500);
    EXPECT_EQ(backend->ScreenHeight(), 900);
}

TEST_F(GLWindowTest, TheMouseIsThePointerInEnginePixels) {
    // Row 200 becomes 1170 - 1 - 200 = 969, so the top row 0 is pixel 1169, not 1170.
    SendMouseMotion(100, 200);
    PumpAndRunFrame();
    EXPECT_TRUE(Input::Pointer().present);
    EXPECT_FALSE(Input::Pointer().touch);
    // Window rows count down from the top; engine pixels count up from the bottom.
    EXPECT_EQ(Input::Pointer().position, Vector2(100, 1170 - 201));
    EXPECT_FALSE(Input::Pointer().held);

    SendMouseButton(120, 300, true);
    PumpAndRunFrame();
    EXPECT_TRUE(Input::Pointer().wentDown);
    EXPECT_TRUE(Input::Pointer().held);
    // The press carries its own position and moves the pointer there without a motion event.
    EXPECT_EQ(Input::Pointer().position, Vector2(120, 1170 - 301));

    SendMouseButton(125, 310, false);
    // The left release and the right press fall in the same frame. The pointer follows the left
    // button and must read as released although the right one is down.
    SendMouseButton(125, 310, true, SDL_BUTTON_RIGHT);
    PumpAndRunFrame();
    EXPECT_TRUE(Input::Pointer().wentUp);
    EXPECT_FALSE(Input::Pointer().held);
    // SDL numbers the right button 3, while Input knows it as 1.
    EXPECT_TRUE(Input::MouseWentDown(1));
    EXPECT_TRUE(Input::MouseHeld(1));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = window->Id();
    // Both the precise and the whole-step field carry 2, so the result is the same whichever is
    // read.
    wheel.wheel.preciseY = 2.0f;
    wheel.wheel.y = 2;
    Send(wheel);
    PumpAndRunFrame();
    EXPECT_EQ(Input::ScrollDelta(), Vector2(0, 2));
    // Scrolling belongs to one frame: with no new wheel event the next frame reads zero.
    PumpAndRunFrame();
    EXPECT_EQ(Input::ScrollDelta(), Vector2(0, 0));
}

TEST_F(GLWindowTest, TouchesArriveAsTouchesAndBecomeThePointer) {
    // SDL gives finger positions as fractions of the window from the top left. Here x is 0.5 * 540
    // = 270, and 0.25 from the top is 0.75 from the bottom, 877.5 pixels.
    SendFinger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
    SendFinger(SDL_FINGERDOWN, 91, 0.1f, 0.9f);
    PumpAndRunFrame();
    ASSERT_EQ(Input::TouchCount(), 2);
    // SDL's finger ids 77 and 91 are mapped to small ids in order of arrival.
    EXPECT_EQ(Input::Touch(0).fingerId, 0);
    EXPECT_EQ(Input::Touch(1).fingerId, 1);
    EXPECT_EQ(Input::Touch(0).phase, Engine::TouchPhase::Began);
    EXPECT_EQ(Input::Touch(0).position, Vector2(270, 1170 * 0.75f));
    EXPECT_TRUE(Input::Pointer().touch);
    EXPECT_TRUE(Input::Pointer().wentDown);
    EXPECT_FALSE(Input::MousePresent());

    SendFinger(SDL_FINGERMOTION, 77, 0.5f, 0.5f);
    SendFinger(SDL_FINGERUP, 91, 0.1f, 0.9f);
    PumpAndRunFrame();
    // A lifted finger is still listed in the frame it ends, so the count stays at 2.
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::Touch(0).phase, Engine::TouchPhase::Moved);
    EXPECT_EQ(Input::Touch(0).position, Vector2(270, 585));
    EXPECT_EQ(Input::Touch(1).phase, Engine::TouchPhase::Ended);

    // A new finger takes the lowest free id.
    SendFinger(SDL_FINGERDOWN, 5, 0.2f, 0.2f);
    // Finger 91 has freed id 1, while 77 still holds id 0 when finger 5 goes down. The order of
    // these two events therefore decides that the new finger gets 1.
    SendFinger(SDL_FINGERUP, 77, 0.5f, 0.5f);
    PumpAndRunFrame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::Touch(0).phase, Engine::TouchPhase::Ended);
    EXPECT_EQ(Input::Touch(1).fingerId, 1);
    EXPECT_EQ(Input::Touch(1).phase, Engine::TouchPhase::Began);

    // Moving the mouse again makes it the pointer.
    SendFinger(SDL_FINGERUP, 5, 0.2f, 0.2f);
    SendMouseMotion(10, 10);
    PumpAndRunFrame();
    EXPECT_TRUE(Input::MousePresent());
    EXPECT_FALSE(Input::Pointer().touch);
}

TEST_F(GLWindowTest, EscapeIsTheBackKeyFocusReachesTheGameAndCloseAsksToClose) {
    std::vector<bool> back;
    // The handler records each change it is told of, so the repeated press and the letter key must
    // add nothing to the list.
    window->BackKey += [&](bool down) { back.push_back(down); };
    SendKey(SDLK_ESCAPE, true);
    SendKey(SDLK_ESCAPE, true, true);  // held keys repeat; the back key goes down once
    PumpAndRunFrame();
    EXPECT_TRUE(Input::BackKeyWentDown());
    EXPECT_TRUE(Input::BackKeyHeld());
    SendKey(SDLK_ESCAPE, false);
    SendKey(SDLK_a, true);
    PumpAndRunFrame();
    EXPECT_FALSE(Input::BackKeyWentDown());
    EXPECT_FALSE(Input::BackKeyHeld());
    EXPECT_EQ(back, (std::vector<bool>{true, false}));

    // A focus change has to reach the window, Input and Application alike.
    SendWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PumpAndRunFrame();
    EXPECT_FALSE(window->Focused());
    EXPECT_FALSE(Input::HasFocus());
    EXPECT_FALSE(Engine::Application::IsFocused());
    SendWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpAndRunFrame();
    EXPECT_TRUE(Engine::Application::IsFocused());

    EXPECT_FALSE(window->CloseRequested());
    // Closing is only a request: the event raises a flag, and the window object can still be
    // queried afterwards.
    SendWindowEvent(SDL_WINDOWEVENT_CLOSE);
    window->PumpEvents();
    EXPECT_TRUE(window->CloseRequested());
}

TEST_F(GLWindowTest, TextInputSwitchesAndTypedTextArrives) {
    std::vector<std::string> typed;
    window->TextEntered += [&](const std::string& text) { typed.push_back(text); };
    EXPECT_FALSE(window->TextInputActive());
    window->StartTextInput();
    EXPECT_TRUE(window->TextInputActive());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = window->Id();
    // The two escaped bytes are the UTF-8 form of one accented letter, so the text is four
    // characters in five bytes and must arrive unchanged.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "caf\xc3\xa9");
    Send(text);
    window->PumpEvents();
    EXPECT_EQ(typed, (std::vector<std::string>{"caf\xc3\xa9"}));
    window->StopTextInput();
    EXPECT_FALSE(window->TextInputActive());
}

}  // namespace
