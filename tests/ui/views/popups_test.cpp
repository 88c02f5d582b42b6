/*
 * Drives popups, message boxes and the back key through their static calls and checks the result
 * in the shared trace and in the stack and queue state. Each test builds its own ViewWorld, and
 * nearly all then call LoadEverything, so that an opening can run to its end inside the Open call.
 * Where a transition has to be caught halfway, the test sets `deferred` on the view and ends the
 * animation itself with FinishOpen or FinishClose. Clearing the trace just before the step under
 * test lets a whole list be compared, in order.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics2d.h"
#include "view_fixture.h"

using namespace ViewTests;
using Strings = std::vector<std::string>;

TEST(Popups, AReplacedPopupComesBackWithItsOwnBag) {
    ViewWorld w;
    w.LoadEverything();
    // Kept in a variable so that the reopened popup can be compared with this very bag at the end.
    auto bagA = std::make_shared<ViewParam>("coins", 5);
    BasePopup::Open<PopupA>(bagA);
    EXPECT_TRUE(BasePopup::IsOpen<PopupA>());
    EXPECT_TRUE(BasePopup::Get<PopupA>()->GetGameObject()->ActiveSelf());
    Trace().clear();
    BasePopup::Open<PopupB>();
    // A popup that is replaced gets itself as the next view of its closing, not the one replacing
    // it; the newcomer does get PopupA as its previous view. The old popup has closed completely
    // before the new one starts to open.
    EXPECT_EQ(Trace(), (Strings{"PopupA.playClose>PopupA", "PopupA.closed", "PopupB.openStart",
                                "PopupB.playOpen<PopupA", "PopupB.opened"}));
    EXPECT_FALSE(BasePopup::Get<PopupA>()->GetGameObject()->ActiveSelf());
    Trace().clear();
    BasePopup::CloseLast();
    EXPECT_EQ(Trace(), (Strings{"PopupB.playClose>PopupA", "PopupB.closed", "PopupA.openStart(bag)",
                                "PopupA.playOpen<PopupB", "PopupA.opened"}));
    // Compares shared pointers, so the replaced popup must come back with the same bag object and
    // not merely with equal values.
    EXPECT_EQ(BasePopup::Get<PopupA>()->lastOpenParam, bagA);
    BasePopup::CloseLast();
    EXPECT_TRUE(BasePopup::IsStackEmpty());
    EXPECT_EQ(BasePopup::Top(), nullptr);
}

TEST(Popups, CloseLastTrueDropsTheReplacedPopup) {
    ViewWorld w;
    w.LoadEverything();
    BasePopup::Open<PopupA>();
    // With true as the second argument the replaced PopupA is not kept for a return, so a single
    // CloseLast empties the stack. In the test above, where it is left out, the same call brings
    // PopupA back.
    BasePopup::Open<PopupB>(nullptr, true);
    BasePopup::CloseLast();
    EXPECT_TRUE(BasePopup::IsStackEmpty());
    EXPECT_EQ(BasePopup::Get<PopupA>()->GetViewState(), ViewState::Closed);
}

TEST(Popups, RequestsDuringAnOpeningWaitAndCloseAllDropsThem) {
    ViewWorld w;
    w.LoadEverything();
    // The flag is read when the animation starts, so it must be set before Open. Set afterwards,
    // it would find the opening already complete.
    BasePopup::Get<PopupA>()->deferred = true;
    BasePopup::Open<PopupA>();
    EXPECT_TRUE(BasePopup::OpenInProgress());
    BasePopup::Open<PopupB>();
    EXPECT_EQ(BasePopup::WaitingCount(), 1u);
    BasePopup::CloseLast();  // nothing while opening
    EXPECT_TRUE(BasePopup::OpenInProgress());
    int done = 0, allClosed = 0;
    BasePopup::AllClosed().Subscribe([&] { ++allClosed; });
    // Drops the waiting PopupB within the call, but the action has to wait: PopupA is still
    // opening, and it must first finish that and then close.
    BasePopup::CloseAll([&] { ++done; });
    EXPECT_EQ(BasePopup::WaitingCount(), 0u);
    EXPECT_EQ(done, 0);
    BasePopup::Get<PopupA>()->FinishOpen();  // then it closes at once (not deferred for close? it is)
    // FinishOpen has led straight into the closing that CloseAll asked for, and since `deferred`
    // is still set, that closing now waits too. The test stops here if it has not started, because
    // FinishClose would otherwise complete a closing that never began.
    ASSERT_TRUE(BasePopup::Get<PopupA>()->closePending);
    BasePopup::Get<PopupA>()->FinishClose();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(allClosed, 1);
    EXPECT_TRUE(BasePopup::IsStackEmpty());
    EXPECT_EQ(BasePopup::Get<PopupB>()->GetViewState(), ViewState::Close);  // never shown
}

// A request made during an opening does not replace the popup once that opening ends. It stays in
// line until the shown popup closes.
TEST(Popups, WaitingRequestOpensAfterTheShownOneCloses) {
    ViewWorld w;
    w.LoadEverything();
    BasePopup::Get<PopupA>()->deferred = true;
    BasePopup::Open<PopupA>();
    BasePopup::Open<PopupB>();
    BasePopup::Get<PopupA>()->FinishOpen();
    Trace().clear();
    BasePopup::CloseLast();
    BasePopup::Get<PopupA>()->FinishClose();
    // PopupB was already waiting when PopupA began to close, so here the closing gets PopupB as
    // its next view, unlike the closing of a replaced popup.
    EXPECT_EQ(Trace(), (Strings{"PopupA.playClose>PopupB", "PopupA.closed", "PopupB.openStart",
                                "PopupB.playOpen<PopupA", "PopupB.opened"}));
}

TEST(Popups, CloseAllWithNothingActiveRunsAtOnceAndBlockersGoBack) {
    ViewWorld w;
    w.LoadEverything();
    int done = 0, all = 0;
    BasePopup::AllClosed().Subscribe([&] { ++all; });
    BasePopup::CloseAll([&] { ++done; });
    // Both counters are checked straight after the call, with no frame run in between: with
    // nothing to close, the action and AllClosed run inside CloseAll.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(all, 1);
    BasePopup::Open<PopupA>();
    BasePopup::Close(ViewType::Of<PopupB>());  // not the active one: nothing
    EXPECT_TRUE(BasePopup::IsOpen<PopupA>());
    BasePopup::Close(ViewType::Of<PopupA>());
    EXPECT_FALSE(BasePopup::IsOpen<PopupA>());
    // Every opening and closing took a blocker and gave it back.
    EXPECT_GE(w.IdleBlockers(), 1);
    // The idle blockers counted above must not turn up in this search, so whatever it finds is a
    // blocker that was never given back.
    for (auto* b : Engine::FindObjectsOfType<Blocker>(false))
        ADD_FAILURE() << "a blocker is still shown: " << b->Name();
}

TEST(Popups, AFailedTemplateLoadDoesNotHoldBackTheNextPopup) {
    ViewWorld w;
    w.LoadEverything();
    struct Broken : BasePopup {};
    // The path is set after LoadEverything and no template is registered for it, so Open has to
    // load it on demand and fails there.
    BasePopup::TypePath().Set<Broken>("UI/Popup/Missing");
    BasePopup::Open<Broken>();
    BasePopup::Open<PopupA>();  // waits behind the loading one
    // PopupA opens only after the load ahead of it has failed, which takes some frames.
    w.Frames(4);
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Error,
                                       "[View] Can't instantiate view, path: UI/Popup/Missing"));
    EXPECT_TRUE(BasePopup::IsOpen<PopupA>());
    // And a popup opened later still shows.
    BasePopup::CloseLast();
    BasePopup::Open<PopupB>();
    EXPECT_TRUE(BasePopup::IsOpen<PopupB>());
}

TEST(MessageBoxes, ABoxWhoseTemplateFailsToLoadDoesNotHoldBackTheNextOne) {
    ViewWorld w;
    w.LoadEverything();
    struct Broken : BaseMessageBox {};
    BaseMessageBox::TypePath().Set<Broken>("UI/MessageBox/Missing");
    BaseMessageBox::Open<Broken>();
    BaseMessageBox::Open<BoxA>();  // waits behind the loading one
    // Already true while the first box is still loading and none is shown.
    EXPECT_TRUE(BaseMessageBox::IsCloseValid());
    w.Frames(4);
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Error, "Can't load MessageBox - "));
    // The failed box has left its place, and BoxA has moved up without another Open call.
    EXPECT_EQ(BaseMessageBox::Top(), BaseMessageBox::Get<BoxA>());
    BaseMessageBox::CloseLast();
    EXPECT_FALSE(BaseMessageBox::IsCloseValid());
}

TEST(Popups, CloseAllWhileTheShownViewIsClosingRunsOnceThatClosingEnds) {
    // For a popup and for a message box: a request waiting behind the closing one is dropped, and the
    // action runs once, after the closing's own steps.
    for (bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "popup" : "message box");
        ViewWorld w;
        w.LoadEverything();
        View* shown = popup ? static_cast<View*>(BasePopup::Get<PopupA>()) : BaseMessageBox::Get<BoxA>();
        // FinishClose belongs to Traced and not to View, so it cannot be called through `shown`
        // and has to be picked by kind.
        auto finishClose = [&] {
            popup ? BasePopup::Get<PopupA>()->FinishClose() : BaseMessageBox::Get<BoxA>()->FinishClose();
        };
        popup ? (void)(BasePopup::Get<PopupA>()->deferred = true) : (void)(BaseMessageBox::Get<BoxA>()->deferred = true);
        if (popup) {
            BasePopup::Open<PopupA>();
            BasePopup::Get<PopupA>()->FinishOpen();
            BasePopup::CloseLast();
            BasePopup::Open<PopupB>();  // waits in the chain
        } else {
            BaseMessageBox::Open<BoxA>();
            BaseMessageBox::Get<BoxA>()->FinishOpen();
            BaseMessageBox::CloseLast();
            BaseMessageBox::Open<BoxB>();  // waits in the queue
        }
        // The case under test is a CloseAll that arrives in the middle of a closing, so the rest
        // means nothing unless the view is in that state now.
        ASSERT_EQ(shown->GetViewState(), ViewState::Closing);
        Strings done;
        // Notes the state at the moment the action runs. The entry "complete@Closed" thus shows
        // that the view had fully closed before the action was called.
        auto complete = [&] { done.push_back(std::string("complete@") + (shown->GetViewState() == ViewState::Closed ? "Closed" : "?")); };
        if (popup) {
            BasePopup::AllClosed().Subscribe([&] { done.push_back("AllClosed"); });
            BasePopup::CloseAll(complete);
        } else {
            BaseMessageBox::CloseAll(complete);
        }
        EXPECT_TRUE(done.empty());
        finishClose();
        EXPECT_EQ(done, popup ? (Strings{"complete@Closed", "AllClosed"}) : (Strings{"complete@Closed"}));
        EXPECT_EQ(popup ? static_cast<View*>(BasePopup::Top()) : BaseMessageBox::Top(), nullptr);
        EXPECT_TRUE(popup ? BasePopup::IsStackEmpty() : !BaseMessageBox::IsCloseValid());
        // Further frames must add no entry, which would show the action or the notification
        // running a second time.
        w.Frames(2);
        EXPECT_EQ(done.size(), popup ? 2u : 1u);
    }
}

TEST(MessageBoxes, QueueShowsThemOneAfterAnotherWithThePreviousView) {
    ViewWorld w;
    w.LoadEverything();
    BaseMessageBox::Open<BoxA>();
    BaseMessageBox::Open<BoxB>();
    BaseMessageBox::Open<BoxC>();
    EXPECT_EQ(BaseMessageBox::Top(), BaseMessageBox::Get<BoxA>());
    EXPECT_FALSE(BaseMessageBox::IsQueueEmpty());
    // Only waiting boxes count: BoxA is shown, so BoxB and BoxC make two. For the same reason the
    // queue is empty later on while BoxC is still on screen.
    EXPECT_EQ(BaseMessageBox::OpenQueue().size(), 2u);
    Trace().clear();
    BaseMessageBox::CloseLast();
    EXPECT_EQ(Trace(), (Strings{"BoxA.playClose>BoxB", "BoxA.closed", "BoxB.openStart", "BoxB.playOpen<BoxA",
                                "BoxB.opened"}));
    Trace().clear();
    BaseMessageBox::CloseLast();
    EXPECT_EQ(Trace(), (Strings{"BoxB.playClose>BoxC", "BoxB.closed", "BoxC.openStart", "BoxC.playOpen<BoxB",
                                "BoxC.opened"}));
    EXPECT_TRUE(BaseMessageBox::IsQueueEmpty());
    // Closes the box through the view itself instead of CloseLast; as the last one, it leaves
    // nothing to close.
    BaseMessageBox::Get<BoxC>()->Close();
    EXPECT_FALSE(BaseMessageBox::IsCloseValid());
}

TEST(MessageBoxes, ASingleInstanceBoxIsShownForItsLastRequest) {
    ViewWorld w;
    w.LoadEverything();
    BaseMessageBox::Open<BoxA>();
    BaseMessageBox::Open<SingleBox>();
    BaseMessageBox::Open<BoxB>();
    // The requests behind BoxA are now SingleBox, BoxB, SingleBox. The later request for the
    // single-instance box wins, so BoxB shows next and SingleBox after it, opened once.
    BaseMessageBox::Open<SingleBox>();
    Trace().clear();
    BaseMessageBox::CloseLast();  // the first SingleBox is dropped, BoxB shows
    EXPECT_EQ(BaseMessageBox::Top(), BaseMessageBox::Get<BoxB>());
    BaseMessageBox::CloseLast();
    EXPECT_EQ(BaseMessageBox::Top(), BaseMessageBox::Get<SingleBox>());
    int shown = 0;
    for (auto& line : Trace())
        if (line == "SingleBox.opened") ++shown;
    EXPECT_EQ(shown, 1);
}

TEST(MessageBoxes, CloseAllWhileLoadingRunsAtOnceAndTheBoxStillOpens) {
    ViewWorld w;  // nothing loaded: the box loads on demand
    int done = 0;
    BaseMessageBox::Open<BoxA>();
    // A box that is only loading does not hold the action back, and the call does not cancel the
    // load: the box still opens some frames later. A popup caught in its opening animation does
    // delay the action.
    BaseMessageBox::CloseAll([&] { ++done; });
    EXPECT_EQ(done, 1);
    w.Frames(4);
    EXPECT_EQ(BaseMessageBox::Top(), BaseMessageBox::Get<BoxA>());
}

TEST(BackKey, ClosesTheTopBoxThenPopupThenPage) {
    ViewWorld w;
    w.LoadEverything();
    BasePage::Open<MainPage>();
    BasePage::Open<PageA>();
    BasePopup::Open<PopupA>();
    BaseMessageBox::Open<BoxA>();
    // One frame with the key down and one with it up make a full press. The key acts on its
    // release, so the second frame is needed for any effect, and it leaves the key up for the next
    // press.
    auto press = [&] {
        Engine::Input::Script().BackKey(true);
        w.Frames(1);
        Engine::Input::Script().BackKey(false);
        w.Frames(1);
    };
    Trace().clear();
    press();
    // Only the first entry is checked, since the closing that the key causes adds more behind it.
    EXPECT_EQ(Trace().front(), "BoxA.back");
    EXPECT_FALSE(BaseMessageBox::IsCloseValid());
    Trace().clear();
    press();
    EXPECT_EQ(Trace().front(), "PopupA.back");
    EXPECT_TRUE(BasePopup::IsStackEmpty());
    Trace().clear();
    press();
    EXPECT_EQ(Trace().front(), "PageA.back");
    EXPECT_TRUE(BasePage::IsOpened<IMainPage>());
    // On the main page the key reaches it, and closing it is refused.
    Trace().clear();
    press();
    EXPECT_EQ(Trace().front(), "MainPage.back");
    EXPECT_TRUE(BasePage::IsOpened<IMainPage>());
}

TEST(BackKey, BackFromAViewClosesTheTopOfItsKindOnlyWhenItsLayerIsActive) {
    ViewWorld w;
    w.LoadEverything();
    BasePage::Open<MainPage>();
    BasePage::Open<PageA>();
    BasePopup::Open<PopupA>();
    BaseMessageBox::Open<BoxA>();
    BackManager::Back(BasePopup::Get<PopupA>());  // a box is shown: nothing
    EXPECT_TRUE(BasePopup::IsOpen<PopupA>());
    BackManager::Back(BaseMessageBox::Get<BoxA>());
    EXPECT_FALSE(BaseMessageBox::IsCloseValid());
    BackManager::Back(BasePage::GetPage<PageA>());  // a popup is shown: nothing
    EXPECT_TRUE(BasePage::IsOpened<PageA>());
    // The same calls that did nothing above now work, because the layer over each view has been
    // emptied: first the box over the popup, then the popup over the page.
    BackManager::Back(BasePopup::Get<PopupA>());
    BackManager::Back(BasePage::GetPage<PageA>());
    EXPECT_TRUE(BasePage::IsOpened<IMainPage>());
}

TEST(BackKey, TheKeyActsOnItsReleaseAndIgnoresTheLockWhileBackHonoursIt) {
    ViewWorld w;
    w.LoadEverything();
    BasePage::Open<MainPage>();
    BasePage::Open<PageA>();
    BasePopup::Open<PopupA>();
    Trace().clear();
    Engine::Input::Script().BackKey(true);
    w.Frames(3);  // held down: nothing yet
    EXPECT_EQ(Trace(), Strings{});
    Engine::Input::Script().BackKey(false);
    w.Frames(1);
    // front() on an empty vector is undefined, so the test must stop here if the release recorded
    // nothing.
    ASSERT_FALSE(Trace().empty());
    EXPECT_EQ(Trace().front(), "PopupA.back");
    EXPECT_FALSE(BasePopup::IsOpen<PopupA>());

    BackManager::SetIsLocked(true);
    BasePopup::Open<PopupA>();
    BackManager::Back(BasePopup::Get<PopupA>());
    EXPECT_TRUE(BasePopup::IsOpen<PopupA>());  // locked
    BaseMessageBox::Open<BoxA>();
    BackManager::Back(BaseMessageBox::Get<BoxA>());
    EXPECT_FALSE(BaseMessageBox::IsCloseValid());  // a box closes through the lock
    // Closes the popup directly, which the lock does not prevent. With no popup left over the
    // page, only the lock can be what holds back the next Back call.
    BasePopup::CloseLast();
    BackManager::Back(BasePage::GetPage<PageA>());
    EXPECT_TRUE(BasePage::IsOpened<PageA>());  // locked
    // The key itself does not consult the lock.
    Engine::Input::Script().BackKey(true);
    w.Frames(1);
    Engine::Input::Script().BackKey(false);
    w.Frames(1);
    EXPECT_TRUE(BasePage::IsOpened<IMainPage>());
    // The lock is set through a static call and is not part of `w`, so it is released by hand
    // before the test ends.
    BackManager::SetIsLocked(false);
}

#include "../ui_cameras.h"

TEST(Popups, ThePopupCameraDrawsWhileAPopupIsShownAndTheBlockerStandsInFrontOfIt) {
    ViewWorld w;
    // Set before LoadEverything, because the camera is already expected to be off when loading
    // ends.
    Engine::Resources::SetJson("DataAssets/Config", {{"_disableCameraWhenAllPopupsClosed", true}});
    // Layer 6 is the popup layer that ViewWorld writes into Config/LayerManager; the two must
    // agree.
    UiTest::TestCamera camera = UiTest::MakeCamera("popup camera", 6, 10, UiTest::Bit(6));
    w.LoadEverything();
    EXPECT_FALSE(camera.host->Enabled());
    BasePopup::Get<PopupA>()->deferred = true;
    BasePopup::Open<PopupA>();
    EXPECT_TRUE(camera.host->Enabled());
    // The opening's blocker is on the popup layer, just past the camera's near plane.
    auto shown = Engine::FindObjectsOfType<Blocker>(false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->GetGameObject()->Layer(), 6);
    // With a near clip of 0.3, for example, the blocker would stand at -10 + 0.3 + 1 = -8.7.
    EXPECT_FLOAT_EQ(shown[0]->GetTransform()->Position().z, -10 + camera.host->NearClip() + 1);
    BasePopup::Get<PopupA>()->FinishOpen();
    EXPECT_TRUE(Engine::FindObjectsOfType<Blocker>(false).empty());
    BasePopup::CloseLast();
    BasePopup::Get<PopupA>()->FinishClose();
    EXPECT_FALSE(camera.host->Enabled());
}

TEST(Popups, TheBlockerTakesThePointerInFrontOfThePopupCamera) {
    ViewWorld w;
    UiTest::TestCamera camera = UiTest::MakeCamera("popup camera", 6, 10, UiTest::Bit(6));
    w.LoadEverything();
    BasePopup::Get<PopupA>()->deferred = true;
    BasePopup::Open<PopupA>();
    auto shown = Engine::FindObjectsOfType<Blocker>(false);
    ASSERT_EQ(shown.size(), 1u);
    auto* collider = shown[0]->GetComponent<Engine::BoxCollider2D>();
    ASSERT_NE(collider, nullptr);
    // It covers the camera's whole view.
    float height = camera.host->OrthographicSize() * 2;
    EXPECT_GE(collider->Size().y, height);
    EXPECT_GE(collider->Size().x, height * camera.host->Aspect());
}
