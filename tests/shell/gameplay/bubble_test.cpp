// The rewarded customer bubble: when it shows, what a video pays, where it wanders.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "core/extensions/camera_extensions.h"
#include "engine/core/random.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/sprite_camera.h"
#include "shell/gameplay/bubble_world.h"
#include "shell/gameplay/bubble_view.h"
#include "shell/gameplay/bubble_view_controller.h"
#include "shell/save/player_controller.h"
#include "shell/save/settings.h"
#include "shell/views/blocker_manager.h"
#include "ui/controls/base_button.h"
#include "ui/text/text.h"

using ShellTest::BubbleWorld;
using Tablewise::BubbleDisplay;
using Tablewise::BubbleView;
using Tablewise::BubbleViewController;
using Tablewise::PlayerController;
using Tablewise::Settings;

namespace {
// A hidden bubble is told by its position, not by its active state, and the comparison is exact.
// While the bubble is still scaling away it counts as on screen, because it is moved to
// HidePosition after that.
bool OnScreen(BubbleView* view) {
    return view->Container()->Position() != BubbleView::HidePosition;
}
}  // namespace

TEST(BubbleTest, VisibilityTable) {
    struct Row {
        const char* name;
        BubbleDisplay display;
        // Without a value the key is left unwritten, which stands for a player who was never
        // rewarded. A stored value is one above the level of the reward, so a reward at level 5 is
        // written as 6.
        std::optional<int> storedLastLevel;
        int level;
        bool shows;
    };
    // With a BubbleLevel of 3 and a stored 6 the wait ends at 6 + 3 = 9: level 8 still hides the
    // bubble and level 9 shows it. With no stored level there is no wait, so even level 0 shows
    // it, though 0 is below 0 + 3.
    const std::vector<Row> rows = {
        {"never rewarded, first level", BubbleDisplay::RestrictedMovement, std::nullopt, 0, true},
        {"never rewarded, later level", BubbleDisplay::FreeMovement, std::nullopt, 17, true},
        {"rewarded at 5, level 6", BubbleDisplay::RestrictedMovement, 6, 6, false},
        {"rewarded at 5, level 8", BubbleDisplay::RestrictedMovement, 6, 8, false},
        {"rewarded at 5, level 9", BubbleDisplay::RestrictedMovement, 6, 9, true},
        {"rewarded at 5, level 30", BubbleDisplay::FreeMovement, 6, 30, true},
        {"not shown", BubbleDisplay::NotShow, std::nullopt, 0, false},
        {"not shown, stored wait ignored", BubbleDisplay::NotShow, 6, 9, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BubbleWorld w;
        w.SetAds(3, row.display, 50);
        // Written before the controller is built, so that the controller finds the value whenever
        // it reads it.
        if (row.storedLastLevel) Engine::PlayerPrefs::SetInt(BubbleViewController::BubbleLastLevelKey, *row.storedLastLevel);
        Settings::SetCurrentLevelNumber(row.level);
        // Counted before the controller is built, so the NotShow rows can prove that neither
        // building nor clearing it changes the recycler's stock.
        int idleBefore = Vorlane::UI::Recycler::IdleCount(typeid(BubbleView));
        BubbleViewController controller;
        EXPECT_EQ(controller.IsCanView(), row.shows);
        controller.Show();
        w.world.RunFrame();
        // In this state the controller has no view, so Show, Hide and Clear must all cope with a
        // null one. The continue keeps these rows away from the checks below, which dereference
        // the view.
        if (row.display == BubbleDisplay::NotShow) {
            EXPECT_EQ(controller.View(), nullptr) << "nothing is taken from the recycler";
            EXPECT_EQ(controller.LastLevel(), 0) << "the stored level is not read";
            controller.Hide(true);
            controller.Clear();
            EXPECT_EQ(Vorlane::UI::Recycler::IdleCount(typeid(BubbleView)), idleBefore);
            continue;
        }
        ASSERT_NE(controller.View(), nullptr);
        EXPECT_EQ(OnScreen(controller.View()), row.shows);
        // The collider has to follow the visibility in both directions, or a hidden bubble could
        // still take a tap.
        EXPECT_EQ(controller.View()->Container()->GetGameObject()->GetComponent<Engine::Collider2D>()->Enabled(),
                  row.shows);
        controller.Clear();
    }
}

TEST(BubbleTest, WithoutGameAdsDataTheDefaultsApply) {
    BubbleWorld w;
    // An empty object has no AdsData record, so the three values expected below come from the
    // code's own defaults.
    Tablewise::GameConfig::Instance().SetData("{}");
    BubbleViewController controller;
    EXPECT_EQ(controller.Display(), BubbleDisplay::RestrictedMovement);
    EXPECT_EQ(controller.Ads().CustomerBubbleReward, 50);
    EXPECT_EQ(controller.Ads().BubbleLevel, 3);
    controller.Clear();
}

TEST(BubbleTest, AMissingTemplateIsLoggedAndTheBubbleNeverShows) {
    // Passing false skips BuildTemplate, which leaves the recycler with nothing to make a
    // BubbleView from.
    BubbleWorld w(false);
    w.SetAds(3, BubbleDisplay::FreeMovement, 50);
    BubbleViewController controller;
    EXPECT_TRUE(w.world.Log().Contains("No bubble template"));
    // The data asked for FreeMovement. The controller falls back to NotShow, and the later calls
    // then take the same path as a bubble switched off by the data.
    EXPECT_EQ(controller.Display(), BubbleDisplay::NotShow);
    EXPECT_FALSE(controller.IsCanView());
    controller.Show();
    controller.Hide(true);
    controller.Clear();
    EXPECT_EQ(controller.View(), nullptr);
}

TEST(BubbleTest, ARewardAddsTheCustomersStoresTheWaitAndHidesTheBubble) {
    BubbleWorld w;
    w.SetAds(3, BubbleDisplay::RestrictedMovement, 50);
    w.InitAds();
    Settings::SetCurrentLevelNumber(5);
    PlayerController::SetCountCustomers(120);
    BubbleViewController controller;
    controller.Show();
    w.world.RunSeconds(1);
    BubbleView* view = controller.View();
    ASSERT_TRUE(OnScreen(view));

    // The click only starts the video. FinishVideo raises the SDK's events later, so the lines in
    // between see the state while the video is open.
    view->ClickButton()->OnClick();
    EXPECT_EQ(w.mediation->CallCount("ShowRewarded rewarded-1"), 1);
    EXPECT_EQ(Vorlane::UI::BlockerManager::Current(), nullptr) << "the blocker covers only the request";
    // Raises the reward and then the close. The customers go from 120 to 120 + 50 = 170, and the
    // wait is stored as level 5 + 1 = 6.
    w.FinishVideo(true);
    EXPECT_EQ(PlayerController::CountCustomers(), 170);
    EXPECT_EQ(controller.LastLevel(), 6);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(BubbleViewController::BubbleLastLevelKey), 6);
    // The collider goes off at once, before the shrinking ends, so the bubble cannot be clicked a
    // second time on its way out.
    EXPECT_FALSE(view->Container()->GetGameObject()->GetComponent<Engine::Collider2D>()->Enabled());
    w.world.RunSeconds(0.4);
    EXPECT_FALSE(OnScreen(view)) << "scaled away in 0.35 s, then moved off screen";
    // Level 5 is below 6 + 3 = 9, so the new wait already holds.
    EXPECT_FALSE(controller.IsCanView());
    controller.Clear();
}

TEST(BubbleTest, TheBubbleStillPaysAfterASecondVideoAndNotForOtherPlaces) {
    BubbleWorld w;
    w.SetAds(0, BubbleDisplay::FreeMovement, 50);
    w.InitAds();
    PlayerController::SetCountCustomers(0);
    BubbleViewController controller;
    for (int video = 1; video <= 2; ++video) {
        SCOPED_TRACE(video);
        controller.Show();
        w.world.RunSeconds(1);
        controller.View()->ClickButton()->OnClick();
        w.FinishVideo(true);
        // The total is 50 after the first video and 100 after the second. A reward handler left
        // over from the first round would pay twice in the second and give 150.
        EXPECT_EQ(PlayerController::CountCustomers(), 50 * video);
        // Moves the fake UTC clock on, as the facade would otherwise refuse the next video. After
        // the second round this serves the SkipLevel video below.
        w.CoolDown();
        w.world.RunFrame();
    }
    // The skip button's video pays the bubble nothing.
    Qez::Core::QezAds::Instance().ShowRewardedVideo([](bool) {}, "SkipLevel");
    // The same ad unit reports this reward, so the bubble cannot go by the unit alone: it must pay
    // for a video it asked for itself.
    w.FinishVideo(true);
    EXPECT_EQ(PlayerController::CountCustomers(), 100);
    controller.Clear();
}

TEST(BubbleTest, AVideoClosedEarlyOrRefusedChangesNothing) {
    BubbleWorld w;
    w.SetAds(3, BubbleDisplay::RestrictedMovement, 50);
    w.InitAds();
    Settings::SetCurrentLevelNumber(5);
    PlayerController::SetCountCustomers(10);
    BubbleViewController controller;
    controller.Show();
    w.world.RunSeconds(1);
    controller.View()->ClickButton()->OnClick();
    // With false only the close event is raised, which is what a viewer leaving early produces.
    w.FinishVideo(false);
    // Within the cool-down the facade refuses at once; a later video of another place pays nothing.
    controller.View()->ClickButton()->OnClick();
    // The refused click must leave nothing waiting. If it did, the SkipLevel reward that follows
    // would be taken for the bubble's and raise the count from 10 to 60.
    w.CoolDown();
    Qez::Core::QezAds::Instance().ShowRewardedVideo([](bool) {}, "SkipLevel");
    w.FinishVideo(true);
    w.world.RunSeconds(1);
    EXPECT_EQ(PlayerController::CountCustomers(), 10);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(BubbleViewController::BubbleLastLevelKey));
    EXPECT_TRUE(OnScreen(controller.View()));
    EXPECT_TRUE(controller.View()->IsMoving());
    controller.Clear();
}

TEST(BubbleTest, WithNoVideoReadyTheNoteRisesAndFades) {
    BubbleWorld w;
    // Replaces the Load answer set by the world's constructor. It is set before InitAds so that no
    // video is ready from the start.
    w.mediation->rewarded.answer = BubbleWorld::Answer::None;
    w.SetAds(3, BubbleDisplay::RestrictedMovement, 50);
    w.InitAds();
    BubbleViewController controller;
    controller.Show();
    w.world.RunSeconds(1);
    Vorlane::UI::Text* note = controller.View()->Message();
    EXPECT_EQ(note->Color().a, 0.0f);
    controller.View()->ClickButton()->OnClick();
    EXPECT_EQ(w.mediation->CallCount("ShowRewarded rewarded-1"), 0);
    // By now the note has reached its upper position. The alpha is checked against 0.98 instead of
    // 1 because the sample may fall a frame away from the peak.
    w.world.RunSeconds(0.35);
    EXPECT_NEAR(note->GetTransform()->Position().y, BubbleView::EndPositionMessage.y, 1e-3);
    EXPECT_GT(note->Color().a, 0.98f);
    // At 0.95 s after the click the note is back at its start and fully transparent, ready for
    // another click.
    w.world.RunSeconds(0.6);
    EXPECT_NEAR(note->GetTransform()->Position().y, BubbleView::InitPositionMessage.y, 1e-3);
    EXPECT_EQ(note->Color().a, 0.0f);
    EXPECT_TRUE(controller.View()->IsMoving()) << "the bubble keeps wandering";
    controller.Clear();
}

TEST(BubbleTest, WritingTheSameLastLevelStoresNothing) {
    BubbleWorld w;
    w.SetAds(3, BubbleDisplay::FreeMovement, 50);
    BubbleViewController controller;
    // With no key the last level already reads 0, so writing 0 is no change and must not create
    // the key.
    controller.SetLastLevel(0);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(BubbleViewController::BubbleLastLevelKey));
    controller.SetLastLevel(4);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(BubbleViewController::BubbleLastLevelKey), 4);
    // The key is removed behind the controller's back. A second write of 4 would bring it back, so
    // its absence shows that the comparison uses the value held in memory.
    Engine::PlayerPrefs::DeleteKey(BubbleViewController::BubbleLastLevelKey);
    controller.SetLastLevel(4);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(BubbleViewController::BubbleLastLevelKey));
    controller.Clear();
}

TEST(BubbleTest, OverAThousandSeededLegsEveryTargetKeepsTheMargins) {
    for (BubbleDisplay display : {BubbleDisplay::RestrictedMovement, BubbleDisplay::FreeMovement}) {
        SCOPED_TRACE(static_cast<int>(display));
        BubbleWorld w;
        w.SetAds(3, display, 50);
        BubbleViewController controller;
        // The view is there before any Show, since the controller takes it when it is built.
        BubbleView* view = controller.View();
        Engine::Bounds screen = Vorlane::CameraExtensions::GetBounds(w.camera.host);
        Engine::Vector2 half = view->HalfBubbleSize();
        // A bubble of no size would make the margins below meaningless.
        ASSERT_GT(half.y, 0.1f);
        float bottom = screen.Min().y + BubbleView::BannerSize + half.y;
        // TopOffset shifts the upper limit for restricted movement only; free movement reaches up
        // to half a bubble below the screen's top.
        float top = screen.Max().y - half.y + (display == BubbleDisplay::RestrictedMovement ? BubbleView::TopOffset : 0);
        // A fixed seed makes the thousand legs the same in each run, so a failing leg number can
        // be found again.
        Engine::Random::Seed(2024);
        Engine::Vector2 last = view->CurrentRandomPoint();
        for (int leg = 0; leg < 1000; ++leg) {
            // No frame runs between the calls, so the choice of targets is checked and not the
            // travel. The 1e-4 in the limits allows for float rounding.
            view->Move(true, 0);
            Engine::Vector2 p = view->CurrentRandomPoint();
            ASSERT_GE(p.y, bottom - 1e-4f) << "leg " << leg;
            ASSERT_LE(p.y, top + 1e-4f) << "leg " << leg;
            ASSERT_GE(p.x, screen.Min().x + half.x - 1e-4f) << "leg " << leg;
            ASSERT_LE(p.x, screen.Max().x - half.x + 1e-4f) << "leg " << leg;
            // Each target must differ from the one before in both coordinates, so no leg runs
            // straight along an axis.
            ASSERT_NE(p.x, last.x) << "leg " << leg;
            ASSERT_NE(p.y, last.y) << "leg " << leg;
            last = p;
        }
        controller.Clear();
    }
}

TEST(BubbleTest, CollapsedBoundsStillEnd) {
    // With the banner's margin taken from a screen that is too low (or the empty bounds of a
    // perspective camera), every target has the same y: no leg after the first can change both.
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective page camera" : "camera too small for the margins");
        BubbleWorld w;
        if (perspective)
            w.camera.host->SetOrthographic(false);
        else
            w.camera.sprite->SetZoomFactor(10);
        w.SetAds(3, BubbleDisplay::FreeMovement, 50);
        BubbleViewController controller;
        controller.Show();
        BubbleView* view = controller.View();
        Engine::Vector2 first = view->CurrentRandomPoint();
        // A search that insisted on a new x and a new y would never return here, as y has one
        // possible value. The call has to give up after some tries and accept its last candidate.
        Engine::Vector2 next = view->GetRandomPoint();
        EXPECT_EQ(next.y, first.y) << "the last candidate is taken";
        EXPECT_EQ(next.y, view->CameraBounds().Min().y + view->HalfBubbleSize().y);
        // Lets the bubble travel on its own, so that targets picked during play are shown to end
        // as well.
        w.world.RunSeconds(2);
        EXPECT_TRUE(view->IsMoving());
        controller.Clear();
    }
}

TEST(BubbleTest, GivenBackTheBubbleForgetsItsHandlersAndItsSpin) {
    BubbleWorld w;
    w.SetAds(3, BubbleDisplay::FreeMovement, 50);
    int clicks = 0;
    BubbleView* view = nullptr;
    {
        BubbleViewController controller;
        view = controller.View();
        // Read before Show, because the icon turns while the bubble is shown and Clear must bring
        // it back to this angle.
        Engine::Vector3 start = view->CustomerIcon()->EulerAngles();
        view->Click += [&] { ++clicks; };
        controller.Show();
        w.world.RunSeconds(1);
        EXPECT_NE(view->CustomerIcon()->EulerAngles(), start);
        controller.Clear();
        EXPECT_EQ(controller.View(), nullptr);
        EXPECT_LT(glm::length(view->CustomerIcon()->EulerAngles() - start), 1e-3f);
    }
    // The view went back to the recycler instead of being destroyed, which is why the pointer can
    // still be used after the controller is gone.
    EXPECT_EQ(Vorlane::UI::Recycler::IdleCount(typeid(BubbleView)), 1);
    view->ClickButton()->OnClick();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(OnScreen(view));
}
