#pragma once
// A text over the fake font (font size 10, line height 12, ascent 8): at quality 10 every glyph
// number is exact. Letters: box x 1..7, y 0..8, advance 8; the space: advance 4; no line-feed glyph.
// In ems: line height 1.2, ascent 0.8, descent 0.4.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/render/fake_font.h"
#include "engine/render/mesh.h"
#include "engine/testing/test_world.h"
#include "ui/text/text.h"

namespace TextTesting {

inline void ExpectVec(Engine::Vector3 actual, Engine::Vector3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        font = Engine::FakeFont::Create(10, 12, 8);
        auto data = std::make_shared<Vorlane::UI::TextData>();
        data->Fonts.push_back(font);
        Vorlane::UI::TextData::SetInstance(data);
    }

    Vorlane::UI::TextSettings Settings(std::string value) const {
        Vorlane::UI::TextSettings s;
        s.text = std::move(value);
        s.font = font;
        s.quality = 10;
        s.boundary = {10, 10};
        return s;
    }

    Vorlane::UI::Text* Make(Vorlane::UI::TextSettings settings) {
        auto* go = Engine::GameObject::Create("Label");
        return go->AddComponent<Vorlane::UI::Text>(std::move(settings));
    }
    Vorlane::UI::Text* Make(std::string value) { return Make(Settings(std::move(value))); }

    static Engine::Vector3 Vertex(const Vorlane::UI::Text* text, int slot) {
        return text->TextMesh()->Vertices()[slot];
    }
    static Engine::Color32 VertexColor(const Vorlane::UI::Text* text, int slot) {
        return text->TextMesh()->Colors32()[slot];
    }

    Engine::Testing::TestWorld world;
    std::shared_ptr<Engine::FakeFont> font;
};

}  // namespace TextTesting
