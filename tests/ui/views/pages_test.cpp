/*
 * Drives the page stack, the layer lookup and the start-up hooks, mostly through a ViewWorld built
 * anew in each test. Pages write their lifecycle calls to a shared trace, which is compared as a
 * whole: when one page replaces another, the old one finishes closing before the new one starts to
 * open. Tests clear the trace between steps so that a list covers one transition. Refused requests
 * and bad data are checked through the log instead.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics2d.h"
#include "view_fixture.h"

using namespace ViewTests;
using Strings = std::vector<std::string>;

namespace {
// Looks a page up by its type. Null means that nothing is registered under that type, which some
// tests below expect.
template <class T>
T* Page() {
    return BasePage::GetPage<T>();
}
}  // namespace

TEST(Pages, LoadingRegistersEachPageOnceAndKeepsThemInThePagesScene) {
    ViewWorld w;
    w.LoadEverything();
    ASSERT_NE(BasePage::BaseMainPage(), nullptr);
    ASSERT_NE(BasePage::BaseLoadingPage(), nullptr);
    ASSERT_NE(Page<PageA>(), nullptr);
    EXPECT_EQ(Page<PageA>()->GetGameObject()->GetScene().Name(), "Pages");
    EXPECT_FALSE(Page<PageA>()->GetGameObject()->ActiveSelf());  // ActiveOnShow
    EXPECT_TRUE(BasePage::BaseLoadingPage()->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Page<PageA>()->GetViewState(), ViewState::Close);
    // Loading again instantiates nothing.
    size_t before = Engine::AllObjects().size();
    bool done = false;
    w.Host()->StartRoutine(BasePage::Load<PageA>([&] { done = true; }));
    w.Frames(3);
    // The callback is not run when the page is already registered, so a caller must not wait for
    // it after a repeated load.
    EXPECT_FALSE(done);
    EXPECT_EQ(Engine::AllObjects().size(), before);
}

TEST(Pages, StackAboveTheMainPage) {
    ViewWorld w;
    w.LoadEverything();
    BasePage::Open<MainPage>();
    // With an empty stack the main page replaces the loading page.
    EXPECT_EQ(Trace(), (Strings{"LoadingPage.playClose>MainPage", "LoadingPage.closed", "MainPage.openStart",
                                "MainPage.playOpen<LoadingPage", "MainPage.opened"}));
    Trace().clear();

    // The bag belongs to this one opening: the trace marks it with "(bag)", and its Closed action
    // runs when PageB replaces PageA below.
    auto bag = std::make_shared<ViewParam>("level", 3);
    int closedActions = 0;
    bag->Closed = [&] { ++closedActions; };
    BasePage::Open<PageA>(bag);
    EXPECT_EQ(Trace(), (Strings{"MainPage.playClose>PageA", "MainPage.closed", "PageA.openStart(bag)",
                                "PageA.playOpen<MainPage", "PageA.opened"}));
    EXPECT_TRUE(BasePage::IsOpened<PageA>());
    EXPECT_FALSE(BasePage::IsOpened<IMainPage>());
    EXPECT_EQ(BasePage::TopPage(), Page<PageA>());
    EXPECT_FALSE(BasePage::BaseMainPage()->GetGameObject()->ActiveSelf());  // replaced, ActiveOnShow

    BasePage::Open<PageB>();
    // Only PageA and PageB count. The main page lies beneath the stack and is not an entry in it.
    EXPECT_EQ(BasePage::StackTypes().size(), 2u);
    EXPECT_EQ(closedActions, 1);  // PageA closed with its bag
    Trace().clear();
    BasePage::CloseLast();
    // The page beneath reopens with no bag.
    EXPECT_EQ(Trace(), (Strings{"PageB.playClose>PageA", "PageB.closed", "PageA.openStart",
                                "PageA.playOpen<PageB", "PageA.opened"}));
    EXPECT_EQ(Page<PageA>()->Param(), nullptr);
    Trace().clear();
    BasePage::CloseLast();
    EXPECT_EQ(closedActions, 1);  // the old bag's actions no longer run
    EXPECT_TRUE(BasePage::IsOpened<IMainPage>());
    EXPECT_TRUE(BasePage::IsStackEmpty());
    // The main page cannot be closed: with the stack empty CloseLast only warns, and a close by
    // type is turned down with an info line.
    BasePage::CloseLast();
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Warning, "Stack is empty"));
    BasePage::Close(ViewType::Of<MainPage>());
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Info, "Main page close impossible"));
}

TEST(Pages, OpenDuringATransitionIsRefusedAndTheBlockerIsHeldForIt) {
    ViewWorld w;
    w.LoadEverything();
    BasePage::Open<MainPage>();
    // Keeps PageA's opening unfinished until FinishOpen is called, which holds the transition open
    // for the requests below. It must be set before Open.
    Page<PageA>()->deferred = true;
    int idle = w.IdleBlockers();
    BasePage::Open<PageA>();
    EXPECT_TRUE(BasePage::OpenInProgress());
    // One idle blocker is taken for the transition, so 2 before means 1 now. If none was idle the
    // count stays 0 instead of reaching -1.
    EXPECT_EQ(w.IdleBlockers(), idle - 1 < 0 ? 0 : idle - 1);
    BasePage::Open<PageB>();
    EXPECT_TRUE(w.world.Log().Contains(
        Engine::LogLevel::Warning, "[PageStack] Request on open PageB rejected, transition in progress."));
    BasePage::Close(ViewType::Of<PageA>());
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Info, "Transition in progress"));
    w.Frames(5);
    EXPECT_TRUE(BasePage::OpenInProgress());  // the page completes only when it says so
    Page<PageA>()->FinishOpen();
    EXPECT_FALSE(BasePage::OpenInProgress());
    EXPECT_GE(w.IdleBlockers(), 1);  // the blocker went back to the recycler
    EXPECT_EQ(BasePage::TopPage(), Page<PageA>());
}

TEST(Pages, OpeningAPageDeeperInTheStackPopsThoseAboveForGood) {
    ViewWorld w;
    w.LoadEverything();
    BasePage::Open<MainPage>();
    BasePage::Open<PageA>();
    BasePage::Open<PageB>();
    BasePage::Open<PageC>();
    Trace().clear();
    auto bag = std::make_shared<ViewParam>();
    BasePage::Open<PageA>(bag);
    // Only PageC was showing, so only it plays a close. PageB had already closed when PageC
    // replaced it and leaves the stack without a trace entry.
    EXPECT_EQ(Trace(), (Strings{"PageC.playClose>PageA", "PageC.closed", "PageA.openStart(bag)",
                                "PageA.playOpen<PageC", "PageA.opened"}));
    ASSERT_EQ(BasePage::StackTypes().size(), 1u);
    EXPECT_TRUE(BasePage::IsPageInStack<PageA>());
    EXPECT_FALSE(BasePage::IsPageInStack<PageB>());
    // PageA is now on top, and a request for the page already open is refused, unlike one for a
    // page deeper down.
    BasePage::Open<PageA>();
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Warning, "rejected, already opened."));
}

TEST(Pages, TheLoadingPageIsReplacedByTheFirstPage) {
    ViewWorld w;
    w.LoadEverything();
    BasePage::OpenLoadingPage();
    EXPECT_TRUE(BasePage::IsOpened<ILoadingPage>());
    Trace().clear();
    BasePage::Open<PageA>();
    EXPECT_EQ(Trace(), (Strings{"LoadingPage.playClose>PageA", "LoadingPage.closed", "PageA.openStart",
                                "PageA.playOpen<LoadingPage", "PageA.opened"}));
    // The loading page is not a stack entry either, so PageA stands alone.
    EXPECT_EQ(BasePage::StackTypes().size(), 1u);
    // Opening the loading page again empties the stack.
    BasePage::OpenLoadingPage();
    EXPECT_TRUE(BasePage::IsStackEmpty());
    EXPECT_TRUE(BasePage::IsOpened<ILoadingPage>());
    // While it is open, asking again reopens it without an animation: its work starts over.
    Trace().clear();
    BasePage::OpenLoadingPage();
    // The entry shows a bag although the caller passed none, so OpenLoadingPage supplies its own.
    // No playOpen or opened follows.
    EXPECT_EQ(Trace(), (Strings{"LoadingPage.openStart(bag)"}));
}

TEST(Pages, OnDemandOpenLoadsThePageFirstAndUnknownPagesLog) {
    ViewWorld w;
    // Nothing loaded: the back manager loads the page, then opens it.
    BasePage::Open<PageA>();
    // Open returns before the load is done: the page is not registered yet and only the warning
    // shows. The load finishes during the frames that follow.
    EXPECT_EQ(Page<PageA>(), nullptr);
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Warning, "could not find Page of type"));
    w.Frames(3);
    EXPECT_TRUE(BasePage::IsOpened<PageA>());
    // A type local to this test, with no path set for it, so there is nothing to load it from.
    struct Stray : BasePage {};
    BasePage::Open<Stray>();
    w.Frames(3);
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Error, "is missing"));
    EXPECT_FALSE(BasePage::IsOpened<Stray>());
}

TEST(Pages, APathThatLoadsNothingEndsTheRequestWithTheLogLines) {
    ViewWorld w;
    struct Ghost : BasePage {};
    BasePage::TypePath().Set<Ghost>("UI/Page/Nowhere");
    bool done = false;
    w.Host()->StartRoutine(BasePage::Load<Ghost>([&] { done = true; }));
    w.Frames(3);
    // A failed load does not run the callback either, so the log lines are what tells the failure.
    EXPECT_FALSE(done);
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Error,
                                       "[View] Can't instantiate view, path: UI/Page/Nowhere"));
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Error, "Can't load page - "));
}

TEST(Pages, DuplicateRegistrationIsRefusedWithoutChangingAnything) {
    ViewWorld w;
    w.LoadEverything();
    BasePage* main = BasePage::BaseMainPage();
    // A second main page built by hand and registered through a load of its template.
    BasePage::TypePath().Set<MainPage>("UI/Page/MainPage");
    Engine::GameObject* second = Engine::Resources::Instantiate("UI/Page/MainPage");
    ASSERT_NE(second, nullptr);
    // Registers the copy directly, because Load instantiates nothing for a type that is already
    // registered and would not reach the duplicate check.
    BasePageAccess::Register(second->GetComponent<BasePage>());
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Error, "already registered"));
    EXPECT_EQ(BasePage::BaseMainPage(), main);
}

TEST(Pages, OneShotNotificationsMayAddOneForTheNextTransition) {
    ViewWorld w;
    w.LoadEverything();
    BasePage::Open<MainPage>();
    PageA* a = Page<PageA>();
    int first = 0, second = 0;
    a->OpenAnimationCompleted.Subscribe([&] {
        ++first;
        // Subscribing from inside the notification must neither run the new callback at once nor
        // lose it: second stays 0 for this opening and becomes 1 at the next.
        a->OpenAnimationCompleted.Subscribe([&] { ++second; });
    });
    BasePage::Open<PageA>();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    BasePage::Open<PageB>();
    BasePage::CloseLast();  // PageA opens again
    // The first subscription was used up by the first opening, so a second opening leaves it at 1.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(Pages, ATemplateOfAnotherPageTypeIsLoadedOnceAndGivenUp) {
    ViewWorld w;
    struct Stray : Traced<BasePage> {};
    BasePage::TypePath().Set<Stray>("UI/Page/PageA");  // the template carries a PageA
    BasePage::Open<Stray>();
    // Far more frames than one load needs, so a load that was retried would leave more than one
    // log line and more than one copy.
    w.Frames(30);
    EXPECT_EQ(w.world.Log().Count("holds a page of type"), 1u);
    int copies = 0;
    // LoadEverything was not called here, so a PageA found among the objects can only come from
    // the load made for Stray.
    for (Engine::GameObject* go : Engine::AllObjects())
        if (go->GetComponent<PageA>()) ++copies;
    EXPECT_EQ(copies, 1);
    EXPECT_FALSE(BasePage::IsOpened<Stray>());
    EXPECT_EQ(Page<PageA>(), nullptr);  // the stray copy is not registered under any type
}

TEST(Pages, TheMainPageOpenedWithoutALoadingPageStaysShown) {
    ViewWorld w;
    bool done = false;
    w.Host()->StartRoutine(BasePage::Load<MainPage>([&] { done = true; }));
    w.world.RunUntil([&] { return done; }, 20);
    ASSERT_NE(BasePage::BaseMainPage(), nullptr);
    BasePage::Open<MainPage>();
    BasePage* main = BasePage::BaseMainPage();
    EXPECT_EQ(main->GetViewState(), ViewState::Open);
    EXPECT_TRUE(main->GetGameObject()->ActiveSelf());
    // The list starts with create because nothing clears the trace after the load, and "none"
    // stands where the replaced page would be named.
    EXPECT_EQ(Trace(), (Strings{"MainPage.create", "MainPage.openStart", "MainPage.playOpen<none",
                                "MainPage.opened"}));
}

TEST(Layers, AFieldOfTheWrongKindIsLoggedAndTheOthersAreRead) {
    ViewWorld w;
    // A string and a fraction stand where whole numbers belong; only _popup has the right kind.
    Engine::Resources::SetJson("Config/LayerManager", {{"_page", "five"}, {"_popup", 6}, {"_messageBox", 7.5}});
    // Makes the manager take up the JSON set above; layers read earlier could otherwise stay in
    // force.
    LayerManager::Reset();
    EXPECT_EQ(LayerManager::Page(), 0);
    EXPECT_EQ(LayerManager::Popup(), 6);
    // 7.5 is not cut down to 7: a field of the wrong kind reads as 0, just like the string.
    EXPECT_EQ(LayerManager::MessageBox(), 0);
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Error, "\"_page\" of \"Config/LayerManager\""));
    EXPECT_TRUE(w.world.Log().Contains(Engine::LogLevel::Error, "\"_messageBox\""));
}

TEST(Layers, KindsMapToTheirLayers) {
    ViewWorld w;
    EXPECT_EQ(LayerManager::GetLayer<PageA>(), 5);
    EXPECT_EQ(LayerManager::GetLayer<BasePopup>(), 6);
    EXPECT_EQ(LayerManager::GetLayer<BoxA>(), 7);
    // A type that is no page, popup or message box has no layer and gives -1, and so does an empty
    // ViewType. Callers must check for it before using the result as a layer.
    EXPECT_EQ(LayerManager::GetLayer<Engine::Behaviour>(), -1);
    EXPECT_EQ(LayerManager::GetLayer(ViewType()), -1);
}

#include "engine/engine.h"
#include "engine/runtime/startup.h"
#include "engine/scene/scene_manager.h"
#include "ui/startup.h"

TEST(Views, StartUpBuildsTheBlockerTemplateAndTheBackManager) {
    Engine::Testing::TestWorld world;
    // The list is empty, so the blocker fetched below has to come from the start-up hooks and not
    // from this config.
    Engine::Resources::SetJson("UI/Recycler", {{"_recyclelables", nlohmann::json::array()}});
    // The hooks must be registered before Boot, which is what runs them.
    Vorlane::UI::RegisterUiStartupHooks();
    Engine::SceneManager::AddToBuild("Start", "Scenes/Start", [](Engine::Scene) {});
    Engine::Boot();
    ASSERT_NE(BackManager::Instance(), nullptr);
    Blocker* blocker = Recycler::Get<Blocker>();
    ASSERT_NE(blocker, nullptr);
    EXPECT_NE(blocker->GetComponent<Engine::BoxCollider2D>(), nullptr);
    // Hands the blocker back to the recycler that lent it, so that each Get is matched by a
    // Release.
    Recycler::Release(blocker);
}
