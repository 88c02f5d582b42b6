// The initial consent screen in a real window: drawn by the OpenGL backend, played with mouse events.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/backends/desktop/gl_backend.h"
#include "engine/backends/desktop/virtual_display.h"
#include "engine/backends/desktop/window.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "publisher_sdk/consent/consent_world.h"

using namespace Qez;

namespace {

// Only queues the event; the window sees it when it next pumps. x and y are window units, with y
// counted from the top.
void SendMouseButton(Engine::Window& window, int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window.Id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(SdkConsentWindow, TheInitialScreenIsDrawnAndPlayedWithTheMouse) {
    TABLEWISE_REQUIRE_VIRTUAL_DISPLAY();
    SdkTest::ConsentWorld sdk;
    Engine::WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    Engine::Window window(options);
    auto made = std::make_unique<Engine::GLBackend>();
    // Ownership moves to Graphics in the next statement, so the raw pointer is kept for the
    // ReadScreen calls below.
    Engine::GLBackend* backend = made.get();
    Engine::Graphics::SetBackend(std::move(made));
    auto* cameraObject = Engine::GameObject::Create("Main Camera");
    cameraObject->AddComponent<Engine::Camera>()->SetBackgroundColor({0.2f, 0.4f, 0.8f, 1});

    // Events are pumped before the world's frame, so a queued press or release is there for that
    // same frame.
    auto frame = [&] {
        window.PumpEvents();
        sdk.world.RunFrame();
    };
    sdk.StartWith(TestSupport::EncryptedReply(
        R"({"needs_consent":true,"has_consent":false,"ads_consent":false,"text":{"lang":"en"}})"));
    auto* screen = sdk.Ui().InitialScreen;
    ASSERT_TRUE(screen->IsShown());
    frame();

    // The card is drawn white over the camera's clear, the dimmer darkens what is around it.
    const int h = window.PixelHeight();
    // The rectangle is the start button's, not the whole card's. The point 20 pixels to its right
    // and 10 below it lies on the bare card and must read pure white.
    Engine::Rect card =
        screen->StartButton->GetGameObject()->GetComponent<Engine::RectTransform>()->ScreenRect();
    auto right =
        backend->ReadScreen(static_cast<int>(card.x + card.width) + 20, static_cast<int>(card.y) - 10, 1, 1);
    EXPECT_EQ(right[0], Engine::Color32(255, 255, 255, 255));
    // Rows count from the bottom, so this is the top left corner. The clear's blue is 0.8 * 255 =
    // 204; a value under 130 shows the dimmer over it.
    auto edge = backend->ReadScreen(2, h - 3, 1, 1)[0];
    EXPECT_LT(edge.b, 130) << "the dimmed camera clear";
    auto button = backend->ReadScreen(static_cast<int>(card.x) + 4, static_cast<int>(card.y) + 4, 1, 1)[0];
    EXPECT_GT(button.b, 150) << "the start button";

    // Clicks in window units (rows from the top).
    auto click = [&](Engine::Component* element) {
        Engine::Rect r = element->GetGameObject()->GetComponent<Engine::RectTransform>()->ScreenRect();
        // Multiplying before dividing keeps the integer precision, and y is flipped. With 800
        // pixel rows and a window height of 400, a centre at row 100 gives (800 - 1 - 100) * 400 /
        // 800 = 349.
        int x = static_cast<int>(r.x + r.width / 2) * window.Width() / window.PixelWidth();
        int y = (h - 1 - static_cast<int>(r.y + r.height / 2)) * window.Height() / h;
        SendMouseButton(window, x, y, true);
        frame();
        // Press and release get a frame each, so the button is seen down before it comes up.
        SendMouseButton(window, x, y, false);
        frame();
    };
    click(screen->StartButton);
    EXPECT_TRUE(screen->IsShown()) << "disabled until privacy and age are on";
    click(screen->ZovPrivacyToggle);
    click(screen->AgeToggle);
    click(screen->AdsToggle);
    EXPECT_TRUE(screen->ZovPrivacyToggle->State());
    EXPECT_TRUE(screen->AgeToggle->State());
    EXPECT_TRUE(screen->AdsToggle->State());
    EXPECT_EQ(screen->AdsToggle->Base->GetColor(), UI::GDPR::UIToggleButton::kOnColor);
    click(screen->StartButton);
    EXPECT_FALSE(screen->IsShown());
    EXPECT_EQ(sdk.completed, (Internal::GDPR::SessionConsentResult{true, true}));
    EXPECT_EQ(sdk.completions, 1);
}
