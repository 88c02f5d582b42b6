/*
 * Supplies everything Chef shows: painted sprites, templates for products, clocks, bubbles and
 * customers, and the counter scene. Registration hands RegisterContent and BuildScene to the mode
 * registry. RegisterContent files painters and builder functions under resource paths, and each
 * builder assembles one object and fills in its component's fields. BuildScene lays out the fixed
 * furniture, then connects it to a MechanicController and that to the GameController it returns.
 * The builders look sprites up by path, so PaintSprites has to have run before a template is
 * built.
 */
#include "minigames/serving/chef/chef_mode.h"

#include "core/pools/pool.h"
#include "engine/runtime/startup.h"
#include "minigames/common/customers.h"
#include "minigames/common/figure.h"
#include "minigames/common/mode_prelude.h"
#include "minigames/serving/chef/controllers.h"
#include "shell/widgets/progress_bars.h"
#include "ui/cameras/anchor.h"

namespace Tablewise::Chef {

using namespace Minigames::Prelude;

namespace {

// Warm, readable colours; every product differs from the others by shape and colour.
constexpr Color Dough{0.98f, 0.90f, 0.62f, 1};
// Golden, Jam, CoffeeBrown and CupWhite colour both the painted icons and the models, so a change
// here keeps the picture in a bubble and the object on the counter alike.
constexpr Color Golden{0.93f, 0.63f, 0.22f, 1};
constexpr Color Burnt{0.25f, 0.15f, 0.10f, 1};
constexpr Color Jam{0.86f, 0.12f, 0.22f, 1};
constexpr Color CoffeeBrown{0.38f, 0.20f, 0.10f, 1};
constexpr Color CupWhite{0.97f, 0.97f, 0.95f, 1};
constexpr Color Wood{0.74f, 0.47f, 0.27f, 1};
constexpr Color Counter{0.98f, 0.93f, 0.84f, 1};
constexpr Color Steel{0.36f, 0.38f, 0.42f, 1};
constexpr Color Hot{0.55f, 0.20f, 0.15f, 1};
constexpr Color MachineRed{0.87f, 0.30f, 0.25f, 1};
constexpr Color Green{0.20f, 0.75f, 0.30f, 1};
constexpr Color Orange{0.97f, 0.60f, 0.15f, 1};
constexpr Color Red{0.90f, 0.20f, 0.18f, 1};
constexpr Color Ink{0.25f, 0.2f, 0.2f, 1};
constexpr Color Background{0.99f, 0.89f, 0.76f, 1};

// World sizes of the sprites, in metres.
constexpr float IconSize = 0.13f;
// The bar's full height: BuildBubble uses it for the panel, the fill and the ProgressBar, which
// have to agree.
constexpr float BarHeight = 0.36f;
constexpr float BarWidth = 0.035f;
constexpr float ClockSize = 0.09f;

// Files a painter under each path. The painters capture their colour or paint function by value,
// so they stay valid when they are called after this function has returned.
void PaintSprites() {
    // Dividing the canvas width by the wanted size gives pixels per metre: 128 / 0.13 is about
    // 985, so an icon is 0.13 m wide whatever is painted on it.
    auto icon = [](const char* path, std::function<void(SpriteCanvas&)> paint) {
        SpriteLibrary::Register(path, [paint] {
            SpriteCanvas canvas(128, 128);
            paint(canvas);
            return canvas.ToSprite(128.0f / IconSize);
        });
    };
    // The icon paths are also what the level records name in "Sprite", so renaming one here breaks
    // the records that use it.
    icon("Chef/Icons/Pancake", [](SpriteCanvas& c) {
        c.Circle({64, 60}, 54, {0.75f, 0.45f, 0.15f, 1})
            .Circle({64, 66}, 50, Golden)
            .Circle({54, 76}, 14, {1, 0.85f, 0.5f, 1});
    });
    icon("Chef/Icons/PancakeWithJam", [](SpriteCanvas& c) {
        c.Circle({64, 60}, 54, {0.75f, 0.45f, 0.15f, 1}).Circle({64, 66}, 50, Golden);
        c.Circle({64, 68}, 32, Jam).Circle({86, 52}, 12, Jam).Circle({52, 78}, 8, {1, 0.5f, 0.55f, 1});
    });
    icon("Chef/Icons/Coffee", [](SpriteCanvas& c) {
        c.RoundedRect({14, 14}, {114, 30}, 8, {0.85f, 0.85f, 0.85f, 1});
        // The handle's ring is painted before the cup, whose body then covers the ring's inner
        // side.
        c.Ring({96, 70}, 18, 9, CupWhite);
        c.RoundedRect({26, 26}, {94, 104}, 14, CupWhite).RoundedRect({32, 84}, {88, 98}, 6, CoffeeBrown);
        c.Line({50, 108}, {46, 124}, 5, {0.7f, 0.7f, 0.7f, 0.8f})
            .Line({70, 108}, {74, 124}, 5, {0.7f, 0.7f, 0.7f, 0.8f});
    });
    icon("Chef/Icons/Done", [](SpriteCanvas& c) {
        c.Circle({64, 64}, 56, Green)
            .Line({36, 66}, {56, 44}, 14, {1, 1, 1, 1})
            .Line({56, 44}, {94, 86}, 14, {1, 1, 1, 1});
    });
    // The light rectangle lies 3 pixels inside the dark one, which leaves an outline. Borders of
    // 24 pixels hold the corners of radius 20 unstretched when the panel is sliced, and the 16
    // pixels between them stretch.
    SpriteLibrary::Register("Chef/Bubble/Panel", [] {
        SpriteCanvas c(64, 64);
        c.RoundedRect({1, 1}, {63, 63}, 20, {0.55f, 0.45f, 0.4f, 1})
            .RoundedRect({4, 4}, {60, 60}, 17, {1, 1, 1, 1});
        return c.ToSprite(400, {0.5f, 0.5f}, {24, 24, 24, 24});
    });
    // The pivot is at the middle of the bottom edge, so a taller fill grows upwards from its foot.
    // Borders of 8 pixels at top and bottom keep the round ends, of radius 7, in shape while the
    // middle stretches. 16 pixels over 0.035 m makes the sprite exactly as wide as the bar.
    auto bar = [](const char* path, Color color) {
        SpriteLibrary::Register(path, [color] {
            SpriteCanvas c(16, 64);
            c.RoundedRect({1, 1}, {15, 63}, 7, color);
            return c.ToSprite(16.0f / BarWidth, {0.5f, 0.0f}, {0, 8, 0, 8});
        });
    };
    bar("Chef/Bubble/BarGreen", Green);
    bar("Chef/Bubble/BarOrange", Orange);
    bar("Chef/Bubble/BarRed", Red);
    // A disc 1.6 times as wide as the bar, 0.056 m, so it stands out on both sides of it. The
    // coloured disc of radius 11 on a white one of radius 15 leaves a 4-pixel rim.
    auto tail = [](const char* path, Color color) {
        SpriteLibrary::Register(path, [color] {
            SpriteCanvas c(32, 32);
            c.Circle({16, 16}, 15, {1, 1, 1, 1}).Circle({16, 16}, 11, color);
            return c.ToSprite(32.0f / (BarWidth * 1.6f));
        });
    };
    tail("Chef/Bubble/TailGreen", Green);
    tail("Chef/Bubble/TailOrange", Orange);
    tail("Chef/Bubble/TailRed", Red);
    // The ring colours are taken from TimerElement, so the painted faces follow a change made
    // there.
    auto clock = [](const char* path, Color color) {
        SpriteLibrary::Register(path, [color] {
            SpriteCanvas c(64, 64);
            c.Ring({32, 32}, 27, 8, color).Line({32, 32}, {32, 50}, 4, Ink).Line({32, 32}, {44, 32}, 4, Ink);
            return c.ToSprite(64.0f / ClockSize);
        });
    };
    clock("Chef/Clock/Green", TimerElement::GreenColor);
    clock("Chef/Clock/Yellow", TimerElement::YellowColor);
    // Uses the same canvas and scale as the clock faces, so the disc lines up with their ring
    // without any offset.
    SpriteLibrary::Register("Chef/Clock/Fill", [] {
        SpriteCanvas c(64, 64);
        c.Circle({32, 32}, 26, {1, 1, 1, 1});
        return c.ToSprite(64.0f / ClockSize);
    });
}

std::shared_ptr<Engine::Sprite> Sprite(const char* path) {
    return SpriteLibrary::Get(path);
}

// Size and centre are in the object's own space. The boxes are larger than the shapes they stand
// for, which makes thin things easy to hit: a pancake 0.022 m thick gets a box 0.08 m high.
void Collider(Engine::GameObject* go, Vector3 size, Vector3 centre = {0, 0, 0}) {
    auto* box = go->AddComponent<Engine::BoxCollider>();
    box->SetSize(size);
    box->SetCenter(centre);
}

// Builds an emitter that stays silent until its owner plays it. The turn of -90 degrees about X
// points the cone, which emits along its local Z, upwards. With a lifetime of one second the rate
// is also roughly the number of puffs in the air: 14 for the pancake, 6 for the coffee machine.
Engine::ParticleSystem* Smoke(Engine::Transform* parent, Vector3 at, Color color, float rate) {
    Engine::GameObject* go = Node("Smoke", parent, at);
    go->GetTransform()->SetLocalEulerAngles({-90, 0, 0});
    auto* fx = go->AddComponent<Engine::ParticleSystem>();
    auto& main = fx->Main();
    main.playOnEnable = false;
    main.startLifetime = Engine::MinMaxCurve(1.0f);
    main.startSpeed = Engine::MinMaxCurve(0.15f);
    main.startSize = Engine::MinMaxCurve(0.05f);
    main.startColor = Engine::MinMaxGradient(color);
    fx->Emission().rateOverTime = Engine::MinMaxCurve(rate);
    fx->Shape().radius = 0.04f;
    fx->Shape().angle = 15;
    return fx;
}

// ---- Templates ----------------------------------------------------------------------------------

Engine::GameObject* BuildTimer(Engine::Transform* parent) {
    // The fill lies slightly behind the face and one sorting step below it, so the ring and hands
    // stay visible over it. The material is created anew for each timer, so what is set on one
    // clock's fill does not show on another's.
    Engine::GameObject* go = Node("Timer", parent);
    auto* fill = SpritePart("Progress", go->GetTransform(), Sprite("Chef/Clock/Fill"), {0, 0, 0.001f}, 30);
    auto radial = Engine::Material::Create(Engine::ShaderName::RadialFill);
    radial->SetRenderQueue(3000);
    fill->SetSharedMaterial(radial);
    auto* face = SpritePart("Clock", go->GetTransform(), Sprite("Chef/Clock/Green"), {0, 0, 0}, 31);
    auto* timer = go->AddComponent<TimerElement>();
    timer->_progress = fill;
    timer->_clock = face;
    timer->_greenClock = Sprite("Chef/Clock/Green");
    timer->_yellowClock = Sprite("Chef/Clock/Yellow");
    return go;
}

// The raw, ready and burnt looks are three discs in the same place. The latter two start inactive,
// so a newly built pancake shows its dough. They are switched by visibility and share one object,
// which keeps the collider, timer and smoke in place through all stages.
Engine::GameObject* BuildPancake(Engine::Transform* parent) {
    Engine::GameObject* go = Node("Pancake", parent);
    Engine::Transform* t = go->GetTransform();
    auto disc = [](float radius, float thickness, Color color) {
        return Shapes::Extrude(Shapes::CircleOutline(radius, 28), thickness, color);
    };
    // Discs lie flat: the extrusion's depth turned up.
    Vector3 flat{90, 0, 0};
    auto* dough = MeshPart("Dough", t, disc(0.075f, 0.018f, Dough), {0, 0.012f, 0}, flat);
    auto* ready = MeshPart("Ready", t, disc(0.08f, 0.022f, Golden), {0, 0.012f, 0}, flat);
    auto* burnt = MeshPart("Burnt", t, disc(0.08f, 0.02f, Burnt), {0, 0.012f, 0}, flat);
    // The holder carries the height and the flat turn, so the jam disc's own transform stays plain
    // and can be changed without losing either.
    Engine::GameObject* jamHolder = Node("JamLayer", t, {0, 0.026f, 0});
    jamHolder->GetTransform()->SetLocalEulerAngles(flat);
    auto* jam = MeshPart("Jam", jamHolder->GetTransform(), disc(0.055f, 0.008f, Jam));
    ready->GetGameObject()->SetActive(false);
    burnt->GetGameObject()->SetActive(false);
    // The clock hangs from this node, above the pancake and a little towards the camera.
    Engine::GameObject* timerParent = Node("TimerParent", t, {0.0f, 0.1f, -0.02f});
    Collider(go, {0.17f, 0.08f, 0.17f}, {0, 0.03f, 0});
    auto* pancake = go->AddComponent<Pancake>();
    pancake->_timePreparing = Design::PancakePreparing;
    pancake->_combustionTime = Design::PancakeCombustion;
    pancake->_timeStartBouncing = Design::PancakeStartBouncing;
    pancake->_type = ProductType::Pancake;
    pancake->_timerParent = timerParent->GetTransform();
    pancake->_dough = dough;
    pancake->_readyPancake = ready;
    pancake->_burntPancake = burnt;
    pancake->_jam = jam;
    pancake->_smokeFx = Smoke(t, {0, 0.03f, 0}, {0.4f, 0.4f, 0.4f, 0.7f}, 14);
    return go;
}

Engine::GameObject* BuildCoffee(Engine::Transform* parent) {
    Engine::GameObject* go = Node("Coffee", parent);
    Engine::Transform* t = go->GetTransform();
    MeshPart("Saucer", t, Shapes::Cylinder(0.075f, 0.012f, 24, {0.85f, 0.85f, 0.88f, 1}), {0, 0.006f, 0});
    // The outline runs up the outside, over the rim and down the inside, so the cup is hollow. It
    // starts at 0.012, the saucer's top. At the liquid's height of 0.092 the inner wall has a
    // radius of about 0.045, which is the radius of the liquid's disc; moving the surface or
    // reshaping the cup means matching these again.
    MeshPart("Cup", t,
             Shapes::Lathe(
                 {{0, 0.012f}, {0.042f, 0.012f}, {0.052f, 0.1f}, {0.046f, 0.1f}, {0.037f, 0.02f}, {0, 0.02f}},
                 24, CupWhite));
    MeshPart("Handle", t, Shapes::Torus(0.022f, 0.007f, 16, 8, CupWhite), {0.058f, 0.06f, 0}, {90, 0, 0});
    // The surface rises from the bottom of the cup to its authored place as the coffee is brewed.
    auto* liquid = MeshPart("Liquid", t, Shapes::Cylinder(0.045f, 0.006f, 24, CoffeeBrown), {0, 0.092f, 0});
    Engine::GameObject* timerParent = Node("TimerParent", t, {0.0f, 0.17f, -0.02f});
    Collider(go, {0.15f, 0.14f, 0.15f}, {0, 0.06f, 0});
    auto* coffee = go->AddComponent<Coffee>();
    coffee->_timePreparing = Design::CoffeePreparing;
    coffee->_type = ProductType::Coffee;
    coffee->_timerParent = timerParent->GetTransform();
    coffee->_liquid = liquid;
    return go;
}

// The pancake picture is a starting value, since one template serves every product. The tick sits
// towards the lower right, in front of the icon.
Engine::GameObject* BuildBubbleIcon(Engine::Transform* parent) {
    Engine::GameObject* go = Node("BubbleIcon", parent);
    auto* icon = SpritePart("Icon", go->GetTransform(), Sprite("Chef/Icons/Pancake"), {0, 0, 0}, 13);
    auto* done =
        SpritePart("Done", go->GetTransform(), Sprite("Chef/Icons/Done"), {0.035f, -0.03f, -0.001f}, 14);
    // A scale of zero keeps the tick out of sight on a new icon while its object stays active.
    done->GetTransform()->SetLocalScale({0, 0, 0});
    auto* product = go->AddComponent<BubbleProduct>();
    product->_icon = icon;
    product->_completeIcon = done;
    return go;
}

// The parts overlap, so their sorting orders have to rise from back to front: panel 10, fill 11,
// tail 12, and then icon 13 and tick 14 from BuildBubbleIcon. The small depth offsets follow the
// same order.
Engine::GameObject* BuildBubble(Engine::Transform* parent) {
    Engine::GameObject* go = Node("Bubble", parent);
    Engine::Transform* t = go->GetTransform();
    auto* panel = SpritePart("Panel", t, Sprite("Chef/Bubble/Panel"), {0, 0, 0.002f}, 10);
    panel->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    panel->SetSize({0.26f, BarHeight + 0.07f});
    // The fill's pivot is at its foot, so the bar's root is lowered by half its height, 0.18 m.
    // The full bar then runs from -0.18 to 0.18, centred in a panel 0.43 m high with 0.035 m to
    // spare at each end.
    Engine::GameObject* barRoot = Node("Bar", t, {-0.08f, -BarHeight * 0.5f, 0.001f});
    auto* fill = SpritePart("Fill", barRoot->GetTransform(), Sprite("Chef/Bubble/BarGreen"), {0, 0, 0}, 11);
    fill->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    fill->SetSize({BarWidth, BarHeight});
    auto* tail =
        SpritePart("Tail", barRoot->GetTransform(), Sprite("Chef/Bubble/TailGreen"), {0, 0, -0.0005f}, 12);
    auto* progress = barRoot->AddComponent<Tablewise::ProgressBar>(fill, ::Axes::Vertical, false, BarHeight);
    // Moved right of the centre, because the bar takes up the panel's left side.
    Engine::GameObject* products = Node("Products", t, {0.035f, 0, 0});
    auto* bubble = go->AddComponent<CustomerBubble>();
    bubble->_progressBar = progress;
    bubble->_tail = tail;
    bubble->_productsTransform = products->GetTransform();
    bubble->_greenProgress = Sprite("Chef/Bubble/BarGreen");
    bubble->_orangeProgress = Sprite("Chef/Bubble/BarOrange");
    bubble->_redProgress = Sprite("Chef/Bubble/BarRed");
    bubble->_greenTailColor = Sprite("Chef/Bubble/TailGreen");
    bubble->_orangeTailColor = Sprite("Chef/Bubble/TailOrange");
    bubble->_redTailColor = Sprite("Chef/Bubble/TailRed");
    return go;
}

// The body, animator and bubble anchor come from the figure builder in common; this adds Chef's
// Customer to the root and hands it the latter two.
Engine::GameObject* BuildCustomer(Engine::Transform* parent, int index) {
    Minigames::CustomerFigure figure =
        Minigames::BuildCustomerFigure(parent, static_cast<CustomerType>(index));
    auto* customer = figure.root->AddComponent<Customer>();
    customer->_bubbleTransform = figure.bubbleAnchor;
    customer->_animator = figure.animator;
    return figure.root;
}

// Files the builder by path with Resources and ties the type T to that path in the Recycler, so
// the type alone is enough to find the template. This suits types that have a single template.
template <class T>
void RecyclerTemplate(const char* path, Engine::GameObject* (*build)(Engine::Transform*)) {
    Engine::Resources::RegisterTemplate(path, build);
    Vorlane::UI::Recycler::RegisterTemplate(typeid(T), path);
}

// PancakeTemplate stands for the whole set: it is filed in the same run as the rest, so finding it
// means there is nothing left to do.
void RegisterContent() {
    // Once per engine start: a second boot in the same process finds everything filed.
    if (Engine::Resources::HasTemplate(PancakeTemplate)) return;
    PaintSprites();
    RecyclerTemplate<Pancake>(PancakeTemplate, &BuildPancake);
    RecyclerTemplate<Coffee>(CoffeeTemplate, &BuildCoffee);
    RecyclerTemplate<TimerElement>(TimerTemplate, &BuildTimer);
    RecyclerTemplate<CustomerBubble>(BubbleTemplate, &BuildBubble);
    RecyclerTemplate<BubbleProduct>(BubbleIconTemplate, &BuildBubbleIcon);
    // The four figures share the type Customer, so they cannot be told apart by type as the
    // Recycler does; they are filed by path alone, and the customers pool is registered after
    // them. The index is captured by value because the loop variable is gone when a builder runs.
    for (int i = 0; i < 4; ++i)
        Engine::Resources::RegisterTemplate(
            CustomerTemplate(i), [i](Engine::Transform* parent) { return BuildCustomer(parent, i); });
    Minigames::RegisterCustomersPool();
}

// ---- The counter --------------------------------------------------------------------------------

std::shared_ptr<Engine::Material> WallMaterial() {
    // The wall starts with these stripes. GameController takes the material over in OnCreate, and
    // Load then sets the option's texture.
    return Minigames::WallMaterial("Chef-Wall", {.a = {0.99f, 0.86f, 0.70f, 1},
                                                 .b = {0.97f, 0.80f, 0.62f, 1},
                                                 .pattern = Minigames::WallLook::Pattern::Stripes});
}

// The outline starts at height 0, so the position given is where the plate's underside rests.
// Returning the transform lets callers add a collider and a component to the plate itself.
Engine::Transform* PlateModel(Engine::Transform* parent, const char* name, Vector3 at) {
    Engine::GameObject* go = Node(name, parent, at);
    MeshPart(
        "Plate", go->GetTransform(),
        Shapes::Lathe({{0, 0}, {0.07f, 0}, {0.09f, 0.015f}, {0.085f, 0.018f}, {0.065f, 0.006f}, {0, 0.006f}},
                      28, CupWhite));
    return go->GetTransform();
}

}  // namespace

// The index has to be from 0 to 3; the table has no entry for other values.
const char* CustomerTemplate(int index) {
    static const char* names[] = {"Chef/Customer1", "Chef/Customer2", "Chef/Customer3", "Chef/Customer4"};
    return names[index];
}

GameController* BuildScene() {
    Engine::GameObject* root = Engine::GameObject::Create("Chef");
    Engine::Transform* r = root->GetTransform();

    // The mode camera: also the UI camera of layer 0, through which the pointer reaches the products.
    auto* camera = Minigames::ModeCamera(r, {0, 2.15f, -2.15f}, 20.5f, Background);
    camera->SetCullingMask(1u << 0);
    Minigames::PointerCamera(camera);

    auto* wall = MeshPart("Wall", r, Shapes::Box({6, 4, 0.1f}), {0, 2, 4.2f});
    wall->SetSharedMaterial(WallMaterial());
    MeshPart("Floor", r, Shapes::Box({6, 0.1f, 6}, {0.86f, 0.72f, 0.58f, 1}), {0, -0.05f, 1.5f});

    Engine::GameObject* kitchen = Node("Kitchen", r);
    Engine::Transform* k = kitchen->GetTransform();
    // The body reaches from the floor to 0.88 and the top adds 0.04, which gives TopY its 0.92.
    // Everything on the counter is placed from TopY, so it has to follow a change to either box.
    MeshPart("Counter", k, Shapes::RoundedBox({1.5f, 0.88f, 0.6f}, 0.03f, 3, Wood), {0, 0.44f, 0.25f});
    MeshPart("Top", k, Shapes::RoundedBox({1.56f, 0.04f, 0.66f}, 0.015f, 2, Counter), {0, 0.9f, 0.25f});
    constexpr float TopY = 0.92f;

    // Dough and jam: two plates on the left of the front row.
    Engine::Transform* doughPlate = PlateModel(k, "PlateDough", {-0.5f, TopY, 0.06f});
    MeshPart("Dough", doughPlate, Shapes::Sphere(0.06f, 16, 8, Dough), {0, 0.02f, 0})
        ->GetTransform()
        ->SetLocalScale({1, 0.45f, 1});
    // The collider and the button sit on the plate's own object, so a click on the plate or on the
    // dough counts as the same click.
    Collider(doughPlate->GetGameObject(), {0.19f, 0.08f, 0.19f}, {0, 0.02f, 0});
    auto* dough = doughPlate->GetGameObject()->AddComponent<MoveButton>();
    dough->_offsetZ = Design::DoughPlateOffsetZ;

    Engine::Transform* jamPlate = PlateModel(k, "PlateJam", {-0.28f, TopY, 0.06f});
    MeshPart("Jar", jamPlate, Shapes::Cylinder(0.045f, 0.08f, 20, Jam), {0, 0.045f, 0});
    MeshPart("Lid", jamPlate, Shapes::Cylinder(0.048f, 0.02f, 20, {0.95f, 0.85f, 0.3f, 1}), {0, 0.095f, 0});
    Collider(jamPlate->GetGameObject(), {0.19f, 0.12f, 0.19f}, {0, 0.04f, 0});
    auto* jam = jamPlate->GetGameObject()->AddComponent<ZoomButton>();
    jam->_scaleFactor = Design::JamPlateScaleFactor;

    // The stove at the back left.
    Engine::GameObject* stoveObject = Node("GasStove", k, {-0.38f, TopY, 0.38f});
    Engine::Transform* s = stoveObject->GetTransform();
    MeshPart("Body", s, Shapes::RoundedBox({0.52f, 0.05f, 0.26f}, 0.01f, 2, Steel), {0, 0.025f, 0});
    auto* stove = stoveObject->AddComponent<GasStove>();
    // The step of 0.24 puts the two hotplates at -0.12 and 0.12, centred on the body, with 0.05 m
    // between pans 0.19 m wide. More hotplates need a new start, step and body width.
    for (int i = 0; i < Design::Hotplates; ++i) {
        Engine::GameObject* plate =
            Node("Hotplate" + std::to_string(i + 1), s, {-0.12f + 0.24f * i, 0.05f, 0});
        MeshPart("Burner", plate->GetTransform(), Shapes::Torus(0.07f, 0.012f, 24, 8, Hot), {0, 0.008f, 0});
        MeshPart("Pan", plate->GetTransform(), Shapes::Cylinder(0.095f, 0.012f, 28, {0.2f, 0.2f, 0.22f, 1}),
                 {0, 0.02f, 0});
        // Pancakes rest here: 0.026 is the top of the pan, its centre at 0.02 plus half its
        // thickness of 0.012.
        Engine::GameObject* container = Node("Container", plate->GetTransform(), {0, 0.026f, 0});
        auto* hotplate = plate->AddComponent<Hotplate>();
        hotplate->_container = container->GetTransform();
        stove->_hotplates.push_back(hotplate);
    }

    // The tray of plates at the front right.
    Engine::GameObject* trayObject = Node("Tray", k, {0.24f, TopY, 0.08f});
    Engine::Transform* tr = trayObject->GetTransform();
    MeshPart("Board", tr, Shapes::RoundedBox({0.6f, 0.015f, 0.2f}, 0.006f, 2, {0.55f, 0.33f, 0.2f, 1}),
             {0, 0.007f, 0});
    auto* tray = trayObject->AddComponent<Tray>();
    // The plates stand at -0.19, 0 and 0.19, each 0.18 m wide, so they nearly touch and just fit
    // the board of 0.6 m. A fourth would stand beyond its edge.
    for (int i = 0; i < Design::TrayPlates; ++i) {
        Engine::Transform* plate =
            PlateModel(tr, ("Plate" + std::to_string(i + 1)).c_str(), {-0.19f + 0.19f * i, 0.015f, 0});
        Engine::GameObject* container = Node("Container", plate, {0, 0.008f, 0});
        auto* p = plate->GetGameObject()->AddComponent<Chef::Plate>();
        p->_container = container->GetTransform();
        tray->_plates.push_back(p);
    }

    // The coffee machine at the back right.
    Engine::GameObject* machineObject = Node("CoffeeMachine", k, {0.4f, TopY, 0.42f});
    Engine::Transform* m = machineObject->GetTransform();
    MeshPart("Base", m, Shapes::RoundedBox({0.26f, 0.03f, 0.2f}, 0.01f, 2, Steel), {0, 0.015f, 0});
    MeshPart("Back", m, Shapes::RoundedBox({0.26f, 0.4f, 0.08f}, 0.03f, 3, MachineRed), {0, 0.2f, 0.07f});
    MeshPart("Head", m, Shapes::RoundedBox({0.26f, 0.08f, 0.2f}, 0.03f, 3, MachineRed), {0, 0.36f, 0.0f});
    MeshPart("Spout", m, Shapes::Cylinder(0.015f, 0.04f, 12, Steel), {0, 0.305f, -0.03f});
    // The stream's cylinder hangs half its length below this node, so its upper end stays at the
    // spout when the node is scaled in height. At full length it ends at 0.12, just below the rim
    // of a cup standing on the base, at 0.13.
    Engine::GameObject* stream = Node("Stream", m, {0, 0.29f, -0.03f});
    MeshPart("Coffee", stream->GetTransform(), Shapes::Cylinder(0.006f, 0.17f, 8, CoffeeBrown),
             {0, -0.085f, 0});
    Engine::GameObject* cupSpot = Node("Cup", m, {0, 0.03f, -0.03f});
    auto* machine = machineObject->AddComponent<CoffeeMachine>();
    machine->_coffeeTransform = cupSpot->GetTransform();
    machine->_liquid = stream->GetTransform();
    machine->_pouringFx = Smoke(m, {0, 0.2f, -0.03f}, {0.9f, 0.9f, 0.9f, 0.5f}, 6);

    // Slot 0 is the lone customer's; slots 1 and 2 stand left and right for a pair, a figure's width
    // and a gap apart, so that neither stands in the other.
    Engine::GameObject* slots = Node("CustomerSlots", r, {0, 0, 1.05f});
    std::vector<Engine::Transform*> slotList;
    // The order matters: CustomerController picks a slot by its index in this list, and the list's
    // length limits how many customers CheckChains keeps. The name is made before the slot is
    // added, so the names run from Slot0 to Slot2.
    for (float x : {0.0f, -Design::PairSpacing, Design::PairSpacing})
        slotList.push_back(
            Node("Slot" + std::to_string(slotList.size()), slots->GetTransform(), {x, 0, 0})->GetTransform());

    // MechanicController::Init subscribes to these parts and passes itself to the stove, tray and
    // machine, so the links have to be in place before a level is loaded.
    auto* hub = kitchen->AddComponent<MechanicController>();
    hub->_plateDough = dough;
    hub->_plateJam = jam;
    hub->_gasStove = stove;
    hub->_tray = tray;
    hub->_coffeeMachine = machine;
    hub->_castomerSlots = slotList;

    // GameController::OnCreate reads both fields, the hub to subscribe to its events and the wall
    // for its material, so they must be set before it runs.
    auto* controller = root->AddComponent<GameController>();
    controller->_mechanicController = hub;
    controller->_wall = wall;
    return controller;
}

// Passes the two functions without calling them; the registry decides when content is filed and
// the scene is built.
Minigames::ModeRegistration Registration() {
    return Minigames::MakeRegistration<ChefGameModeConfig>(Tablewise::GameModes::Chef, RegisterContent, BuildScene);
}

}  // namespace Tablewise::Chef
