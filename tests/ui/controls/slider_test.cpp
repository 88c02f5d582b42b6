// Sliders: snapping, the value from a held pointer in the slider's rotated frame, the handle's grip and
// its scroll-bar sizing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/controls/pointer_fixture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "ui/controls/slider.h"
#include "ui/controls/toolkit_sprites.h"

using namespace Vorlane::UI;
using namespace UiTest;

namespace {

std::shared_ptr<Engine::Sprite> Sprite100() {
    return Engine::Sprite::Create(Engine::Texture2D::Create(100, 20), {0.5f, 0.5f}, 100);
}

// A slider 4 wide at the origin (active x from -2 to 2) with a 0.4 handle and a sliced progress sprite
// of 100 by 20 pixels.
struct SliderRig : PointerFixture {
    explicit SliderRig(int anchors = 0, float rotationZ = 0) {
        Object("slider", {0, 0, 0}, {4, 0.5f}, [&](Engine::GameObject* go) {
            go->GetTransform()->SetEulerAngles({0, 0, rotationZ});
            slider = go->AddComponent<Slider>(Direction::Horizontal, anchors);
            auto* h = Object("handle", {0, 0, -0.1f}, {0.4f, 0.4f}, [&](Engine::GameObject* hg) {
                hg->AddComponent<Engine::SpriteRenderer>()->SetSprite(Sprite100());
                hg->AddComponent<SlicedSprite>();
                handle = hg->AddComponent<Handle>(10.0f);
            }, go->GetTransform());
            (void)h;
            slider->SetHandle(handle);
            auto* bar = Engine::GameObject::Create("bar", go->GetTransform());
            bar->AddComponent<Engine::SpriteRenderer>()->SetSprite(Sprite100());
            progress = bar->AddComponent<SlicedSprite>();
            slider->ProgressSprite = progress;
        });
        slider->Changed += [this](float v) { changes.push_back(v); };
    }
    Slider* slider = nullptr;
    Handle* handle = nullptr;
    SlicedSprite* progress = nullptr;
    std::vector<float> changes;
};

TEST(SliderTest, WritesSnapToAnchorsAndStayInsideZeroToOne) {
    struct Case {
        int anchors;
        float written, stored;
    };
    const Case cases[] = {{4, 0.3f, 0.25f}, {4, 0.4f, 0.5f}, {4, 1.2f, 1.0f}, {4, -0.5f, 0.0f},
                          {0, 0.3f, 0.3f},  {3, 1.0f, 1.0f}, {3, 0.99f, 1.0f}, {3, 0.2f, 1.0f / 3}};
    for (const Case& c : cases) {
        SliderRig rig(c.anchors);
        rig.changes.clear();
        rig.slider->SetValue(c.written);
        EXPECT_FLOAT_EQ(rig.slider->Value(), c.stored) << c.anchors << " anchors, " << c.written;
        EXPECT_LE(rig.slider->Value(), 1.0f);
        EXPECT_THAT(rig.changes, ::testing::ElementsAre(rig.slider->Value()));
        // The handle sits at the value along the active width; the progress sprite is that fraction long.
        EXPECT_NEAR(rig.handle->LocalPosition().x, -2 + 4 * c.stored, 1e-5f);
        EXPECT_NEAR(rig.progress->Dimensions().x, 100 * c.stored, 1e-3f);
        EXPECT_NEAR(rig.progress->Dimensions().y, 20, 1e-3f);
    }
}

TEST(SliderTest, AnEqualWriteStillRaisesChanged) {
    SliderRig rig(4);
    rig.changes.clear();
    rig.slider->SetValue(0.5f);
    rig.slider->SetValue(0.5f);
    EXPECT_THAT(rig.changes, ::testing::ElementsAre(0.5f, 0.5f));
}

TEST(SliderTest, HoldingFollowsThePointerAlongTheAxis) {
    SliderRig rig;
    rig.Press({1, 0.1f});  // on the slider, beside the handle
    rig.Move({1, 0.1f});
    EXPECT_NEAR(rig.slider->Value(), 0.75f, 1e-4f);
    rig.Move({-5, 3});  // clamped at the start, whatever the height
    EXPECT_NEAR(rig.slider->Value(), 0.0f, 1e-4f);
    rig.Move({0.5f, -2});
    EXPECT_NEAR(rig.slider->Value(), 0.625f, 1e-4f);
    rig.Release();
}

TEST(SliderTest, ARotatedHorizontalSliderFollowsAVerticalFinger) {
    SliderRig rig(0, 90);  // its x axis now points up
    rig.Press({0.1f, -1});
    rig.Move({0.1f, -1});
    EXPECT_NEAR(rig.slider->Value(), 0.25f, 1e-4f);
    rig.Move({0.1f, 1.5f});
    EXPECT_NEAR(rig.slider->Value(), 0.875f, 1e-4f);
    rig.Move({3, 1.5f});  // sideways changes nothing
    EXPECT_NEAR(rig.slider->Value(), 0.875f, 1e-4f);
    rig.Release();
}

TEST(SliderTest, ADownOnTheHandleKeepsTheGripPoint) {
    SliderRig rig;
    rig.slider->SetValue(0.5f);  // handle at the centre
    rig.Press({0.15f, 0});       // 0.15 right of the handle's centre
    EXPECT_NEAR(rig.handle->TouchOffset().x, 0.15f, 1e-4f);
    rig.Move({0.15f, 0});
    EXPECT_NEAR(rig.slider->Value(), 0.5f, 1e-4f);  // no jump to 0.5375
    rig.Move({1.15f, 0});
    EXPECT_NEAR(rig.slider->Value(), 0.75f, 1e-4f);
    rig.Release();
    EXPECT_EQ(rig.handle->TouchOffset(), Engine::Vector2(0, 0));
}

TEST(SliderTest, HandleSizesForAScrollBarAboveItsMinimum) {
    struct Case {
        Direction axis;
        float size;
        Engine::Vector2 dimensions, collider;
    };
    // One pixel is 0.01 world units; the minimum is 10 pixels; the handle starts 100 by 20 pixels with a
    // 0.4 by 0.4 collider.
    const Case cases[] = {{Direction::Vertical, 1.0f, {100, 100}, {0.4f, 1.0f}},
                          {Direction::Vertical, 0.05f, {100, 10}, {0.4f, 0.1f}},
                          {Direction::Horizontal, 2.0f, {200, 20}, {2.0f, 0.4f}}};
    for (const Case& c : cases) {
        SliderRig rig;
        rig.handle->UpdateSize(c.size, c.axis);
        auto* sliced = rig.handle->GetGameObject()->GetComponent<SlicedSprite>();
        EXPECT_NEAR(sliced->Dimensions().x, c.dimensions.x, 1e-3f);
        EXPECT_NEAR(sliced->Dimensions().y, c.dimensions.y, 1e-3f);
        EXPECT_NEAR(rig.handle->Size().x, c.collider.x, 1e-5f);
        EXPECT_NEAR(rig.handle->Size().y, c.collider.y, 1e-5f);
    }
}

}  // namespace
