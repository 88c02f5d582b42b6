/*
 * Builds the mode's content in code: sprites, floor texture, animator, levels, route line and
 * room. RegisterContent files the sprites and the templates under their names, BuildScene creates
 * the camera, the room and the controller, and a level is made later from the template of its
 * path. The builder functions add components and then connect their pointers by hand, so a new
 * pointer on a component has to be set here as well. Layout positions are pairs of floor x and z,
 * with +z at the top of the screen.
 */
#include "minigames/serving/waiters/waiters_mode.h"

#include "engine/render/line_renderer.h"
#include "minigames/common/figure.h"
#include "minigames/common/mode_prelude.h"
#include "minigames/serving/waiters/scene_manager.h"
#include "ui/recycler/recycler.h"

namespace Tablewise::Waiters {

using namespace Minigames::Prelude;

namespace {

constexpr Color Wood{0.7f, 0.48f, 0.3f, 1};
constexpr Color TableWhite{0.97f, 0.96f, 0.93f, 1};
constexpr Color Pot{0.78f, 0.42f, 0.25f, 1};
constexpr Color Leaves{0.28f, 0.62f, 0.3f, 1};
constexpr Color Background{0.3f, 0.25f, 0.22f, 1};
// The sprites lie flat on the floor.
constexpr Vector3 Flat{90, 0, 0};

// The circle and the table top are painted in white and grey-free alpha, so that a tint set on the
// renderer gives them their type's colour.
void PaintSprites() {
    SpriteLibrary::Register("Waiters/Circle", [] {
        SpriteCanvas c(128, 128);
        c.Ring({64, 64}, 58, 12, {1, 1, 1, 1}).Circle({64, 64}, 46, {1, 1, 1, 0.35f});
        // 128 pixels at 128 / 0.9 pixels per unit make the sprite 0.9 units wide, the same as the
        // start area's box.
        return c.ToSprite(128.0f / 0.9f);
    });
    SpriteLibrary::Register("Waiters/TableTop", [] {
        SpriteCanvas c(128, 128);
        c.Circle({64, 64}, 60, {1, 1, 1, 1}).Ring({64, 64}, 44, 6, {1, 1, 1, 0.6f});
        // At 0.7 units it is smaller than the table top, 0.9 across, so a white rim stays visible
        // around the colour.
        return c.ToSprite(128.0f / 0.7f);
    });
    SpriteLibrary::Register("Waiters/WetFloor", [] {
        SpriteCanvas c(128, 128, {0.98f, 0.85f, 0.2f, 0.85f});
        // Each stripe moves 128 pixels sideways over the canvas height. Some must start left of
        // the canvas, the first at x = -96, to fill the corner that stripes from 0 onwards would
        // leave bare.
        for (int i = -4; i < 8; ++i)
            c.Line({static_cast<float>(i * 24), 0}, {static_cast<float>(i * 24 + 128), 128}, 8,
                   {0.2f, 0.2f, 0.2f, 0.8f});
        // Exactly one unit wide and high, so BuildWetFloor can use the patch's size as the scale.
        return c.ToSprite(128.0f);
    });
}

std::shared_ptr<Engine::Texture2D> FloorTexture() {
    auto texture = Engine::Texture2D::Create(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Planks are bands of eight rows in two alternating shades, four of each over the 64
            // rows.
            bool plank = (y / 8) % 2 == 0;
            // A fixed pattern from 0 to about 0.09 that darkens the wood without random numbers.
            // At x = 3 and y = 2 it is 27 % 11 = 5, so 5 / 110, or about 0.045.
            float grain = ((x * 7 + y * 3) % 11) / 110.0f;
            Color c = plank ? Color{0.86f - grain, 0.7f - grain, 0.5f - grain, 1}
                            : Color{0.8f - grain, 0.64f - grain, 0.45f - grain, 1};
            texture->SetPixel(x, y, c);
        }
    // The pixels set above reach the texture in use only with this call.
    texture->Apply();
    return texture;
}

// Speed switches between Idle and Walk, IsWin leads to Happy, and Slip leads through Step to Sad.
// Neither Happy nor Sad has a way back of its own; Waiter::ResetMove plays Idle to leave them.
std::shared_ptr<Engine::AnimatorController> WaiterAnimator() {
    auto controller = Engine::AnimatorController::Create("Waiter");
    // Waiter sets these parameters by the hash of their names, so a renaming has to be made in
    // both places.
    controller->AddFloat("Speed").AddBool("IsWin").AddTrigger("Slip").AddBool("IsDefeat");
    auto& layer = controller->Layer(0);
    layer.AddState("Idle", 2.0f, true);
    layer.AddState("Walk", 0.5f, true);
    layer.AddState("Happy", 0.8f, true);
    // Goes on to Sad without a condition once Step has played to its end.
    layer.AddState("Step", 0.5f, false).AddTransition("Sad").WithExitTime(1.0f);
    layer.AddState("Sad", 1.5f, true);
    layer.defaultState = "Idle";
    for (auto& state : layer.states) {
        if (state.name == "Idle") {
            state.AddTransition("Walk").When(Engine::ConditionMode::Greater, "Speed", 0.001f);
            state.AddTransition("Happy").When(Engine::ConditionMode::If, "IsWin");
        }
        if (state.name == "Walk") {
            // MoveComplete sets IsWin and a speed of 0 together, so both conditions of Walk hold
            // at once; Happy is listed before Idle.
            state.AddTransition("Happy").When(Engine::ConditionMode::If, "IsWin");
            state.AddTransition("Idle").When(Engine::ConditionMode::Less, "Speed", 0.001f);
        }
    }
    // A slip may come in the middle of a walk, so it is reachable from any state.
    layer.AddAnyStateTransition("Step").When(Engine::ConditionMode::If, "Slip");
    return controller;
}

// The root stands on the floor at y = 0 and carries the body, the animator and the Waiter; the
// figure, the table trigger and the start area are its children.
Waiter* BuildWaiter(Engine::Transform* parent, WaiterType type, Vector2 at) {
    Engine::GameObject* go = Node("Waiter", parent, {at.x, 0, at.y});
    Engine::Transform* t = go->GetTransform();
    // Figures face -z; a waiter walks along its +z.
    Engine::GameObject* figure = Node("Figure", t);
    figure->GetTransform()->SetLocalEulerAngles({0, 180, 0});
    Minigames::FigureLook look;
    look.shirt = WaiterTypeExtensions::ToColor(type);
    look.trousers = {0.15f, 0.15f, 0.18f, 1};
    // The four types have the numbers 0 to 3, so each gets a hair style of its own.
    look.hairStyle = static_cast<int>(type) % 4;
    look.height = 0.55f;
    Minigames::FigureMotion* motion = Minigames::BuildFigure(figure, look);
    // A tray held up, seen from above.
    MeshPart("Tray", figure->GetTransform(), Shapes::Cylinder(0.16f, 0.02f, 20, {0.85f, 0.85f, 0.88f, 1}),
             {0.18f, 0.62f, -0.12f});
    auto* animator = go->AddComponent<Engine::Animator>();
    animator->SetController(WaiterAnimator());
    motion->_animator = animator;

    auto* capsule = go->AddComponent<Engine::CapsuleCollider>();
    capsule->SetRadius(0.25f);
    capsule->SetHeight(0.9f);
    // With a height of 0.9 the capsule spans y from 0.1 to 1.0, which keeps it off the floor's
    // collider, whose top is at 0.
    capsule->SetCenter({0, 0.55f, 0});
    auto* body = go->AddComponent<Engine::Rigidbody>();
    body->SetUseGravity(false);
    // Leaves movement across the floor and turning about the vertical axis; a contact can neither
    // lift nor tip the waiter.
    body->SetConstraints(Engine::Freeze::PositionY | Engine::Freeze::RotationX | Engine::Freeze::RotationZ);
    // The trigger that finds the tables is out of the pointer's way.
    Engine::GameObject* trigger = Node("Trigger", t, {0, 0.5f, 0});
    trigger->SetLayer(Engine::Layers::IgnoreQueries);
    auto* sphere = trigger->AddComponent<Engine::SphereCollider>();
    // Slightly wider than the capsule, so it meets a table 0.05 before the body would. Its height
    // of 0.5 lies within the table's box, which spans y from 0 to 0.8.
    sphere->SetRadius(0.3f);
    sphere->SetTrigger(true);

    Engine::GameObject* areaObject = Node("DragStartArea", t, {0, 0.02f, 0});
    auto* circle =
        SpritePart("Circle", areaObject->GetTransform(), SpriteLibrary::Get("Waiters/Circle"), {0, 0, 0}, 1);
    circle->GetTransform()->SetLocalEulerAngles(Flat);
    // Pressed through the pointer only: a trigger on a body of its own, so that it neither pushes
    // nor counts as the waiter when it touches something.
    auto* areaBox = areaObject->AddComponent<Engine::BoxCollider>();
    // A thin plate from y = 0 to 0.04, below the lower end of the capsule at 0.1.
    areaBox->SetSize({0.9f, 0.04f, 0.9f});
    areaBox->SetTrigger(true);
    areaObject->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
    auto* area = areaObject->AddComponent<WaiterDragStartArea>();
    area->_circleSprite = circle;

    auto* waiter = go->AddComponent<Waiter>();
    waiter->_type = type;
    waiter->_rigidbody = body;
    waiter->_moveSpeed = Design::MoveSpeed;
    waiter->_animator = animator;
    waiter->_waiterDragStartArea = area;
    return waiter;
}

WaiterTable* BuildTable(Engine::Transform* parent, WaiterType type, Vector2 at) {
    Engine::GameObject* go = Node("Table", parent, {at.x, 0, at.y});
    Engine::Transform* t = go->GetTransform();
    MeshPart("Leg", t, Shapes::Cylinder(0.06f, 0.7f, 12, Wood), {0, 0.35f, 0});
    MeshPart("Top", t, Shapes::Cylinder(0.45f, 0.05f, 28, TableWhite), {0, 0.72f, 0});
    for (int i = 0; i < 2; ++i)
        MeshPart("Chair" + std::to_string(i + 1), t, Shapes::RoundedBox({0.26f, 0.4f, 0.3f}, 0.05f, 2, Wood),
                 {i == 0 ? -0.55f : 0.55f, 0.2f, 0});
    // The top's surface is at 0.72 + 0.025 = 0.745; the sprite lies 0.01 above it so that the two
    // do not share a plane.
    auto* top = SpritePart("TableTop", t, SpriteLibrary::Get("Waiters/TableTop"), {0, 0.755f, 0}, 2);
    top->GetTransform()->SetLocalEulerAngles(Flat);
    auto* box = go->AddComponent<Engine::BoxCollider>();
    box->SetSize({1.0f, 0.8f, 1.0f});
    box->SetCenter({0, 0.4f, 0});
    // As a trigger the table lets the waiter walk in and be reported, where a solid box would stop
    // it.
    box->SetTrigger(true);
    auto* table = go->AddComponent<WaiterTable>();
    table->_type = type;
    table->_tableTop = top;
    return table;
}

// The index only serves the object's name and counts from 1.
void BuildPlant(Engine::Transform* parent, Vector2 at, int index) {
    Engine::GameObject* go = Node("Plant" + std::to_string(index), parent, {at.x, 0, at.y});
    Engine::Transform* t = go->GetTransform();
    MeshPart("Pot", t,
             Shapes::Lathe({{0, 0}, {0.22f, 0}, {0.3f, 0.45f}, {0.26f, 0.45f}, {0, 0.42f}}, 20, Pot));
    MeshPart("Leaves", t, Shapes::Sphere(0.32f, 16, 8, Leaves), {0, 0.7f, 0});
    MeshPart("Leaves2", t, Shapes::Sphere(0.2f, 12, 6, {0.35f, 0.72f, 0.36f, 1}), {0.12f, 0.9f, 0.08f});
    // Solid, unlike the table's box, so that a waiter collides with it. Its 0.6 width matches the
    // pot's widest radius of 0.3.
    auto* box = go->AddComponent<Engine::BoxCollider>();
    box->SetSize({0.6f, 1.0f, 0.6f});
    box->SetCenter({0, 0.5f, 0});
    // The collision handler of Waiter looks for this component; without it, bumping into the plant
    // would be ignored.
    go->AddComponent<WaiterObstacle>();
}

Obstacle* BuildWetFloor(Engine::Transform* parent, Vector2 at, Vector2 size) {
    Engine::GameObject* go = Node("WetFloor", parent, {at.x, 0, at.y});
    // The flat layers are stacked by height: the floor at 0, these stripes at 0.015, the waiters'
    // circles at 0.02 and the route at 0.03.
    auto* sprite =
        SpritePart("Stripes", go->GetTransform(), SpriteLibrary::Get("Waiters/WetFloor"), {0, 0.015f, 0}, 0);
    sprite->GetTransform()->SetLocalEulerAngles(Flat);
    // The sprite is laid down by a turn about x, so its local y runs along the floor's z and takes
    // size.y.
    sprite->GetTransform()->SetLocalScale({size.x, size.y, 1});
    auto* box = go->AddComponent<Engine::BoxCollider>();
    box->SetSize({size.x, 0.3f, size.y});
    // A trigger, so the patch does not block a waiter's body.
    box->SetTrigger(true);
    return go->AddComponent<Obstacle>();
}

// Everything is placed directly under the root, where the level's children are searched for
// obstacles.
Engine::GameObject* BuildLevel(Engine::Transform* parent, const LevelLayout& layout) {
    Engine::GameObject* root = Node("Level", parent);
    Engine::Transform* r = root->GetTransform();
    auto* level = root->AddComponent<WaiterLevelInstance>();
    for (const auto& place : layout.tables) level->_tables.push_back(BuildTable(r, place.type, place.at));
    for (const auto& place : layout.waiters) level->_waiters.push_back(BuildWaiter(r, place.type, place.at));
    for (std::size_t i = 0; i < layout.plants.size(); ++i)
        BuildPlant(r, layout.plants[i], static_cast<int>(i + 1));
    // Without a wet patch _obstacle is not set, so code that reads it has to allow for null.
    if (layout.hasWetFloor) level->_obstacle = BuildWetFloor(r, layout.wetFloorAt, layout.wetFloorSize);
    // The texture and the two colours are only stored here; WaitersSceneManager::Load puts them on
    // the room's materials.
    level->WallpaperTexture = FloorTexture();
    level->WallTopColor = layout.wallTop;
    level->WallLineColor = layout.wallLine;
    return root;
}

Engine::GameObject* BuildWaiterLine(Engine::Transform* parent) {
    Engine::GameObject* go = Node("WaiterLine", parent);
    // Summary points are (x, z, y) offsets: this frame turns them back into the floor's (x, y, z).
    Engine::GameObject* frame = Node("Route", go->GetTransform(), {0, 0.03f, 0});
    // A floor point with x = 1, z = 2 and height 0 is stored as (1, 2, 0). The scale makes it (1,
    // -2, 0) and the turn of -90 degrees about x gives (1, 0, 2).
    frame->GetTransform()->SetLocalEulerAngles({-90, 0, 0});
    frame->GetTransform()->SetLocalScale({1, -1, 1});
    auto* line = frame->AddComponent<Engine::LineRenderer>();
    // The points are offsets within the frame; read as world positions they would miss its turn
    // and scale.
    line->SetUseWorldSpace(false);
    line->SetStartWidth(Design::LineWidth);
    line->SetEndWidth(Design::LineWidth);
    // It blends and writes no depth: in the opaque queue the floor, drawn after it, would cover it.
    auto lineMaterial = Engine::Material::Create(Engine::ShaderName::Line);
    lineMaterial->SetRenderQueue(3000);
    line->SetSharedMaterial(lineMaterial);
    auto* filter = frame->AddComponent<Engine::MeshFilter>();
    auto ribbonMaterial = Engine::Material::Create(Engine::ShaderName::VertexColor);
    // In the same queue as the line, so the ribbon too is drawn after the opaque floor.
    ribbonMaterial->SetRenderQueue(3000);
    frame->AddComponent<Engine::MeshRenderer>(ribbonMaterial);
    auto* ribbon = frame->AddComponent<CustomLineRenderer>();
    ribbon->_width = Design::RibbonWidth;
    ribbon->_meshFilter = filter;

    Engine::GameObject* fxObject = Node("Sparkles", go->GetTransform());
    auto* fx = fxObject->AddComponent<Engine::ParticleSystem>();
    auto& main = fx->Main();
    main.playOnEnable = false;
    // Particles stay where they were emitted while the emitter moves on.
    main.simulationSpace = Engine::ParticleSimulationSpace::World;
    main.startLifetime = Engine::MinMaxCurve(0.4f);
    main.startSpeed = Engine::MinMaxCurve(0.4f);
    main.startSize = Engine::MinMaxCurve(0.08f);
    fx->Emission().rateOverTime = Engine::MinMaxCurve(30.0f);
    fx->Shape().radius = 0.05f;

    auto* route = go->AddComponent<WaiterLine>();
    route->_particle = fx;
    route->_lineRenderer = line;
    route->_customLineRenderer = ribbon;
    return go;
}

void RegisterContent() {
    // The route line's template serves as the mark that the content is in place, so a repeated
    // call registers nothing twice.
    if (Engine::Resources::HasTemplate(WaiterLineTemplate)) return;
    PaintSprites();
    Engine::Resources::RegisterTemplate(WaiterLineTemplate, &BuildWaiterLine);
    // Ties the component's type to the template, so the recycler can find the template by type.
    Vorlane::UI::Recycler::RegisterTemplate(typeid(WaiterLine), WaiterLineTemplate);
    // The templates keep a reference to their layout. That holds because Levels returns a static
    // list, which must not be rebuilt or resized afterwards.
    for (const LevelLayout& layout : Levels())
        Engine::Resources::RegisterTemplate(
            layout.path, [&layout](Engine::Transform* parent) { return BuildLevel(parent, layout); });
}

}  // namespace

// Every colour in a level appears once among the waiters and once among the tables; a waiter
// without a table of its type would have no route to plan.
const std::vector<LevelLayout>& Levels() {
    using T = WaiterType;
    static const std::vector<LevelLayout> levels{
        {"Waiters/Levels/TwoLanes",
         {{T::Blue, {-1.2f, -3.6f}}, {T::Red, {1.2f, -3.6f}}},
         {{T::Blue, {-1.2f, 3.3f}}, {T::Red, {1.2f, 3.3f}}},
         {{-1.5f, 0.0f}, {1.5f, 0.6f}},
         false,
         {},
         {},
         {0.95f, 0.8f, 0.6f, 1},
         {0.6f, 0.4f, 0.25f, 1}},
        {"Waiters/Levels/WetFloor",
         {{T::Blue, {-1.4f, -3.6f}}, {T::Green, {0.0f, -3.6f}}, {T::Red, {1.4f, -3.6f}}},
         {{T::Blue, {-1.35f, 3.3f}}, {T::Green, {0.0f, 3.6f}}, {T::Red, {1.35f, 3.3f}}},
         {{-0.9f, 1.8f}, {0.9f, -1.6f}},
         true,
         {0.0f, 0.0f},
         {0.8f, 1.0f},
         {0.85f, 0.9f, 0.95f, 1},
         {0.3f, 0.45f, 0.6f, 1}},
        {"Waiters/Levels/FullHouse",
         {{T::Blue, {-1.5f, -3.8f}},
          {T::Red, {-0.5f, -3.8f}},
          {T::Green, {0.5f, -3.8f}},
          {T::Purple, {1.5f, -3.8f}}},
         {{T::Blue, {-1.5f, 3.6f}},
          {T::Red, {-0.6f, 2.3f}},
          {T::Green, {0.6f, 2.3f}},
          {T::Purple, {1.5f, 3.6f}}},
         {{0.0f, 0.0f}},
         true,
         {0.0f, 3.6f},
         {0.6f, 0.6f},
         {0.95f, 0.85f, 0.85f, 1},
         {0.55f, 0.3f, 0.35f, 1}},
    };
    return levels;
}

// Makes the room without a level. Its materials get their final look from the level when the
// controller loads one.
WaitersSceneManager* BuildScene() {
    Engine::GameObject* root = Engine::GameObject::Create("Waiters");
    Engine::Transform* r = root->GetTransform();

    // Straight down on the floor; the top of the screen is +z.
    auto* camera = Minigames::ModeCamera(r, {0, Design::CameraHeight, Design::CameraZ}, 90, Background);
    auto* uiCamera = Minigames::PointerCamera(camera);
    uiCamera->AssignRaycastLayerMask(Engine::Layers::DefaultQueryMask);

    auto wallpaper = Engine::Material::Create(Engine::ShaderName::UnlitTexture);
    wallpaper->SetName("Waiters-Floor");
    // White leaves the colours of the level's texture unchanged.
    wallpaper->SetColor(Color::White());
    auto wallTop = Engine::Material::Create(Engine::ShaderName::Unlit);
    wallTop->SetName("Waiters-WallTop");
    auto wallLine = Engine::Material::Create(Engine::ShaderName::Unlit);
    wallLine->SetName("Waiters-WallLine");

    // The box is 0.1 thick and centred at -0.05, which puts its top at y = 0, where waiters,
    // tables and plants stand.
    auto* floor =
        MeshPart("Floor", r, Shapes::Box({Design::FloorWidth, 0.1f, Design::FloorDepth}), {0, -0.05f, 0});
    floor->SetSharedMaterial(wallpaper);
    auto* floorBox = floor->GetGameObject()->AddComponent<Engine::BoxCollider>();
    floorBox->SetSize({Design::FloorWidth, 0.1f, Design::FloorDepth});
    floor->GetGameObject()->AddComponent<WaiterGround>();
    // The walls around the floor, seen from above as a coloured rim with a line; they reach past
    // the view's sides and top on any window, so the room fills the screen.
    constexpr float WallWidth = 3.0f, WallDepth = Design::FloorDepth + 4.0f;
    for (float side : {-1.0f, 1.0f}) {
        // Half the floor plus half the wall puts the wall's inner face on the floor's edge: for a
        // floor 4 wide the centre is at 3.5 and the wall runs from 2 to 5.
        float x = side * (Design::FloorWidth * 0.5f + WallWidth * 0.5f);
        // Together with the 0.12 taken off below, the line's centre is 0.03 outside the floor's
        // edge. Being 0.06 wide, it begins exactly at the wall's inner face.
        float rim = side * (Design::FloorWidth * 0.5f + 0.15f);
        // Centred at z = 2 and 4 longer than the floor, the wall starts level with the floor's
        // near edge and runs 4 past the far one.
        MeshPart(side < 0 ? "WallLeft" : "WallRight", r, Shapes::Box({WallWidth, 1.2f, WallDepth}),
                 {x, 0.6f, 2.0f})
            ->SetSharedMaterial(wallTop);
        MeshPart(side < 0 ? "LineLeft" : "LineRight", r, Shapes::Box({0.06f, 0.02f, Design::FloorDepth}),
                 {rim - side * 0.12f, 1.21f, 0})
            ->SetSharedMaterial(wallLine);
    }
    // Spans the floor and both side walls. Its near face is 1.5 - 1.35 = 0.15 inside the floor's
    // far edge, so no gap shows there.
    MeshPart("WallTop", r, Shapes::Box({Design::FloorWidth + 2 * WallWidth, 1.2f, 3.0f}),
             {0, 0.6f, Design::FloorDepth * 0.5f + 1.35f})
        ->SetSharedMaterial(wallTop);

    Engine::GameObject* managerObject = Node("GameManager", r);
    auto* manager = managerObject->AddComponent<WaitersGameManager>();
    manager->_rayCastCamera = camera;

    auto* controller = root->AddComponent<WaitersSceneManager>();
    controller->_gameManager = manager;
    // These are the same material objects the room's meshes use, so a colour set by the controller
    // shows without touching the meshes.
    controller->_wallpaperMaterial = wallpaper;
    controller->_wallTopMaterial = wallTop;
    controller->_wallLineMaterial = wallLine;
    return controller;
}

// The mode's id has to be the one that WaitersSceneManager passes to its base class.
Minigames::ModeRegistration Registration() {
    return Minigames::MakeRegistration<DefaultGameModeConfig>(Tablewise::GameModes::Waiters, RegisterContent, BuildScene);
}

}  // namespace Tablewise::Waiters
