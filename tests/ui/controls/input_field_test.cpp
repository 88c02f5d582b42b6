// The text field: editing through the touch keyboard, the caret, the mask and the limits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/fake_font.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"
#include "ui/controls/input_field.h"
#include "ui/exceptions.h"
#include "ui/input/input_manager.h"
#include "ui/text/text.h"

using namespace Vorlane::UI;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds a field with its text, placeholder and caret in a fresh world, and collects the values
// raised by ValueChanged and EditEnded. The handlers are attached once, to the field built by the
// constructor; a test that calls Build again gets a new field that changed and ended do not
// follow.
class Field : public ::testing::Test {
protected:
    Field() {
        Build([](InputField*) {});
        field->ValueChanged += [this](std::string v) { changed.push_back(v); };
        field->EditEnded += [this](std::string v) { ended.push_back(v); };
    }

    // The root stays inactive until the references are set and configure has run, so the field
    // first becomes active with its full setup. The caret placement test relies on the sizes and
    // positions chosen here.
    void Build(const std::function<void(InputField*)>& configure) {
        auto* root = Engine::GameObject::Create("field");
        root->SetActive(false);
        auto font = Engine::FakeFont::Create();
        TextSettings settings;
        settings.font = font;
        settings.text = "";
        settings.boundary = {4, 1};
        text = Engine::GameObject::Create("text", root->GetTransform())->AddComponent<Text>(settings);
        text->GetTransform()->SetLocalPosition({0, 0.5f, 0});
        // The placeholder reuses the settings of the text, with the same font and boundary, and
        // differs only in its words.
        settings.text = "Level";
        placeholder =
            Engine::GameObject::Create("placeholder", root->GetTransform())->AddComponent<Text>(settings);
        caret = Engine::GameObject::Create("caret", root->GetTransform())->GetTransform();
        caret->SetLocalPosition({0, 0, -0.1f});
        caretRenderer = caret->GetGameObject()->AddComponent<Engine::SpriteRenderer>();
        // 10 x 40 pixels at 100 per unit: a caret 0.1 wide and 0.4 high.
        caretRenderer->SetSprite(
            Engine::Sprite::Create(Engine::Texture2D::Create(10, 40), {0, 0, 10, 40}, {0.5f, 0.5f}, 100.0f));
        field = root->AddComponent<InputField>();
        field->SetText(text);
        field->SetPlaceholder(placeholder);
        field->SetCaret(caret);
        configure(field);
        root->SetActive(true);
    }
    // The keyboard opened last, as the script knows it. It can still be asked after the edit is
    // over, when the field's own Keyboard() is null.
    Engine::ScriptedTouchKeyboard::Keyboard* Keyboard() { return Engine::TouchKeyboards::Script().Last(); }

    // Declared first, so it is ready before the constructor body creates objects and is destroyed
    // after the other members.
    Engine::Testing::TestWorld world;
    InputField* field = nullptr;
    Text* text = nullptr;
    Text* placeholder = nullptr;
    Engine::Transform* caret = nullptr;
    Engine::SpriteRenderer* caretRenderer = nullptr;
    std::vector<std::string> changed, ended;
};

TEST_F(Field, EditingThroughTheKeyboard) {
    // Idle and empty: the placeholder shows and the caret is hidden. Starting an edit swaps the
    // two, even before anything is typed.
    EXPECT_TRUE(placeholder->Visible());
    EXPECT_FALSE(caretRenderer->Enabled());
    field->OnClick();
    EXPECT_TRUE(field->IsActive());
    EXPECT_FALSE(placeholder->Visible());
    EXPECT_TRUE(caretRenderer->Enabled());
    ASSERT_NE(Keyboard(), nullptr);
    const auto& request = Keyboard()->Request();
    EXPECT_EQ(request.text, "");
    EXPECT_EQ(request.type, Engine::TouchKeyboardType::Default);
    EXPECT_FALSE(request.autocorrection || request.multiline || request.secure || request.alert);
    EXPECT_EQ(Keyboard()->CharacterLimit(), 100);

    field->OnClick();  // a click while editing does nothing
    EXPECT_EQ(Engine::TouchKeyboards::Script().Opened().size(), 1u);

    // The field picks up typed text when a frame runs, not at the moment of typing.
    Keyboard()->Type("42");
    world.RunFrame();
    EXPECT_EQ(field->Value(), "42");
    EXPECT_EQ(text->Value(), "42");
    world.RunFrames(2);  // the same text again: no change
    EXPECT_THAT(changed, ElementsAre("42"));

    // Kept in a local so that its state can be checked once the field has let go of it.
    auto* keyboard = Keyboard();
    keyboard->PressDone();
    world.RunFrame();
    EXPECT_THAT(ended, ElementsAre("42"));
    EXPECT_FALSE(field->IsActive());
    EXPECT_FALSE(keyboard->Active());
    EXPECT_EQ(field->Keyboard(), nullptr);
    EXPECT_FALSE(caretRenderer->Enabled());
    EXPECT_FALSE(placeholder->Visible());  // the value is not empty

    // A second edit opens the keyboard with the value.
    field->OnClick();
    EXPECT_EQ(Keyboard()->Request().text, "42");
}

TEST_F(Field, CancellingKeepsWhatWasTyped) {
    field->OnClick();
    Keyboard()->Type("7");
    world.RunFrame();
    // Typed and cancelled with no frame between, so the field has to take over the keyboard's last
    // text as it ends the edit. "7" and "8" give "78", and EditEnded is raised once, with that
    // value.
    Keyboard()->Type("8");
    Keyboard()->Cancel();
    world.RunFrame();
    EXPECT_EQ(field->Value(), "78");
    EXPECT_THAT(ended, ElementsAre("78"));
    // Emptied and cancelled: the placeholder is back.
    field->OnClick();
    Keyboard()->SetText("");
    Keyboard()->Cancel();
    world.RunFrame();
    EXPECT_EQ(field->Value(), "");
    EXPECT_TRUE(placeholder->Visible());
}

TEST_F(Field, TheCaretBlinksWhileEditing) {
    field->OnClick();
    // At 60 frames a second, 17 frames are about 0.28 s, just short of the switch; the next one
    // reaches 0.3 s. Another 18 frames bring the caret back.
    world.RunFrames(17);
    EXPECT_TRUE(caretRenderer->Enabled());
    world.RunFrame();  // 0.3 s
    EXPECT_FALSE(caretRenderer->Enabled());
    EXPECT_FALSE(field->IsCaretVisible());
    world.RunFrames(18);
    EXPECT_TRUE(caretRenderer->Enabled());

    // Input elsewhere ends the edit: the blink stops with the caret hidden.
    RawInputData elsewhere;
    // This input names no controls, so it counts as being outside the field. Nothing was typed, so
    // EditEnded carries an empty string.
    InputManager::InputDetected.Invoke(elsewhere);
    EXPECT_THAT(ended, ElementsAre(""));
    EXPECT_FALSE(caretRenderer->Enabled());
    world.RunFrames(40);
    EXPECT_FALSE(caretRenderer->Enabled());
}

TEST_F(Field, InputElsewhereEndsOnlyAnEditUnderWay) {
    RawInputData elsewhere;
    InputManager::InputDetected.Invoke(elsewhere);
    InputManager::InputDetected.Invoke(elsewhere);
    EXPECT_THAT(ended, IsEmpty());  // idle: nothing to end

    field->OnClick();
    // Input whose control set contains the field itself leaves the edit running; the same event
    // without it ends the edit.
    ControlSet own;
    own.Add(field);
    InputManager::InputDetected.Invoke(RawInputData(own, InputPoint()));
    EXPECT_TRUE(field->IsActive());
    InputManager::InputDetected.Invoke(elsewhere);
    EXPECT_FALSE(field->IsActive());
    EXPECT_THAT(ended, ElementsAre(""));
}

TEST_F(Field, TheLengthLimitCountsUtf16Units) {
    field->SetMaxCharacters(5);
    field->SetValue("12345");
    // A value over the limit is refused as a whole, not cut to fit: the old value stays and a
    // warning is logged.
    field->SetValue("123456");
    EXPECT_EQ(field->Value(), "12345");
    EXPECT_TRUE(world.Log().Contains(Engine::LogLevel::Warning, "Text length more than maximum characters"));
    // Each emoji is four UTF-8 bytes but two UTF-16 units. Counting bytes would refuse this value
    // (8 > 5), and counting code points would let the next one through (3 <= 5).
    field->SetValue("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");  // two emoji, four units
    EXPECT_EQ(field->Value(), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    field->SetValue("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");  // six units
    EXPECT_EQ(field->Value(), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    // Deleting takes the whole last character, never half a surrogate pair.
    field->DeleteLastCharacter();
    EXPECT_EQ(field->Value(), "\xF0\x9F\x98\x80");
    // The refused writes raised nothing, while the deletion counts as a change.
    EXPECT_THAT(changed, ElementsAre("12345", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"));
}

TEST_F(Field, UnchangedWritesRaiseNothingWithOrWithoutAMask) {
    field->SetValue("5");
    field->SetValue("5");
    EXPECT_THAT(changed, ElementsAre("5"));
    changed.clear();
    // The mask shapes only the shown text: {0} is replaced by the value, and Value() stays the
    // bare "6".
    field->SetTextMask("Level {0}");
    field->SetValue("6");
    EXPECT_EQ(text->Value(), "Level 6");
    EXPECT_EQ(field->Value(), "6");
    // The comparison must go by the value and not by the shown text, since "6" differs from "Level
    // 6" and would raise a change on each write.
    field->SetValue("6");
    field->SetValue("6");
    EXPECT_THAT(changed, ElementsAre("6"));
    // The shown text still holds the mask's "Level ", yet the placeholder returns, because it
    // depends on the value being empty.
    field->SetValue("");
    EXPECT_EQ(text->Value(), "Level ");
    EXPECT_TRUE(placeholder->Visible());
}

TEST_F(Field, HeldBackspaceDeletesEveryFiftyMilliseconds) {
    field->SetValue("abcd");
    // Seven reports: the one at frame 0 starts the timer, those at frames 3 and 6 fall on 50 and
    // 100 ms and delete "d" and "c".
    for (int frame = 0; frame <= 6; ++frame) {
        field->SetBackspacePressed(true);  // the first report only starts the timer
        world.RunFrame();
    }
    EXPECT_EQ(field->Value(), "ab");  // 16.7 ms frames: a deletion at 50 and at 100 ms
    // Releasing resets the timer, so the next press is a first report again and deletes nothing by
    // itself.
    field->SetBackspacePressed(false);
    field->SetBackspacePressed(true);
    EXPECT_EQ(field->Value(), "ab");
}

// With no text, the caret's height comes from the anchor's row: 0.2 for lower, 0.5 for middle and
// 0.8 for upper, which keeps its 0.4 height inside the boundary. Behind text, the height comes
// from the end of the text instead.
TEST_F(Field, CaretPlacementByTheAnchorsRow) {
    struct Case {
        TextAnchor anchor;
        float y;
    };
    // Text at local y 0.5 with a boundary 1 high; the caret is 0.4 high.
    for (Case k : {Case{TextAnchor::LowerLeft, 0.5f - 0.5f + 0.2f}, Case{TextAnchor::MiddleRight, 0.5f},
                   Case{TextAnchor::UpperCenter, 0.5f + 0.5f - 0.2f}}) {
        field->SetTextAnchor(k.anchor);
        field->SetCaretOffset({0.05f, 1});
        field->SetCaretPosition();
        Engine::Vector3 end = text->GetTextEndPosition();
        EXPECT_NEAR(caret->LocalPosition().y, k.y, 1e-4f);  // the y offset counts only behind text
        float caretWidth = caretRenderer->GetBounds().Size().x;
        // The caret's position is its centre, so half its width, times the text's scale, is added
        // to clear the last character; the x offset of 0.05 comes on top.
        EXPECT_NEAR(caret->LocalPosition().x, end.x + caretWidth * 0.5f * text->Scale() + 0.05f, 1e-4f);
        EXPECT_NEAR(caret->LocalPosition().z, -0.1f, 1e-6f);
    }
    // Writing a value moves the caret by itself, with no call to SetCaretPosition. The text's end
    // has to be read again, as it moves with the value.
    field->SetValue("ab");
    Engine::Vector3 end = text->GetTextEndPosition();
    EXPECT_NEAR(caret->LocalPosition().y, end.y + 1, 1e-4f);
    // The caret takes the text's shrink factor as its scale.
    EXPECT_EQ(caret->LocalScale(), Engine::Vector3(text->FactorSize()));
    float caretWidth = 0.1f * text->FactorSize();
    EXPECT_NEAR(caretRenderer->GetBounds().Size().x, caretWidth, 1e-5f);
    EXPECT_NEAR(caret->LocalPosition().x, end.x + caretWidth * 0.5f * text->Scale() + 0.05f, 1e-4f);

    // Emptied first, so that the anchor's row decides the height again. SetTextAnchor accepts the
    // unknown value; the exception comes only when the caret is placed.
    field->SetValue("");
    field->SetTextAnchor(static_cast<TextAnchor>(9));
    EXPECT_THROW(field->SetCaretPosition(), Vorlane::ArgumentOutOfRangeException);
}

TEST_F(Field, TheKeyboardLimitFollowsTheSetting) {
    // Replaces the fixture's pointers, so the checks below look at this second field, which gets
    // its settings before it becomes active.
    Build([](InputField* f) {
        f->SetLimitTouchKeyboard(false);
        f->SetKeyboardType(Engine::TouchKeyboardType::NumberPad);
        f->SetAllowMultiline(true);
        f->SetTextAnchor(TextAnchor::LowerRight);
    });
    // Allowing several lines turns on line breaking in the text, and the anchor is passed on to
    // both the text and the placeholder.
    EXPECT_TRUE(text->LineBreaking());
    EXPECT_EQ(text->TextAnchor(), TextAnchor::LowerRight);
    EXPECT_EQ(placeholder->TextAnchor(), TextAnchor::LowerRight);
    field->OnClick();
    // With the limit switched off the keyboard gets 0 in place of the 100 seen with the default
    // settings.
    EXPECT_EQ(Keyboard()->CharacterLimit(), 0);
    EXPECT_EQ(Keyboard()->Request().type, Engine::TouchKeyboardType::NumberPad);
    EXPECT_FALSE(Keyboard()->Request().multiline);  // multiline input is always off
}

}  // namespace
