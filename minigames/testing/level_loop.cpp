#include "minigames/testing/level_loop.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/startup.h"
#include "engine/core/world.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/render/camera.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/time.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "minigames/all_modes.h"
#include "shell/gameplay/gameplay_page.h"
#include "shell/gameplay/page_services.h"
#include "shell/startup/game_screens.h"
#include "shell/views/message_boxes/info_message_box.h"
#include "shell/views/view_startup.h"
#include "shell/widgets/buttons.h"
#include "ui/startup.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_page.h"

namespace Tablewise::Minigames::Testing {

// No ads, always connected, no rate-us prompt, the engine's real time.
struct LevelLoop::Services : PageServices {
    void ShowBanner(std::function<void(float)>) override {}
    bool IsInterstitialAvailable() override { return false; }
    // The callback runs within the call, so a flow that waits for the ad's end goes on at once.
    // The rewarded video below likewise answers with false instead of dropping its callback.
    void ShowInterstitial(std::function<void()> onComplete, bool) override { onComplete(); }
    bool IsRewardedLoaded(bool) override { return false; }
    void ShowRewardedVideo(std::function<void(bool)> onComplete, const std::string&) override {
        onComplete(false);
    }
    void LogLevelEvent(int, int, Qez::Analytics::Events::LevelStatus, std::optional<double>) override {}
    void InitSdk() override {}
    Engine::Task<bool> CheckConnection() override {
        // The answer comes a frame later, so callers go through a real suspension.
        co_await Engine::NextFrame();
        co_return true;
    }
    bool TryShowRateUs(int) override { return false; }
    Clock::time_point Now() override {
        // A duration counted in double does not convert implicitly to one with integer ticks,
        // hence the cast, which cuts off any fraction of a tick.
        return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(Engine::Time::RealTime())));
    }
};

namespace {

// Needs the enum values to run from 0 without holes up to kGameModeCount. The match is exact,
// including case. It runs in the constructor's initialiser list, so an unknown name throws before
// any service or hook is installed.
Tablewise::GameModes ModeNamed(const std::string& name) {
    for (std::int32_t i = 0; i < kGameModeCount; ++i)
        if (ToString(static_cast<Tablewise::GameModes>(i)) == name)
            return static_cast<Tablewise::GameModes>(i);
    throw std::invalid_argument("No game mode is named \"" + name + "\".");
}

// Depth first, parent before children. The child count is read again on each step, so a visitor
// that adds or detaches children changes which ones are reached.
void Visit(Engine::Transform* t, const std::function<void(Engine::GameObject*)>& visit) {
    visit(t->GetGameObject());
    for (int i = 0; i < t->ChildCount(); ++i) Visit(t->GetChild(i), visit);
}

}  // namespace

LevelLoop::LevelLoop(const std::string& modeName, std::function<void()> runFrame)
    : _mode(ModeNamed(modeName)), _runFrame(std::move(runFrame)), _services(std::make_shared<Services>()) {
    PageServices::SetInstance(_services);
    Vorlane::RegisterCoreStartupHooks();
    Vorlane::UI::RegisterUiStartupHooks();
    Tablewise::RegisterViewStartupHooks();
    Tablewise::GameScreens::RegisterStartupHooks();
    Tablewise::GameScreens::Register();
    RegisterModes();
    // Asked only after RegisterModes, as the lookup relies on the registered modes.
    auto config = FindModeConfig(_mode);
    if (!config) throw std::invalid_argument("The mode " + modeName + " has no record.");
    _sceneName = config->Scene().SceneName();
    // Starts as an explicit array, so a mode without options gives an empty list and not null. A
    // mode of value 3 with two options gives {"Mode":3,"OptionIndex":0} and
    // {"Mode":3,"OptionIndex":1}.
    nlohmann::json levels = nlohmann::json::array();
    for (std::int32_t option = 0; option < config->OptionsCount(); ++option)
        levels.push_back({{"Mode", static_cast<int>(_mode)}, {"OptionIndex", option}});
    Engine::Resources::SetJson("LevelsConfig/SceneLoader", {{"_modesSequence", levels}});
}

LevelLoop::~LevelLoop() {
    // Takes the services out of the global slot; this object's own reference goes afterwards, with
    // the other members.
    PageServices::SetInstance(nullptr);
}

GamePlayPage* LevelLoop::Page() const {
    return Vorlane::UI::BasePage::GetPage<GamePlayPage>();
}

BaseGameMode* LevelLoop::Mode() const {
    // Playing() also covers a missing page, so Page() is dereferenced only when it exists.
    return Playing() ? Page()->CurrentGameMode() : nullptr;
}

bool LevelLoop::Playing() const {
    GamePlayPage* page = Page();
    return page && page->State() == GamePlayPage::LevelState::Playing;
}

void LevelLoop::ForEachLiveObject(const std::function<void(Engine::GameObject*)>& visit) {
    auto& world = Engine::detail::World::Get();
    std::vector<int> scenes = world.LoadedScenes();
    // The persistent scene is added only when the list lacks it; listed twice, its objects would
    // be visited twice and the count would be too high.
    if (std::find(scenes.begin(), scenes.end(), world.PersistentScene()) == scenes.end())
        scenes.push_back(world.PersistentScene());
    for (int handle : scenes)
        if (Engine::detail::SceneData* scene = world.FindScene(handle))
            for (Engine::GameObject* root : scene->Roots())
                if (root) Visit(root->GetTransform(), visit);
}

std::size_t LevelLoop::LiveObjects() {
    std::size_t n = 0;
    ForEachLiveObject([&n](Engine::GameObject*) { ++n; });
    return n;
}

void LevelLoop::RunFrame() {
    _runFrame();
    GamePlayPage* page = Page();
    // A gap needs both sides to agree: the page names no current scene, and the engine no longer
    // finds the mode's scene.
    const bool gap = page && page->State() != GamePlayPage::LevelState::Playing &&
                     page->CurrentScene().SceneName().empty() &&
                     !Engine::SceneManager::GetSceneByName(_sceneName).IsValid();
    // Only the first frame of a gap counts. If it lasts from frame 10 to 12, one entry is added at
    // frame 10 and _inGap holds back the other two. The count comes before the callback, so
    // objects the callback creates are not in it.
    if (gap && !_inGap) {
        _between.push_back(LiveObjects());
        if (betweenLevels) betweenLevels();
    }
    _inGap = gap;
}

bool LevelLoop::Start(int maxFrames) {
    Engine::Boot();
    for (int i = 0; i < maxFrames; ++i) {
        if (Playing()) return true;
        RunFrame();
    }
    // Catches a level that began in the very last frame, which the check at the top of the loop no
    // longer sees.
    return Playing();
}

bool LevelLoop::PlayToNextLevel(const std::function<void(BaseGameMode*)>& whilePlaying, int maxFrames) {
    // The next level is recognised by its mode being another object than this one, so a level must
    // be in play on entry.
    Engine::Ref<BaseGameMode> current(Mode());
    if (!current) return false;
    for (int i = 0; i < maxFrames; ++i) {
        if (Playing() && Mode() != current.Get()) return true;
        // Between levels Mode() is null. Without the test of current, an empty Ref would compare
        // equal to it and whilePlaying would be handed null.
        if (current && Mode() == current.Get()) {
            whilePlaying(current.Get());
        } else if (auto* box = Vorlane::UI::BaseMessageBox::Get<InfoMessageBox>();
                   box && box->GetViewState() == Vorlane::UI::ViewState::Opened && box->TapArea()) {
            // The harder-levels notice: a tap anywhere on it, as a player closes it.
            Engine::GameObject* area = box->TapArea()->GetGameObject();
            Engine::Camera* camera = nullptr;
            // The last camera in ByDepth order that draws the area's layer wins. Layer 5, for
            // example, is tested with bit 32 of the mask.
            for (Engine::Camera* c : Engine::Camera::ByDepth())
                if (c->CullingMask() & (1u << area->Layer())) camera = c;
            if (camera) {
                Engine::Vector3 p = camera->WorldToScreen(area->GetTransform()->Position());
                // Two frames pass between press and release, and the RunFrame at the loop's end
                // handles the release. A tap thus takes three frames but one pass, so maxFrames
                // limits passes, not frames.
                Engine::Input::Script().Press({p.x, p.y});
                RunFrame();
                RunFrame();
                Engine::Input::Script().Release({p.x, p.y});
            }
        }
        RunFrame();
    }
    return false;
}

}  // namespace Tablewise::Minigames::Testing
