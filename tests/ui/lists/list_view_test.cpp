// Scrolling lists: geometry along either axis, dragging, coasting and springing back, a paused frame,
// inserting and removing, the floating element, the scroll bar and Clear.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "ui/controls/slider.h"
#include "ui/controls/toolkit_sprites.h"
#include "ui/lists/list_fixture.h"
#include "ui/lists/scroll_bar.h"

using namespace Vorlane::UI;
using namespace UiTest;
using ::testing::ElementsAre;
using ::testing::Pointwise;
using ::testing::FloatNear;

namespace {

// Reads the place of each item in index order, so one matcher can check a whole layout, its order
// and its spacing at once.
std::vector<float> Positions(ListView* list, bool vertical) {
    std::vector<float> out;
    for (int i = 0; i < list->Count(); ++i) out.push_back(ListFixture::Along(list, i, vertical));
    return out;
}

// Scrolling moves the container while the rows keep their local places, so a row's place in the
// view is its own y plus this. 0 is the start of the list, and a larger value has moved the
// content up towards its end.
float ContentY(ListView* list) {
    return list->Container->LocalPosition().y;
}

TEST(ListViewTest, GeometryAlongEitherAxis) {
    // Seven units of content either way: five rows 1 high, or three rows 2 wide, 0.5 apart.
    {
        // The view runs from -2 to 2, with an indent of 0.2 at the top and 0.3 at the bottom. The
        // first centre is 2 - 0.2 - 0.5 = 1.3, and each next row is 1 + 0.5 lower.
        ListFixture f;
        auto* list = f.MakeList<VerticalListView>();
        for (int i = 0; i < 5; ++i) list->Add<Row>(false);
        EXPECT_THAT(Positions(list, true), Pointwise(FloatNear(1e-5f), {1.3f, -0.2f, -1.7f, -3.2f, -4.7f}));
        EXPECT_FLOAT_EQ(list->TopItemMaxY(), 1.8f);  // the top indent below the view's top
        EXPECT_FLOAT_EQ(list->LastItemMinY(), -5.2f);
        EXPECT_FLOAT_EQ(list->ContentLength(), 7);
        EXPECT_NEAR(list->ContainerMinPosition(), 0, 1e-5f);
        // The range is the content less the room between the indents: 7 - (4 - 0.2 - 0.3) = 3.5.
        EXPECT_NEAR(list->ContainerMaxPosition(), 3.5f, 1e-5f);
        EXPECT_FLOAT_EQ(list->ContainerNormalizedPosition(), 0);
        EXPECT_TRUE(list->TopLimitReached());  // resting at the start counts
        EXPECT_FALSE(list->BottomLimitReached());
        list->SetContainerNormalizedPosition(1);
        EXPECT_NEAR(ContentY(list), 3.5f, 1e-5f);  // the last row's bottom on the bottom indent
        EXPECT_NEAR(list->LastItemMinY() + ContentY(list), -2 + 0.3f, 1e-5f);
        // Row 2 has its centre at -1.7, and the middle between the indents is (1.8 - 1.7) / 2 =
        // 0.05, so the content has to rise by 1.75.
        list->Show(2, ListView::AnchorPosition::Center);
        EXPECT_NEAR(ContentY(list), 1.7f + 0.05f, 1e-5f);
        // Putting the bottom of row 0, at 0.8, on the bottom indent at -1.7 would need -2.5, which
        // lies before the start and becomes 0.
        list->Show(0, ListView::AnchorPosition::EndListArea);  // kept inside the ends
        EXPECT_NEAR(ContentY(list), 0, 1e-5f);
        // The cast makes a value outside the known anchors, which is refused with an exception and
        // not taken as one of them.
        EXPECT_THROW(list->Show(0, static_cast<ListView::AnchorPosition>(3)), Vorlane::ArgumentOutOfRangeException);
    }
    {
        ListFixture f;
        auto* list = f.MakeList<HorizontalListView>();
        for (int i = 0; i < 3; ++i) list->Add<Row>(false);
        // The left edge of the first row stands at -2 + 0.2 = -1.8, so its centre is at -0.8. The
        // step is the width 2 plus the space 0.5.
        EXPECT_THAT(Positions(list, false), Pointwise(FloatNear(1e-5f), {-0.8f, 1.7f, 4.2f}));
        EXPECT_FLOAT_EQ(list->FirstItemMinX(), -1.8f);
        EXPECT_FLOAT_EQ(list->LastItemMaxX(), 5.2f);
        EXPECT_FLOAT_EQ(list->ContentLength(), 7);
        // Sideways the range lies below zero: the start is the maximum, 0, and the end is the
        // minimum, -3.5. The normalised position still runs from 0 at the start to 1 at the end.
        EXPECT_NEAR(list->ContainerMaxPosition(), 0, 1e-5f);
        EXPECT_NEAR(list->ContainerMinPosition(), -3.5f, 1e-5f);
        list->SetContainerNormalizedPosition(1);
        EXPECT_NEAR(list->Container->LocalPosition().x, -3.5f, 1e-5f);  // moved left to show the end
        EXPECT_FLOAT_EQ(list->ContainerNormalizedPosition(), 1);
        EXPECT_TRUE(list->RightLimitReached());
        // The left edge of row 1 is at 0.7 and has to come to the indent at -1.8, which gives
        // -2.5. That is inside the range, so nothing is cut off.
        list->Show(1, ListView::AnchorPosition::StartListArea);
        EXPECT_NEAR(list->Container->LocalPosition().x, -2.5f, 1e-5f);
    }
}

// The list rests at its start, so pulling down at once goes past the limit, where the content
// follows at half the finger's distance.
TEST(ListViewTest, ADragPastTheStartMovesAtHalfSpeedAndSpringsBack) {
    ListFixture f;
    auto* list = f.MakeList<VerticalListView>();
    for (int i = 0; i < 5; ++i) list->Add<Row>(false);
    f.Press({0, 0});
    for (int i = 1; i <= 5; ++i) f.Move({0, -0.2f * i});
    // The finger is held at -1 for two more moves before the place is read, so that the reading is
    // of a settled drag and not of one still under way.
    f.Move({0, -1});
    f.Move({0, -1});
    EXPECT_NEAR(ContentY(list), -0.5f, 1e-4f);  // a finger 1 down, the content 0.5
    f.Release();
    f.world.RunSeconds(0.5);
    // The spring may still be a little short of the start after half a second, but it has to come
    // from below: a place above 0 would mean it had swung past the limit.
    EXPECT_NEAR(ContentY(list), 0, 0.01f);
    EXPECT_LE(ContentY(list), 0);
}

TEST(ListViewTest, AFlickCoastsWithDecayingSpeedAndStops) {
    ListFixture f;
    auto* list = f.MakeList<VerticalListView>();
    for (int i = 0; i < 5; ++i) list->Add<Row>(false);
    // 0.3 of the range of 3.5 is 1.05, away from both ends, so that no limit slows or stops the
    // coasting.
    list->SetContainerNormalizedPosition(0.3f);
    f.Press({0, 0});
    f.Move({0, 0.05f});
    f.Move({0, 0.10f});
    f.Move({0, 0.15f});
    f.Release();
    float speed = list->Velocity();
    // The speed is in units a second: 0.05 a frame at 60 frames a second gives 3.
    EXPECT_NEAR(speed, 3, 0.2f);  // 0.05 a frame
    float last = ContentY(list);
    // Both values are compared with those of the frame before, so a single frame that sped up,
    // stood still or went back would fail.
    for (int i = 0; i < 30; ++i) {
        f.world.RunFrame();
        EXPECT_LT(list->Velocity(), speed);
        EXPECT_GT(ContentY(list), last);  // still moving up, the way of the flick
        speed = list->Velocity();
        last = ContentY(list);
    }
    f.world.RunSeconds(3);
    // The speed has to become exactly 0, not just small, or the content would go on creeping and
    // the place would differ after the next frame.
    EXPECT_EQ(list->Velocity(), 0);
    float rest = ContentY(list);
    f.world.RunFrame();
    EXPECT_EQ(ContentY(list), rest);
    // Short of the end at 3.5, so it was the decay that stopped the content and not the limit.
    EXPECT_LT(rest, list->ContainerMaxPosition());
}

// A speed is a distance over a time. With a frame time of zero a resting finger gives 0 / 0, which
// is NaN, and a moving one gives infinity; either would spread into the container's place and stay
// there.
TEST(ListViewTest, AFrameTimeOfZeroMovesNothingAndGivesNoNaN) {
    ListFixture f;
    auto* list = f.MakeList<VerticalListView>();
    for (int i = 0; i < 5; ++i) list->Add<Row>(false);
    list->SetContainerNormalizedPosition(0.5f);
    const float start = ContentY(list);
    const double step = f.world.Step();
    f.Press({0, 0});
    f.world.RunFrame();
    // Time stands still while the finger rests, then moves.
    f.world.RunFrame(0, step);
    f.world.RunFrame(0, step);
    // The pointer is moved through the script and the frame is run by hand, so that the move falls
    // into a frame without time.
    f.Script().MoveTo(PointerFixture::ScreenOf({0, 0.3f}));
    f.world.RunFrame(0, step);
    f.world.RunFrame(0, step);
    EXPECT_FLOAT_EQ(ContentY(list), start);
    EXPECT_FALSE(std::isnan(list->Velocity()));
    // With time again the content catches up with the finger.
    f.world.RunFrame();
    f.world.RunFrame();
    f.world.RunFrame();
    // The 0.3 moved during the pause is kept and made up for later, not lost.
    EXPECT_NEAR(ContentY(list), start + 0.3f, 1e-4f);
    // A resting finger in a paused frame (no step over no time), released while paused, then coasting.
    f.world.RunFrame(0, step);
    f.Script().Release();
    f.world.RunFrame(0, step);
    f.world.RunSeconds(1);
    // After the release the coasting uses the last speed, so a bad value from the paused frames
    // would show here in both the place and the speed. Infinity is ruled out as well as NaN.
    EXPECT_TRUE(std::isfinite(ContentY(list)));
    EXPECT_TRUE(std::isfinite(list->Velocity()));
}

TEST(ListViewTest, InsertAndRemoveShiftByHeightPlusSpace) {
    ListFixture f;
    auto* list = f.MakeList<VerticalListView>();
    for (int i = 0; i < 3; ++i) list->Add<Row>(false);
    int changes = 0;
    // Subscribed after the three rows are in, so the count starts with the insert below.
    list->Items.Changed += [&] { ++changes; };

    // The arguments after the index are handed to the row, which notes them in shown. The old rows
    // each move down by 1.5, so the last goes from -1.7 to -3.2.
    auto* first = list->Insert<Row, int>(0, 9, false);
    EXPECT_EQ(list->Items[0], first);
    EXPECT_THAT(first->shown, ElementsAre(std::pair(9, false)));
    EXPECT_THAT(Positions(list, true), Pointwise(FloatNear(1e-5f), {1.3f, -0.2f, -1.7f, -3.2f}));
    // The rows behind the removed one close the gap, each moving up by the same 1.5.
    list->Remove(0);
    EXPECT_THAT(Positions(list, true), Pointwise(FloatNear(1e-5f), {1.3f, -0.2f, -1.7f}));
    EXPECT_EQ(changes, 2);  // the insert is reported like the removal

    // A negative index counts as the front.
    list->Insert<Row>(-2, false);
    EXPECT_EQ(list->Count(), 4);
    EXPECT_THAT(Positions(list, true), Pointwise(FloatNear(1e-5f), {1.3f, -0.2f, -1.7f, -3.2f}));

    // Past the end: the element goes back and nothing moves.
    int idle = ListFixture::Idle();
    EXPECT_THROW(list->Insert<Row>(9, false), Vorlane::ArgumentOutOfRangeException);
    // One more than before means that the element was made for this call and then given back. One
    // taken from the idle stock and returned would leave the count as it was.
    EXPECT_EQ(ListFixture::Idle(), idle + 1);
    EXPECT_EQ(list->Count(), 4);
    list->Remove(7);  // outside: nothing
    EXPECT_EQ(list->Count(), 4);
}

TEST(ListViewTest, AFloatingElementStaysInsideTheViewInFront) {
    ListFixture f;
    auto* list = f.MakeList<VerticalListView>();
    for (int i = 0; i < 4; ++i) list->Add<Row>(false);
    auto* floating = list->Add<Row, int>(4, true);
    EXPECT_EQ(list->FloatingElement(), floating);
    EXPECT_THAT(floating->shown, ElementsAre(std::pair(4, true)));
    auto* after = list->Add<Row>(true);  // a second asks to float in vain
    EXPECT_EQ(list->FloatingElement(), floating);
    // The floating row keeps its slot at -4.7 although it may be drawn elsewhere, so the next row
    // follows at -6.2 as after any other.
    EXPECT_NEAR(list->Items[5]->LocalPosition().y, -6.2f, 1e-5f);  // room left for the floating slot
    (void)after;

    for (float normalised : {0.0f, 0.3f, 1.0f}) {
        list->SetContainerNormalizedPosition(normalised);
        f.world.RunFrame();
        Engine::Vector3 at = floating->Position();
        float slot = list->FloatingElementPositionInContainer().y;
        // The lowest centre that keeps a row 1 high above the bottom indent is -2 + 0.3 + 0.5 =
        // -1.2. A slot below that holds the element at -1.2, and a slot above it is followed.
        EXPECT_NEAR(at.y, std::max(slot, -2 + 0.3f + 0.5f), 1e-4f) << normalised;
        // A smaller z is nearer to the viewer, so the floating row covers the rows it passes over.
        EXPECT_LT(at.z, list->Items[0]->Position().z);  // in front of the others
    }
    EXPECT_NEAR(list->LastItemMinY(), -6.7f, 1e-5f);
    // The second row that asked to float does not take over when the first leaves: the list then
    // has no floating element.
    list->Remove(4);
    EXPECT_EQ(list->FloatingElement(), nullptr);
}

TEST(ListViewTest, AFloatingHeaderStaysAtTheTop) {
    ListFixture f;
    auto* list = f.MakeList<VerticalListView>();
    auto* header = list->Add<Row>(true);
    for (int i = 0; i < 6; ++i) list->Add<Row>(false);
    // The header's slot goes up to 1.3 + 2 = 3.3, above the view, so the header is held at 1.3,
    // under the top indent.
    list->Container->SetLocalPosition({0, 2, 0});
    f.world.RunFrame();
    EXPECT_NEAR(header->Position().y, 2 - 0.2f - 0.5f, 1e-4f);
    // Measured from where the header is drawn, its top would be 1.8 - 2 = -0.2 in the container,
    // and the scroll range would shift with every move.
    EXPECT_NEAR(list->TopItemMaxY(), 1.8f, 1e-5f);  // from its slot, not where it is drawn
}

// A vertical bar 4 high at the right of the list with a handle.
ScrollBar* MakeBar(ListView* list) {
    ScrollBar* bar = nullptr;
    PointerFixture::Object("bar", {1.8f, 0, -0.5f}, {0.2f, 4}, [&](Engine::GameObject* go) {
        bar = go->AddComponent<ScrollBar>(Direction::Vertical);
        PointerFixture::Object("handle", {1.8f, 0, -0.6f}, {0.2f, 0.4f}, [&](Engine::GameObject* hg) {
            // 20 by 40 pixels at 100 a unit give a sprite of 0.2 by 0.4, the size of the handle's
            // own area.
            hg->AddComponent<Engine::SpriteRenderer>()->SetSprite(
                Engine::Sprite::Create(Engine::Texture2D::Create(20, 40), {0.5f, 0.5f}, 100));
            hg->AddComponent<SlicedSprite>();
            bar->SetHandle(hg->AddComponent<Handle>());
        }, go->GetTransform());
    }, list->GetTransform());
    return bar;
}

TEST(ScrollBarTest, InactiveWhileTheContentFitsAndInStepWithTheList) {
    ListFixture f;
    auto* list = f.MakeList<VerticalListView>();
    auto* bar = MakeBar(list);
    EXPECT_EQ(bar->GetListView(), list);
    for (int i = 0; i < 2; ++i) list->Add<Row>(false);
    EXPECT_FALSE(bar->GetGameObject()->ActiveSelf());  // 2.5 of content in a bar 4 long

    for (int i = 0; i < 4; ++i) list->Insert<Row>(0, false);
    EXPECT_TRUE(bar->GetGameObject()->ActiveSelf());  // 8.5 now; inserts count too
    // The handle takes the visible share of the bar: 4 / 8.5 of a length of 4, about 1.88.
    EXPECT_NEAR(bar->GetHandle()->Size().y, 4 * 4 / 8.5f, 1e-4f);

    list->SetContainerNormalizedPosition(0.5f);
    // The bar takes over the list's place in a frame, while SetValue below moves the list at once.
    f.world.RunFrame();
    EXPECT_NEAR(bar->Value(), 0.5f, 1e-4f);
    bar->SetValue(1);
    EXPECT_NEAR(list->ContainerNormalizedPosition(), 1, 1e-4f);
    float active = bar->ActiveSize().y;
    EXPECT_NEAR(bar->GetHandle()->LocalPosition().y, active / 2, 1e-4f);

    list->Clear();
    // Clear has to reach the bar as well, since content of length 0 fits and needs no bar.
    EXPECT_FALSE(bar->GetGameObject()->ActiveSelf());
}

TEST(ListViewTest, ADownOnASliderHandleInsideTheListReachesHandleSliderAndList) {
    ListFixture f;
    auto* list = f.MakeList<VerticalListView>();
    Slider* slider = nullptr;
    Handle* handle = nullptr;
    // The slider hangs under the container and so scrolls with the rows. It reaches from -1 to 1,
    // and its handle starts at the left end.
    PointerFixture::Object("slider", {0, 1, -0.2f}, {2, 0.4f}, [&](Engine::GameObject* go) {
        slider = go->AddComponent<Slider>(Direction::Horizontal);
        PointerFixture::Object("handle", {-1, 1, -0.3f}, {0.3f, 0.3f}, [&](Engine::GameObject* hg) {
            handle = hg->AddComponent<Handle>();
        }, go->GetTransform());
        slider->SetHandle(handle);
    }, list->Container.Get());
    list->Add<Row>(false);
    f.Press({-0.9f, 1});  // on the handle at the slider's start, 0.1 right of its centre
    EXPECT_NEAR(handle->TouchOffset().x, 0.1f, 1e-4f);
    // The press is not used up by the handle: the list gets it too, and stays pressed until the
    // release.
    EXPECT_TRUE(list->IsPressed());
    f.Move({0.1f, 1});
    // The offset taken at the press is kept, so the handle's centre goes to 0.1 - 0.1 = 0, the
    // middle of the slider. Without it the handle would jump by 0.1.
    EXPECT_NEAR(slider->Value(), 0.5f, 1e-4f);
    f.Release();
    EXPECT_FALSE(list->IsPressed());
}

TEST(ListViewTest, ClearGivesEveryElementBackAndResetsTheContent) {
    ListFixture f;
    auto* list = f.MakeList<VerticalListView>();
    // Row 1 asks to float, so the count of four below shows that the floating element is given
    // back with the rest.
    for (int i = 0; i < 4; ++i) list->Add<Row>(i == 1);
    list->Container->SetLocalPosition({0.5f, 2, 0.25f});
    list->Container->SetLocalScale({2, 2, 2});
    int idle = ListFixture::Idle();
    list->Clear();
    EXPECT_EQ(ListFixture::Idle(), idle + 4);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->FloatingElement(), nullptr);
    // The place in x and y and the scale go back to their defaults, but z is kept, as it sets the
    // depth of the content and is no part of scrolling.
    EXPECT_EQ(list->Container->LocalPosition(), Engine::Vector3(0, 0, 0.25f));
    EXPECT_EQ(list->Container->LocalScale(), Engine::Vector3(1, 1, 1));
    f.world.RunFrame();  // an empty list does not scroll
    auto* again = list->Add<Row>(false);
    // The first slot again: no length or offset of the old rows is left to push the new one down.
    EXPECT_NEAR(again->LocalPosition().y, 1.3f, 1e-5f);
}

}  // namespace
