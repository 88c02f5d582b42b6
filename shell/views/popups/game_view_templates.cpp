/*
 * Builds the popups and message boxes as object trees in code and makes them known to the
 * framework under their paths. A builder creates a root, hangs boxes, labels and buttons under it,
 * adds the view component with pointers to the parts it drives, and sets the layer last. The small
 * helpers at the top do the repeated work, and the round shapes are painted into textures instead
 * of loaded. RegisterGameViewTemplates ties the builders to paths and the view types to the same
 * paths, so a new view needs a builder, a template registration and a table row.
 */
#include "shell/views/popups/game_view_templates.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/animation/skeleton_animation.h"
#include "engine/physics/physics2d.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/resources.h"
#include "shell/views/message_boxes/info_message_box.h"
#include "shell/views/message_boxes/internet_check_message_box.h"
#include "shell/views/message_boxes/rate_us_message_box.h"
#include "shell/views/popups/debug_popup.h"
#include "shell/views/popups/defeat_popup.h"
#include "shell/views/popups/settings_popup.h"
#include "shell/views/popups/upgrade_popup.h"
#include "shell/startup/game_screens.h"
#include "shell/views/popups/victory_popup.h"
#include "shell/widgets/buttons.h"
#include "shell/widgets/layer_extensions.h"
#include "ui/controls/base_button.h"
#include "ui/controls/input_field.h"
#include "ui/text/text.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_popup.h"

namespace Tablewise {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Transform;
using Engine::Vector2;
using Engine::Vector3;
using Vorlane::UI::Text;

// The layout: a panel of about 4 by 5 world units in the middle of the view, in front of a screen-wide
// area that takes the taps the panel does not (2D colliders: the lowest z is hit first). The whole view
// is drawn at kViewScale, so a panel spans about two thirds of the 10.8 units of a phone's width.
constexpr Vector2 kPanelSize{4.2f, 5.0f};
// Applied to the x and y of the root: a 4.2 by 5.0 panel becomes 7.14 by 8.5 world units. Sizes
// and positions in the builders are given before this scale.
constexpr float kViewScale = 1.7f;
constexpr Color kPanelColor{1.0f, 0.97f, 0.9f, 1.0f};
constexpr Color kButtonColor{0.36f, 0.72f, 0.35f, 1.0f};
constexpr Color kQuietButtonColor{0.85f, 0.45f, 0.35f, 1.0f};
constexpr Color kTextColor{0.25f, 0.18f, 0.12f, 1.0f};

// One white pixel at one pixel per unit, shared by the boxes, which stretch and tint it. The
// static pointer is weak, so it does not keep the sprite alive by itself: once the last owner lets
// go, lock() fails and the next call paints a new one.
std::shared_ptr<Engine::Sprite> WhiteSprite() {
    static std::weak_ptr<Engine::Sprite> shared;
    if (auto sprite = shared.lock()) return sprite;
    auto texture = std::make_shared<Engine::Texture2D>(1, 1);
    texture->SetPixel(0, 0, Color(1, 1, 1, 1));
    texture->Apply();
    auto sprite = Engine::Sprite::Create(texture, {0.5f, 0.5f}, 1.0f);
    shared = sprite;
    return sprite;
}

// A sprite painted pixel by pixel: `paint` gets each pixel's centre.
std::shared_ptr<Engine::Sprite> Painted(int width, int height, float pixelsPerUnit,
                                        const std::function<Color(float x, float y)>& paint) {
    // paint is called for the whole texture before this function returns and is not kept, so the
    // callers' lambdas may capture their locals by reference. The pivot is the centre, and the
    // size in units is pixels divided by pixelsPerUnit.
    auto texture = std::make_shared<Engine::Texture2D>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) texture->SetPixel(x, y, paint(x + 0.5f, y + 0.5f));
    texture->Apply();
    return Engine::Sprite::Create(texture, {0.5f, 0.5f}, pixelsPerUnit);
}

// 1 inside a disc of `radius` at `distance` from its centre, 0 outside, with a one-pixel soft edge.
float Inside(float distance, float radius) {
    // For a radius of 10, a distance of 9.5 or less gives 1, exactly 10 gives 0.5, and 10.5 or
    // more gives 0.
    return std::clamp(radius - distance + 0.5f, 0.0f, 1.0f);
}

// A switch: a rounded track with its knob at the right, green, when on, and at the left, grey, when off.
std::shared_ptr<Engine::Sprite> SwitchSprite(bool on) {
    // At 96 pixels per unit the switch is 1 unit wide and half a unit high. The radius is 24, so
    // the knob's centre is at x = 72 when on and x = 24 when off.
    constexpr int w = 96, h = 48;
    constexpr float r = h * 0.5f;
    const Color track = on ? Color(0.30f, 0.62f, 0.36f, 1) : Color(0.62f, 0.60f, 0.58f, 1);
    const float knobX = on ? w - r : r;
    return Painted(w, h, 96.0f, [&](float px, float py) {
        // The nearest point on the track's middle line, which runs from x = 24 to x = 72.
        // Measuring the distance to it gives straight sides and round ends: a pixel at x = 10 is
        // measured from 24, one at x = 50 from itself.
        float cx = std::clamp(px, r, w - r);
        float knob = Inside(std::hypot(px - knobX, py - r), r - 5);
        Color c = track * (1 - knob) + Color(1, 1, 1, 1) * knob;
        // The blend above mixes alpha along with the colour, so the outline is written to alpha
        // afterwards. The knob's radius is 19, which leaves a 5-pixel rim of track around it.
        c.a = Inside(std::hypot(px - cx, py - r), r);
        return c;
    });
}

// A round yellow face with a frown.
std::shared_ptr<Engine::Sprite> SadFaceSprite() {
    // 128 pixels at 80 per unit make a face 1.6 units across. The centre is (64, 64) and the
    // radius 62, which leaves a 2-pixel margin for the soft edge.
    constexpr int size = 128;
    constexpr float c = size * 0.5f, r = c - 2;
    const Color skin(1.0f, 0.8f, 0.25f, 1), ink(0.35f, 0.22f, 0.1f, 1);
    return Painted(size, size, 80.0f, [&](float px, float py) {
        // The eyes are discs of radius 9 at (42, 80) and (86, 80). Larger y is higher up, so they
        // lie above the centre.
        float eyes = std::max(Inside(std::hypot(px - c + 22, py - c - 16), 9),
                              Inside(std::hypot(px - c - 22, py - c - 16), 9));
        // The upper half of a ring below the eyes: a mouth turned down at its ends.
        float mouth = py > c - 48 ? Inside(std::abs(std::hypot(px - c, py - (c - 48)) - 30), 4) : 0.0f;
        // Taking the larger of the two coverages merges eyes and mouth into one ink mask without
        // adding them past 1.
        float line = std::max(eyes, mouth);
        Color color = skin * (1 - line) + ink * line;
        color.a = Inside(std::hypot(px - c, py - c), r);
        return color;
    });
}

// Three quarters of a ring, so its turning shows.
std::shared_ptr<Engine::Sprite> SpinnerSprite() {
    constexpr int size = 64;
    // The ring runs from radius 22 to 31. Coverage is the distance to the nearer rim plus half a
    // pixel, clamped: 1 at 26.5, 0.5 at 22 and 0 at 31.5.
    constexpr float outer = size * 0.5f - 1, inner = outer - 9;
    return Painted(size, size, 100.0f, [&](float px, float py) {
        float dx = px - size * 0.5f, dy = py - size * 0.5f;
        float d = std::hypot(dx, dy);
        bool gap = dx > 0 && dy > 0;
        // The missing quarter is where x and y both lie beyond the centre. The ring is white so
        // that the renderer's colour can tint it.
        return Color(1, 1, 1, gap ? 0.0f : std::clamp(std::min(outer - d, d - inner) + 0.5f, 0.0f, 1.0f));
    });
}

GameObject* Child(const char* name, Transform* parent, Vector3 localPosition = {0, 0, 0}) {
    GameObject* go = GameObject::Create(name, parent);
    go->GetTransform()->SetLocalPosition(localPosition);
    return go;
}

// A tinted rectangle. The sliced draw mode is what lets SetSize stretch the one-pixel sprite to
// the wanted size without touching the transform's scale, so children of the object are not
// stretched with it.
Engine::SpriteRenderer* Box(const char* name, Transform* parent, Vector2 size, Color color,
                            Vector3 localPosition = {0, 0, 0}, int order = 0) {
    auto* renderer = Child(name, parent, localPosition)->AddComponent<Engine::SpriteRenderer>();
    renderer->SetSprite(WhiteSprite());
    renderer->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    renderer->SetSize(size);
    renderer->SetColor(color);
    renderer->SetSortingOrder(order);
    return renderer;
}

// Text gets sorting order 5 by default, above the panel at 1, the backgrounds at 2 and the icons
// at 3. boundary is the box the text has to fit, in the parent's units.
Text* Label(const char* name, Transform* parent, std::string value, Vector2 boundary, Vector3 localPosition,
            bool richText = false, int order = 5, bool wrap = false) {
    Vorlane::UI::TextSettings s;
    s.text = std::move(value);
    s.boundary = boundary;
    s.color = Engine::Color32::From(kTextColor);
    s.richText = richText;
    s.sortingOrder = order;
    s.lineBreaking = wrap;
    GameScreens::UseFont(s);
    return Child(name, parent, localPosition)->AddComponent<Text>(std::move(s));
}

void Hit(GameObject* go, Vector2 size) {
    go->AddComponent<Engine::BoxCollider2D>()->SetSize(size);
}

// A scaling button: the collider on its object, its look on a child that shrinks while held.
Button* ScalingButton(const char* name, Transform* parent, Vector3 localPosition, Vector2 size, Color color,
                      const char* caption) {
    GameObject* go = Child(name, parent, localPosition);
    Hit(go, size);
    // The collider stays on the outer object while the content shrinks, so the tap area keeps its
    // size during a press.
    GameObject* content = Child("Content", go->GetTransform());
    Box("Background", content->GetTransform(), size, color, {0, 0, 0}, 2);
    // The caption gets 80 percent of the button: 2.08 by 0.64 on a 2.6 by 0.8 button. A null
    // caption adds no label, for a caller that makes its own.
    if (caption) Label("Label", content->GetTransform(), caption, size * 0.8f, {0, 0, -0.01f});
    return go->AddComponent<Button>(content->GetTransform());
}

// The view's root, its container with the panel, and the screen-wide close area behind it.
struct Frame {
    GameObject* root;
    Transform* container;
    Button* closeArea;
};

Frame MakeFrame(const std::string& name, Transform* parent, Vector2 panelSize = kPanelSize) {
    Frame f;
    f.root = GameObject::Create(name, parent);
    // z keeps scale 1, so the small depth offsets that order the colliders stay as written.
    f.root->GetTransform()->SetLocalScale({kViewScale, kViewScale, 1});
    // The area hangs on the root beside the container, not inside it, so moving or scaling the
    // container leaves it alone. At z = 1 it lies behind the buttons, which have lower z and are
    // hit first.
    GameObject* outside = Child("Outside", f.root->GetTransform(), {0, 0, 1});
    Hit(outside, {100, 100});
    f.closeArea = outside->AddComponent<Button>();
    f.container = Child("Container", f.root->GetTransform())->GetTransform();
    Box("Panel", f.container, panelSize, kPanelColor, {0, 0, 0.1f}, 1);
    return f;
}

void Finish(GameObject* root, int layer) {
    // Has to come after the tree is complete: the walk covers the children that exist now, and one
    // added later would not get the layer from here.
    LayerExtensions::SetLayerRecursive(root, layer);
}

GameObject* BuildVictory(Transform* parent) {
    Frame f = MakeFrame("VictoryPopup", parent);
    // The clips are named by the view's own constants, so the skeleton answers to the names the
    // view uses. They are added before the animation component receives the data.
    auto data = Engine::SkeletonData::Create("Victory");
    data->AddClip(VictoryPopup::InitAnimation, kVictoryInitSeconds)
        .AddClip(VictoryPopup::ActionAnimation, kVictoryActionSeconds);
    auto* animation =
        Child("Animation", f.container, {0, 0.8f, 0})->AddComponent<Engine::SkeletonAnimation>(data);
    Box("Ribbon", f.container, {3.6f, 0.8f}, kButtonColor, {0, 1.8f, 0}, 2);
    Label("Title", f.container, "Well done!", {3.2f, 0.6f}, {0, 1.8f, -0.01f});
    Text* task = Label("TaskText", f.container, "", {3.6f, 1.2f}, {0, -0.6f, -0.01f}, false, 5, true);
    // The view is added once its parts exist, because its constructor takes them. The close-area
    // list is empty, so the area behind the panel is not given to the view as a way to close it;
    // the other builders do the same, except for the info box.
    f.root->AddComponent<VictoryPopup>(f.container, std::vector<Button*>{}, animation, task);
    Finish(f.root, Vorlane::UI::LayerManager::Popup());
    return f.root;
}

GameObject* BuildDefeat(Transform* parent) {
    Frame f = MakeFrame("DefeatPopup", parent);
    Label("Title", f.container, "Oh no!", {3.2f, 0.6f}, {0, 1.9f, -0.01f});
    // The view scales and turns this outer object, and the sprite sits on a child and follows.
    // DefeatPopup sets its scale to zero at creation, so the face does not show until an opening
    // animates it.
    GameObject* smile = Child("Smile", f.container, {0, 0.5f, -0.02f});
    auto* face = Child("Face", smile->GetTransform())->AddComponent<Engine::SpriteRenderer>();
    face->SetSprite(SadFaceSprite());
    face->SetSortingOrder(3);
    Button* reset = ScalingButton("ResetButton", f.container, {0, -1.6f, -0.02f}, {2.6f, 0.8f}, kButtonColor,
                                  "Try again");
    f.root->AddComponent<DefeatPopup>(f.container, std::vector<Button*>{}, reset, smile->GetTransform());
    Finish(f.root, Vorlane::UI::LayerManager::Popup());
    return f.root;
}

GameObject* BuildSettings(Transform* parent) {
    Frame f = MakeFrame("SettingsPopup", parent);
    SettingsPopup::Parts parts;
    Label("Title", f.container, "Settings", {3.2f, 0.6f}, {0, 2.0f, -0.01f});
    parts.closeButton =
        ScalingButton("CloseButton", f.container, {1.8f, 2.2f, -0.02f}, {0.6f, 0.6f}, kQuietButtonColor, "X");
    GameObject* haptic = Child("HapticCheckBox", f.container, {0, 0.9f, -0.02f});
    // The collider spans the whole row, so a tap on the word counts as well as one on the switch.
    // The switch is 1 unit wide around x = 0.85 and ends at 1.35, inside the row's edge at 1.5.
    Hit(haptic, {3.0f, 0.7f});
    Box("Background", haptic->GetTransform(), {3.0f, 0.7f}, {0.93f, 0.88f, 0.80f, 1}, {0, 0, 0}, 2);
    Label("Label", haptic->GetTransform(), "Vibration", {1.6f, 0.5f}, {-0.6f, 0, -0.01f});
    auto* state = Child("Switch", haptic->GetTransform(), {0.85f, 0, -0.01f})
                      ->AddComponent<Engine::SpriteRenderer>();
    state->SetSortingOrder(3);
    auto on = SwitchSprite(true), off = SwitchSprite(false);
    // Starts with the off picture; the check box below receives both sprites to swap between.
    state->SetSprite(off);
    parts.hapticCheckBox = haptic->AddComponent<SpriteReplaceCheckBox>(state, on, off);
    parts.shareButton =
        ScalingButton("ShareButton", f.container, {0, -0.3f, -0.02f}, {3.0f, 0.8f}, kButtonColor, "Share");
    // Hangs on the button's outer object, not its content, so it does not shrink with a press. The
    // button is 0.8 high, so y = 0.5 puts the text's centre 0.1 above the top edge, and order 6
    // draws it over the caption. The button must be built first, since it is the parent.
    parts.shareButtonRewardText = Label("RewardText", parts.shareButton->GetTransform(), "", {1.2f, 0.5f},
                                        {1.1f, 0.5f, -0.05f}, true, 6);
    parts.instagramButton = ScalingButton("InstagramButton", f.container, {0, -1.4f, -0.02f}, {3.0f, 0.8f},
                                          kButtonColor, "Follow us");
    parts.instagramButtonRewardText = Label("RewardText", parts.instagramButton->GetTransform(), "",
                                            {1.2f, 0.5f}, {1.1f, 0.5f, -0.05f}, true, 6);
    parts.bottomPanel = Child("BottomPanel", f.container, {0, -2.2f, 0})->GetTransform();
    parts.socialPageUrl = kSocialPageUrl;
    f.root->AddComponent<SettingsPopup>(f.container, std::vector<Button*>{}, std::move(parts));
    Finish(f.root, Vorlane::UI::LayerManager::Popup());
    return f.root;
}

GameObject* BuildUpgrade(Transform* parent) {
    Frame f = MakeFrame("UpgradePopup", parent);
    UpgradePopup::Parts parts;
    Label("Title", f.container, "Upgrade!", {3.2f, 0.6f}, {0, 2.0f, -0.01f});
    // The icons stand 1.0 left and right of the middle and are 1.2 wide, which leaves a gap of 0.8
    // between them. They start as plain white squares.
    parts.baseItemIcon =
        Box("BaseItemIcon", f.container, {1.2f, 1.2f}, {1, 1, 1, 1}, {-1.0f, 0.7f, -0.02f}, 3);
    parts.upgradedItemIcon =
        Box("UpgradedItemIcon", f.container, {1.2f, 1.2f}, {1, 1, 1, 1}, {1.0f, 0.7f, -0.02f}, 3);
    // The reward button and the note share a panel below the middle, so their local y differs from
    // their world y.
    Transform* offer = Child("Offer", f.container, {0, -1.2f, -0.02f})->GetTransform();
    parts.rewardButton =
        ScalingButton("RewardButton", offer, {0, -0.2f, 0}, {3.0f, 0.9f}, kButtonColor, "Watch");
    // Shares the reward button's spot, at y = -1.2 - 0.2 = -1.4 in the container, and lies
    // slightly nearer.
    parts.message = Label("Message", offer, "No video yet, try again soon", {3.6f, 0.5f}, {0, -0.2f, -0.05f});
    Button* close = ScalingButton("CloseButton", f.container, {0, -2.2f, -0.02f}, {2.0f, 0.5f},
                                  kQuietButtonColor, nullptr);
    parts.closeButton = close;
    // The button was built without a caption so that the view can hold this text itself. It goes
    // into the button's container to shrink along with it, and its box of 1.8 by 0.45 is a little
    // larger than the 1.6 by 0.4 a standard caption would get.
    parts.closeButtonText = Label("Label", close->Container(), "No, thanks", {1.8f, 0.45f}, {0, 0, -0.01f});
    parts.closeButtonShowDelay = kUpgradeCloseButtonDelay;
    f.root->AddComponent<UpgradePopup>(f.container, std::vector<Button*>{}, std::move(parts));
    Finish(f.root, Vorlane::UI::LayerManager::Popup());
    return f.root;
}

GameObject* BuildDebug(Transform* parent) {
    // Built without MakeFrame: DebugPopup takes neither a container nor close areas, so the parts
    // hang directly on the root and there is no tap area behind the panel.
    GameObject* root = GameObject::Create("DebugPopup", parent);
    root->GetTransform()->SetLocalScale({kViewScale, kViewScale, 1});
    Transform* t = root->GetTransform();
    Box("Panel", t, kPanelSize, kPanelColor, {0, 0, 0.1f}, 1);
    DebugPopup::Parts parts;
    parts.levelText = Label("LevelText", t, "Max level: 0", {3.6f, 0.5f}, {0, 1.6f, -0.01f});
    GameObject* field = Child("LevelField", t, {0, 0.6f, -0.02f});
    Hit(field, {3.0f, 0.7f});
    Box("Background", field->GetTransform(), {3.0f, 0.7f}, {1, 1, 1, 1}, {0, 0, 0}, 2);
    Text* value = Label("Text", field->GetTransform(), "", {2.8f, 0.6f}, {0, 0, -0.01f});
    parts.levelField = field->AddComponent<Vorlane::UI::InputField>();
    // The field draws what is typed through this label, which is why the label is made first and
    // starts empty.
    parts.levelField->SetText(value);
    parts.levelField->SetKeyboardType(Engine::TouchKeyboardType::NumberPad);
    parts.errorText = Label("ErrorText", t, "Level is too high", {3.6f, 0.5f}, {0, -0.2f, -0.01f});
    parts.okButton = ScalingButton("OkButton", t, {-1.0f, -1.4f, -0.02f}, {1.6f, 0.7f}, kButtonColor, "OK");
    parts.cancelButton =
        ScalingButton("CancelButton", t, {1.0f, -1.4f, -0.02f}, {1.6f, 0.7f}, kQuietButtonColor, "Cancel");
    root->AddComponent<DebugPopup>(parts);
    Finish(root, Vorlane::UI::LayerManager::Popup());
    return root;
}

GameObject* BuildRateUs(Transform* parent) {
    // A panel of 3.0 in height instead of 5.0. The two buttons are 1.6 wide at x = -1 and 1, so
    // they leave a gap of 0.4 and end at 1.8, inside the panel's half width of 2.1.
    Frame f = MakeFrame("RateUsMessageBox", parent, {4.2f, 3.0f});
    Label("Question", f.container, "Do you like the game?", {3.6f, 0.8f}, {0, 0.6f, -0.01f});
    Button* yes =
        ScalingButton("YesButton", f.container, {-1.0f, -0.7f, -0.02f}, {1.6f, 0.7f}, kButtonColor, "Yes");
    Button* no =
        ScalingButton("NoButton", f.container, {1.0f, -0.7f, -0.02f}, {1.6f, 0.7f}, kQuietButtonColor, "No");
    f.root->AddComponent<RateUsMessageBox>(f.container, std::vector<Button*>{}, yes, no);
    Finish(f.root, Vorlane::UI::LayerManager::MessageBox());
    return f.root;
}

GameObject* BuildInternetCheck(Transform* parent) {
    Frame f = MakeFrame("InternetCheckMessageBox", parent, {4.2f, 3.0f});
    Label("Message", f.container, "No internet connection", {3.6f, 0.8f}, {0, 0.6f, -0.01f}, false, 5, true);
    auto* ok =
        ScalingButton("OkButton", f.container, {0, -0.7f, -0.02f}, {2.4f, 0.7f}, kButtonColor, "Retry");
    // Placed on the button's own spot, slightly in front of it. Order 3 draws it over the button's
    // background but under the caption.
    auto* indicator =
        Child("LoadingIndicator", f.container, {0, -0.7f, -0.03f})->AddComponent<Engine::SpriteRenderer>();
    indicator->SetSprite(SpinnerSprite());
    indicator->SetColor(kButtonColor);
    indicator->SetSortingOrder(3);
    f.root->AddComponent<InternetCheckMessageBox>(f.container, std::vector<Button*>{}, indicator, ok);
    Finish(f.root, Vorlane::UI::LayerManager::MessageBox());
    return f.root;
}

GameObject* BuildInfo(Transform* parent) {
    Frame f = MakeFrame("InfoMessageBox", parent, {4.2f, 2.4f});
    // Authored messages run to a sentence or two: they wrap rather than shrink.
    Text* message = Label("Message", f.container, "", {3.6f, 1.6f}, {0, 0, -0.01f}, false, 5, true);
    // The tap area covers the panel, in front of it.
    GameObject* tap = Child("TapArea", f.container, {0, 0, -0.1f});
    // The same size as the panel, so a tap anywhere on it reaches this button at z = -0.1, while a
    // tap beside it falls through to the close area at z = 1. Both are handed to the view; change
    // this size together with the panel's.
    Hit(tap, {4.2f, 2.4f});
    auto* tapArea = tap->AddComponent<UIButton>();
    f.root->AddComponent<InfoMessageBox>(f.container, std::vector<Button*>{f.closeArea}, message, tapArea);
    Finish(f.root, Vorlane::UI::LayerManager::MessageBox());
    return f.root;
}

}  // namespace

void RegisterGameViewTemplates() {
    using Engine::Resources;
    using Vorlane::UI::BaseMessageBox;
    using Vorlane::UI::BasePopup;

    // The path is the link between the two halves: a template is stored under it here, and the
    // tables below map a view type to it. Both sides use the same constant, so a path changed in
    // GameViewPaths stays in step.
    Resources::RegisterTemplate(GameViewPaths::VictoryPopup, BuildVictory);
    Resources::RegisterTemplate(GameViewPaths::UpgradePopup, BuildUpgrade);
    Resources::RegisterTemplate(GameViewPaths::SettingsPopup, BuildSettings);
    Resources::RegisterTemplate(GameViewPaths::DefeatPopup, BuildDefeat);
    Resources::RegisterTemplate(GameViewPaths::RateUsMessageBox, BuildRateUs);
    Resources::RegisterTemplate(GameViewPaths::InternetCheckMessageBox, BuildInternetCheck);
    Resources::RegisterTemplate(GameViewPaths::InfoMessageBox, BuildInfo);

    auto& popups = BasePopup::TypePath();
    // Clearing first drops rows set earlier, including those of other code, so additions to these
    // tables have to come after this call.
    popups.Clear();
    popups.Set<VictoryPopup>(GameViewPaths::VictoryPopup);
    popups.Set<UpgradePopup>(GameViewPaths::UpgradePopup);
    popups.Set<SettingsPopup>(GameViewPaths::SettingsPopup);
    popups.Set<DefeatPopup>(GameViewPaths::DefeatPopup);
    // The template and the row sit under one check, so the table does not point to a path without
    // a template.
    if (DebugPopup::IsAvailable()) {
        Resources::RegisterTemplate(GameViewPaths::DebugPopup, BuildDebug);
        popups.Set<DebugPopup>(GameViewPaths::DebugPopup);
    }

    auto& boxes = BaseMessageBox::TypePath();
    boxes.Clear();
    boxes.Set<RateUsMessageBox>(GameViewPaths::RateUsMessageBox);
    boxes.Set<InternetCheckMessageBox>(GameViewPaths::InternetCheckMessageBox);
    boxes.Set<InfoMessageBox>(GameViewPaths::InfoMessageBox);
}

}  // namespace Tablewise
