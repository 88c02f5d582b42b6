/*
 * Builds the game's scenes and pages in code, and registers the builders and startup hooks that
 * bring them into use. Register files the two scenes and three page templates under their paths,
 * and FillPathTables gives the page system the same paths. The builders assemble each view from
 * small helpers for sprites, texts, buttons and cameras, then put the tree on the layer its camera
 * draws. Texts share the font and material that GameScreens::Font stores in the text configuration
 * on first use.
 */
#include "shell/startup/game_screens.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/freetype_font.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/startup.h"
#include "engine/runtime/time.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "shell/gameplay/bubble_view.h"
#include "shell/gameplay/gameplay_page.h"
#include "shell/gameplay/intro_label.h"
#include "shell/gameplay/skip_button.h"
#include "shell/save/settings.h"
#include "shell/services/debug_tools.h"
#include "shell/startup/loading_page.h"
#include "shell/startup/splash_screen.h"
#include "shell/widgets/buttons.h"
#include "shell/widgets/layer_extensions.h"
#include "shell/widgets/player_panel.h"
#include "shell/widgets/progress_bars.h"
#include "ui/cameras/ui_camera.h"
#include "ui/recycler/recycler.h"
#include "ui/text/text.h"
#include "ui/text/text_styles.h"
#include "ui/views/base_page.h"

namespace Tablewise {

namespace {

using Engine::Color;
using Engine::Color32;
using Engine::GameObject;
using Engine::Transform;
using Engine::Vector2;
using Engine::Vector3;

// The native screen the views are laid out for: 10.8 by 23.4 world units around the origin.
constexpr float kHalfHeight = 11.7f;
// Positions near the edges are derived from these halves: a button at -kHalfWidth + 1.1 has its
// centre at x = -4.3.
constexpr float kHalfWidth = 5.4f;
// The splash scene draws with a camera of its own over everything else.
constexpr int kSplashLayer = 9;

const Color kBackdrop{0.99f, 0.91f, 0.78f, 1};
const Color32 kPanel{255, 255, 255, 255};
const Color kHudButton{0.95f, 0.45f, 0.25f, 1};
const Color kSkipButton{0.30f, 0.62f, 0.36f, 1};
const Color kText{0.33f, 0.20f, 0.12f, 1};

// A white rounded rectangle with a one-pixel soft edge, for tinting.
std::shared_ptr<Engine::Sprite> RoundedSprite(int width, int height, int radius, float pixelsPerUnit,
                                              Color32 fill = kPanel) {
    // The width and height must be at least twice the radius, or the clamps below get a lower
    // bound above the upper one, which is undefined. Equality is fine: 128 by 128 with radius 64
    // makes a full circle.
    auto texture = Engine::Texture2D::Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Finds the nearest point of the inner rectangle left after taking the radius off each
            // side. Pixels within it are at distance 0; in a corner the distance runs from the
            // centre of that corner's arc.
            float cx = std::clamp(x + 0.5f, float(radius), float(width - radius));
            float cy = std::clamp(y + 0.5f, float(radius), float(height - radius));
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            Color32 c = fill;
            // Turns the distance into coverage and replaces the fill's own alpha. For 64 by 64
            // with radius 24, pixel (6, 7) lies about 24.05 from the arc's centre, so it gets 0.45
            // of full alpha, or 114; pixel (0, 0) at about 33.2 gets 0.
            c.a = static_cast<std::uint8_t>(std::clamp(radius - d + 0.5f, 0.0f, 1.0f) * 255);
            texture->SetPixel32(x, y, c);
        }
    texture->Apply();
    // The borders equal the radius, so sliced drawing stretches the middle and leaves the corners
    // round. With radius 24 at 100 pixels per unit each corner takes 0.24 units, and a panel
    // should be at least 0.48 in both directions.
    return Engine::Sprite::Create(texture, Engine::Rect(0, 0, float(width), float(height)), {0.5f, 0.5f},
                                  pixelsPerUnit,
                                  {float(radius), float(radius), float(radius), float(radius)});
}

// A sprite's world size is its pixels divided by pixelsPerUnit: 54 by 117 at 5 covers 10.8 by
// 23.4, the whole laid-out screen. The pivot sets which point stays put when the sprite is
// resized.
std::shared_ptr<Engine::Sprite> PlainSprite(Color color, int width, int height, float pixelsPerUnit,
                                            Vector2 pivot = {0.5f, 0.5f}) {
    auto texture = Engine::Texture2D::Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) texture->SetPixel(x, y, color);
    texture->Apply();
    return Engine::Sprite::Create(texture, Engine::Rect(0, 0, float(width), float(height)), pivot,
                                  pixelsPerUnit);
}

Engine::SpriteRenderer* SpritePart(const char* name, Transform* parent,
                                   std::shared_ptr<Engine::Sprite> sprite, Vector3 at, Color color) {
    GameObject* go = GameObject::Create(name, parent);
    // Positions are relative to the parent, so a part moves along when its container or page does.
    go->GetTransform()->SetLocalPosition(at);
    auto* renderer = go->AddComponent<Engine::SpriteRenderer>();
    renderer->SetSprite(std::move(sprite));
    renderer->SetColor(color);
    return renderer;
}

Vorlane::UI::Text* TextPart(const char* name, Transform* parent, const std::string& value, Vector3 at,
                            Vector2 boundary, Color color) {
    GameObject* go = GameObject::Create(name, parent);
    go->GetTransform()->SetLocalPosition(at);
    Vorlane::UI::TextSettings s;
    s.text = value;
    // The font and material are filled in before the settings are moved into the Text component,
    // which takes them at construction.
    GameScreens::UseFont(s);
    s.boundary = boundary;
    s.color = Color32::From(color);
    return go->AddComponent<Vorlane::UI::Text>(std::move(s));
}

// A rounded button with a label; the container is what shrinks while it is held.
Tablewise::Button* ButtonPart(const char* name, Transform* parent, const std::string& label, Vector3 at,
                              Vector2 size, Color color) {
    GameObject* go = GameObject::Create(name, parent);
    go->GetTransform()->SetLocalPosition(at);
    // The collider sits on the outer object, not on the container, so the touch area keeps its
    // size while the container shrinks. The view cameras raycast with 2D physics, which is why a
    // 2D collider is needed.
    go->AddComponent<Engine::BoxCollider2D>()->SetSize(size);
    GameObject* container = GameObject::Create("Container", go->GetTransform());
    auto* panel =
        SpritePart("Panel", container->GetTransform(), RoundedSprite(64, 64, 24, 100), {0, 0, 0}, color);
    // Sliced mode comes with an explicit size: the 64-pixel sprite is 0.64 units wide by itself
    // and is stretched to the button's size.
    panel->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    panel->SetSize(size);
    // The text box is 0.8 of the button, so a 1.5 by 1.5 button gives its label 1.2 by 1.2. The
    // small z offset keeps the text and the panel from sharing one depth.
    TextPart("Label", container->GetTransform(), label, {0, 0, -0.01f}, size * 0.8f, Color(1, 1, 1, 1));
    return go->AddComponent<Tablewise::Button>(container->GetTransform());
}

// The skip button: green while a rewarded video is ready, grey otherwise.
Tablewise::Button* SkipButtonPart(Transform* parent, Vector3 at, Vector2 size) {
    GameObject* go = GameObject::Create("SkipButton", parent);
    go->GetTransform()->SetLocalPosition(at);
    go->AddComponent<Engine::BoxCollider2D>()->SetSize(size);
    GameObject* container = GameObject::Create("Container", go->GetTransform());
    // The colours are baked into the two sprites, unlike in ButtonPart, where a white sprite is
    // tinted. SkipButton can thus change its look by swapping sprites.
    auto active = RoundedSprite(64, 64, 24, 100, Color32::From(kSkipButton));
    auto inactive = RoundedSprite(64, 64, 24, 100, Color32(170, 170, 170, 255));
    // The renderer starts with the grey sprite and a white tint, which leaves the baked colour
    // unchanged. It is passed to SkipButton along with both sprites.
    auto* panel = SpritePart("Panel", container->GetTransform(), inactive, {0, 0, 0}, Color(1, 1, 1, 1));
    panel->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    panel->SetSize(size);
    TextPart("Label", container->GetTransform(), "Skip", {0, 0, -0.01f}, size * 0.8f, Color(1, 1, 1, 1));
    return go->AddComponent<Tablewise::SkipButton>(panel, active, inactive, container->GetTransform());
}

// Makes a camera that draws and raycasts one view layer. A higher depth draws later, so the three
// depths decide which layer covers which.
void ViewCamera(const char* name, Transform* parent, int layer, float depth) {
    GameObject* go = GameObject::Create(name, parent);
    go->SetLayer(layer);
    go->GetTransform()->SetPosition({0, 0, GameScreens::kCameraZ});
    auto* camera = go->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetDepth(depth);
    // The mask holds one bit for each layer, so this camera sees its own layer alone: layer 9
    // would give 1 << 9 = 512.
    camera->SetCullingMask(1u << layer);
    // Clearing depth alone keeps the picture of the cameras drawn before; clearing colour here
    // would wipe the backdrop and the layers below.
    camera->SetClearFlags(Engine::CameraClearFlags::DepthOnly);
    camera->SetFarClip(100);
    go->AddComponent<Engine::SpriteCamera>();
    go->AddComponent<Vorlane::UI::UICamera>()->SetRaycastType(Vorlane::UI::RaycastType::Physics2D);
}

// "Main": the backdrop and the cameras of the three view layers.
void BuildMainScene() {
    GameObject* root = GameObject::Create("UI");
    GameObject* backdrop = GameObject::Create("Backdrop Camera", root->GetTransform());
    backdrop->GetTransform()->SetPosition({0, 0, GameScreens::kCameraZ});
    auto* camera = backdrop->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetDepth(GameScreens::kBackdropDepth);
    // An empty mask means this camera draws no objects. Its part is to fill the screen with the
    // background colour beneath the view cameras.
    camera->SetCullingMask(0);
    camera->SetBackgroundColor(kBackdrop);
    ViewCamera("Page Camera", root->GetTransform(), Vorlane::UI::LayerManager::Page(),
               GameScreens::kPageDepth);
    ViewCamera("Popup Camera", root->GetTransform(), Vorlane::UI::LayerManager::Popup(),
               GameScreens::kPopupDepth);
    ViewCamera("MessageBox Camera", root->GetTransform(), Vorlane::UI::LayerManager::MessageBox(),
               GameScreens::kMessageBoxDepth);
}

// "Splash": the logo on a warm background, seen by a camera of its own.
void BuildSplashScene() {
    GameObject* cameraObject = GameObject::Create("Splash Camera");
    cameraObject->GetTransform()->SetPosition({0, 0, -10});
    cameraObject->SetLayer(kSplashLayer);
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetDepth(20);
    // The splash objects get this same layer further down; a part left on another layer would not
    // be seen by this camera.
    camera->SetCullingMask(1u << kSplashLayer);
    camera->SetClearFlags(Engine::CameraClearFlags::DepthOnly);
    cameraObject->AddComponent<Engine::SpriteCamera>();
    GameObject* root = GameObject::Create("Splash");
    Transform* r = root->GetTransform();
    // Four pixels at 4/30 pixels per unit make a 30 by 30 square, larger than the 10.8 by 23.4
    // screen, so a wider or taller view stays covered too. The sprite is white and takes its
    // colour from the tint.
    auto* background = SpritePart("Background", r, PlainSprite(Color(1, 1, 1, 1), 4, 4, 4.0f / 30), {0, 0, 1},
                                  Color(0.96f, 0.55f, 0.26f, 1));
    GameObject* logo = GameObject::Create("Logo", r);
    // The pixels per unit are worked out from the wanted size: 128 / (128 / 4.2) is a disc 4.2
    // units across.
    auto* plate = SpritePart("Plate", logo->GetTransform(), RoundedSprite(128, 128, 64, 128.0f / 4.2f),
                             {0, 1, 0}, Color(1, 1, 1, 1));
    TextPart("Title", logo->GetTransform(), "Tablewise", {0, -2.2f, -0.01f}, {8, 1.6f}, Color(1, 1, 1, 1));
    // Runs after the children exist, because objects added later would not be reached by this
    // pass.
    LayerExtensions::SetLayerRecursive(root, kSplashLayer);
    root->AddComponent<Vorlane::UI::SplashScreen>(plate, background);
}

// Builds the loading view: a background, a title, and a bar lying on a slightly larger track. The
// ProgressBar is made first because LoadingPage takes it as an argument.
GameObject* BuildLoadingPage(Transform* parent) {
    GameObject* go = GameObject::Create("LoadingPage", parent);
    Transform* t = go->GetTransform();
    SpritePart("Background", t, PlainSprite(Color(1, 1, 1, 1), 4, 4, 4.0f / 30), {0, 0, 1}, kBackdrop);
    TextPart("Title", t, "Tablewise", {0, 3, 0}, {8, 1.8f}, kText);
    auto* track =
        SpritePart("Track", t, RoundedSprite(64, 64, 30, 100), {0, -6, 0}, Color(0.85f, 0.75f, 0.62f, 1));
    track->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    // Radius 30 at 100 pixels per unit makes corners of 0.3, so the height of 0.7 still leaves 0.1
    // between the upper and lower ones.
    track->SetSize({7, 0.7f});
    // The bar grows from the track's left end.
    auto* bar = SpritePart("Bar", t, PlainSprite(Color(1, 1, 1, 1), 680, 50, 100, {0, 0.5f}),
                           {-3.4f, -6, -0.01f}, kHudButton);
    bar->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    // The pivot is at the left edge, so a change of width moves the right end alone. The bar runs
    // from -3.4 to 3.4 on a track from -3.5 to 3.5, which leaves a margin of 0.1 at each end and,
    // with heights of 0.5 and 0.7, above and below.
    bar->SetSize({6.8f, 0.5f});
    auto* progress = go->AddComponent<Tablewise::ProgressBar>(bar);
    go->AddComponent<LoadingPage>(progress);
    LayerExtensions::SetLayerRecursive(go, Vorlane::UI::LayerManager::Page());
    return go;
}

// The object carries its page component and no drawn parts.
GameObject* BuildMainPage(Transform* parent) {
    GameObject* go = GameObject::Create("MainPage", parent);
    go->AddComponent<MainPage>();
    return go;
}

// Builds the gameplay view and collects in Parts what the page component has to reach: the
// buttons, level text, intro label, confetti and cross-scene picture. The player counter is not
// among them, since PlayerPanel works on its own text.
GameObject* BuildGamePlayPage(Transform* parent) {
    GameObject* go = GameObject::Create("GamePlayPage", parent);
    Transform* t = go->GetTransform();
    // The centre line of the top row, 11.7 - 1.3 = 10.4. The second row, with the skip button and
    // the player counter, lies 1.9 lower at 8.5.
    const float top = kHalfHeight - 1.3f;
    GamePlayPage::Parts parts;
    parts.restartButton = ButtonPart("RestartButton", t, "\xE2\x86\xBB", {-kHalfWidth + 1.1f, top, 0},
                                     {1.5f, 1.5f}, kHudButton);
    parts.settingsButton = ButtonPart("SettingsButton", t, "\xE2\x9A\x99", {kHalfWidth - 1.1f, top, 0},
                                      {1.5f, 1.5f}, kHudButton);
    // The centre is at x = 5.4 - 1.4 = 4.0 and the width is 2.1, so the right edge at 5.05 stays
    // 0.35 inside the screen.
    parts.skipButton = SkipButtonPart(t, {kHalfWidth - 1.4f, top - 1.9f, 0}, {2.1f, 1.1f});
    parts.levelText = TextPart("LevelText", t, "Day 1", {0, top, 0}, {5, 1.3f}, kText);

    GameObject* counter = GameObject::Create("PlayerPanel", t);
    counter->GetTransform()->SetLocalPosition({-kHalfWidth + 2.0f, top - 1.9f, 0});
    // The plate's z of 0.01 puts it behind the icon and count, which are at 0.
    auto* plate = SpritePart("Plate", counter->GetTransform(), RoundedSprite(64, 64, 24, 100), {0, 0, 0.01f},
                             Color(1, 1, 1, 0.85f));
    plate->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    plate->SetSize({3, 1.1f});
    TextPart("Icon", counter->GetTransform(), "\xE2\x98\xBA", {-0.95f, 0, 0}, {0.8f, 0.8f}, kText);
    auto* count = TextPart("Count", counter->GetTransform(), "0", {0.35f, 0, 0}, {1.8f, 0.75f}, kText);
    counter->AddComponent<Tablewise::PlayerPanel>(count);

    GameObject* intro = GameObject::Create("IntroLabel", t);
    intro->GetTransform()->SetLocalPosition({0, 4, 0});
    // Starts empty; IntroLabel receives the text component and can fill it in later.
    auto* introText = TextPart("Text", intro->GetTransform(), "", {0, 0, 0}, {9, 1.6f}, kText);
    parts.introLabel = intro->AddComponent<Tablewise::IntroLabel>(introText);

    GameObject* confetti = GameObject::Create("Confetti", t);
    // The emitter sits at the middle of the screen's upper edge, so the pieces fall into view
    // under the gravity set below.
    confetti->GetTransform()->SetLocalPosition({0, kHalfHeight, -1});
    auto* fx = confetti->AddComponent<Engine::ParticleSystem>();
    // The effect must wait for an explicit start; with play-on-enable it would go off as soon as
    // the page appeared.
    fx->Main().playOnEnable = false;
    fx->Main().loop = false;
    fx->Main().duration = 0.2f;
    fx->Main().startLifetime = Engine::MinMaxCurve(1.5f);
    fx->Main().startSpeed = Engine::MinMaxCurve::Between(4, 9);
    fx->Main().startSize = Engine::MinMaxCurve::Between(0.15f, 0.3f);
    fx->Main().gravityModifier = Engine::MinMaxCurve(0.6f);
    fx->Main().startColor = Engine::MinMaxGradient::Between(Color(1, 0.3f, 0.4f, 1), Color(0.3f, 0.6f, 1, 1));
    // The continuous rate is zero, so the confetti comes from the burst of 80 alone. With looping
    // off, one start gives one shower, and a piece lives 1.5 seconds.
    fx->Emission().rateOverTime = Engine::MinMaxCurve(0.0f);
    fx->Emission().bursts = {Engine::ParticleBurst{0.0f, Engine::MinMaxCurve(80.0f), 1, 0.01f, 1.0f}};
    fx->Shape().shapeType = Engine::ParticleShapeType::Cone;
    // Leaves the system stopped and without particles once it is configured, whatever state it was
    // created in.
    fx->Stop(true, Engine::ParticleStopBehavior::StopEmittingAndClear);
    parts.confettiFx = fx;

    // The first level fades in from the page's own colour.
    parts.crossSceneSprite =
        SpritePart("CrossScenePicture", t, PlainSprite(kBackdrop, 54, 117, 5), {0, 0, 1}, Color(1, 1, 1, 1));

    // The component is added last because its constructor takes the parts; a field filled in after
    // this line would not be in what was passed.
    go->AddComponent<GamePlayPage>(parts);
    // Has to come before the confetti gets its own layer: this pass covers the whole tree and
    // would put the confetti back on the page layer.
    LayerExtensions::SetLayerRecursive(go, Vorlane::UI::LayerManager::Page());
    // The confetti celebrates over the victory popup's dimming (popups dim on their own layer), in
    // front of the panel but behind its texts.
    confetti->SetLayer(Vorlane::UI::LayerManager::Popup());
    fx->SetSortingOrder(1);
    return go;
}

}  // namespace

void EntryPoint::AfterSceneLoad() {
    Engine::Time::SetTargetFrameRate(kTargetFrameRate);
}

std::shared_ptr<Engine::Font> GameScreens::Font() {
    auto& data = Vorlane::UI::TextData::Instance();
    // The first font in the configuration is used, whether it came with the configuration or was
    // added by an earlier call. This also keeps the code below from building a second material.
    if (!data.Fonts.empty()) return data.Fonts.front();
    // The text configuration carries no font of its own: DejaVu, drawn from its atlas.
    std::shared_ptr<Engine::Font> font = Engine::FreeTypeFont::Default();
    // Nothing is stored on failure, so the next call tries again. UseFont then leaves the settings
    // with a null font and their material as it was.
    if (!font) return nullptr;
    auto material = Engine::Material::Create(Engine::ShaderName::Text);
    material->SetName("Text");
    material->SetRenderQueue(3000);
    // The glyphs are sampled from the font's atlas, so the material belongs to this font and is
    // stored paired with it for UseFont to find.
    material->SetMainTexture(font->Atlas());
    data.Fonts.push_back(font);
    data.Materials.push_back(std::make_shared<Vorlane::UI::MaterialData>(font, material));
    return font;
}

void GameScreens::UseFont(Vorlane::UI::TextSettings& settings) {
    settings.font = Font();
    if (!settings.font) return;
    // Materials are looked up by the font's address, so the font must be the very object that was
    // stored with them. When several match, the first is taken.
    auto materials = Vorlane::UI::TextData::Instance().MaterialsOf(settings.font.get());
    if (!materials.empty()) settings.material = materials.front();
}

// Tells the engine how to make the scenes and pages; nothing is built here, as the builders run
// when a scene or template is asked for. It has to run before the first of these is loaded.
void GameScreens::Register() {
    // Every recyclable template of the game is filed by code (the modes' too, as they register), so
    // the pre-fill list has no rows.
    if (!Engine::Resources::LoadJson(Vorlane::UI::Recycler::ResourcePath))
        Engine::Resources::SetJson(Vorlane::UI::Recycler::ResourcePath,
                                   {{"_recyclelables", nlohmann::json::array()}});
    // Both scene builders ignore the Scene argument and create their objects through
    // GameObject::Create.
    Engine::SceneManager::AddToBuild(Vorlane::UI::SplashScreen::kSceneName, kSplashScenePath,
                                     [](Engine::Scene) { BuildSplashScene(); });
    Engine::SceneManager::AddToBuild(Vorlane::UI::SplashScreen::kMainSceneName, kMainScenePath,
                                     [](Engine::Scene) { BuildMainScene(); });
    Engine::Resources::RegisterTemplate(LoadingPage::kTemplatePath, BuildLoadingPage);
    Engine::Resources::RegisterTemplate(MainPage::kTemplatePath, BuildMainPage);
    Engine::Resources::RegisterTemplate(GamePlayPage::kTemplatePath, BuildGamePlayPage);
}

// Links the page system's lookups to the templates filed by Register. Both use the same
// kTemplatePath constants, so a path changed there stays in step. The loading and main pages have
// slots of their own, while GamePlayPage is found by its type.
void GameScreens::FillPathTables() {
    Vorlane::UI::BasePage::LoadingPagePath() = LoadingPage::kTemplatePath;
    Vorlane::UI::BasePage::MainPagePath() = MainPage::kTemplatePath;
    Vorlane::UI::BasePage::TypePath().Set<GamePlayPage>(GamePlayPage::kTemplatePath);
}

void GameScreens::RegisterStartupHooks() {
    // Before the core packages' hooks (100 and up), so the haptics switch is bound first.
    Engine::Startup::Register(Engine::StartupPhase::BeforeFirstScene, 50, "Settings",
                              [] { Settings::Init(); });
    // The paths are filled in before the first scene, so a page opened by that scene can already
    // be found.
    Engine::Startup::Register(Engine::StartupPhase::BeforeFirstScene, 60, "GameViewPaths",
                              [] { FillPathTables(); });
    // These two calls leave the phase and order to the classes themselves; the debug options, for
    // instance, register for after the first scene with order 300, behind the entry point's 0.
    Tablewise::BubbleView::RegisterStartupHook();
    Tablewise::DebugOptions::RegisterStartupHook();
    Engine::Startup::Register(Engine::StartupPhase::AfterFirstScene, 0, "EntryPoint",
                              [] { EntryPoint::AfterSceneLoad(); });
}

}  // namespace Tablewise
