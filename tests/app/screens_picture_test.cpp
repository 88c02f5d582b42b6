// The game's popups and message boxes as the shipped program draws them, on a hidden window under the
// virtual display: each picture is written in the build folder and checked to hold text inside its
// panel (against the same view with its labels hidden) and the game still showing, dimmed, around it.
// The ads on the way are the SDK's desktop stand-ins: Skip plays the rewarded card, which pays the skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/shipped_game.h"
#include "engine/backends/desktop/gl_fixture.h"
#include "engine/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/device_info.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/physics/physics.h"
#include "shell/gameplay/gameplay_page.h"
#include "shell/save/settings.h"
#include "shell/services/connection_listener.h"
#include "shell/views/message_boxes/info_message_box.h"
#include "shell/views/message_boxes/internet_check_message_box.h"
#include "shell/views/message_boxes/rate_us_message_box.h"
#include "shell/views/popups/defeat_popup.h"
#include "shell/views/popups/settings_popup.h"
#include "shell/views/popups/victory_popup.h"
#include "shell/views/view_bases.h"
#include "shell/widgets/buttons.h"
#include "ui/text/text.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_page.h"
#include "ui/views/base_popup.h"

namespace {

using Engine::Color32;
using Pixels = std::vector<Color32>;

struct ScreenRect {
    int x0, y0, x1, y1;  // bottom-left origin, inclusive-exclusive
    bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

float Luma(Color32 c) {
    return (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) / 255.0f;
}

class ScreensPictureTest : public Engine::Testing::GLWindowTest {
protected:
    void SetUp() override {
        GLWindowTest::SetUp();
        if (IsSkipped()) return;
        AppTest::StartShippedGame(world.DataPath());
    }
    void TearDown() override {
        Engine::ResetEngine();
        GLWindowTest::TearDown();
    }

    void Frame() { PumpAndRunFrame(); }
    bool RunUntil(const std::function<bool()>& condition, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }
    static GamePlayPage* Page() { return AppTest::Page(); }
    static bool Playing() { return AppTest::Playing(); }
    static bool Opened(Vorlane::UI::View* view) {
        return view && view->GetViewState() == Vorlane::UI::ViewState::Opened;
    }

    static Engine::Camera* CameraOf(const Engine::GameObject* go) {
        Engine::Camera* camera = nullptr;
        for (Engine::Camera* c : Engine::Camera::ByDepth())
            if (c->CullingMask() & (1u << go->Layer())) camera = c;
        return camera;
    }
    void Tap(const Engine::GameObject* go) {
        // The window's own mouse events, top-left origin.
        Engine::Vector2 p = AppTest::ScreenPointOf(go);
        int x = int(p.x), y = Engine::Screen::Height() - 1 - int(p.y);
        SendMouseMotion(x, y);
        SendMouseButton(x, y, true);
        Frame();
        Frame();
        SendMouseButton(x, y, false);
        Frame();
        Frame();
    }
    static Engine::GameObject* Part(Vorlane::UI::View* view, const std::string& path) {
        Engine::Transform* t = view->GetTransform()->Find(path);
        return t ? t->GetGameObject() : nullptr;
    }
    // The panel's box on the screen.
    static ScreenRect PanelRect(Vorlane::UI::View* view) {
        Engine::GameObject* panel = Part(view, "Container/Panel");
        Engine::Bounds b = panel->GetComponent<Engine::SpriteRenderer>()->GetBounds();
        Engine::Camera* camera = CameraOf(panel);
        Engine::Vector3 lo = camera->WorldToScreen(b.Min()), hi = camera->WorldToScreen(b.Max());
        return {int(std::ceil(lo.x)), int(std::ceil(lo.y)), int(hi.x), int(hi.y)};
    }

    Pixels Shot(const std::string& name) {
        int w = Engine::Screen::Width(), h = Engine::Screen::Height();
        Pixels pixels = backend->ReadScreen(0, 0, w, h);
        if (pixels.size() != static_cast<size_t>(w * h)) return pixels;
        Engine::Texture2D shot(w, h);
        shot.SetPixels32(pixels);
        std::vector<std::uint8_t> png = shot.EncodeToPng();
        std::string file = "pictures/screens/" + name + ".png";
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return pixels;
    }

    // The view's picture: its texts draw inside the panel (the same frame again without them differs
    // there), and around the panel the game shows through the dim, neither black nor one colour.
    void CheckView(Vorlane::UI::View* view, const std::string& name) {
        ASSERT_TRUE(Opened(view)) << name;
        const int w = Engine::Screen::Width(), h = Engine::Screen::Height();
        Pixels shown = Shot(name);
        ASSERT_EQ(shown.size(), static_cast<size_t>(w * h));
        std::vector<Vorlane::UI::Text*> texts = view->GetGameObject()->GetComponentsInChildren<Vorlane::UI::Text>();
        for (auto* text : texts) text->SetVisible(false);
        Frame();
        Pixels bare = Shot(name + "_without_labels");
        for (auto* text : texts) text->SetVisible(true);
        Frame();

        ScreenRect panel = PanelRect(view);
        ASSERT_GT(panel.x1 - panel.x0, w / 2) << name << ": the panel is about two thirds of the width";
        size_t textPixels = 0, around = 0;
        double sum = 0, sumSquares = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color32 a = shown[size_t(y * w + x)], b = bare[size_t(y * w + x)];
                if (panel.Holds(x, y)) {
                    textPixels += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
                } else if (y > h / 10) {  // above the banner strip
                    float l = Luma(a);
                    sum += l;
                    sumSquares += l * l;
                    ++around;
                }
            }
        size_t panelPixels = size_t((panel.x1 - panel.x0) * (panel.y1 - panel.y0));
        EXPECT_GT(textPixels, panelPixels / 200) << name << ": no text drawn inside the panel";
        double mean = sum / double(around);
        double spread = std::sqrt(std::max(0.0, sumSquares / double(around) - mean * mean));
        EXPECT_GT(mean, 0.12) << name << ": the game around the panel is dimmed to black";
        EXPECT_GT(spread, 0.03) << name << ": nothing of the game shows around the panel";
    }

    // Bright, strongly coloured pixels in the upper part of the screen outside the panel: under the
    // dim nothing there is that bright.
    static size_t BrightSpotsAbove(const Pixels& pixels, const ScreenRect& panel) {
        const int w = Engine::Screen::Width(), h = Engine::Screen::Height();
        size_t n = 0;
        for (int y = panel.y1; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color32 c = pixels[size_t(y * w + x)];
                int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
                n += hi > 200 && hi - lo > 100;
            }
        return n;
    }

    // Skips the level in play with the desktop's rewarded card; true once the skip was paid: the
    // victory of the skipped level has opened.
    bool SkipWithTheRewardedCard(bool pictureOfTheCard = false) {
        Tap(Part(Page(), "SkipButton"));
        if (pictureOfTheCard) {
            Frame();
            Pixels card = Shot("rewarded_card");
            const int w = Engine::Screen::Width(), h = Engine::Screen::Height();
            Color32 middle = card[size_t((h / 2) * w + w / 2)];
            EXPECT_TRUE(std::abs(middle.r - 89) < 12 && std::abs(middle.g - 38) < 12 && std::abs(middle.b - 115) < 12)
                << "the rewarded card is not on the screen";
        }
        return RunUntil([] { return Opened(Vorlane::UI::BasePopup::Get<VictoryPopup>()); }, 900);
    }
};

TEST_F(ScreensPictureTest, EveryPopupAndMessageBoxDrawsItsTextOverTheDimmedGame) {
    ASSERT_TRUE(RunUntil(Playing, 1500));
    RunUntil([] { return false; }, 200);  // the intro label has gone

    // Settings, from its button.
    Tap(Part(Page(), "SettingsButton"));
    ASSERT_TRUE(RunUntil([] { return Opened(Vorlane::UI::BasePopup::Get<SettingsPopup>()); }, 300));
    CheckView(Vorlane::UI::BasePopup::Get<SettingsPopup>(), "settings");
    Tap(Part(Vorlane::UI::BasePopup::Get<SettingsPopup>(), "Container/CloseButton"));
    ASSERT_TRUE(RunUntil(Playing, 300));
    ASSERT_TRUE(RunUntil([] { return Vorlane::UI::BasePopup::IsStackEmpty(); }, 300));

    // Skip: the rewarded card pays it, and the victory celebrates with the confetti above the dim.
    ASSERT_TRUE(SkipWithTheRewardedCard(true));
    auto* victory = Vorlane::UI::BasePopup::Get<VictoryPopup>();
    EXPECT_GT(BrightSpotsAbove(Shot("victory"), PanelRect(victory)), 30u) << "no confetti above the dim";
    CheckView(victory, "victory");
    ASSERT_TRUE(RunUntil(Playing, 900));
    EXPECT_EQ(Tablewise::Settings::CurrentLevelNumber(), 1) << "the rewarded card paid the skip";

    // The restart button's interstitial is the desktop's card; it closes and the level loads again.
    Tap(Part(Page(), "RestartButton"));
    Frame();
    Shot("interstitial_card");
    ASSERT_TRUE(RunUntil(Playing, 900));
    EXPECT_TRUE(world.Log().Contains("OnInterstitialShowed"));
    EXPECT_EQ(Tablewise::Settings::CurrentLevelNumber(), 1);

    // The rate-us question after the third day.
    ASSERT_TRUE(SkipWithTheRewardedCard());
    ASSERT_TRUE(RunUntil(Playing, 900));
    ASSERT_TRUE(SkipWithTheRewardedCard());
    // Stored as soon as the skip is paid, before the victory ends.
    EXPECT_EQ(Tablewise::Settings::CurrentLevelNumber(), 3);
    auto* rateUs = Vorlane::UI::BaseMessageBox::Get<RateUsMessageBox>();
    ASSERT_TRUE(RunUntil([&] { return Opened(rateUs); }, 600));
    CheckView(rateUs, "rate_us");
    Tap(Part(rateUs, "Container/NoButton"));
    ASSERT_TRUE(RunUntil(Playing, 900));

    // The harder-levels notice after the fifth.
    ASSERT_TRUE(SkipWithTheRewardedCard());
    ASSERT_TRUE(RunUntil(Playing, 900));
    ASSERT_TRUE(SkipWithTheRewardedCard());
    auto* notice = Vorlane::UI::BaseMessageBox::Get<InfoMessageBox>();
    ASSERT_TRUE(RunUntil([&] { return Opened(notice); }, 600));
    CheckView(notice, "harder_levels");
    Tap(notice->TapArea()->GetGameObject());
    ASSERT_TRUE(RunUntil(Playing, 900));

    // The defeat popup and the connection box, opened as the page opens them.
    Vorlane::UI::PopupManager::Open<DefeatPopup>(nullptr, false);
    auto* defeat = Vorlane::UI::BasePopup::Get<DefeatPopup>();
    ASSERT_TRUE(RunUntil([&] { return Opened(defeat); }, 300));
    RunUntil([] { return false; }, 60);
    CheckView(defeat, "defeat");
    Tap(Part(defeat, "Container/ResetButton"));
    ASSERT_TRUE(RunUntil([] { return Vorlane::UI::BasePopup::IsStackEmpty(); }, 300));

    auto bag = std::make_shared<Vorlane::UI::ViewParam>();
    bag->Add(Vorlane::UI::AnimatedMessageBox::IsShowFadeKey, true);
    Vorlane::UI::MessageBoxManager::Open<InternetCheckMessageBox>(bag);
    auto* connection = Vorlane::UI::BaseMessageBox::Get<InternetCheckMessageBox>();
    ASSERT_TRUE(RunUntil([&] { return Opened(connection); }, 300));
    CheckView(connection, "connection");

    EXPECT_EQ(world.Log().CountAtLeast(Engine::LogLevel::Error), 0u)
        << ::testing::PrintToString(world.Log().Messages(Engine::LogLevel::Error));
}

}  // namespace
