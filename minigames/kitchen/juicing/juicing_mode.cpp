/*
 * Builds the juicing mode's content and scene in code: sprites, vegetable templates, the juicer
 * with its glass, the buttons, the progress bars and the camera. RegisterContent files the sprites
 * and templates; BuildScene assembles the scene and hands its parts to the GameController. The
 * sprites have to be filed first, because buttons and bars fetch theirs from the library while
 * they are built. Vegetables are not part of the scene: each is made from its Look when its
 * template is instantiated. Vegetables, juice and overflow are meshes cut at a height read from a
 * material, so changing that value is what makes them shrink or rise.
 */
#include "minigames/kitchen/juicing/juicing_mode.h"

#include <cmath>
#include <functional>

#include "minigames/common/mesh_cut.h"
#include "minigames/common/mode_prelude.h"
#include "minigames/kitchen/juicing/controls.h"
#include "minigames/kitchen/juicing/effects.h"
#include "minigames/kitchen/juicing/game_controller.h"
#include "minigames/kitchen/juicing/glass.h"
#include "minigames/kitchen/juicing/juice_item.h"
#include "minigames/kitchen/juicing/juicing_controller.h"
#include "shell/config/game_mode_configs.h"
#include "shell/widgets/progress_bars.h"

namespace Tablewise::Juicing {

using namespace Minigames::Prelude;

namespace {

constexpr Color Background{0.99f, 0.93f, 0.82f, 1};
constexpr Color Machine{0.18f, 0.62f, 0.60f, 1};
constexpr Color MachineDark{0.12f, 0.40f, 0.40f, 1};
constexpr Color Steel{0.78f, 0.80f, 0.84f, 1};
constexpr Color Counter{0.96f, 0.88f, 0.74f, 1};
constexpr Color Leaf{0.25f, 0.68f, 0.22f, 1};
constexpr Color Ink{0.25f, 0.2f, 0.2f, 1};

// Sizes here are in scene units; the sprite painters divide their canvas pixels by them to get
// pixels per unit.
constexpr float IconSize = 0.11f;
constexpr float BarHeight = 0.5f;
constexpr float BarWidth = 0.045f;
// The cap sits under a mount scaled so that the bar's fixed jump offset reads as a small hop.
constexpr float CapMountScale = 0.15f;
// The width seen on screen after the mount's scale, not the size of the sprite itself.
constexpr float CapSize = 0.07f;

// Become the vegetable's BlendingColor1, BlendingColor2 and EmissionColor, in that order; the
// first two also make its juice gradient.
struct Juice {
    Color body, second, top;
};

// ---- Sprites ------------------------------------------------------------------------------------

void PaintSprites() {
    auto icon = [](const char* path, std::function<void(SpriteCanvas&)> paint) {
        // The painter is captured by value, because the registered closure may run after this
        // function and its lambdas are gone.
        SpriteLibrary::Register(path, [paint] {
            SpriteCanvas canvas(128, 128);
            paint(canvas);
            // 128 pixels at 128 / 0.11, about 1164 pixels per unit, come out exactly IconSize
            // wide. A canvas of another size would need the same number in both places.
            return canvas.ToSprite(128.0f / IconSize);
        });
    };
    // Shared by both carrot icons, which differ only in the body colour. Canvas y grows upwards:
    // the leaves end near 120 and the tip is at 8.
    auto carrot = [](SpriteCanvas& c, Color body) {
        c.Line({64, 88}, {46, 120}, 9, Leaf)
            .Line({64, 88}, {64, 124}, 9, Leaf)
            .Line({64, 88}, {82, 120}, 9, Leaf);
        // Painted after the leaves, so that its upper edge at y = 92 covers their lower ends at
        // 88.
        c.Polygon({{40, 92}, {88, 92}, {66, 8}, {62, 8}}, body);
        c.Line({52, 70}, {62, 70}, 3, {1, 1, 1, 0.5f}).Line({66, 48}, {74, 48}, 3, {1, 1, 1, 0.5f});
    };
    icon("Juicing/Icons/Carrot", [carrot](SpriteCanvas& c) { carrot(c, {0.98f, 0.50f, 0.10f, 1}); });
    icon("Juicing/Icons/CarrotYellow", [carrot](SpriteCanvas& c) { carrot(c, {0.98f, 0.80f, 0.18f, 1}); });
    icon("Juicing/Icons/Cucumber", [](SpriteCanvas& c) {
        c.RoundedRect({40, 8}, {88, 118}, 24, {0.16f, 0.50f, 0.18f, 1});
        for (int y : {30, 55, 80, 100}) c.Circle({56, static_cast<float>(y)}, 4, {0.6f, 0.85f, 0.45f, 1});
        for (int y : {42, 68, 92}) c.Circle({74, static_cast<float>(y)}, 4, {0.6f, 0.85f, 0.45f, 1});
    });
    icon("Juicing/Icons/Beet", [](SpriteCanvas& c) {
        c.Line({64, 80}, {44, 122}, 7, {0.55f, 0.1f, 0.3f, 1})
            .Line({64, 80}, {84, 122}, 7, {0.55f, 0.1f, 0.3f, 1});
        c.Circle({42, 116}, 12, Leaf).Circle({86, 116}, 12, Leaf);
        c.Line({64, 30}, {64, 6}, 5, {0.55f, 0.05f, 0.25f, 1});
        c.Circle({64, 58}, 36, {0.55f, 0.05f, 0.25f, 1}).Circle({52, 68}, 9, {0.8f, 0.3f, 0.5f, 1});
    });
    icon("Juicing/Icons/Corn", [](SpriteCanvas& c) {
        c.RoundedRect({42, 14}, {86, 118}, 22, {0.98f, 0.84f, 0.25f, 1});
        // Rows at y = 24, 36 and so on up to 108, eight in all, with three kernels each.
        for (int y = 24; y < 112; y += 12)
            for (int x : {52, 64, 76})
                c.Circle({static_cast<float>(x), static_cast<float>(y)}, 4, {0.9f, 0.65f, 0.1f, 1});
        // The husk comes last, so it lies over the outer kernels.
        c.Polygon({{30, 8}, {46, 8}, {50, 90}}, Leaf).Polygon({{98, 8}, {82, 8}, {78, 90}}, Leaf);
    });
    icon("Juicing/Icons/Celery", [](SpriteCanvas& c) {
        for (int x : {44, 64, 84}) {
            c.Line({static_cast<float>(x), 10}, {static_cast<float>(x), 96}, 12, {0.62f, 0.86f, 0.42f, 1});
            c.Circle({static_cast<float>(x), 104}, 13, Leaf);
        }
    });
    SpriteLibrary::Register("Juicing/Bar/Track", [] {
        SpriteCanvas c(16, 64);
        c.RoundedRect({1, 1}, {15, 63}, 7, {0.35f, 0.32f, 0.30f, 0.35f});
        // The pivot at the bottom centre lets the bar grow upwards from its foot. The 8-pixel
        // borders keep the rounded ends in shape when the sliced sprite is stretched. The width
        // comes to 1.3 times the fill's, which leaves a rim round it.
        return c.ToSprite(16.0f / (BarWidth * 1.3f), {0.5f, 0.0f}, {0, 8, 0, 8});
    });
    SpriteLibrary::Register("Juicing/Bar/Fill", [] {
        SpriteCanvas c(16, 64);
        // Plain white, so that a tint laid over the sprite shows as it is.
        c.RoundedRect({1, 1}, {15, 63}, 7, {1, 1, 1, 1});
        return c.ToSprite(16.0f / BarWidth, {0.5f, 0.0f}, {0, 8, 0, 8});
    });
    SpriteLibrary::Register("Juicing/Bar/Cap", [] {
        SpriteCanvas c(64, 64);
        c.Circle({32, 32}, 30, {1, 1, 1, 1}).Ring({32, 32}, 30, 5, Ink);
        // The sprite is made 0.07 / 0.15, about 0.47 units wide, and the mount's scale of 0.15
        // brings it back to CapSize.
        return c.ToSprite(64.0f / (CapSize / CapMountScale));
    });
}

// ---- Meshes -------------------------------------------------------------------------------------

// Vertex colours from the vertex position, over the mesh's own colour.
std::shared_ptr<Engine::Mesh> Paint(std::shared_ptr<Engine::Mesh> mesh,
                                    const std::function<Color(Vector3)>& paint) {
    // Changes the given mesh in place and returns the same pointer, so callers may ignore the
    // result. The colour list is built in vertex order, one entry per vertex, as SetColors needs.
    std::vector<Color> colors;
    for (const Vector3& v : mesh->Vertices()) colors.push_back(paint(v));
    mesh->SetColors(std::move(colors));
    return mesh;
}

// Shapes of the vegetables stand on their lowest point at y = 0 (the end that meets the knife).
std::shared_ptr<Engine::Mesh> Standing(std::shared_ptr<Engine::Mesh> mesh) {
    std::vector<Vector3> vertices = mesh->Vertices();
    // Starts at infinity so that the first vertex always replaces it. A mesh spanning -0.13 to
    // 0.13 is moved to span 0 to 0.26.
    float low = INFINITY;
    for (const Vector3& v : vertices) low = std::min(low, v.y);
    for (Vector3& v : vertices) v.y -= low;
    mesh->SetVertices(std::move(vertices));
    // The vertices have moved, so the bounds from before no longer fit the mesh.
    mesh->RecalculateBounds();
    return mesh;
}

// Needs at least one vertex: with none the result is minus infinity, which BuildVegetable would
// pass on as a fill limit.
float Height(const Engine::Mesh& mesh) {
    float low = INFINITY, high = -INFINITY;
    for (const Vector3& v : mesh.Vertices()) {
        low = std::min(low, v.y);
        high = std::max(high, v.y);
    }
    return high - low;
}

Engine::Gradient TwoColours(Color a, Color b) {
    // The second list holds the alpha keys, 1 at both ends, so the gradient is opaque throughout.
    return Engine::Gradient({{a, 0.0f}, {b, 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}});
}

// ---- Vegetables ---------------------------------------------------------------------------------

struct Part {
    std::shared_ptr<Engine::Mesh> mesh;
    // Offset from the vegetable's root, whose y = 0 is the end that meets the knife.
    Vector3 at;
};

// Everything that sets one vegetable apart from another. Look fills it by position, so the order
// of the fields must match the lists there.
struct VegetableLook {
    JuiceItemType type;
    const char* name;
    std::shared_ptr<Engine::Mesh> body;
    // Goes to the item's _shaderColor and is also the end colour of the pulp gradient.
    Color shaderColor;
    Juice juice;
    Color pulp;
    std::vector<Part> parts;
};

// The cut of a vegetable part, from the vegetable material's "_BottomPoint" (a height in the space
// the vegetable moves in) turned into the part's own y.
void CutWithVegetable(Engine::MeshRenderer* renderer, JuiceItem* item) {
    Minigames::CutAtLevel(
        renderer->GetGameObject(), [item] { return item->GetTransform()->Parent(); },
        [item] {
            Engine::Material* material = item->Material();
            // Minus infinity together with Keep::Above cuts nothing away, so a part stays whole as
            // long as the item has no material.
            return material ? material->GetVector(JuiceItem::BottomPointId()).y : -INFINITY;
        },
        Minigames::MeshCut::Keep::Above);
}

Engine::GameObject* BuildVegetable(Engine::Transform* parent, const VegetableLook& look) {
    Engine::GameObject* go = Node(look.name, parent);
    auto* item = go->AddComponent<JuiceItem>();
    // Only the body is measured; leaves and stems add nothing to the length that is ground.
    float length = Height(*look.body);
    auto* body = MeshPart("Body", go->GetTransform(), look.body);
    item->Type = look.type;
    item->Mesh = body;
    item->InitPositionY = Design::WaitingY;
    item->MaxFillPointY = 0;
    // The fill range runs from 0 down by the body's own height: a carrot 0.25 high gets 0 to
    // -0.25. Taking it from the mesh keeps the range right when a shape is changed.
    item->MinFillPointY = -length;
    item->HideTime = Design::HideTime;
    item->DistanceKnife = Design::DistanceKnife;
    item->MinValue = 0;
    item->_shaderColor = look.shaderColor;
    item->BlendingColor1 = look.juice.body;
    item->BlendingColor2 = look.juice.second;
    item->EmissionColor = look.juice.top;
    item->FruitGradient = TwoColours(look.pulp, look.shaderColor);
    item->JuiceGradient = TwoColours(look.juice.body, look.juice.second);
    // Body and parts all take their cut from the same item, so leaves and stems disappear at the
    // same height as the body beside them.
    CutWithVegetable(body, item);
    int n = 0;
    for (const Part& p : look.parts)
        CutWithVegetable(MeshPart("Part" + std::to_string(++n), go->GetTransform(), p.mesh, p.at), item);
    return go;
}

std::vector<Part> CarrotLeaves(float top) {
    std::vector<Part> parts;
    // The middle leaf is longer than the outer two, 0.10 against 0.08. All are sunk 0.005 below
    // the top so that no gap shows.
    for (float x : {-0.016f, 0.0f, 0.016f})
        parts.push_back(
            {Standing(Shapes::Cone(0.011f, x == 0 ? 0.10f : 0.08f, 8, Leaf)), {x, top - 0.005f, 0}});
    return parts;
}

std::shared_ptr<Engine::Mesh> CarrotBody() {
    // Profile points are radius and height, from the tip at 0 to the top at 0.25. It already
    // stands on y = 0, so Standing is not needed. Look passes the same 0.25 to CarrotLeaves;
    // change both together.
    auto mesh = Shapes::Lathe(
        {{0, 0}, {0.018f, 0.03f}, {0.04f, 0.17f}, {0.046f, 0.23f}, {0.034f, 0.25f}, {0, 0.25f}}, 20);
    // Faint rings, as on a real root.
    return Paint(mesh, [](Vector3 v) {
        // The pattern repeats every 1 / 28 of a unit, and the first 12 percent of each repeat is
        // grey. Height 0 gives 0 and is grey; height 0.03 gives 0.84 and is white.
        float band = std::fmod(v.y * 28.0f, 1.0f);
        return band < 0.12f ? Color{0.85f, 0.85f, 0.85f, 1} : Color{1, 1, 1, 1};
    });
}

// Makes new meshes on each call, so painting or cutting one vegetable does not touch another of
// the same type.
VegetableLook Look(JuiceItemType type) {
    switch (type) {
        case JuiceItemType::Carrot:
            return {type,
                    "Carrot",
                    CarrotBody(),
                    {0.98f, 0.50f, 0.10f, 1},
                    {{0.98f, 0.52f, 0.08f, 1.0f}, {0.99f, 0.66f, 0.20f, 1.0f}, {1.0f, 0.78f, 0.40f, 1}},
                    {1.0f, 0.62f, 0.25f, 1},
                    CarrotLeaves(0.25f)};
        case JuiceItemType::CarrotYellow:
            return {type,
                    "CarrotYellow",
                    CarrotBody(),
                    {0.98f, 0.80f, 0.18f, 1},
                    {{0.98f, 0.82f, 0.16f, 1.0f}, {1.0f, 0.90f, 0.40f, 1.0f}, {1.0f, 0.95f, 0.65f, 1}},
                    {1.0f, 0.9f, 0.45f, 1},
                    CarrotLeaves(0.25f)};
        case JuiceItemType::Cucumber: {
            auto body = Standing(Shapes::Capsule(0.038f, 0.26f, 18, 5));
            // Light stripes round the dark skin.
            Paint(body, [](Vector3 v) {
                // atan2 gives -pi to pi, and fmod keeps the sign of its input, so 7 is added to
                // make the angle positive. A light stripe 0.25 radians wide then starts every 0.9:
                // angle 0 gives 7 mod 0.9 = 0.7, which is dark.
                float angle = std::atan2(v.z, v.x);
                return std::fmod(angle + 7.0f, 0.9f) < 0.25f ? Color{1, 1, 1, 1}
                                                             : Color{0.5f, 0.55f, 0.5f, 1};
            });
            return {
                type,
                "Cucumber",
                body,
                {0.40f, 0.85f, 0.38f, 1},
                {{0.50f, 0.80f, 0.30f, 1.0f}, {0.70f, 0.90f, 0.45f, 1.0f}, {0.85f, 0.97f, 0.65f, 1}},
                {0.72f, 0.9f, 0.55f, 1},
                {{Standing(Shapes::Cylinder(0.008f, 0.02f, 8, {0.35f, 0.45f, 0.2f, 1})), {0, 0.255f, 0}}}};
        }
        case JuiceItemType::Beet: {
            auto body = Shapes::Lathe({{0, 0},
                                       {0.006f, 0.03f},
                                       {0.04f, 0.06f},
                                       {0.066f, 0.11f},
                                       {0.06f, 0.16f},
                                       {0.03f, 0.185f},
                                       {0, 0.19f}},
                                      22);
            std::vector<Part> parts;
            for (float x : {-0.018f, 0.018f}) {
                parts.push_back(
                    {Standing(Shapes::Cylinder(0.006f, 0.07f, 8, {0.6f, 0.1f, 0.3f, 1})), {x, 0.18f, 0}});
                // The leaf starts at 0.24, just below the stem's end at 0.18 + 0.07 = 0.25, so the
                // two overlap. The factor 1.6 sets the leaves further apart than the stems, at
                // 0.029 instead of 0.018.
                parts.push_back({Standing(Shapes::Sphere(0.022f, 10, 6, Leaf)), {x * 1.6f, 0.24f, 0}});
            }
            return {type,
                    "Beet",
                    body,
                    {0.55f, 0.05f, 0.25f, 1},
                    {{0.60f, 0.05f, 0.25f, 1.0f}, {0.75f, 0.12f, 0.35f, 1.0f}, {0.90f, 0.35f, 0.55f, 1}},
                    {0.8f, 0.25f, 0.45f, 1},
                    parts};
        }
        case JuiceItemType::Corn: {
            auto body = Standing(Shapes::Capsule(0.036f, 0.25f, 16, 5));
            // Rows of kernels.
            Paint(body, [](Vector3 v) {
                float angle = std::atan2(v.z, v.x);
                // A vertex is in a groove when it falls in either pattern: rings every 1 / 70 of a
                // unit in height, or lines every 0.5 radians round the cob. The 7 keeps the angle
                // positive here too.
                bool groove = std::fmod(v.y * 70.0f, 1.0f) < 0.2f || std::fmod(angle + 7.0f, 0.5f) < 0.1f;
                return groove ? Color{0.8f, 0.7f, 0.5f, 1} : Color{1, 1, 1, 1};
            });
            std::vector<Part> parts;
            // The husk leaves stand at the foot of the cob, and the negative z puts them on the
            // camera's side of its axis.
            for (float x : {-0.03f, 0.03f})
                parts.push_back({Standing(Shapes::Cone(0.018f, 0.2f, 8, Leaf)), {x, 0.0f, -0.012f}});
            return {type,
                    "Corn",
                    body,
                    {0.98f, 0.84f, 0.25f, 1},
                    {{0.98f, 0.90f, 0.45f, 1.0f}, {1.0f, 0.95f, 0.65f, 1.0f}, {1.0f, 1.0f, 0.82f, 1}},
                    {1.0f, 0.92f, 0.5f, 1},
                    parts};
        }
        case JuiceItemType::Celery: {
            // One stalk as the body; two more and the leaves beside it.
            auto stalk = [] { return Standing(Shapes::Capsule(0.014f, 0.24f, 10, 3)); };
            // The two side stalks must stay first in this list, because the loop below paints
            // entries 0 and 1 only and the leaves are to keep their own green.
            std::vector<Part> parts{{stalk(), {-0.026f, 0.006f, 0.004f}},
                                    {stalk(), {0.026f, 0.01f, -0.004f}},
                                    {Standing(Shapes::Sphere(0.024f, 10, 6, Leaf)), {-0.026f, 0.23f, 0}},
                                    {Standing(Shapes::Sphere(0.026f, 10, 6, Leaf)), {0, 0.235f, 0}},
                                    {Standing(Shapes::Sphere(0.024f, 10, 6, Leaf)), {0.026f, 0.235f, 0}}};
            for (std::size_t i = 0; i < 2; ++i)
                Paint(parts[i].mesh, [](Vector3) { return Color{0.62f, 0.86f, 0.42f, 1}; });
            return {type,
                    "Celery",
                    stalk(),
                    {0.62f, 0.86f, 0.42f, 1},
                    {{0.55f, 0.82f, 0.35f, 1.0f}, {0.72f, 0.92f, 0.50f, 1.0f}, {0.88f, 1.0f, 0.70f, 1}},
                    {0.75f, 0.95f, 0.55f, 1},
                    parts};
        }
    }
    // Reached only by a value outside the enum, which is given the look of a carrot.
    return Look(JuiceItemType::Carrot);
}

// RegisterContent files templates for these types only. A new type needs an entry here as well as
// a case in Look, in JuiceItemTemplate and in ToString.
constexpr JuiceItemType AllTypes[] = {JuiceItemType::Carrot,       JuiceItemType::Cucumber,
                                      JuiceItemType::CarrotYellow, JuiceItemType::Beet,
                                      JuiceItemType::Corn,         JuiceItemType::Celery};

// ---- Particles ----------------------------------------------------------------------------------

Engine::ParticleSystem* Particles(const std::string& name, Engine::Transform* parent, Vector3 at,
                                  Vector3 euler) {
    Engine::GameObject* go = Node(name, parent, at);
    go->GetTransform()->SetLocalEulerAngles(euler);
    auto* fx = go->AddComponent<Engine::ParticleSystem>();
    auto& main = fx->Main();
    // Nothing is emitted when the scene appears; the controller starts the effects once grinding
    // begins.
    main.playOnEnable = false;
    // In world space, particles already in the air keep their own path while the shaking body
    // carries the emitter about.
    main.simulationSpace = Engine::ParticleSimulationSpace::World;
    main.maxParticles = 200;
    return fx;
}

void Spray(Engine::ParticleSystem* fx, float delay, float speed, float size, float rate, float lifetime,
           float angle) {
    auto& main = fx->Main();
    main.startDelay = Engine::MinMaxCurve(delay);
    // Speed and size vary between 60 and 100 percent of the given value: a speed of 0.5 gives 0.3
    // to 0.5.
    main.startSpeed = Engine::MinMaxCurve::Between(speed * 0.6f, speed);
    main.startSize = Engine::MinMaxCurve::Between(size * 0.6f, size);
    main.startLifetime = Engine::MinMaxCurve(lifetime);
    // A light pull that suits pulp. Systems that need the full pull set it again after calling
    // Spray, since this line overwrites any earlier value.
    main.gravityModifier = Engine::MinMaxCurve(0.25f);
    fx->Emission().rateOverTime = Engine::MinMaxCurve(rate);
    fx->Shape().shapeType = Engine::ParticleShapeType::Cone;
    fx->Shape().radius = 0.02f;
    fx->Shape().angle = angle;
}

FruitFx* BuildFruitFx(Engine::Transform* parent) {
    // Pulp thrown up and out of the chamber round the knife.
    auto* main = Particles("FruitFx", parent, {0, Design::KnifeY + 0.02f, 0}, {-90, 0, 0});
    Spray(main, 0.4f, 0.5f, 0.018f, 30, 0.45f, 55);
    // The two smaller systems are children of the main one and take over its upward turn, so they
    // need no rotation of their own.
    auto* fx1 = Particles("Bits", main->GetTransform(), {0, 0, 0}, {0, 0, 0});
    Spray(fx1, 0.35f, 0.35f, 0.01f, 40, 0.35f, 70);
    auto* fx2 = Particles("Mist", main->GetTransform(), {0, 0, 0}, {0, 0, 0});
    Spray(fx2, 1.0f, 0.15f, 0.03f, 10, 0.5f, 80);
    auto* fruit = main->GetGameObject()->AddComponent<FruitFx>();
    fruit->_fruitFx = main;
    fruit->_fx1 = fx1;
    fruit->_fx2 = fx2;
    return fruit;
}

JuiceFx* BuildJuiceFx(Engine::Transform* parent, float spoutY) {
    // Drops falling from the spout into the glass, stopped by the rising surface.
    auto* juice = Particles("JuiceFx", parent, {0, spoutY, 0}, {90, 0, 0});
    Spray(juice, 0.4f, 0.35f, 0.022f, 70, 1.2f, 3);
    // Has to follow Spray, which has just set the gravity to 0.25; falling drops need all of it.
    juice->Main().gravityModifier = Engine::MinMaxCurve(1.0f);
    auto* top = Particles("Splash", juice->GetTransform(), {0, 0, 0}, {0, 0, 0});
    Spray(top, 0.35f, 0.2f, 0.012f, 20, 0.4f, 20);
    auto* bottom = Particles("Drops", juice->GetTransform(), {0, 0, 0}, {0, 0, 0});
    Spray(bottom, 1.0f, 0.45f, 0.012f, 25, 1.0f, 6);
    bottom->Main().gravityModifier = Engine::MinMaxCurve(1.0f);
    for (auto* system : {juice, top, bottom}) {
        auto& collision = system->Collision();
        collision.enabled = true;
        collision.bounce = Engine::MinMaxCurve(0.1f);
        // A loss of 1 ends a drop at its first contact, so none goes on through the juice. The
        // surface it meets is the glass's BottomPlane, which the controller passes to SetPlane in
        // Init.
        collision.lifetimeLoss = Engine::MinMaxCurve(1.0f);
    }
    auto* fx = juice->GetGameObject()->AddComponent<JuiceFx>();
    fx->_juice = juice;
    fx->_topFx = top;
    fx->_bottomFx = bottom;
    return fx;
}

// ---- The juicer ---------------------------------------------------------------------------------

std::shared_ptr<Engine::Material> Transparent(const char* name, Color color, int queue) {
    // A new material on each call, so a change to one part's material leaves the others alone. The
    // queue number sets the drawing order among the clear parts: glass wall 3002, chamber 3003,
    // liquid 3005, pouring 3006.
    auto material = Engine::Material::Create("Engine/Lit");
    material->SetName(name);
    material->SetColor(color);
    material->SetRenderQueue(queue);
    return material;
}

Glass* BuildGlass(Engine::Transform* parent, float baseTop) {
    const float s = Design::GlassScale;
    // The glass's own units: inside bottom at -0.85 (empty), the full mark at 0.18, the rim at 0.3.
    Engine::GameObject* go = Node("Glass", parent, {0, baseTop + 0.95f * s, 0});
    Engine::Transform* t = go->GetTransform();
    t->SetLocalScale({s, s, s});
    auto* glass = go->AddComponent<Glass>();
    // The juice is drawn after the glass, so the glass's walls do not dull it.
    auto* wall = MeshPart(
        "Wall", t,
        Shapes::Lathe(
            {{0, -0.95f}, {0.38f, -0.95f}, {0.41f, 0.30f}, {0.37f, 0.30f}, {0.345f, -0.85f}, {0, -0.85f}}, 32,
            {0.85f, 0.95f, 1.0f, 0.14f}));
    wall->SetSharedMaterial(Transparent("Juicing-Glass", {1, 1, 1, 1}, 3002));

    auto* liquid =
        MeshPart("Liquid", t, Shapes::Lathe({{0, -0.85f}, {0.34f, -0.85f}, {0.362f, 0.26f}, {0, 0.26f}}, 32));
    // Starts with alpha 0, so the liquid stays unseen until its material is given another colour.
    liquid->SetSharedMaterial(Transparent("Juicing-Liquid", {1, 1, 1, 0}, 3005));
    auto* liquidCut = liquid->GetGameObject()->AddComponent<Minigames::MeshCut>();
    liquidCut->_keep = Minigames::MeshCut::Keep::Below;
    // Asked of the liquid's own material, so it follows every change of the value. In the units of
    // this mesh, -0.85 leaves nothing below the cut and 0.26 leaves the whole body of juice.
    liquidCut->_level = [liquid] { return liquid->GetMaterial()->GetVector(Glass::TopPoint()).y; };

    // The overflow is a thin shell just outside the wall, from the glass's foot to slightly above
    // the rim at 0.30.
    constexpr float PourTop = 0.31f, PourBottom = -0.95f;
    auto* pouring =
        MeshPart("Pouring", t,
                 Shapes::Lathe(
                     {{0.418f, PourBottom}, {0.428f, PourTop}, {0.412f, PourTop}, {0.402f, PourBottom}}, 32));
    pouring->SetSharedMaterial(Transparent("Juicing-Pouring", {1, 1, 1, 0}, 3006));
    auto* pourCut = pouring->GetGameObject()->AddComponent<Minigames::MeshCut>();
    pourCut->_keep = Minigames::MeshCut::Keep::Above;
    pourCut->_level = [pouring] {
        float mask = pouring->GetMaterial()->GetFloat(Glass::BottomMask());
        // A mask of 1 puts the cut at 0.31 and hides the shell, 0 puts it at -0.95 and shows it
        // all, and 0.5 gives -0.32. Since the part above the cut is kept, a falling mask makes the
        // juice run down from the rim.
        return PourBottom + mask * (PourTop - PourBottom);
    };

    // The plane's parent turns the glass's height into z, the axis the plane rises along; the plane
    // itself faces up again, as particle planes must.
    Engine::GameObject* axis = Node("PlaneAxis", t);
    axis->GetTransform()->SetLocalEulerAngles({-90, 0, 0});
    Engine::GameObject* plane = Node("BottomPlane", axis->GetTransform());
    plane->GetTransform()->SetLocalEulerAngles({90, 0, 0});

    // A child of the juicer rather than of the glass, so the glass's scale does not apply. It lies
    // 0.01 above the counter, whose top is at 0.
    auto* puddles = Particles("Puddles", parent, {0, 0.01f, 0}, {0, 0, 0});
    auto& main = puddles->Main();
    main.startLifetime = Engine::MinMaxCurve(1.6f);
    main.startSpeed = Engine::MinMaxCurve::Between(0.08f, 0.2f);
    main.startSize = Engine::MinMaxCurve::Between(0.03f, 0.06f);
    // 40 a second living 1.6 seconds make about 64 at a time, well below the limit of 200 set in
    // Particles.
    puddles->Emission().rateOverTime = Engine::MinMaxCurve(40);
    puddles->Shape().shapeType = Engine::ParticleShapeType::Circle;
    puddles->Shape().radius = 0.15f;

    glass->_segment = liquid;
    glass->_pouring = pouring;
    glass->_fxPuddles = puddles;
    glass->BottomPlane = plane->GetTransform();
    return glass;
}

JuicingController* BuildJuicer(Engine::Transform* parent) {
    Engine::GameObject* go = Node("Juicer", parent, {0, 0, 0.1f});
    Engine::Transform* j = go->GetTransform();
    auto* controller = go->AddComponent<JuicingController>();

    // This node is what shakes. Knife, chamber, vegetables and both effects hang under it and move
    // along, while the glass is a child of the juicer itself and stays still.
    Engine::GameObject* bodyObject = Node("Body", j);
    Engine::Transform* b = bodyObject->GetTransform();
    // Shared by the base, the button on its front and the glass standing on it, so that all three
    // follow one change of height.
    constexpr float BaseTop = 0.11f;
    MeshPart("Base", b, Shapes::RoundedBox({0.46f, BaseTop, 0.36f}, 0.03f, 3, Machine),
             {0, BaseTop / 2, 0.02f});
    MeshPart("Button", b, Shapes::Cylinder(0.02f, 0.02f, 12, {0.95f, 0.35f, 0.3f, 1}),
             {0.15f, BaseTop / 2, -0.165f}, {90, 0, 0});
    MeshPart("Column", b, Shapes::RoundedBox({0.13f, 0.95f, 0.1f}, 0.03f, 3, Machine), {0, 0.52f, 0.2f});
    // Arm, chamber, collar, spout and juice effect are all placed from this height, and so follow
    // the knife when Design::KnifeY changes.
    constexpr float ChamberBottom = Design::KnifeY - 0.05f;
    MeshPart("Arm", b, Shapes::RoundedBox({0.12f, 0.07f, 0.22f}, 0.02f, 3, MachineDark),
             {0, ChamberBottom + 0.01f, 0.1f});
    // The clear chamber round the knife, with its collar and the spout under it.
    auto* chamber = MeshPart(
        "Chamber", b,
        Shapes::Lathe(
            {{0.05f, 0}, {0.15f, 0.06f}, {0.16f, 0.16f}, {0.148f, 0.16f}, {0.138f, 0.065f}, {0.045f, 0.012f}},
            28, {0.85f, 0.95f, 1.0f, 0.1f}),
        {0, ChamberBottom, 0});
    chamber->SetSharedMaterial(Transparent("Juicing-Chamber", {1, 1, 1, 1}, 3003));
    MeshPart("Collar", b, Shapes::Torus(0.155f, 0.012f, 28, 8, MachineDark), {0, ChamberBottom + 0.16f, 0});
    MeshPart("Spout", b, Shapes::Cylinder(0.03f, 0.06f, 16, Steel), {0, ChamberBottom - 0.02f, 0});
    Engine::GameObject* knifeAxis = Node("KnifeAxis", b, {0, Design::KnifeY - 0.01f, 0});
    // Tilts the knife's z axis upright, so the controller can spin it flat by changing z alone.
    // The tilt sits on a node of its own to keep it out of the spinning angles.
    knifeAxis->GetTransform()->SetLocalEulerAngles({-90, 0, 0});
    Engine::GameObject* knife = Node("Knife", knifeAxis->GetTransform());
    MeshPart("Blade1", knife->GetTransform(), Shapes::Box({0.24f, 0.028f, 0.006f}, Steel));
    MeshPart("Blade2", knife->GetTransform(), Shapes::Box({0.028f, 0.24f, 0.006f}, Steel));
    MeshPart("Hub", knife->GetTransform(), Shapes::Sphere(0.022f, 12, 6, MachineDark));
    // The controller puts the vegetables under this node, so a vegetable at local y = 0 has its
    // lower end at knife height.
    Engine::GameObject* filling = Node("FillingParent", b, {0, Design::KnifeY, 0});

    controller->_glass = BuildGlass(j, BaseTop);
    controller->_juicer = b;
    controller->_knife = knife->GetTransform();
    controller->_fillingParent = filling->GetTransform();
    controller->_fruitFx = BuildFruitFx(b);
    // The lower end of the spout: its centre is 0.02 below the chamber's bottom and half its
    // height is 0.03.
    controller->_juiceFx = BuildJuiceFx(b, ChamberBottom - 0.05f);
    return controller;
}

SelectButton* BuildButton(Engine::Transform* parent, const char* name, float x) {
    Engine::GameObject* go = Node(name, parent, {x, -0.19f, -0.56f});
    Engine::Transform* t = go->GetTransform();
    auto* socket = MeshPart("Socket", t, Shapes::RoundedBox({0.25f, 0.18f, 0.04f}, 0.02f, 3, MachineDark),
                            {0, 0, 0.03f});
    auto* body =
        MeshPart("Body", t, Shapes::RoundedBox({0.22f, 0.15f, 0.05f}, 0.025f, 3, Color::White()), {0, 0, 0});
    // A child of the body, so the picture moves with the button when it is raised or pressed down.
    auto* icon = SpritePart("Icon", body->GetTransform(), SpriteLibrary::Get("Juicing/Icons/Carrot"),
                            {0, 0, -0.027f}, 5);
    auto* box = go->AddComponent<Engine::BoxCollider>();
    // The collider sits on the button's root and not on the moving body, so the area that takes a
    // press stays in place.
    box->SetSize({0.25f, 0.18f, 0.12f});
    auto* button = go->AddComponent<SelectButton>();
    button->_meshRenderer = body;
    button->_socket = socket;
    button->_icon = icon;
    button->_upPosition = Design::ButtonRaise;
    button->_downPosition = 0;
    return button;
}

JuiceProgressBar* BuildBar(Engine::Transform* parent, const std::string& name, float x) {
    Engine::GameObject* go = Node(name, parent, {x, 0.3f, -0.12f});
    Engine::Transform* t = go->GetTransform();
    auto* track = SpritePart("Track", t, SpriteLibrary::Get("Juicing/Bar/Track"), {0, -0.01f, 0.002f}, 10);
    track->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    // 0.02 taller than the fill and set 0.01 lower, so the track shows by 0.01 at both ends.
    track->SetSize({BarWidth * 1.3f, BarHeight + 0.02f});
    auto* fill = SpritePart("Fill", t, SpriteLibrary::Get("Juicing/Bar/Fill"), {0, 0, 0.001f}, 11);
    fill->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    // Height 0 is the empty bar; the ProgressBar below is given BarHeight as its full length.
    fill->SetSize({BarWidth, 0});
    auto* icon = SpritePart("Icon", t, SpriteLibrary::Get("Juicing/Icons/Carrot"), {0, -0.075f, 0}, 12);
    // Half a cap above the bar's end, at 0.535, so that the cap's lower edge just touches a full
    // bar at 0.5.
    Engine::GameObject* mount = Node("CapMount", t, {0, BarHeight + CapSize * 0.5f, 0});
    mount->GetTransform()->SetLocalScale({CapMountScale, CapMountScale, CapMountScale});
    // The circle to be moved and the sprite to be drawn are separate nodes, so the moves under the
    // scaled mount do not alter the sprite's own transform.
    Engine::GameObject* cap = Node("TopCircle", mount->GetTransform());
    auto* capSprite =
        SpritePart("Sprite", cap->GetTransform(), SpriteLibrary::Get("Juicing/Bar/Cap"), {0, 0, 0}, 13);
    auto* progress =
        fill->GetGameObject()->AddComponent<Tablewise::ProgressBar>(fill, ::Axes::Vertical, false, BarHeight);
    auto* bar = go->AddComponent<JuiceProgressBar>();
    bar->_progressBar = progress;
    bar->_topCircle = cap->GetTransform();
    bar->_topSprite = capSprite;
    bar->_icon = icon;
    return bar;
}

std::shared_ptr<Engine::Material> WallMaterial() {
    return Minigames::WallMaterial(
        "Juicing-Wall", {.a = {0.80f, 0.93f, 0.90f, 1}, .b = {0.93f, 0.98f, 0.96f, 1}, .scale = {4, 4}});
}

// The carrot's template stands for the whole set in this check, which works because sprites and
// templates are filed together in one go.
void RegisterContent() {
    // Once per engine start: a second boot in the same process finds everything filed.
    if (Engine::Resources::HasTemplate(JuiceItemTemplate(JuiceItemType::Carrot))) return;
    PaintSprites();
    // The closure keeps only the type and calls Look on each instantiation, so no mesh is built
    // before a vegetable is asked for.
    for (JuiceItemType type : AllTypes)
        Engine::Resources::RegisterTemplate(JuiceItemTemplate(type), [type](Engine::Transform* parent) {
            return BuildVegetable(parent, Look(type));
        });
}

}  // namespace

// These paths are the keys under which the templates are filed, and the "JuiceItem" entries of the
// level records have to match them exactly.
const char* JuiceItemTemplate(JuiceItemType type) {
    switch (type) {
        case JuiceItemType::Carrot:
            return "Juicing/Carrot";
        case JuiceItemType::Cucumber:
            return "Juicing/Cucumber";
        case JuiceItemType::CarrotYellow:
            return "Juicing/CarrotYellow";
        case JuiceItemType::Beet:
            return "Juicing/Beet";
        case JuiceItemType::Corn:
            return "Juicing/Corn";
        case JuiceItemType::Celery:
            return "Juicing/Celery";
    }
    return "";
}

GameController* BuildScene() {
    Engine::GameObject* root = Engine::GameObject::Create("Juicer");
    Engine::Transform* r = root->GetTransform();

    // The mode camera: also the UI camera of layer 0, through which the pointer reaches the controls.
    auto* camera = Minigames::ModeCamera(r, {0, 0.5f, -2.25f}, 2, Background);
    // Limits the camera to layer 0, the only bit set in the mask.
    camera->SetCullingMask(1u << 0);
    Minigames::PointerCamera(camera);

    auto* wall = MeshPart("Wall", r, Shapes::Box({4, 4, 0.1f}), {0, 1, 1.3f});
    wall->SetSharedMaterial(WallMaterial());
    MeshPart("Counter", r, Shapes::RoundedBox({3, 0.1f, 1.8f}, 0.02f, 2, Counter), {0, -0.05f, 0.4f});
    MeshPart("Front", r, Shapes::Box({3, 0.8f, 0.1f}, {0.90f, 0.72f, 0.55f, 1}), {0, -0.5f, -0.45f});

    JuicingController* machine = BuildJuicer(r);

    // Behind everything: a press anywhere but on the buttons holds the juicer.
    auto* tap =
        Minigames::CoverView(camera, "TapArea", 3.45f)->GetGameObject()->AddComponent<Minigames::TapArea>();

    Engine::GameObject* panel = Node("Buttons", r);
    SelectButton* left = BuildButton(panel->GetTransform(), "LeftButton", -0.17f);
    SelectButton* right = BuildButton(panel->GetTransform(), "RightButton", 0.17f);

    // The first bar stands left of the juicer and any other at the same place on the right, so
    // more than two would cover each other.
    Engine::GameObject* bars = Node("ProgressBars", r);
    std::vector<JuiceProgressBar*> barList;
    for (int i = 0; i < Design::ProgressBars; ++i)
        barList.push_back(
            BuildBar(bars->GetTransform(), "Bar" + std::to_string(i + 1), i == 0 ? -0.33f : 0.33f));

    // Added once everything else exists, since its fields point to the machine, bars, buttons, tap
    // area and wall built above.
    auto* controller = root->AddComponent<GameController>();
    controller->_juicingController = machine;
    controller->_juiceProgressBars = barList;
    controller->_leftButton = left;
    controller->_rightButton = right;
    controller->_tapArea = tap;
    controller->_wall = wall;
    return controller;
}

Minigames::ModeRegistration Registration() {
    // Content and scene are passed as functions, not called here, so registering the mode builds
    // nothing by itself.
    return Minigames::MakeRegistration<JuicingGameModeConfig>(Tablewise::GameModes::Juicer, RegisterContent, BuildScene);
}

}  // namespace Tablewise::Juicing
