#pragma once
// The game's start-up as the engine sees it: the scenes "Splash" (first) and "Main" (the UI cameras),
// the templates of the loading, main and gameplay pages, the view path tables, and the entry hooks
// before and after the first scene.
#include <memory>

namespace Engine {
class Font;
}

namespace Vorlane::UI {
struct TextSettings;
}

namespace Tablewise {

struct EntryPoint {
    static constexpr int kTargetFrameRate = 60;
    // After the first scene has loaded.
    static void AfterSceneLoad();
};

// The scenes' and views' look: page camera layer numbers come from "Config/LayerManager".
struct GameScreens {
    static constexpr const char* kSplashScenePath = "Scenes/Splash";
    static constexpr const char* kMainScenePath = "Scenes/Main";
    // Depths of the cameras of "Main": the mode scenes' cameras draw at 0, between the backdrop and
    // the views.
    static constexpr float kBackdropDepth = -10;
    static constexpr float kPageDepth = 10;
    static constexpr float kPopupDepth = 11;
    static constexpr float kMessageBoxDepth = 12;
    static constexpr float kCameraZ = -30;

    // Adds "Splash" and "Main" to the build list (call before any other scene, so "Splash" is the
    // first), files the page templates and gives the recycler its empty row list (before anything
    // files a recyclable template).
    static void Register();
    // The start-up hooks: the settings file and the view path tables before the first scene, the
    // frame rate after it. Call once before Engine::Boot(), after the core and UI hooks.
    static void RegisterStartupHooks();
    // Fills the page path table with the loading, main and gameplay pages.
    static void FillPathTables();

    // The font the screens write with: the text configuration's first, else DejaVu.
    static std::shared_ptr<Engine::Font> Font();
    // Gives a text the screens' font and that font's material; a text without both draws nothing.
    static void UseFont(Vorlane::UI::TextSettings& settings);
};

}  // namespace Tablewise
