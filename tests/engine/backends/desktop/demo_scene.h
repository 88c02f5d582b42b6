/*
 * Builds a whole scene from meshes, textures and text generated in code, and returns pointers
 * through which a caller can inspect it. Build is the entry point: it calls the helpers and adds
 * TextLine, PushButton and Spinner, which the engine then drives through OnCreate, OnUpdate and
 * OnDestroy. Pointer state flows from Input through PushButton into the image's colour, while a
 * click goes from Button to PushButton and on to the label's text. Components that look up others
 * on their object have to be added after them.
 */
#pragma once
// A small engine scene for the window tests: a lit mesh, a few sprites, text in DejaVu, a particle
// burst and a canvas button that reacts to the pointer.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/canvas_widgets.h"
#include "engine/render/font.h"
#include "engine/render/freetype_font.h"
#include "engine/render/label.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/runtime/time.h"

namespace Tablewise::App::Demo {

using namespace Engine;

// One world unit is 100 screen pixels on the default 540 by 1170 window.
inline constexpr float CameraSize = 5.85f;
inline const Color Background{0.10f, 0.13f, 0.18f, 1.0f};
inline const Vector3 MeshAt{0, 2.2f, 0};
inline const Vector3 TomatoAt{-1.7f, -0.4f, 0};
// In world units like the other positions, although the button sits on the canvas; Build converts
// it to an offset from the bottom edge.
inline const Vector3 ButtonAt{0, -3.0f, 0};
inline const Vector3 TitleAt{0, 4.6f, 0};
// The z of -0.5 brings the sparks nearer to the camera, at z = -10, than the sprites at z = 0.
inline const Vector3 BurstAt{0, -1.7f, -0.5f};
inline const Color Orange{1.0f, 0.55f, 0.1f, 1.0f};
inline const Color Tomato{0.92f, 0.26f, 0.21f, 1.0f};

// A line of text as glyph quads on the font's atlas, centred on its object; it lays itself out again
// when the atlas is rebuilt (the glyphs' places in it change then).
class TextLine : public Behaviour {
public:
    TextLine(std::shared_ptr<Font> font, int pixelSize, Color color)
        : _font(std::move(font)), _size(pixelSize), _color(color) {}

    // The mesh has to exist before the subscription and the first Layout, since both lead to code
    // that writes to it.
    void OnCreate() override {
        _mesh = Mesh::Create("Text");
        // Layout rewrites this mesh after a text change or an atlas rebuild.
        _mesh->MarkDynamic();
        GetGameObject()->AddComponent<MeshFilter>()->SetSharedMesh(_mesh);
        auto material = Material::Create(ShaderName::Text);
        material->SetName("Text");
        material->SetRenderQueue(3000);
        material->SetMainTexture(_font->Atlas());
        material->SetColor(_color);
        _renderer = GetGameObject()->AddComponent<MeshRenderer>(material);
        _renderer->SetSortingOrder(10);
        // The event is shared by all fonts, so the handler ignores rebuilds of any font but its
        // own.
        _rebuilt = Font::AtlasRebuilt.Subscribe([this](Font* font) {
            if (font == _font.get()) Layout();
        });
        Layout();
    }
    // The handler captures `this`; left subscribed, it would be called on a destroyed object at
    // the next rebuild.
    void OnDestroy() override { Font::AtlasRebuilt.Unsubscribe(_rebuilt); }

    const std::string& Text() const { return _text; }
    // Before OnCreate there is no mesh, so the text is only stored and OnCreate lays it out.
    void SetText(std::string text) {
        _text = std::move(text);
        if (_mesh) Layout();
    }
    // Width and height of the glyphs' box in world units.
    Vector2 Extent() const { return _extent; }

private:
    // Walks a pen along the line in pixels, adding one quad for each visible glyph and growing a
    // box round them, then centres and scales the result. Empty text leaves an empty mesh and a
    // zero extent.
    void Layout() {
        std::u32string chars = Utf8ToUtf32(_text);
        // Requested before the lookups below, which need the glyphs at this size.
        _font->RequestCharacters(chars, _size);
        std::vector<Vector3> vertices;
        std::vector<Vector2> uvs;
        std::vector<std::uint32_t> triangles;
        float pen = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool any = false;
        for (char32_t c : chars) {
            GlyphInfo g;
            // A character the font cannot supply is skipped and does not move the pen.
            if (!_font->GetCharacterInfo(c, g, _size)) continue;
            // A glyph without area, such as a space, gets no quad but still advances the pen.
            if (g.glyphWidth > 0 && g.glyphHeight > 0) {
                // Index of this quad's first vertex, so it must be read before the insert. For the
                // second visible glyph it is 4, giving triangles 4, 5, 6 and 4, 6, 7.
                auto n = static_cast<std::uint32_t>(vertices.size());
                float x0 = pen + g.minX, x1 = pen + g.maxX;
                vertices.insert(vertices.end(), {{x0, float(g.maxY), 0},
                                                 {x1, float(g.maxY), 0},
                                                 {x1, float(g.minY), 0},
                                                 {x0, float(g.minY), 0}});
                // Same corner order as the vertices: top left, top right, bottom right, bottom
                // left. Changing one list alone would twist the glyph.
                uvs.insert(uvs.end(), {g.uvTopLeft, g.uvTopRight, g.uvBottomRight, g.uvBottomLeft});
                triangles.insert(triangles.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
                // The first glyph sets the box outright; otherwise the starting zeros would count
                // as part of it and shift the centre.
                minX = any ? std::min(minX, x0) : x0;
                maxX = any ? std::max(maxX, x1) : x1;
                minY = any ? std::min(minY, float(g.minY)) : float(g.minY);
                maxY = any ? std::max(maxY, float(g.maxY)) : float(g.maxY);
                any = true;
            }
            pen += g.advance;
        }
        // Centred on the object, pixels to world units.
        Vector3 centre((minX + maxX) / 2, (minY + maxY) / 2, 0);
        // A box from 0 to 300 pixels has its centre at 150, so its sides land at -1.5 and 1.5
        // world units.
        for (auto& v : vertices) v = (v - centre) / 100.0f;
        _extent = Vector2(maxX - minX, maxY - minY) / 100.0f;
        // Cleared first because a shorter text has fewer vertices, and the old triangles would
        // point past them.
        _mesh->Clear();
        _mesh->SetVertices(std::move(vertices));
        _mesh->SetUv(std::move(uvs));
        _mesh->SetTriangles(std::move(triangles));
    }

    std::shared_ptr<Font> _font;
    int _size;
    Color _color;
    std::string _text;
    std::shared_ptr<Mesh> _mesh;
    MeshRenderer* _renderer = nullptr;
    EventToken _rebuilt = 0;
    Vector2 _extent{0, 0};
};

// The look and the count of the scene's canvas button: lighter under the mouse, darker while held,
// and a click counted each time the button raises Clicked.
class PushButton : public Behaviour {
public:
    // Raised after the count has gone up, so a handler that reads Clicks() sees the click it is
    // handling.
    Event<> Clicked;
    int Clicks() const { return _clicks; }
    bool Hovered() const { return _hovered; }
    bool Held() const { return _button && _button->IsPressed(); }

    Color Normal{0.22f, 0.50f, 0.92f, 1.0f};
    Color Hover{0.36f, 0.62f, 1.0f, 1.0f};
    Color Pressed{0.12f, 0.32f, 0.66f, 1.0f};

    // Button and Image must already be on the object. Without a Button no clicks are counted, and
    // without an Image the colour and the hover state are never updated.
    void OnCreate() override {
        _button = GetGameObject()->GetComponent<Button>();
        _image = GetGameObject()->GetComponent<Image>();
        if (_button) _clickToken = _button->Clicked.Subscribe([this] { OnClick(); });
    }
    void OnDestroy() override {
        if (_button) _button->Clicked.Unsubscribe(_clickToken);
    }

    // The colour is worked out afresh on each update, so a colour set on the image from elsewhere
    // lasts only until the next one.
    void OnUpdate() override {
        Image* image = _image.Get();
        if (!image) return;
        const PointerState& pointer = Input::Pointer();
        bool over = pointer.present && image->GetRectTransform()->ContainsScreenPoint(pointer.position);
        // A touch never counts as hovering, so a finger gives either the pressed or the normal
        // colour.
        _hovered = over && !pointer.touch;
        // Being held matters only while the pointer is over the image: dragging off with the
        // button held shows Normal, and coming back shows Pressed.
        image->SetColor(Held() && over ? Pressed : _hovered ? Hover : Normal);
    }

private:
    void OnClick() {
        ++_clicks;
        Log::Info(Format("The button was pressed ({0}).", _clicks), this);
        Clicked();
    }

    Ref<Button> _button;
    Ref<Image> _image;
    EventToken _clickToken = 0;
    int _clicks = 0;
    bool _hovered = false;
};

// Turns its object at a steady rate (degrees per second of game time about x and y).
class Spinner : public Behaviour {
public:
    Vector3 Rate{18, 32, 0};
    // Computes the angles from the total time instead of adding a step per frame, so the pose does
    // not depend on the frame rate. With the default rate, t = 2 gives 56 degrees about x and 94
    // about y.
    void OnUpdate() override {
        double t = Time::TimeSinceStart();
        GetTransform()->SetEulerAngles(Vector3(20 + Rate.x * t, 30 + Rate.y * t, 0));
    }
};

// A cube of side `size` with one normal per face; clockwise triangles face outwards.
inline std::shared_ptr<Mesh> CubeMesh(float size) {
    float h = size / 2;
    // The face towards -z, with its corners clockwise from the top left as seen from that side.
    const Vector3 front[4] = {{-h, h, -h}, {h, h, -h}, {h, -h, -h}, {-h, -h, -h}};
    // Rotations that carry the front face to each side: four about y for the ring, two about x for
    // top and bottom.
    const Vector3 turns[6] = {{0, 0, 0}, {0, 90, 0}, {0, 180, 0}, {0, 270, 0}, {90, 0, 0}, {-90, 0, 0}};
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> triangles;
    for (const Vector3& turn : turns) {
        Quaternion q = Quat::Euler(turn);
        auto n = static_cast<std::uint32_t>(vertices.size());
        // Corners and normal turn together, and no face shares vertices with another, which keeps
        // the edges sharp: 24 vertices and 36 indices in all.
        for (const Vector3& v : front) {
            vertices.push_back(q * v);
            normals.push_back(q * Vector3(0, 0, -1));
        }
        uvs.insert(uvs.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        triangles.insert(triangles.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
    }
    auto mesh = Mesh::Create("Cube");
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUv(std::move(uvs));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

// A white disc with a soft edge.
inline std::shared_ptr<Texture2D> DiscTexture(int size) {
    auto texture = Texture2D::Create(size, size);
    float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The half pixel measures from the pixel's centre, which keeps the disc symmetrical.
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            // Alpha falls from full to zero over the last pixel of the radius. With size 128,
            // pixel (127, 64) is about 63.5 from the centre, so its alpha is 126; the corners lie
            // beyond the radius and clamp to 0.
            auto a = static_cast<std::uint8_t>(std::clamp(r - d, 0.0f, 1.0f) * 255);
            texture->SetPixel32(x, y, Color32(255, 255, 255, a));
        }
    texture->Apply();
    return texture;
}

// A rounded panel for nine-slicing: `corner` pixels of rounding inside a `size` square.
inline std::shared_ptr<Texture2D> PanelTexture(int size, int corner, Color32 edge, Color32 fill) {
    auto texture = Texture2D::Create(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Clamping finds the nearest point of the inner square, so `d` is 0 in the middle, a
            // straight distance along the sides and a radius at the corners. For size 48 and
            // corner 14, pixel (0, 24) has d = 13.5 and half alpha, while pixel (0, 0) has d of
            // about 19 and is clear.
            float cx = std::clamp(x + 0.5f, float(corner), float(size - corner));
            float cy = std::clamp(y + 0.5f, float(corner), float(size - corner));
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float a = std::clamp(corner - d, 0.0f, 1.0f);
            // The outer three pixels take the edge colour, all the way round.
            Color32 c = d > corner - 3 ? edge : fill;
            // Scales the colour's own alpha, so a translucent edge or fill stays translucent.
            c.a = static_cast<std::uint8_t>(a * c.a);
            texture->SetPixel32(x, y, c);
        }
    texture->Apply();
    return texture;
}

// Diagonal bands, each `size / 4` pixels wide along x + y. At size 32 a full width or height
// crosses four bands, an even number, so copies laid side by side join without a seam. Sizes below
// 4 would divide by zero.
inline std::shared_ptr<Texture2D> StripeTexture(int size, Color32 a, Color32 b) {
    auto texture = Texture2D::Create(size, size);
    // Point filtering keeps the borders between bands hard.
    texture->SetFilterMode(FilterMode::Point);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) texture->SetPixel32(x, y, ((x + y) / (size / 4)) % 2 ? a : b);
    texture->Apply();
    return texture;
}

// Plain pointers to components that belong to their game objects; they are valid only while those
// objects live. `title` stays null when no font is found, so check it before use.
struct Scene {
    Camera* camera = nullptr;
    MeshRenderer* mesh = nullptr;
    SpriteRenderer* tomato = nullptr;
    ParticleSystem* burst = nullptr;
    Canvas* canvas = nullptr;
    PushButton* button = nullptr;
    TextLine* title = nullptr;
    Label* label = nullptr;
};

inline SpriteRenderer* AddSprite(const char* name, std::shared_ptr<Sprite> sprite, Vector3 at, Color tint) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(at);
    auto* renderer = go->AddComponent<SpriteRenderer>();
    renderer->SetSprite(std::move(sprite));
    renderer->SetColor(tint);
    return renderer;
}

// Builds the scene into the active scene. Text needs DejaVu (fonts-dejavu-core); without it the
// scene has no text.
inline Scene Build() {
    Scene scene;
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->GetTransform()->SetPosition(Vector3(0, 0, -10));
    scene.camera = cameraObject->AddComponent<Camera>();
    scene.camera->SetOrthographic(true);
    // Half the view's height: 1170 pixels at 100 to the unit is 11.7 units, and half of that is
    // 5.85.
    scene.camera->SetOrthographicSize(CameraSize);
    scene.camera->SetBackgroundColor(Background);

    auto lit = Material::Create("Engine/Lit");
    lit->SetName("Lit");
    lit->SetColor(Orange);
    GameObject* cube = GameObject::Create("Cube");
    cube->GetTransform()->SetPosition(MeshAt);
    cube->AddComponent<MeshFilter>()->SetSharedMesh(CubeMesh(1.7f));
    scene.mesh = cube->AddComponent<MeshRenderer>(lit);
    cube->AddComponent<Spinner>();

    scene.tomato = AddSprite("Tomato", Sprite::Create(DiscTexture(128), {0.5f, 0.5f}, 128), TomatoAt, Tomato);
    auto* tile = AddSprite("Tile",
                           Sprite::Create(PanelTexture(48, 14, Color32(40, 90, 50), Color32(255, 255, 255)),
                                          Rect(0, 0, 48, 48), {0.5f, 0.5f}, 100, {16, 16, 16, 16}),
                           Vector3(0, -0.4f, 0), Color(0.55f, 0.85f, 0.45f, 1));
    // The 16-pixel borders enclose the 14-pixel rounding, so stretching the tile leaves its
    // corners undistorted.
    tile->SetDrawMode(SpriteDrawMode::Sliced);
    tile->SetSize(Vector2(1.2f, 1.2f));
    auto* stripes = AddSprite(
        "Stripes",
        Sprite::Create(StripeTexture(32, Color32(250, 220, 90), Color32(240, 140, 60)), {0.5f, 0.5f}, 100),
        Vector3(1.7f, -0.4f, 0), Color(1, 1, 1, 1));
    stripes->SetDrawMode(SpriteDrawMode::Tiled);
    stripes->SetSize(Vector2(1.0f, 1.0f));

    // Sparks every 1.2 seconds, fading out as they fall.
    GameObject* sparks = GameObject::Create("Sparks");
    sparks->GetTransform()->SetPosition(BurstAt);
    scene.burst = sparks->AddComponent<ParticleSystem>();
    // Taken by reference, so the assignments below change the system itself and not a copy.
    auto& main = scene.burst->Main();
    // Longer than the longest lifetime of 0.9 s, so one burst has died out before the next begins.
    main.duration = 1.2f;
    main.loop = true;
    main.startLifetime = MinMaxCurve::Between(0.6f, 0.9f);
    main.startSpeed = MinMaxCurve::Between(0.8f, 1.5f);
    main.startSize = MinMaxCurve::Between(0.08f, 0.16f);
    main.startColor = MinMaxGradient::Between(Color(1, 0.85f, 0.3f, 1), Color(1, 0.45f, 0.15f, 1));
    main.gravityModifier = MinMaxCurve(0.15f);
    main.simulationSpace = ParticleSimulationSpace::World;
    // No steady stream: the sparks come only from the burst of 36 at the start of each loop.
    scene.burst->Emission().rateOverTime = MinMaxCurve(0.0f);
    scene.burst->Emission().bursts = {ParticleBurst{0.0f, MinMaxCurve(36.0f), 1, 0.01f, 1.0f}};
    scene.burst->Shape().shapeType = ParticleShapeType::Sphere;
    scene.burst->Shape().radius = 0.15f;
    Gradient fade;
    // The white colour keys leave each spark's start colour as it is. Alpha holds at 1 for the
    // first half of its life, then falls to 0, passing about 0.5 at three quarters.
    fade.SetKeys({{Color(1, 1, 1, 1), 0}, {Color(1, 1, 1, 1), 1}}, {{1, 0}, {1, 0.5f}, {0, 1}});
    scene.burst->ColorOverLifetime().enabled = true;
    scene.burst->ColorOverLifetime().color = MinMaxGradient(fade);
    // A fixed seed makes the random lifetimes, speeds and sizes repeat from run to run.
    scene.burst->SetRandomSeed(2024);
    scene.burst->GetMaterial()->SetMainTexture(DiscTexture(32));
    // Outside a scene build the system started playing as it was added, before the set-up above.
    scene.burst->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    scene.burst->Play();

    // The button lives on a canvas over the whole screen, one canvas unit a pixel at the default
    // window size, scaled with the window's height.
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    scene.canvas = canvasObject->AddComponent<Canvas>();
    scene.canvas->SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
    scene.canvas->SetReferenceResolution(Vector2(540, 1170));
    scene.canvas->SetMatchWidthOrHeight(1);
    GameObject* buttonObject = GameObject::Create("Button", canvasObject->GetTransform());
    auto* rect = buttonObject->AddComponent<RectTransform>();
    // Both anchors sit at the bottom centre of the canvas, so the position is an offset from there
    // and the size delta is the button's full size.
    rect->SetAnchors(Vector2(0.5f, 0), Vector2(0.5f, 0));
    // Moves the origin from the screen's centre to its bottom edge: (-3.0 + 5.85) * 100 puts the
    // button 285 canvas units up, where world y = -3 appears.
    rect->SetAnchoredPosition(Vector2(ButtonAt.x * 100, (ButtonAt.y + CameraSize) * 100));
    rect->SetSizeDelta(Vector2(280, 90));
    auto* image = buttonObject->AddComponent<Image>();
    image->SetSprite(Sprite::Create(PanelTexture(64, 24, Color32(255, 255, 255), Color32(255, 255, 255)),
                                    Rect(0, 0, 64, 64), {0.5f, 0.5f}, 100, {26, 26, 26, 26}));
    // As with the tile, the 26-pixel borders cover the 24-pixel rounding. The panel is white so
    // that the tint set by PushButton shows unchanged.
    image->SetType(ImageType::Sliced);
    buttonObject->AddComponent<Button>();
    // Added after Image and Button because its OnCreate looks both of them up.
    scene.button = buttonObject->AddComponent<PushButton>();
    // Gives the button its resting colour before the first OnUpdate has run.
    image->SetColor(scene.button->Normal);

    GameObject* labelObject = GameObject::Create("Label", buttonObject->GetTransform());
    labelObject->AddComponent<RectTransform>()->Fill();
    scene.label = labelObject->AddComponent<Label>();
    scene.label->SetText("Press me");
    scene.label->SetFontSize(34);
    scene.label->SetAlignment(TextAlignment::MiddleCenter);
    scene.label->SetWrap(false);
    // The label covers the whole button, so it must not take the pointer hits meant for the button
    // beneath.
    scene.label->SetRaycastTarget(false);
    // The handler holds Refs and tests both before use, so a click does nothing to the text if
    // either object is gone.
    Ref<Label> label(scene.label);
    Ref<PushButton> pushed(scene.button);
    scene.button->Clicked += [label, pushed] {
        if (label && pushed) label->SetText(Format("Pressed {0}", pushed->Clicks()));
    };

    // Without a default font this block is skipped and the rest of the scene is still returned.
    if (auto font = FreeTypeFont::Default()) {
        GameObject* title = GameObject::Create("Title");
        title->GetTransform()->SetPosition(TitleAt);
        scene.title = title->AddComponent<TextLine>(font, 44, Color(0.96f, 0.94f, 0.88f, 1));
        // The component already has its mesh if OnCreate has run, and this call then lays out the
        // text; otherwise OnCreate does.
        scene.title->SetText("Tablewise engine");
    }
    return scene;
}

}  // namespace Tablewise::App::Demo
