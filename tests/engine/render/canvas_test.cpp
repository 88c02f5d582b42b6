#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "engine/platform/screen.h"
#include "engine/render/canvas_widgets.h"
#include "engine/render/fake_font.h"
#include "engine/render/graphics.h"
#include "engine/render/label.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"

using namespace Engine;

namespace {
Canvas* MakeCanvas(const std::string& name = "Canvas", float scale = 1.0f) {
    auto* go = GameObject::Create(name);
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->SetScaleFactor(scale);
    return canvas;
}

RectTransform* MakeElement(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                           Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    auto* go = GameObject::Create(name, parent);
    auto* r = go->AddComponent<RectTransform>();
    r->SetAnchors(anchorMin, anchorMax);
    r->SetAnchoredPosition(position);
    r->SetSizeDelta(size);
    r->SetPivot(pivot);
    return r;
}

void ExpectRect(Rect a, Rect b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.width, b.width, 1e-3f);
    EXPECT_NEAR(a.height, b.height, 1e-3f);
}

// A button with an image, under a canvas.
Button* MakeButton(const std::string& name, Transform* parent, Vector2 position, Vector2 size) {
    auto* r = MakeElement(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    r->GetGameObject()->AddComponent<Image>();
    return r->GetGameObject()->AddComponent<Button>();
}
}  // namespace

TEST(Canvas, RectanglesFollowAnchorsPivotsAndScale) {
    Testing::TestWorld world;  // the screen is 1080 by 2340
    Canvas* canvas = MakeCanvas("Canvas", 2.0f);
    EXPECT_EQ(canvas->Size(), Vector2(540, 1170));
    ExpectRect(canvas->GetComponent<RectTransform>()->ScreenRect(), Rect(0, 0, 1080, 2340));

    // A panel stretched over the canvas with 20 units of margin.
    auto* panel = MakeElement("Panel", canvas->GetTransform(), {0, 0}, {1, 1}, {0, 0}, {-40, -40});
    ExpectRect(panel->GetRect(), Rect(-250, -565, 500, 1130));
    ExpectRect(panel->ScreenRect(), Rect(40, 40, 1000, 2260));

    // A button on the panel's bottom edge, 100 units up, pivot at its bottom.
    auto* button =
        MakeElement("Button", panel->GetTransform(), {0.5f, 0}, {0.5f, 0}, {0, 100}, {200, 80}, {0.5f, 0});
    ExpectRect(button->ScreenRect(), Rect(340, 240, 400, 160));

    // A strip along the bottom as the banner backdrop sizes it: (0, h) at (0, h / 2).
    auto* strip = MakeElement("Strip", canvas->GetTransform(), {0, 0}, {1, 0}, {0, 30}, {0, 60});
    ExpectRect(strip->ScreenRect(), Rect(0, 0, 1080, 120));

    // The panel's scale shrinks it and its children about its pivot (the screen's centre).
    panel->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(panel->ScreenRect(), Rect(290, 605, 500, 1130));
    ExpectRect(button->ScreenRect(), Rect(440, 705, 200, 80));
    EXPECT_TRUE(button->ContainsScreenPoint({540, 720}));
    panel->GetTransform()->SetLocalScale({0, 0, 1});
    EXPECT_FALSE(button->ContainsScreenPoint({540, 1170}));

    // Scaling with the screen size: by the width, or by the height.
    canvas->SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({1080, 1920});
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    canvas->SetMatchWidthOrHeight(1);
    EXPECT_NEAR(canvas->ScaleFactor(), 2340.0f / 1920.0f, 1e-5f);
    Screen::SetResolution(2160, 3840);
    EXPECT_NEAR(canvas->ScaleFactor(), 2.0f, 1e-5f);
}

TEST(Canvas, AClickThroughThePointerReachesTheButton) {
    Testing::TestWorld world;
    Canvas* canvas = MakeCanvas();
    Button* button =
        MakeButton("Start", canvas->GetTransform(), {0, 0}, {300, 100});  // 390..690 x 1120..1220
    // A text on the button has no links: the click goes on to the button.
    auto* caption = MakeElement("Caption", button->GetTransform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto font = FakeFont::Create();
    auto* label = caption->GetGameObject()->AddComponent<Label>();
    label->SetFont(font);
    label->SetText("Start");
    int clicks = 0;
    button->Clicked += [&] { ++clicks; };
    auto& pointer = Input::Script();

    pointer.Tap({540, 1170});
    world.RunFrame();
    EXPECT_EQ(clicks, 1);

    // Pressed on it, released elsewhere: no click; and the other way round.
    pointer.Press({540, 1170});
    world.RunFrame();
    EXPECT_TRUE(button->IsPressed());
    pointer.MoveTo({100, 100});
    world.RunFrame();
    pointer.Release({100, 100});
    world.RunFrame();
    EXPECT_FALSE(button->IsPressed());
    pointer.Press({100, 100});
    world.RunFrame();
    pointer.Release({540, 1170});
    world.RunFrame();
    EXPECT_EQ(clicks, 1);

    // Touch works the same.
    pointer.UseDevice(ScriptedInput::Device::Touch);
    pointer.Tap({400, 1130});
    world.RunFrames(2);
    EXPECT_EQ(clicks, 2);
    pointer.UseDevice(ScriptedInput::Device::Mouse);

    // Not interactable, or off: no click.
    button->SetInteractable(false);
    pointer.Tap({540, 1170});
    world.RunFrame();
    button->SetInteractable(true);
    button->GetGameObject()->SetActive(false);
    pointer.Tap({540, 1170});
    world.RunFrame();
    EXPECT_EQ(clicks, 2);
    button->GetGameObject()->SetActive(true);

    // A panel on a canvas of higher order covers it.
    Canvas* popup = MakeCanvas("Popup");
    popup->SetSortingOrder(10);
    auto* cover = MakeElement("Cover", popup->GetTransform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    cover->GetGameObject()->AddComponent<Image>()->SetColor(Color(0, 0, 0, 0.4f));
    EXPECT_TRUE(CanvasInput::PointerOverCanvas());
    pointer.Tap({540, 1170});
    world.RunFrame();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(CanvasInput::GraphicAt({540, 1170}), cover->GetComponent<Image>());
    // A graphic that is no raycast target lets the pointer through.
    cover->GetComponent<Image>()->SetRaycastTarget(false);
    pointer.Tap({540, 1170});
    world.RunFrame();
    EXPECT_EQ(clicks, 3);
}

TEST(Canvas, TogglesFlipOnClickAndShowTheirCheckmark) {
    Testing::TestWorld world;
    Canvas* canvas = MakeCanvas();
    auto* r = MakeElement("Ads", canvas->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    r->GetGameObject()->AddComponent<Image>();
    auto* toggle = r->GetGameObject()->AddComponent<Toggle>();
    auto* mark = MakeElement("Mark", r->GetTransform(), {0, 0}, {1, 1}, {0, 0}, {0, 0})
                     ->GetGameObject()
                     ->AddComponent<Image>();
    toggle->SetCheckmark(mark);
    EXPECT_FALSE(mark->Enabled());
    std::vector<bool> changes;
    toggle->Changed += [&](bool on) { changes.push_back(on); };
    Input::Script().Tap({540, 1170});
    world.RunFrame();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(mark->Enabled());
    Input::Script().Tap({540, 1170});
    world.RunFrame();
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    toggle->SetIsOn(false);  // no change: no event
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_TRUE(mark->Enabled());
}

TEST(Label, TheLinkUnderThePointer) {
    Testing::TestWorld world;
    Canvas* canvas = MakeCanvas();
    // A 400 by 100 text at the screen's centre: its rectangle starts at (340, 1120).
    auto* r =
        MakeElement("Description", canvas->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100});
    auto* label = r->GetGameObject()->AddComponent<Label>();
    auto font = FakeFont::Create(10, 12, 8);
    label->SetFont(font);
    label->SetFontSize(10);
    label->SetText("Read <link=\"https://example.test/privacy\">terms</link> now");
    EXPECT_EQ(label->PlainText(), "Read terms now");
    EXPECT_EQ(label->Links(), (std::vector<std::string>{"https://example.test/privacy"}));

    // Upper left: the first line's cells span y 1208..1220; "Read " takes 8 × 4 + 4 = 36 units.
    auto chars = label->Layout();
    ASSERT_EQ(chars.size(), 14u);
    ExpectRect(chars[5].cell, Rect(-200 + 36, 50 - 12, 8, 12));
    EXPECT_EQ(label->LinkAt({340 + 36 + 20, 1214}), "https://example.test/privacy");
    EXPECT_EQ(label->LinkAt({340 + 10, 1214}), "");
    EXPECT_EQ(label->LinkAt({340 + 36 + 20, 1150}), "");  // below the line

    std::vector<std::string> opened;
    label->LinkClicked += [&](const std::string& id) { opened.push_back(id); };
    Input::Script().Tap({340 + 40, 1214});
    world.RunFrame();
    Input::Script().Tap({340 + 5, 1214});  // on the text, not on the link
    world.RunFrame();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test/privacy"}));
}

TEST(Label, WrapsAtSpacesAndAlignsLines) {
    Testing::TestWorld world;
    Canvas* canvas = MakeCanvas("Canvas", 2.0f);  // glyphs made at 20 px for a size of 10 units
    auto* r = MakeElement("Title", canvas->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 100});
    auto* label = r->GetGameObject()->AddComponent<Label>();
    auto font = FakeFont::Create(10, 12, 8);
    label->SetFont(font);
    label->SetFontSize(10);
    label->SetAlignment(TextAlignment::MiddleCenter);
    // "Like the game?": "Like the" is 4 × 8 + 4 + 3 × 8 = 60 units; "game?" goes to a second line.
    label->SetText("Like the game?");
    auto chars = label->Layout();
    ASSERT_EQ(chars.size(), 13u);  // the space at the break takes no cell
    EXPECT_EQ(label->LineCount(), 2);
    GlyphInfo g;
    ASSERT_TRUE(font->GetCharacterInfo(U'L', g, 20));
    // Two lines of 12 centred on 0: the first baseline is at 12 − 8 = 4, the second at −8.
    ExpectRect(chars[0].cell, Rect(-30, 0, 8, 12));
    ExpectRect(chars[0].quad, Rect(-29, 4, 6, 8));
    EXPECT_EQ(chars[8].character, U'g');
    ExpectRect(chars[8].cell, Rect(-20, -12, 8, 12));  // "game?" is 40 wide, centred
    EXPECT_EQ(label->PreferredSize(), Vector2(104, 12));

    label->SetAlignment(TextAlignment::LowerRight);
    chars = label->Layout();
    EXPECT_FLOAT_EQ(chars.back().cell.x + chars.back().cell.width, 30);
    EXPECT_FLOAT_EQ(chars.back().cell.y, -50);

    // Line feeds break; markup colours and sizes.
    label->SetWrap(false);
    label->SetAlignment(TextAlignment::UpperLeft);
    label->SetColor(Color(1, 1, 1, 0.5f));
    label->SetText("a\n<color=#FF0000>b</color><size=20>c</size><u>");
    chars = label->Layout();
    ASSERT_EQ(chars.size(), 6u);  // a, b, c, and "<u>" shown as it stands
    EXPECT_EQ(chars[1].line, 1);
    EXPECT_EQ(chars[1].color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(chars[2].glyph.size, 40);
    EXPECT_FLOAT_EQ(chars[2].cell.width, 16);
    EXPECT_EQ(chars[3].character, U'<');

    // The mesh: one quad per glyph, in screen pixels, with the atlas.
    label->SetText("ab");
    CanvasMesh mesh = label->BuildMesh();
    EXPECT_EQ(mesh.vertices.size(), 8u);
    EXPECT_EQ(mesh.texture, font->Atlas());
    EXPECT_NEAR(mesh.vertices[3].x, (540 / 2.0f - 30 + 1) * 2, 1e-3f);
}

TEST(Canvas, ImagesAndTheOverlayPass) {
    Testing::TestWorld world;
    Canvas* canvas = MakeCanvas();
    auto* r = MakeElement("Background", canvas->GetTransform(), {0, 0}, {0, 0}, {0, 0}, {200, 100}, {0, 0});
    auto* image = r->GetGameObject()->AddComponent<Image>();
    CanvasMesh plain = image->BuildMesh();
    ASSERT_EQ(plain.vertices.size(), 4u);
    EXPECT_EQ(plain.vertices[1], Vector2(200, 100));
    EXPECT_EQ(plain.texture, nullptr);

    auto texture = Texture2D::Create(30, 30);
    image->SetSprite(Sprite::Create(texture, Rect(0, 0, 30, 30), {0.5f, 0.5f}, 100, {10, 10, 10, 10}));
    image->SetType(ImageType::Sliced);
    CanvasMesh sliced = image->BuildMesh();
    EXPECT_EQ(sliced.vertices.size(), 36u);
    EXPECT_EQ(sliced.vertices[3], Vector2(0, 0));
    EXPECT_EQ(sliced.vertices[1], Vector2(10, 10));  // the corner keeps its 10 pixels
    EXPECT_EQ(sliced.texture, texture);

    image->SetType(ImageType::Simple);
    image->SetPreserveAspect(true);
    CanvasMesh fitted = image->BuildMesh();
    EXPECT_EQ(fitted.vertices[3], Vector2(0, 0));
    EXPECT_EQ(fitted.vertices[1], Vector2(100, 100));

    auto* raw = MakeElement("Video", canvas->GetTransform(), {0, 0}, {1, 1}, {0, 0}, {0, 0})
                    ->GetGameObject()
                    ->AddComponent<RawImage>();
    raw->SetUvRect(Rect(0, 0, 0.5f, 1));
    EXPECT_EQ(raw->BuildMesh().uvs[1], Vector2(0.5f, 1));

    world.RunFrame();
    auto* nb = dynamic_cast<NullBackend*>(&Graphics::Backend());
    EXPECT_EQ(nb->LastOverlayCanvasCount(), 1);
    EXPECT_EQ(nb->LastOverlayGraphicCount(), 2);
    canvas->GetGameObject()->SetActive(false);
    world.RunFrame();
    EXPECT_EQ(nb->LastOverlayCanvasCount(), 0);
}

TEST(Label, TheDefaultFontLaysOutALine) {
    Testing::TestWorld world;
    Canvas* canvas = MakeCanvas();
    auto* r = MakeElement("Headline", canvas->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100});
    auto* label = r->GetGameObject()->AddComponent<Label>();
    ASSERT_NE(label->GetFont(), nullptr);
    label->SetFontSize(40);
    label->SetText("Like the game?");
    auto chars = label->Layout();
    ASSERT_EQ(chars.size(), 14u);
    for (size_t i = 1; i < chars.size(); ++i) {
        EXPECT_GE(chars[i].cell.x, chars[i - 1].cell.x + chars[i - 1].cell.width - 1e-3f);
        if (chars[i].character != U' ') EXPECT_GT(chars[i].quad.width, 0.0f);
    }
    EXPECT_EQ(label->LineCount(), 1);
    EXPECT_LT(label->PreferredSize().x, 600.0f);
    EXPECT_GT(label->BuildMesh().vertices.size(), 40u);
}
