// The open/close protocol of the three view kinds: in which order a transition raises the kind's four
// notifications, calls the view's own steps and runs the bag's four actions.
#include <gtest/gtest.h>

#include "view_fixture.h"

using namespace ViewTests;
using Strings = std::vector<std::string>;

namespace {

// Names close to each other are separate states and must stay apart in the trace. In the lists
// below pages show only Close and Open, while popups and message boxes pass through Opening,
// Opened, Closing and Closed.
const char* StateName(ViewState s) {
    switch (s) {
        case ViewState::Close: return "Close";
        case ViewState::Closed: return "Closed";
        case ViewState::Closing: return "Closing";
        case ViewState::Open: return "Open";
        case ViewState::Opened: return "Opened";
        case ViewState::Opening: return "Opening";
        default: return "?";
    }
}

// A bag whose actions note the state of `view` when they run.
ViewParamPtr TracedBag(View** view) {
    auto bag = std::make_shared<ViewParam>();
    // Holds the address of the caller's pointer and reads it only when an action runs, so that
    // pointer must outlive every run of the bag's actions. The captured text is a string literal
    // and lives on by itself.
    auto note = [view](const char* what) {
        return [view, what] { Trace().push_back(std::string("bag.") + what + "@" + StateName((*view)->GetViewState())); };
    };
    bag->Open = note("Open");
    bag->Opened = note("Opened");
    bag->Close = note("Close");
    bag->Closed = note("Closed");
    return bag;
}

// Adds entries such as "PageA.OpenStart@Close". They differ from the view's own "PageA.openStart"
// by the capital letter and the state, so one list can show which of the two came first.
template <class V>
void TraceNotifications(Engine::Event<V*>& openStart, Engine::Event<V*>& openComplete, Engine::Event<V*>& closeStart,
                        Engine::Event<V*>& closeComplete) {
    auto note = [](const char* what) {
        return [what](V* v) { Trace().push_back(v->TypeShortName() + "." + what + "@" + StateName(v->GetViewState())); };
    };
    openStart.Subscribe(note("OpenStart"));
    openComplete.Subscribe(note("OpenComplete"));
    closeStart.Subscribe(note("CloseStart"));
    closeComplete.Subscribe(note("CloseComplete"));
}

// Drops only the entries that begin with the prefix, since rfind from position 0 matches nowhere
// else. Without("MainPage.") removes "MainPage.closed" but keeps "PageA.playOpen<MainPage".
Strings Without(const std::string& prefix) {
    Strings kept;
    for (const auto& s : Trace())
        if (s.rfind(prefix, 0) != 0) kept.push_back(s);
    return kept;
}

}  // namespace

TEST(ViewProtocol, APageRunsItsActionsAroundItsNotifications) {
    ViewWorld w;
    w.LoadEverything();
    BasePage::Open<MainPage>();
    // Subscribed before the handler below, so in the expected lists each OpenComplete entry stands
    // ahead of its "transition over".
    TraceNotifications(BasePage::OpenStart(), BasePage::OpenComplete(), BasePage::CloseStart(),
                       BasePage::CloseComplete());
    // The page's own completion handler runs before OpenComplete, which already sees the transition
    // over and may open another page.
    BasePage::OpenComplete().Subscribe([](BasePage*) {
        Trace().push_back(BasePage::OpenInProgress() ? "transition running" : "transition over");
    });
    auto* page = BasePage::GetPage<PageA>();
    page->deferred = true;
    View* view = page;
    Trace().clear();
    BasePage::Open<PageA>(TracedBag(&view));
    page->FinishOpen();
    // The closing of MainPage is mixed into this opening and is filtered out, as only the order of
    // PageA's own steps matters here.
    EXPECT_EQ(Without("MainPage."),
              (Strings{"bag.Open@Close", "PageA.OpenStart@Close", "PageA.openStart(bag)", "PageA.playOpen<MainPage",
                       "PageA.opened", "PageA.OpenComplete@Open", "transition over", "bag.Opened@Open"}));
    Trace().clear();
    BasePage::CloseLast();
    // MainPage is not deferred, so its whole opening takes place inside this one call.
    page->FinishClose();
    // The page beneath starts opening inside the closing's completion, before CloseComplete.
    EXPECT_EQ(Trace(), (Strings{"bag.Close@Close", "PageA.CloseStart@Close", "PageA.playClose>MainPage",
                                "PageA.closed", "MainPage.OpenStart@Close", "MainPage.openStart",
                                "MainPage.playOpen<PageA", "MainPage.opened", "MainPage.OpenComplete@Open",
                                "transition over", "PageA.CloseComplete@Close", "bag.Closed@Close"}));
}

TEST(ViewProtocol, PopupsAndMessageBoxesRunOpenedBeforeTheirStateTurnsOpened) {
    // Both kinds share the order: Opened runs first and OpenComplete last, Closed after CloseComplete.
    struct Kind {
        const char* name;
        std::function<void()> trace;
        std::function<View*()> view;
        std::function<void(ViewParamPtr)> open;
        std::function<void()> closeLast;
    };
    // Each entry holds functions instead of ready values, because the views can be fetched only
    // after the loop body has built and loaded its ViewWorld.
    const std::vector<Kind> kinds{
        {"PopupA",
         [] {
             TraceNotifications(BasePopup::OpenStart(), BasePopup::OpenComplete(), BasePopup::CloseStart(),
                                BasePopup::CloseComplete());
         },
         [] { return BasePopup::Get<PopupA>(); }, [](ViewParamPtr bag) { BasePopup::Open<PopupA>(bag); },
         [] { BasePopup::CloseLast(); }},
        {"BoxA",
         [] {
             TraceNotifications(BaseMessageBox::OpenStart(), BaseMessageBox::OpenComplete(),
                                BaseMessageBox::CloseStart(), BaseMessageBox::CloseComplete());
         },
         [] { return BaseMessageBox::Get<BoxA>(); }, [](ViewParamPtr bag) { BaseMessageBox::Open<BoxA>(bag); },
         [] { BaseMessageBox::CloseLast(); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ViewWorld w;
        w.LoadEverything();
        kind.trace();
        View* view = kind.view();
        // `deferred`, FinishOpen and FinishClose belong to Traced, whose versions for popups and
        // boxes are unrelated types. Exactly one of the two casts succeeds for each kind, and the
        // assertion below guards the later use of tracedBox when `traced` is null.
        auto* traced = dynamic_cast<Traced<BasePopup>*>(view);
        auto* tracedBox = dynamic_cast<Traced<BaseMessageBox>*>(view);
        ASSERT_TRUE(traced || tracedBox);
        if (traced) traced->deferred = true;
        if (tracedBox) tracedBox->deferred = true;
        const std::string n = kind.name;
        kind.open(TracedBag(&view));
        traced ? traced->FinishOpen() : tracedBox->FinishOpen();
        // The bag's Opened runs inside FinishOpen while the state is still Opening, ahead of the
        // view's own step. "none" stands for a missing previous view, as nothing was shown before.
        EXPECT_EQ(Trace(), (Strings{"bag.Open@Opening", n + ".OpenStart@Opening", n + ".openStart(bag)",
                                    n + ".playOpen<none", "bag.Opened@Opening", n + ".opened",
                                    n + ".OpenComplete@Opened"}));
        Trace().clear();
        kind.closeLast();
        traced ? traced->FinishClose() : tracedBox->FinishClose();
        // Closing is no mirror image of opening: the bag's Closed comes last of all, when the
        // state is already Closed.
        EXPECT_EQ(Trace(), (Strings{"bag.Close@Closing", n + ".CloseStart@Closing", n + ".playClose>none",
                                    n + ".closed", n + ".CloseComplete@Closed", "bag.Closed@Closed"}));
    }
}
