#pragma once
// The game's popups and message boxes from their real templates, on the SDK's ads world (scripted
// mediation SDK, recording analytics), with recorders for the share sheet and the browser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/share_sheet.h"
#include "engine/render/fake_font.h"
#include "engine/runtime/time.h"
#include "engine/scene/resources.h"
#include "publisher_sdk/ads/ads_world.h"
#include "publisher_sdk/platform/url_opener.h"
#include "shell/views/fade_screen.h"
#include "shell/views/popups/debug_popup.h"
#include "shell/views/popups/game_view_templates.h"
#include "ui/text/text_styles.h"
#include "ui/views/back_manager.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_popup.h"
#include "ui/views/view.h"

namespace GameViewsTest {

constexpr int kPopupLayer = 6;
constexpr int kBoxLayer = 7;

struct GameViewsWorld : SdkTest::AdsWorld {
    std::shared_ptr<Engine::FakeFont> font = Engine::FakeFont::Create(10, 12, 8);
    std::shared_ptr<Engine::RecordingShareSheet> shareSheet = std::make_shared<Engine::RecordingShareSheet>();
    std::shared_ptr<Qez::Platform::RecordingUrlOpener> browser =
        std::make_shared<Qez::Platform::RecordingUrlOpener>();

    GameViewsWorld() {
        using namespace Vorlane::UI;
        auto data = std::make_shared<TextData>();
        data->Fonts.push_back(font);
        TextData::SetInstance(data);
        Engine::Resources::SetJson("Config/LayerManager",
                                   {{"_page", 5}, {"_popup", kPopupLayer}, {"_messageBox", kBoxLayer}});
        Engine::Resources::SetJson("UI/Recycler", {{"_recyclelables", nlohmann::json::array()}});
        Blocker::BuildTemplate();
        Tablewise::FadeScreen::BuildTemplate();
        BackManager::Setup();
        Engine::ShareSheet::SetInstance(shareSheet);
        Qez::Platform::UrlOpener::SetInstance(browser);
        // The debug popup is filed in optimised builds only behind its setting.
        setenv(DebugPopup::EnableSetting, "1", 1);
        Tablewise::RegisterGameViewTemplates();

        auto* host = Engine::GameObject::Create("runner")->AddComponent<Engine::Behaviour>();
        bool popups = false, boxes = false;
        host->StartRoutine(BasePopup::LoadAll([&] { popups = true; }));
        host->StartRoutine(BaseMessageBox::LoadAll([&] { boxes = true; }));
        EXPECT_TRUE(world.RunUntil([&] { return popups && boxes; }, 300));
    }

    ~GameViewsWorld() { unsetenv(DebugPopup::EnableSetting); }

    void Run(double seconds) { world.RunSeconds(seconds); }
    static double Now() { return Engine::Time::TimeSinceStart(); }

    // Opens the popup and runs until its opening has completed.
    template <class T>
    T* OpenPopup(Vorlane::UI::ViewParamPtr param = nullptr) {
        Vorlane::UI::BasePopup::Open<T>(std::move(param));
        T* popup = Vorlane::UI::BasePopup::Get<T>();
        EXPECT_NE(popup, nullptr);
        EXPECT_TRUE(
            world.RunUntil([&] { return popup->GetViewState() == Vorlane::UI::ViewState::Opened; }, 200));
        return popup;
    }
    template <class T>
    T* OpenBox(Vorlane::UI::ViewParamPtr param = nullptr) {
        Vorlane::UI::BaseMessageBox::Open<T>(std::move(param));
        T* box = Vorlane::UI::BaseMessageBox::Get<T>();
        EXPECT_NE(box, nullptr);
        EXPECT_TRUE(
            world.RunUntil([&] { return box->GetViewState() == Vorlane::UI::ViewState::Opened; }, 200));
        return box;
    }
    // Runs until the view has closed; false when it is still not closed after two seconds.
    bool RunUntilClosed(Vorlane::UI::View* view) {
        return world.RunUntil([&] { return view->GetViewState() == Vorlane::UI::ViewState::Closed; }, 120);
    }
    // Lets go of the back key after holding it for a frame.
    void PressBack() {
        Engine::Input::Script().BackKey(true);
        world.RunFrame();
        Engine::Input::Script().BackKey(false);
        world.RunFrame();
    }
};

}  // namespace GameViewsTest
