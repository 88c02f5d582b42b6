// Sprite and material tweens: thin adapters over the colour getters and setters.
#include <gtest/gtest.h>

#include "engine/render/shader.h"
#include "engine/tween/render_tweens.h"
#include "tween_test_util.h"

using namespace Engine;

namespace {

// Runs colour and alpha tweens on a sprite and on materials, then reads the colours back through
// the getters. The targets differ in lifetime: the sprite belongs to a game object, while a
// material is held by the test's own pointer and can be released during a tween.
TEST(RenderTweens, SpriteColourAndAlpha) {
    Testing::TestWorld world;
    auto* sprite = GameObject::Create("s")->AddComponent<SpriteRenderer>();
    sprite->SetColor(Color{1, 0, 0, 1});
    Tweens::Fade(sprite, 0.0f, 0.5f).SetEase(Ease::Linear);
    world.RunSeconds(0.25);
    EXPECT_EQ(sprite->GetColor(), (Color{1, 0, 0, 0.5f}));
    world.RunSeconds(0.25);
    // The fade has just ended, so this starts from red with alpha 0, and half way every channel
    // but green is 0.5.
    Tweens::ColorTo(sprite, Color{0, 0, 1, 1}, 0.5f).SetEase(Ease::Linear);
    world.RunSeconds(0.25);
    EXPECT_EQ(sprite->GetColor(), (Color{0.5f, 0, 0.5f, 0.5f}));
    // Only the colour tween is still running, so one is killed.
    EXPECT_EQ(Tweens::Kill(sprite), 1);
}

TEST(RenderTweens, MaterialColourByPropertyId) {
    Testing::TestWorld world;
    auto material = Material::Create("Unlit/Color");
    int tint = Shader::PropertyId("_TintColor");
    material->SetColor(tint, Color{0, 0, 0, 1});
    material->SetColor(Color{1, 1, 1, 1});
    Tweens::ColorTo(material.get(), Color{1, 1, 0, 1}, tint, 0.5f).SetEase(Ease::Linear);
    // Runs alongside the tint tween; each must leave the other's property alone.
    Tweens::Fade(material.get(), 0.25f, 0.5f).SetEase(Ease::Linear);
    world.RunSeconds(0.5);
    EXPECT_EQ(material->GetColor(tint), (Color{1, 1, 0, 1}));
    EXPECT_EQ(material->GetColor(), (Color{1, 1, 1, 0.25f}));
}

TEST(RenderTweens, AMaterialLetGoOfKillsItsTweenSilently) {
    Testing::TestWorld world;
    auto material = Material::Create("Unlit/Color");
    bool called = false;
    Tween t = Tweens::Fade(material.get(), 0.0f, 1.0f).OnComplete([&] { called = true; }).OnKill([&] { called = true; });
    world.RunSeconds(0.2);
    material.reset();  // the last owner lets go: the material is freed
    world.RunSeconds(1.0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(called);
}

}  // namespace
