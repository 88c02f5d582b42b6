/*
 * Checks how material values are stored and how renderers share, instance or override them.
 * Properties are reached by an interned id or by name. GetMaterial gives a renderer an instance
 * that reads through to the shared material until its first write, while a property block
 * overrides values on the renderer and leaves the material alone. The order of reads and writes
 * matters in these tests, because a single write ends the read-through.
 */
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"

using namespace Engine;

// Equal names give equal ids, so an id can be looked up once and kept, as later tests do. An id
// that was never handed out gives an empty name.
TEST(Shader, PropertyIdsAreInternedByName) {
    int a = Shader::PropertyId("_TopPoint");
    EXPECT_EQ(Shader::PropertyId("_TopPoint"), a);
    EXPECT_NE(Shader::PropertyId("_BottomPoint"), a);
    EXPECT_EQ(Shader::PropertyName(a), "_TopPoint");
    EXPECT_EQ(Shader::PropertyName(-5), "");
    EXPECT_EQ(ShaderProperty::Color(), Shader::PropertyId("_Color"));
}

TEST(Material, ValuesByKindWithConversionsAndDefaults) {
    Testing::TestWorld world;
    auto m = Material::Create(ShaderName::Unlit);
    EXPECT_EQ(m->GetColor(), Color::White());  // the shader's default
    const int top = Shader::PropertyId("_TopPoint"), speed = Shader::PropertyId("_Speed");
    EXPECT_FALSE(m->HasProperty(top));
    // Reading a property that was never set gives zero; HasProperty is what tells that apart from
    // a stored zero.
    EXPECT_EQ(m->GetVector(top), Vector4(0, 0, 0, 0));
    m->SetVector(top, {0, 2, 0, 0});
    m->SetFloat(speed, 0.01f);
    // The value is set as an integer and then read both ways, so GetFloat must convert it to 3.0.
    m->SetInt("_Mode", 3);
    EXPECT_EQ(m->GetVector(top), Vector4(0, 2, 0, 0));
    EXPECT_FLOAT_EQ(m->GetFloat(speed), 0.01f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Mode"), 3.0f);
    EXPECT_EQ(m->GetInt("_Mode"), 3);

    auto texture = Texture2D::Create(4, 4);
    m->SetMainTexture(texture);
    m->SetMainTextureScale({2, 3});
    // Offset and scale belong to a texture property and can be set with no texture there. The main
    // texture's offset stays (0, 0), and the scale left unset here reads (1, 1).
    m->SetTextureOffset(Shader::PropertyId("_BumpMap"), {0.5f, 0});
    EXPECT_EQ(m->MainTexture(), texture);
    EXPECT_EQ(m->MainTextureScale(), Vector2(2, 3));
    EXPECT_EQ(m->MainTextureOffset(), Vector2(0, 0));
    EXPECT_EQ(m->GetTextureOffset(Shader::PropertyId("_BumpMap")), Vector2(0.5f, 0));
    EXPECT_EQ(m->GetTextureScale(Shader::PropertyId("_BumpMap")), Vector2(1, 1));

    // The copy has its own values, so its speed of 5 leaves the source at 0.01, while both refer
    // to the same texture object. Unlike the result of GetMaterial, it does not count as an
    // instance.
    auto copy = Material::Copy(*m);
    copy->SetFloat(speed, 5);
    EXPECT_FLOAT_EQ(m->GetFloat(speed), 0.01f);
    EXPECT_EQ(copy->MainTexture(), texture);
    EXPECT_FALSE(copy->IsInstance());
}

TEST(Material, RendererOwnMaterialIsClonedOnItsFirstWrite) {
    Testing::TestWorld world;
    const int colorId = ShaderProperty::Color();
    auto shared = Material::Create(ShaderName::Unlit);
    shared->SetName("Glass");
    shared->SetColor(Color::Red());

    auto* go = GameObject::Create("Liquid");
    auto* renderer = go->AddComponent<MeshRenderer>(shared);
    auto* other = GameObject::Create("Other")->AddComponent<MeshRenderer>(shared);

    // The first call creates the instance and puts it in the renderer's slot, so from here on
    // SharedMaterial returns it as well. `other` was given the same material and keeps it.
    Material* own = renderer->GetMaterial();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared.get());
    EXPECT_TRUE(own->IsInstance());
    EXPECT_EQ(own->Name(), "Glass (Instance)");
    EXPECT_EQ(renderer->GetMaterial(), own);  // the same instance every time
    EXPECT_TRUE(renderer->HasOwnMaterial());
    EXPECT_EQ(renderer->SharedMaterial().get(), own);

    // Until its first write the instance reads through: a change to the shared material shows.
    EXPECT_FALSE(own->HasOwnValues());
    // This has to run before any write to `own`; afterwards the shared colour no longer shows
    // through.
    shared->SetColor(Color::Green());
    EXPECT_EQ(own->GetColor(), Color::Green());

    own->SetColor(colorId, Color::Blue());
    EXPECT_TRUE(own->HasOwnValues());
    EXPECT_EQ(own->GetColor(), Color::Blue());
    EXPECT_EQ(shared->GetColor(), Color::Green());
    // The shared material changes once more after the write, to show that the instance has stopped
    // following it: it stays blue.
    shared->SetColor(Color::White());
    EXPECT_EQ(own->GetColor(), Color::Blue());
    // The other renderer still draws the shared material, untouched.
    EXPECT_EQ(other->SharedMaterial(), shared);
    EXPECT_FALSE(other->HasOwnMaterial());
    EXPECT_EQ(other->SharedMaterial()->GetColor(), Color::White());

    // A new shared material replaces the instance.
    auto next = Material::Create(ShaderName::Unlit);
    // `own` is a raw pointer to the instance being replaced here, so it must not be used past this
    // call.
    renderer->SetSharedMaterial(next);
    EXPECT_FALSE(renderer->HasOwnMaterial());
    EXPECT_EQ(renderer->SharedMaterial(), next);
}

TEST(Material, EveryMaterialSlotGetsItsOwnInstance) {
    Testing::TestWorld world;
    auto a = Material::Create(ShaderName::Unlit), b = Material::Create(ShaderName::Unlit);
    auto* renderer = GameObject::Create("Fruit")->AddComponent<MeshRenderer>();
    // Material `a` fills slots 0 and 2, so those are the two to compare. Writing _Cut through slot
    // 2 must reach neither slot 0, which reads the default 0, nor `a` itself.
    renderer->SetSharedMaterials({a, b, a});
    auto own = renderer->GetMaterials();
    ASSERT_EQ(own.size(), 3u);
    EXPECT_NE(own[0], own[2]);  // the same shared material in two slots gives two instances
    own[2]->SetFloat("_Cut", 1);
    EXPECT_FLOAT_EQ(own[0]->GetFloat("_Cut"), 0);
    EXPECT_FALSE(a->HasProperty("_Cut"));
}

TEST(Material, PropertyBlockOverridesWithoutCloning) {
    Testing::TestWorld world;
    const int colorId = ShaderProperty::Color();
    auto shared = Material::Create(ShaderName::Unlit);
    auto* renderer = GameObject::Create("Button")->AddComponent<MeshRenderer>(shared);

    MaterialPropertyBlock block;
    // The block is filled from the renderer, and a renderer that has none leaves it empty.
    renderer->GetPropertyBlock(block);
    EXPECT_TRUE(block.IsEmpty());
    block.SetColor(colorId, Color(0.2f, 0.4f, 0.6f, 1));
    // The override is kept on the renderer: no instance is made, and the shared colour still reads
    // white.
    renderer->SetPropertyBlock(block);

    EXPECT_FALSE(renderer->HasOwnMaterial());
    EXPECT_EQ(renderer->SharedMaterial(), shared);
    EXPECT_EQ(shared->GetColor(), Color::White());
    EXPECT_TRUE(renderer->HasPropertyBlock());
    EXPECT_EQ(renderer->PropertyBlock().GetColor(colorId), Color(0.2f, 0.4f, 0.6f, 1));

    // Read, change and write back, as callers do.
    MaterialPropertyBlock again;
    renderer->GetPropertyBlock(again);
    // `again` starts with the stored colour, so writing it back keeps that colour beside the new
    // vector.
    again.SetVector(Shader::PropertyId("_TopPoint"), {0, 2, 0, 0});
    renderer->SetPropertyBlock(again);
    EXPECT_EQ(renderer->PropertyBlock().GetColor(colorId), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(renderer->PropertyBlock().GetVector(Shader::PropertyId("_TopPoint")), Vector4(0, 2, 0, 0));
    EXPECT_FALSE(renderer->HasOwnMaterial());
}

TEST(Material, DefaultMaterialsOfTheRenderers) {
    Testing::TestWorld world;
    auto* sprite = GameObject::Create("S")->AddComponent<SpriteRenderer>();
    auto* mesh = GameObject::Create("M")->AddComponent<MeshRenderer>();
    // Pointers are compared here, so the renderer uses the very same default object that
    // DefaultSprite returns. A write that reached it would therefore show in the last check.
    EXPECT_EQ(sprite->SharedMaterial(), Material::DefaultSprite());
    EXPECT_GT(sprite->SharedMaterial()->RenderQueue(), 2500);
    EXPECT_EQ(mesh->SharedMaterial(), Material::Default());
    // Writing to a renderer's own material never reaches the shared default.
    sprite->GetMaterial()->SetColor(Color::Red());
    EXPECT_EQ(Material::DefaultSprite()->GetColor(), Color::White());
}
