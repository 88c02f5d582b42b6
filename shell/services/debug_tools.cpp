/*
 * Keeps the list of debug console actions and decides whether the debugging aids are on. A startup
 * hook asks DebugTools::Enabled once after the first scene and, if it agrees, appends the options
 * built by DebugOptions::Make to the shared ToolsState. Invoke later looks an action up there by
 * category and name. The forced test switch sits in the same state, so an engine reset clears both
 * it and the list.
 */
#include "shell/services/debug_tools.h"

#include <cstdlib>
#include <optional>

#include "engine/runtime/engine_reset.h"
#include "engine/runtime/startup.h"
#include "publisher_sdk/ads/qez_ads.h"
#include "publisher_sdk/consent/gdpr_ui.h"

namespace Tablewise {

namespace {
struct ToolsState {
    std::optional<bool> enabledForTests;
    std::vector<DebugOption> options;
};
ToolsState& State() {
    static auto* state = [] {
        Engine::AddResetHook([] { State() = ToolsState{}; });
        return new ToolsState();
    }();
    return *state;
}
}  // namespace

bool DebugTools::Enabled() {
    // A forced value wins over the build type and the setting, and it can also turn the tools off
    // in a debug build.
    if (auto forced = State().enabledForTests) return *forced;
#ifndef NDEBUG
    return true;
#else
    const char* value = std::getenv(Setting);
    // Just the text "1" counts; "true" or "01" leaves the tools off. The null test must come
    // first, because a std::string cannot be built from a null pointer.
    return value && std::string(value) == "1";
#endif
}

void DebugTools::SetEnabledForTests(bool enabled) {
    State().enabledForTests = enabled;
}

void DebugConsole::AddOptions(std::vector<DebugOption> options) {
    // Entries are appended without a check for duplicates. When two share a category and name,
    // Invoke runs the one added first.
    auto& list = State().options;
    for (auto& option : options) list.push_back(std::move(option));
}

// This is the live list, not a copy: a later AddOptions may move its elements, so don't hold
// iterators into it.
const std::vector<DebugOption>& DebugConsole::Options() {
    return State().options;
}

bool DebugConsole::Invoke(const std::string& category, const std::string& name) {
    for (const auto& option : State().options)
        if (option.category == category && option.name == name) {
            // An option without an action still counts as found, so the answer is true though
            // nothing ran.
            if (option.action) option.action();
            return true;
        }
    return false;
}

std::vector<DebugOption> DebugOptions::Make() {
    using Qez::Core::QezAds;
    return {
        {"Ads", "TryShowInter", [] { QezAds::Instance().ShowInterstitial([] {}, false); }},
        {"Ads", "TryShowRewarded", [] { QezAds::Instance().ShowRewardedVideo([](bool) {}, "test_sr_options"); }},
        {"Ads", "HideBanner", [] { QezAds::Instance().HideBanner(); }},
        {"Ads", "DestroyBanner", [] { QezAds::Instance().DestroyBanner(); }},
        {"Ads", "ShowBanner", [] { QezAds::Instance().ShowBanner([](float) {}); }},
        {"GDPR", "ShowGDPRSettings",
         [] {
             if (auto* ui = Qez::UI::GDPR::GDPRUI::Instance()) ui->ActivateSettingsPanel();
         }},
    };
}

void DebugOptions::RegisterStartupHook() {
    Engine::Startup::Register(Engine::StartupPhase::AfterFirstScene, 300, "DebugOptions", [] {
        // The switch is read when the hook runs, not when it is registered. Turning the tools on
        // afterwards does not add the options.
        if (DebugTools::Enabled()) DebugConsole::AddOptions(DebugOptions::Make());
    });
}

}  // namespace Tablewise
