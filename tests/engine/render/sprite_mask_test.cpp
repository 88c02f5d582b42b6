/*
 * Checks at chosen world points whether a mask covers them and whether a sprite would show there,
 * then whether a renderer's bounds follow its transform. The mask test is one sequence on shared
 * objects: interaction mode, mask position, sorting order and enabled state carry over from step
 * to step, so moving a step changes what the later ones prove.
 */
#include <gtest/gtest.h>

#include "engine/render/sprite_mask.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"

using namespace Engine;

TEST(SpriteMask, InteractionDecidesWhereASpriteShows) {
    Testing::TestWorld world;
    // A 4 by 4 mask texture whose left half is opaque; one unit square.
    auto maskTexture = Texture2D::Create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) maskTexture->SetPixel32(x, y, Color32(255, 255, 255, 255));
    auto maskSprite = Sprite::Create(maskTexture, {0.5f, 0.5f}, 4);
    auto* mask = GameObject::Create("Mask")->AddComponent<SpriteMask>();
    mask->SetSprite(maskSprite);

    auto* sprite = GameObject::Create("Sheet")->AddComponent<SpriteRenderer>();
    sprite->SetSprite(Sprite::Create(Texture2D::Create(8, 8), {0.5f, 0.5f}, 4));
    // The mask spans -0.5 to 0.5, so left falls in pixel column 1, which is opaque, and right in
    // column 3, which is not.
    const Vector3 left(-0.25f, 0, 0), right(0.25f, 0, 0), outside(3, 0, 0);

    EXPECT_TRUE(mask->Covers(left));
    EXPECT_FALSE(mask->Covers(right));  // transparent part
    EXPECT_FALSE(mask->Covers(outside));
    EXPECT_TRUE(SpriteMask::PointVisible(*sprite, right));  // no interaction: always shows

    sprite->SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
    EXPECT_TRUE(SpriteMask::PointVisible(*sprite, left));
    EXPECT_FALSE(SpriteMask::PointVisible(*sprite, right));
    sprite->SetMaskInteraction(SpriteMaskInteraction::VisibleOutsideMask);
    EXPECT_FALSE(SpriteMask::PointVisible(*sprite, left));
    EXPECT_TRUE(SpriteMask::PointVisible(*sprite, outside));

    // The mask follows its transform.
    mask->GetTransform()->SetPosition({0.5f, 0, 0});
    // Seen from the moved mask, this point is at -0.25, on the opaque half.
    EXPECT_TRUE(mask->Covers(right));

    // A custom range acts only on sorting orders after its back and up to its front.
    mask->SetIsCustomRange(true);
    mask->SetBackSortingOrder(0);
    mask->SetFrontSortingOrder(5);
    sprite->SetSortingOrder(0);
    EXPECT_FALSE(mask->Affects(*sprite));
    sprite->SetSortingOrder(5);
    EXPECT_TRUE(mask->Affects(*sprite));
    sprite->SetSortingOrder(6);
    EXPECT_FALSE(mask->Affects(*sprite));
    // The sprite still shows only outside masks and this point is covered, so it is visible just
    // because the mask no longer affects it.
    EXPECT_TRUE(SpriteMask::PointVisible(*sprite, right));  // outside the range: unmasked

    // A disabled mask cuts nothing.
    sprite->SetSortingOrder(3);
    mask->SetEnabled(false);
    EXPECT_TRUE(SpriteMask::PointVisible(*sprite, right));
}

TEST(Renderer, WorldBoundsFollowTheTransform) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("Card");
    auto* sprite = go->AddComponent<SpriteRenderer>();
    sprite->SetSprite(Sprite::Create(Texture2D::Create(200, 100), {0, 0}, 100));  // 2 by 1 from its corner
    go->GetTransform()->SetPosition({10, 0, 0});
    // The 2 by 1 card becomes 4 by 3 and grows from its corner at (10, 0), because the pivot is
    // there.
    go->GetTransform()->SetLocalScale({2, 3, 1});
    Bounds b = sprite->GetBounds();
    EXPECT_EQ(b.Min(), Vector3(10, 0, 0));
    EXPECT_EQ(b.Max(), Vector3(14, 3, 0));
    go->GetTransform()->SetLocalScale({1, 1, 1});
    // A quarter turn sends x to y and y to -x, so the card covers x from 9 to 10 and y from 0 to
    // 2. Rotation brings rounding, hence the tolerances.
    go->GetTransform()->SetEulerAngles({0, 0, 90});
    b = sprite->GetBounds();
    EXPECT_NEAR(b.Min().x, 9, 1e-5f);
    EXPECT_NEAR(b.Max().x, 10, 1e-5f);
    EXPECT_NEAR(b.Max().y, 2, 1e-5f);
}
