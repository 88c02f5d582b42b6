/*
 * Builds the mortar scene in code and hands the mode its registration. Each actor's builder makes
 * its meshes, gives it an animator with a state graph, and adds a motion component that reads the
 * same animator to pose the parts. The graphs carry the timed events that tell an actor when a
 * blow or a press lands, so event times and poses must agree. BuildScene puts the actors, tap
 * area, bar and text together and wires them into the GameController, which runs the play.
 */
#include "minigames/puzzles/mochi/mochi_mode.h"

#include "engine/render/freetype_font.h"
#include "minigames/common/mode_prelude.h"
#include "minigames/puzzles/mochi/game_controller.h"
#include "shell/widgets/input_areas.h"
#include "shell/widgets/progress_bars.h"
#include "ui/text/text.h"

namespace Tablewise::Mochi {

using namespace Minigames::Prelude;

namespace {

constexpr Color Wood{0.62f, 0.38f, 0.2f, 1};
constexpr Color DarkWood{0.45f, 0.26f, 0.13f, 1};
constexpr Color Rope{0.85f, 0.72f, 0.45f, 1};
constexpr Color Skin{0.96f, 0.78f, 0.64f, 1};
constexpr Color Sleeve{0.3f, 0.55f, 0.85f, 1};
constexpr Color Floor{0.82f, 0.7f, 0.55f, 1};
constexpr Color Background{0.99f, 0.9f, 0.78f, 1};
constexpr Color BarGreen{0.35f, 0.78f, 0.4f, 1};

// The fill's size, its left offset and the ProgressBar's full length all come from this width, so
// they change together.
constexpr float BarWidth = 0.8f;
constexpr float BarHeight = 0.07f;

// Both sprites are drawn sliced, and each border just covers a rounded corner: inset 1 plus radius
// 14 gives 15 for the back, 1 plus 12 gives 13 for the fill. That leaves 64 - 30 = 34 pixels of
// the back's width to stretch, and 6 of the fill's. A larger radius needs a larger border, or the
// corners stretch too.
void PaintSprites() {
    SpriteLibrary::Register("Mochi/Bar/Back", [] {
        SpriteCanvas c(64, 32);
        c.RoundedRect({1, 1}, {63, 31}, 14, {0.45f, 0.3f, 0.2f, 1})
            .RoundedRect({4, 4}, {60, 28}, 11, {1, 1, 1, 1});
        return c.ToSprite(32.0f / (BarHeight * 1.5f), {0.5f, 0.5f}, {15, 15, 15, 15});
    });
    SpriteLibrary::Register("Mochi/Bar/Fill", [] {
        SpriteCanvas c(32, 32);
        c.RoundedRect({1, 1}, {31, 31}, 12, BarGreen);
        return c.ToSprite(32.0f / BarHeight, {0.0f, 0.5f}, {13, 13, 13, 13});
    });
}

void RegisterContent() {
    // The two sprites are registered together, so finding the back means the fill is there as
    // well, and a repeated call does nothing.
    if (SpriteLibrary::Has("Mochi/Bar/Back")) return;
    PaintSprites();
}

std::shared_ptr<Engine::Material> WallMaterial() {
    return Minigames::WallMaterial("Mochi-Wall",
                                   {.a = {0.98f, 0.88f, 0.74f, 1}, .b = {0.95f, 0.82f, 0.66f, 1}});
}

// No transition leads into "Beat", so a strike has to be started from code; the graph only brings
// it back to "Ready" when the clip is over. The event time is normalised: 0.12 / 0.45 is about
// 0.267, which puts "OnPunch" 0.12 s into the 0.45 s clip.
std::shared_ptr<Engine::AnimatorController> HammerAnimator() {
    auto controller = Engine::AnimatorController::Create("Hammer");
    controller->AddBool("Ready").AddBool("Failure").AddTrigger("Success");
    auto& layer = controller->Layer(0);
    layer.AddState("Idle", 1.0f, true).AddTransition("Ready").When(Engine::ConditionMode::If, "Ready");
    layer.AddState("Ready", 1.0f, true);
    layer.AddState("Beat", Design::StrikeLength, false)
        .AddEvent(Design::StrikeImpact, "OnPunch")
        .AddTransition("Ready")
        .WithExitTime(1.0f);
    layer.AddState("Failure", 1.0f, true);
    layer.AddState("Success", 1.2f, true);
    layer.defaultState = "Idle";
    // From any state, so the level's end can cut a strike short. Neither end state has a
    // transition of its own back to "Ready".
    layer.AddAnyStateTransition("Failure").When(Engine::ConditionMode::If, "Failure");
    layer.AddAnyStateTransition("Success").When(Engine::ConditionMode::If, "Success");
    return controller;
}

// Like the hammer's graph, "Beat" is entered from code and leaves by itself. "OnPunch" comes at
// half of the 0.5 s clip, 0.25 s in, and "ReadyStart" follows as the hand enters "Ready" again.
// State and event names must match what the actor and its motion look for.
std::shared_ptr<Engine::AnimatorController> HandAnimator() {
    auto controller = Engine::AnimatorController::Create("Hand");
    controller->AddBool("Ready").AddBool("Failure").AddTrigger("Success");
    auto& layer = controller->Layer(0);
    layer.AddState("Idle", 1.0f, true).AddTransition("Ready").When(Engine::ConditionMode::If, "Ready");
    // Not looping, so that "ReadyStart" comes once each time the hand is back.
    layer.AddState("Ready", 1.0f, false).AddEvent(0.0f, "ReadyStart");
    layer.AddState("Beat", Design::BeatLength, false)
        .AddEvent(Design::BeatPress, "OnPunch")
        .AddTransition("Ready")
        .WithExitTime(1.0f);
    layer.AddState("Failure", 1.0f, true);
    layer.AddState("Success", 1.0f, true);
    layer.defaultState = "Idle";
    layer.AddAnyStateTransition("Failure").When(Engine::ConditionMode::If, "Failure");
    layer.AddAnyStateTransition("Success").When(Engine::ConditionMode::If, "Success");
    return controller;
}

// Has no parameters: the two punch states can be reached only from code, and each falls back to
// "Idle" at its end, after 1.5 s or 0.3 s.
std::shared_ptr<Engine::AnimatorController> CakeAnimator() {
    auto controller = Engine::AnimatorController::Create("Mochi");
    auto& layer = controller->Layer(0);
    layer.AddState("Idle", 1.0f, true);
    layer.AddState("PunchBegin", 1.5f, false).AddTransition("Idle").WithExitTime(1.0f);
    layer.AddState("PunchComplete", 0.3f, false).AddTransition("Idle").WithExitTime(1.0f);
    layer.defaultState = "Idle";
    return controller;
}

void KinematicBox(Engine::GameObject* go, Vector3 size, int layer, bool trigger) {
    go->SetLayer(layer);
    auto* box = go->AddComponent<Engine::BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    // Kinematic, because the motions place these parts; gravity and contacts must not push them
    // off their pose.
    go->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
}

Hammer* BuildHammer(Engine::Transform* parent) {
    // The arm turns about z at its pivot; the head hangs at its far end.
    Engine::GameObject* go = Node("Hammer", parent, {0.8f, 0.55f, 0.0f});
    // The arm node itself is the pivot, 0.8 to the right of the cake, and the head hangs 0.8 to
    // its left. At angle 0 the head is therefore at x = 0, y = 0.55, right over the cake; at -62
    // degrees it is near x = 0.42, y = 1.26. Moving the pivot or changing the handle's length
    // means changing the other to match.
    Engine::Transform* t = go->GetTransform();
    MeshPart("Handle", t, Shapes::Cylinder(0.025f, 0.8f, 12, DarkWood), {-0.4f, 0, 0}, {0, 0, 90});
    Engine::GameObject* head = Node("Head", t, {-0.8f, 0, 0});
    MeshPart("Mallet", head->GetTransform(), Shapes::Cylinder(0.08f, 0.24f, 20, Wood));
    MeshPart("Band", head->GetTransform(), Shapes::Torus(0.081f, 0.01f, 20, 6, DarkWood));
    // The box is on the head alone, so the handle cannot set off the hand's trigger. It has the
    // mallet's size: twice the 0.08 radius across and 0.24 high.
    KinematicBox(head, {0.16f, 0.24f, 0.16f}, HammerLayer, false);
    auto* animator = go->AddComponent<Engine::Animator>();
    animator->SetController(HammerAnimator());
    auto* hammer = go->AddComponent<Hammer>();
    hammer->_animation = animator;
    hammer->_animationDuration = Design::HammerPause;
    hammer->_hammerHead = head->GetTransform();
    auto* motion = go->AddComponent<HammerMotion>();
    motion->_animator = animator;
    motion->_arm = t;
    // The same constant that times "OnPunch", in place of the component's default of 0.25, so the
    // arm is down at the moment the event fires.
    motion->_impactTime = Design::StrikeImpact;
    // Starts the arm raised, before the motion has posed it for the first time.
    t->SetLocalEulerAngles({0, 0, HammerMotion::RaisedAngle});
    return hammer;
}

Hand* BuildHand(Engine::Transform* parent, Hammer* hammer) {
    // Also given to the motion as _rest, from which offsets are measured; a different value there
    // would make the hand jump from where it was built.
    Vector3 rest{-0.5f, 0.5f, -0.02f};
    Engine::GameObject* go = Node("Hand", parent, rest);
    Engine::Transform* t = go->GetTransform();
    MeshPart("Sleeve", t, Shapes::Cylinder(0.06f, 0.22f, 16, Sleeve), {-0.2f, 0.02f, 0}, {0, 0, 90});
    MeshPart("Palm", t, Shapes::RoundedBox({0.18f, 0.06f, 0.15f}, 0.025f, 3, Skin));
    // The fingers are 0.033 apart, from z = -0.05 to 0.049, inside the palm's width of 0.15.
    for (int i = 0; i < 4; ++i)
        MeshPart("Finger" + std::to_string(i + 1), t, Shapes::Capsule(0.016f, 0.1f, 10, 4, Skin),
                 {0.12f, 0, -0.05f + 0.033f * i}, {0, 0, 90});
    MeshPart("Thumb", t, Shapes::Capsule(0.018f, 0.08f, 10, 4, Skin), {0.02f, 0, -0.095f}, {0, 40, 90});
    auto* animator = go->AddComponent<Engine::Animator>();
    animator->SetController(HandAnimator());
    auto* hand = go->AddComponent<Hand>();
    hand->_animation = animator;
    auto* motion = go->AddComponent<HandMotion>();
    motion->_animator = animator;
    motion->_hand = t;
    motion->_rest = rest;
    // Takes the palm from the rest place to x = 0, y = 0.44. Its underside is then at 0.41, just
    // over the ungrown cake's top at about 0.39.
    motion->_reach = {0.5f, -0.06f, 0};
    // A child of the hand, so the trigger travels with it. At rest the box spans x from -0.61 to
    // -0.35, clear of the mallet, which comes down between -0.08 and 0.08; only a hand reaching in
    // can be hit. At 0.4 high it is far taller than the palm and meets the head before the meshes
    // touch.
    Engine::GameObject* triggerObject = Node("HandTrigger", t, {0.02f, 0, 0});
    KinematicBox(triggerObject, {0.26f, 0.4f, 0.2f}, HandTriggerLayer, true);
    auto* trigger = triggerObject->AddComponent<HandTrigger>();
    trigger->_hand = hand;
    trigger->_hammer = hammer;
    return hand;
}

Mochi* BuildCake(Engine::Transform* parent) {
    Engine::GameObject* go = Node("Mochi", parent, {0, 0.3f, 0});
    // A node between the cake and its mesh for CakeMotion to pose. The dough's fixed flattening is
    // on the mesh below, so a squash multiplies it instead of overwriting it.
    Engine::GameObject* squash = Node("Squash", go->GetTransform());
    auto* dough = MeshPart("Dough", squash->GetTransform(), Shapes::Sphere(0.17f, 24, 12, Color::White()));
    // Flattens the ball to a half-height of 0.17 * 0.55, about 0.094. At the target height of 1.3
    // the top comes to about 0.42, still under the lowered mallet's face at 0.43.
    dough->GetTransform()->SetLocalScale({1, 0.55f, 1});
    auto* animator = go->AddComponent<Engine::Animator>();
    animator->SetController(CakeAnimator());
    auto* cake = go->AddComponent<Mochi>();
    cake->_targetScale = {1.35f, 1.3f, 1.35f};
    cake->_animation = animator;
    cake->_meshRenderer = dough;
    auto* motion = go->AddComponent<CakeMotion>();
    motion->_animator = animator;
    motion->_dough = squash->GetTransform();
    return cake;
}

Vorlane::UI::Text* BuildTapText(Engine::Transform* parent) {
    Engine::GameObject* go = Node("TapText", parent, {0, 1.75f, 0.1f});
    Vorlane::UI::TextSettings settings;
    settings.text = "Tap to knead!";
    settings.font = Engine::FreeTypeFont::Default();
    auto material = Engine::Material::Create("Engine/Text");
    material->SetMainTexture(settings.font->Atlas());
    material->SetColor(Color::White());
    // Glyphs blend and write no depth: in the opaque queue, drawn front to back, the wall behind would
    // be drawn after them and over them.
    material->SetRenderQueue(3000);
    settings.material = material;
    settings.color = Engine::Color32::From({0.55f, 0.25f, 0.15f, 1});
    settings.quality = 64;
    settings.scale = 0.16f;
    settings.boundary = {1.8f, 0.3f};
    // Above the progress bar's sprites, which use 10 and 11.
    settings.sortingOrder = 20;
    return go->AddComponent<Vorlane::UI::Text>(std::move(settings));
}

}  // namespace

GameController* BuildScene() {
    Engine::GameObject* root = Engine::GameObject::Create("Mochi");
    Engine::Transform* r = root->GetTransform();

    // The mode camera: also the UI camera of layer 0, through which a tap reaches the tap area.
    auto* camera = Minigames::ModeCamera(r, {0, 2.1f, -3.6f}, 20, Background);
    auto* uiCamera = Minigames::PointerCamera(camera);
    uiCamera->AssignRaycastLayerMask(1u << 0);

    auto* wall = MeshPart("Wall", r, Shapes::Box({6, 4, 0.1f}), {0, 2, 2.0f});
    // The controller passes this shared material to SetWallMaterial when it is created, and Load
    // may then change its texture for the option.
    wall->SetSharedMaterial(WallMaterial());
    MeshPart("Floor", r, Shapes::Box({6, 0.1f, 5}, Floor), {0, -0.05f, 0.5f});
    MeshPart("Mat", r, Shapes::RoundedBox({1.9f, 0.02f, 1.0f}, 0.01f, 2, Rope), {0, 0.01f, 0});

    Engine::GameObject* mortar = Node("Mortar", r);
    // The profile is turned about the y axis from pairs of radius and height. It goes out along
    // the base, up to the rim at 0.36 and back down to a basin at 0.29, where the cake sits; it
    // begins and ends at radius 0, which closes the shape.
    MeshPart("Bowl", mortar->GetTransform(),
             Shapes::Lathe({{0, 0.02f},
                            {0.26f, 0.02f},
                            {0.3f, 0.07f},
                            {0.3f, 0.29f},
                            {0.34f, 0.36f},
                            {0.27f, 0.36f},
                            {0.2f, 0.31f},
                            {0, 0.29f}},
                           32, Wood));
    MeshPart("Band", mortar->GetTransform(), Shapes::Torus(0.303f, 0.014f, 32, 6, DarkWood), {0, 0.17f, 0});

    Mochi* cake = BuildCake(r);
    // Built before the hand, whose trigger needs a pointer to it.
    Hammer* hammer = BuildHammer(r);
    Hand* hand = BuildHand(r, hammer);

    // The whole view takes taps; its collider is the only one on the tap layer.
    auto* tapCollider = Minigames::CoverView(camera, "TapArea", 5.0f);
    Engine::GameObject* tapArea = tapCollider->GetGameObject();
    auto* input = tapArea->AddComponent<InputHandler>(tapCollider);
    tapCollider->SetEnabled(false);
    // Taps stay off while the camera moves in; StartGame enables the handler.
    input->SetEnabled(false);

    Engine::GameObject* bar = Node("ProgressBar", r, {0, 1.5f, 0.2f});
    Engine::Transform* b = bar->GetTransform();
    auto* back = SpritePart("Back", b, SpriteLibrary::Get("Mochi/Bar/Back"), {0, 0, 0.001f}, 10);
    back->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    // Leaves a frame round the 0.8 by 0.07 fill: 0.025 at each end and 0.021 above and below.
    back->SetSize({BarWidth + 0.05f, BarHeight * 1.6f});
    // The sprite's pivot is at its left edge, so placing it at -0.4 makes the full width run from
    // -0.4 to 0.4, and a shorter fill stays against the left end.
    auto* fill = SpritePart("Fill", b, SpriteLibrary::Get("Mochi/Bar/Fill"), {-BarWidth * 0.5f, 0, 0}, 11);
    fill->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    fill->SetSize({BarWidth, BarHeight});
    auto* progress = fill->GetGameObject()->AddComponent<Tablewise::ProgressBar>(fill, ::Axes::Horizontal,
                                                                                 false, BarWidth);

    auto* controller = root->AddComponent<GameController>();
    controller->_inputHandler = input;
    controller->_progressBar = progress;
    controller->_hand = hand;
    controller->_hammer = hammer;
    controller->_mochi = cake;
    controller->_tapText = BuildTapText(r);
    // The parent of both bar sprites, from which the controller collects them to hide the bar and
    // fade it in.
    controller->_progressBarTransform = b;
    controller->_wall = wall;
    return controller;
}

Minigames::ModeRegistration Registration() {
    // The two functions are passed on, not called: making the registration paints and builds
    // nothing.
    return Minigames::MakeRegistration<MochiConfig>(Tablewise::GameModes::Mochi, RegisterContent, BuildScene);
}

}  // namespace Tablewise::Mochi
