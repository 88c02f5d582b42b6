/*
 * Builds the fruits, their strips and the scene in code, and bundles the two builders into a
 * registration. RegisterContent files a factory for each fruit and each strip; BuildScene makes
 * the camera, the board, the holder and the managers and connects them. The Look table links a
 * fruit to its strip: entry i describes both, and BuildFruit copies the strip's path into the
 * fruit. The apple and pear shapes run from control points through SmoothOutline to Turned, the
 * orange is a dimpled sphere, and Tint comes last because it reads the finished vertices.
 */
#include "minigames/cutting/fruit_peel/fruit_peel_mode.h"

#include <cmath>

#include "minigames/common/mode_prelude.h"
#include "minigames/cutting/fruit_peel/fruit_peel_config.h"
#include "minigames/cutting/fruit_peel/fruit_peel_flow.h"
#include "minigames/cutting/fruit_peel/peel_mesh.h"
#include "minigames/cutting/fruit_peel/peel_strip.h"

namespace Tablewise::FruitPeel {

using namespace Minigames::Prelude;

namespace {

constexpr float Pi = 3.14159265358979f;
// 5120 pieces a fruit.
constexpr int FruitSubdivisions = 4;

constexpr Color Background{0.80f, 0.92f, 0.96f, 1};
constexpr Color Wood{0.78f, 0.55f, 0.34f, 1};
constexpr Color BoardWood{0.93f, 0.78f, 0.55f, 1};
constexpr Color Stem{0.42f, 0.27f, 0.14f, 1};
constexpr Color Leaf{0.30f, 0.66f, 0.25f, 1};

// What sets one fruit apart. The mesh is kept as a function, not as a result: the mesh functions
// read their colour from Look, so calling them while the table is being filled would enter its
// initialisation again.
struct FruitLook {
    const char* name;
    const char* strip;
    std::shared_ptr<Engine::Mesh> (*mesh)();
    Color peel;
    Color flesh;
    float rotationSpeed;  // degrees per second
    float stemHeight;     // where the stem stands; 0 for none
};

// Easy to hard: a round orange turning slowly, an apple, a pear with a narrow neck turning fast.
const FruitLook& Look(int i) {
    // Built once and kept, so the references handed out stay valid. The order must match the paths
    // in RegisterContent and the numbers 0, 1 and 2 in the mesh functions; i is not checked.
    static const FruitLook looks[] = {
        {"Orange", "FruitPeel/Peel/Orange", &OrangeMesh, {1.0f, 0.55f, 0.08f, 1}, {1.0f, 0.80f, 0.42f, 1}, 45, 0},
        {"Apple", "FruitPeel/Peel/Apple", &AppleMesh, {0.86f, 0.12f, 0.14f, 1}, {0.99f, 0.95f, 0.76f, 1}, 60,
         0.42f},
        {"Pear", "FruitPeel/Peel/Pear", &PearMesh, {0.70f, 0.82f, 0.22f, 1}, {0.98f, 0.96f, 0.84f, 1}, 75, 0.55f},
    };
    return looks[i];
}

// A smooth outline through control points (Catmull-Rom, ends mirrored), `steps` points per span.
std::vector<Vector2> SmoothOutline(const std::vector<Vector2>& points, int steps) {
    std::vector<Vector2> out;
    const auto n = static_cast<int>(points.size());
    // Mirroring gives the first and last spans the outer neighbour the formula needs. The apple
    // starts (0, -0.40), (0.16, -0.43), so its point -1 is (-0.16, -0.37). At least two controls
    // are required.
    auto at = [&](int i) {
        if (i < 0) return 2.0f * points[0] - points[1];
        if (i >= n) return 2.0f * points[static_cast<std::size_t>(n - 1)] - points[static_cast<std::size_t>(n - 2)];
        return points[static_cast<std::size_t>(i)];
    };
    for (int i = 0; i + 1 < n; ++i)
        for (int s = 0; s < steps; ++s) {
            // t stops short of 1, so a span leaves out its end, which the next span starts with;
            // the last control is added after the loop. Ten controls at 6 steps give 9 * 6 + 1 =
            // 55 points.
            float t = static_cast<float>(s) / static_cast<float>(steps);
            Vector2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
            Vector2 p = 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t +
                                (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t * t * t);
            // The curve can swing past the axis near the ends; a negative radius would fold the
            // surface through itself.
            p.x = std::max(p.x, 0.0f);
            out.push_back(p);
        }
    out.push_back(points.back());
    // The ends stay on the axis so the surface closes.
    out.front().x = 0;
    out.back().x = 0;
    return out;
}

// Shades the peel a little by height and around, so the turning fruit reads as turning.
void Tint(Engine::Mesh& mesh, Color base, Color accent) {
    std::vector<Color> colors;
    for (Vector3 v : mesh.Vertices()) {
        float around = 0.5f + 0.5f * std::sin(3.0f * std::atan2(v.z, v.x));
        // The accent grows with height: on a crest k is 0.35 at y = 0.5 and 0.175 at y = 0, and
        // below y = -0.5 the clamp holds it at 0.
        float k = 0.35f * around * (0.5f + v.y);
        k = std::clamp(k, 0.0f, 0.6f);
        colors.push_back(Color(base.r + (accent.r - base.r) * k, base.g + (accent.g - base.g) * k,
                               base.b + (accent.b - base.b) * k, 1));
    }
    mesh.SetColors(std::move(colors));
}

// A sphere of nearly equal triangles pulled onto a turned outline: latitude runs along the outline
// from its bottom (on the axis) to its top, so the pieces stay about one size all over the fruit.
std::shared_ptr<Engine::Mesh> Turned(const std::vector<Vector2>& controls, Color base, Color accent) {
    std::vector<Vector2> outline = SmoothOutline(controls, 6);
    std::vector<float> along{0};
    for (std::size_t i = 1; i < outline.size(); ++i) along.push_back(along.back() + glm::distance(outline[i - 1], outline[i]));
    // back() still holds the full length on each turn, since the last element is divided last and
    // becomes 1. Controls that all coincide would divide by zero.
    for (float& a : along) a /= along.back();
    auto mesh = Shapes::Icosphere(0.5f, FruitSubdivisions, base);
    std::vector<Vector3> vertices = mesh->Vertices();
    for (Vector3& v : vertices) {
        Vector3 d = glm::normalize(v);
        // Latitude as a share of the way up: the south pole gives 0, the equator 0.5, the north
        // pole 1. The clamp keeps a rounding error just over 1 from turning asin into NaN.
        float t = (std::asin(std::clamp(d.y, -1.0f, 1.0f)) + Pi * 0.5f) / Pi;
        // Finds the first outline point at or beyond t. Starting at 1 leaves a point before it to
        // interpolate from, and the search stops at the last point even if rounding puts t over 1.
        std::size_t i = 1;
        while (i + 1 < along.size() && along[i] < t) ++i;
        float k = (t - along[i - 1]) / std::max(along[i] - along[i - 1], 1e-6f);
        Vector2 p = outline[i - 1] + (outline[i] - outline[i - 1]) * std::clamp(k, 0.0f, 1.0f);
        Vector2 around{d.x, d.z};
        float length = glm::length(around);
        // A pole has no direction around the axis, so it gets none and lands on the axis.
        around = length > 1e-6f ? around / length : Vector2(0, 0);
        v = {around.x * p.x, p.y, around.y * p.x};
    }
    mesh->SetVertices(vertices);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    Tint(*mesh, base, accent);
    return mesh;
}

// ---- Templates ----------------------------------------------------------------------------------

std::shared_ptr<Engine::Material> PeelMaterial(Color color) {
    auto material = Engine::Material::Create("Engine/Lit");
    material->SetName("FruitPeel-Strip");
    material->SetColor(color);
    return material;
}

// The point, offset and rotation nodes are nested, so each moves in the frame of the one before
// it, while Container hangs directly under the strip and does not follow them.
Engine::GameObject* BuildStrip(Engine::Transform* parent, const FruitLook& look) {
    Engine::GameObject* go = Node(std::string(look.name) + "Peel", parent);
    Engine::Transform* t = go->GetTransform();
    Engine::GameObject* point = Node("PointContainer", t);
    Engine::GameObject* offset = Node("OffsetContainer", point->GetTransform());
    Engine::GameObject* rotation = Node("RotationContainer", offset->GetTransform());
    Engine::GameObject* container = Node("Container", t);
    auto* peel = go->AddComponent<FruitPeel>();
    peel->_pointContainer = point->GetTransform();
    peel->_offsetContainer = offset->GetTransform();
    peel->_rotationContainer = rotation->GetTransform();
    peel->_container = container->GetTransform();
    peel->_material = PeelMaterial(look.peel);
    peel->_offset = {0, 0.08f, -0.12f};
    peel->_rotation = Design::PeelRotation;
    peel->_force = {0, -0.22f, -0.12f};
    return go;
}

// Runs for each fruit made, so the source mesh is computed anew each time. Only the fields are
// filled here; FruitPeelObject::Init turns them into the drawn mesh, the flesh and the collider.
Engine::GameObject* BuildFruit(Engine::Transform* parent, const FruitLook& look) {
    Engine::GameObject* go = Node(look.name, parent);
    auto* filter = go->AddComponent<Engine::MeshFilter>();
    auto* renderer = go->AddComponent<Engine::MeshRenderer>(Minigames::LitMaterial());
    auto* collider = go->AddComponent<Engine::MeshCollider>();
    auto* fruit = go->AddComponent<FruitPeelObject>();
    fruit->_data = std::make_shared<PeelMeshData>();
    fruit->_data->SourceMesh = look.mesh();
    fruit->_data->Material = Minigames::LitMaterial();
    fruit->_meshFilter = filter;
    fruit->_renderer = renderer;
    fruit->_meshCollider = collider;
    fruit->_rotationSpeed = look.rotationSpeed;
    fruit->_peelPrefab = look.strip;
    fruit->_fleshColor = look.flesh;
    Engine::GameObject* flesh = Node("Flesh", go->GetTransform());
    fruit->_fleshFilter = flesh->AddComponent<Engine::MeshFilter>();
    flesh->AddComponent<Engine::MeshRenderer>(Minigames::LitMaterial());
    if (look.stemHeight > 0) {
        MeshPart("Stem", go->GetTransform(), Shapes::Cylinder(0.018f, 0.12f, 8, Stem), {0, look.stemHeight, 0},
                 {0, 0, 8});
        MeshPart("Leaf", go->GetTransform(), Shapes::Sphere(0.05f, 10, 5, Leaf), {0.06f, look.stemHeight + 0.02f, 0})
            ->GetTransform()
            ->SetLocalScale({1.4f, 0.25f, 0.7f});
    }
    return go;
}

void RegisterContent() {
    // Once per engine start: a second boot in the same process finds everything filed.
    if (Engine::Resources::HasTemplate(OrangeTemplate)) return;
    // Each path goes with the Look entry of the same number. OrangeTemplate is also the mark
    // tested above, so it must stay among the paths registered here.
    const char* paths[] = {OrangeTemplate, AppleTemplate, PearTemplate};
    for (int i = 0; i < 3; ++i) {
        // i is captured by value because the factory can run after this loop has ended.
        Engine::Resources::RegisterTemplate(paths[i],
                                            [i](Engine::Transform* parent) { return BuildFruit(parent, Look(i)); });
        Engine::Resources::RegisterTemplate(Look(i).strip,
                                            [i](Engine::Transform* parent) { return BuildStrip(parent, Look(i)); });
    }
}

std::shared_ptr<Engine::Material> WallMaterial() {
    return Minigames::WallMaterial("FruitPeel-Wall", {.a = {0.97f, 0.98f, 1.0f, 1},
                                                      .b = {0.90f, 0.96f, 0.98f, 1},
                                                      .grouted = true,
                                                      .grout = {0.86f, 0.90f, 0.92f, 1}});
}

}  // namespace

std::shared_ptr<Engine::Mesh> OrangeMesh() {
    auto mesh = Shapes::Icosphere(0.5f, FruitSubdivisions, Look(0).peel);
    std::vector<Vector3> vertices = mesh->Vertices();
    for (Vector3& v : vertices) {
        // Fine dimples, a little flattened at the poles.
        Vector3 d = glm::normalize(v);
        float lon = std::atan2(d.z, d.x), lat = std::asin(std::clamp(d.y, -1.0f, 1.0f));
        // The factor stays between 0.988 and 1.012, so a point 0.5 from the centre ends up 0.494
        // to 0.506 away. Nine whole waves close without a seam where the longitude jumps from pi
        // to -pi.
        v *= 1.0f + 0.012f * std::sin(9.0f * lon) * std::cos(7.0f * lat);
        v.y *= 0.93f;
    }
    mesh->SetVertices(vertices);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    Tint(*mesh, Look(0).peel, {1.0f, 0.70f, 0.15f, 1});
    return mesh;
}

// The outline runs from bottom to top, as Turned expects. It starts at -0.40 on the axis, dips to
// -0.43 and ends at 0.38 inside a rim of 0.42, which makes the hollows at both ends.
std::shared_ptr<Engine::Mesh> AppleMesh() {
    return Turned({{0, -0.40f},
                   {0.16f, -0.43f},
                   {0.34f, -0.37f},
                   {0.47f, -0.20f},
                   {0.50f, 0.0f},
                   {0.47f, 0.2f},
                   {0.36f, 0.36f},
                   {0.18f, 0.42f},
                   {0.06f, 0.40f},
                   {0, 0.38f}},
                  Look(1).peel, {0.98f, 0.78f, 0.22f, 1});
}

// Widest, 0.44, at y = -0.16 and down to 0.12 at y = 0.49 for the neck; both ends sit on the axis.
std::shared_ptr<Engine::Mesh> PearMesh() {
    return Turned({{0, -0.46f},
                   {0.22f, -0.47f},
                   {0.40f, -0.36f},
                   {0.44f, -0.16f},
                   {0.36f, 0.04f},
                   {0.24f, 0.20f},
                   {0.18f, 0.36f},
                   {0.12f, 0.49f},
                   {0, 0.53f}},
                  Look(2).peel, {0.92f, 0.72f, 0.20f, 1});
}

// Connects the components by plain pointers. No fruit is placed here, since the level comes from
// the option given to the controller's Load.
FruitPeelSceneManager* BuildScene() {
    Engine::GameObject* root = Engine::GameObject::Create("FruitPeel");
    Engine::Transform* r = root->GetTransform();

    auto* camera =
        Minigames::ModeCamera(r, {0, Design::CameraY, Design::CameraZ}, Design::CameraPitch, Background);

    auto* wall = MeshPart("Wall", r, Shapes::Box({8, 8, 0.1f}), {0, 1.5f, 3.0f});
    wall->SetSharedMaterial(WallMaterial());
    // The table's top is at -0.63 + 0.1 = -0.53, where the board's underside lies (-0.50 - 0.03).
    // The board's top is then at -0.47, close to the lowest point of the pear.
    MeshPart("Table", r, Shapes::Box({8, 0.2f, 6}, Wood), {0, -0.63f, 1.0f});
    MeshPart("Board", r, Shapes::RoundedBox({1.5f, 0.06f, 1.1f}, 0.03f, 3, BoardWood), {0, -0.50f, 0.1f});

    Engine::GameObject* holder = Node("ItemContainer", r);
    auto* container = holder->AddComponent<FruitPeelItemContainer>();

    Engine::GameObject* managerObject = Node("GameManager", r);
    auto* input = managerObject->AddComponent<FruitPeelInputManager>();
    // The ray has to start from the camera that shows the scene, or it would miss the piece under
    // the pointer.
    input->_rayCastCamera = camera;
    Engine::GameObject* lines = Node("LineManager", managerObject->GetTransform());
    auto* lineManager = lines->AddComponent<FruitPeelLineManager>();
    auto* manager = managerObject->AddComponent<FruitPeelGameManager>();
    manager->_removeRange = Design::RemoveRange;
    manager->_inputManager = input;
    manager->_itemContainer = container;
    manager->_lineManager = lineManager;

    auto* controller = root->AddComponent<FruitPeelSceneManager>();
    controller->_gameManager = manager;
    return controller;
}

Minigames::ModeRegistration Registration() {
    return Minigames::MakeRegistration<FruitPeelGameModeConfig>(Tablewise::GameModes::FruitPeel, RegisterContent, BuildScene);
}

}  // namespace Tablewise::FruitPeel
