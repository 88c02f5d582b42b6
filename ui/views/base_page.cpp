/*
 * Keeps the stack of pages and runs the transitions between them, one at a time. Open and Close
 * check a request, change the stack and hand a pair of pages to StartTransition, which closes the
 * old page before it opens the new one. The main and loading pages are also held by their own
 * references: the main page is what shows when a close empties the stack, and opening the loading
 * page first closes message boxes and popups and then clears the stack. Pages are registered by
 * type after loading, and a page that is missing at Open is loaded before the request is repeated.
 */
#include "ui/views/base_page.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "ui/views/back_manager.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_popup.h"

namespace Vorlane::UI {

namespace {
struct PageState {
    Engine::Event<BasePage*> openStart, openComplete, closeStart, closeComplete;
    TypePathTable typePath;
    std::string loadingPagePath;
    std::string mainPagePath;
    std::map<std::type_index, Engine::Ref<BasePage>> pages;
    // Bottom first, the page on top last. It holds types, not pages, so each use looks the page up
    // in `pages`.
    std::vector<ViewType> stack;
    // Both are set by Registration when a page implements the matching marker interface, and are
    // otherwise empty.
    Engine::Ref<BasePage> mainPage;
    Engine::Ref<BasePage> loadingPage;
    // True from the start of StartTransition until the new page is open or, with none to open, the
    // old one has closed. Open and Close refuse requests meanwhile.
    bool openInProgress = false;
};
PageState& S() {
    static auto* s = new PageState();
    return *s;
}

BasePage* Registered(std::type_index id) {
    auto it = S().pages.find(id);
    return it == S().pages.end() ? nullptr : it->second.Get();
}

ViewType Pop() {
    // The stack must not be empty: back() on an empty vector is undefined, so each caller tests
    // first.
    ViewType top = S().stack.back();
    S().stack.pop_back();
    return top;
}

// Every entry is popped and its page set to Close.
void ClearStack() {
    while (!S().stack.empty()) {
        ViewType t = Pop();
        if (BasePage* p = Registered(t.id)) p->SetViewState(ViewState::Close);
    }
}

// The entries above `type` leave the stack for good.
void CleanUp(const ViewType& type) {
    while (!S().stack.empty() && !(S().stack.back() == type)) S().stack.pop_back();
}

bool InStack(const ViewType& type) {
    return std::find(S().stack.begin(), S().stack.end(), type) != S().stack.end();
}

void ReleaseBlocker(const Engine::Ref<Blocker>& blocker) {
    if (Blocker* b = blocker.Get()) b->Hide();
}
}  // namespace

// The page's part of the open/close protocol.

void BasePage::StartOpenAnimation(View* previousView, ViewParamPtr param) {
    // Replaced even by a null bag, so actions from an earlier opening do not run again. A message
    // box keeps its old bag in that case.
    _viewParam = param;
    RunAction(param, &ViewParam::Open);
    S().openStart.Invoke(this);
    View::StartOpenAnimation(previousView, param);
}

void BasePage::CompleteAnimationOpen() {
    // Open is set at the end of the opening animation, while Close is set at the start of the
    // closing one. A page in the middle of either therefore does not count as open.
    _state = ViewState::Open;
    View::CompleteAnimationOpen();
    S().openComplete.Invoke(this);
    RunAction(_viewParam, &ViewParam::Opened);
}

void BasePage::StartCloseAnimation(View* nextView) {
    _state = ViewState::Close;
    RunAction(_viewParam, &ViewParam::Close);
    S().closeStart.Invoke(this);
    View::StartCloseAnimation(nextView);
}

void BasePage::CompleteAnimationClose() {
    // Held locally so that Closed runs with this opening's bag, even if a listener reopens the
    // page with another one.
    ViewParamPtr bag = _viewParam;
    View::CompleteAnimationClose();
    S().closeComplete.Invoke(this);
    RunAction(bag, &ViewParam::Closed);
}

void BasePage::Close() {
    Close(ViewTypeOf(this));
}

// The transition

void BasePage::StartTransition(BasePage* open, BasePage* close, ViewParamPtr viewParam,
                               std::function<void()> complete) {
    Engine::Ref<BasePage> openRef(open), closeRef(close);
    // Switched on before the old page starts to close, so the new page is already active during
    // that animation.
    if (open) open->GetGameObject()->SetActive(true);
    S().openInProgress = true;
    Engine::Ref<Blocker> blocker(Blocker::TakeAndShow(LayerManager::Page()));

    // The end of a transition that has no page to open. `complete` runs only on this path; when a
    // page is opened it is not called.
    auto finishWithoutOpening = [blocker, complete] {
        ReleaseBlocker(blocker);
        // Cleared before `complete` runs, so that callback may itself start a transition.
        S().openInProgress = false;
        if (complete) complete();
    };
    auto onOpened = [blocker, closeRef] {
        ReleaseBlocker(blocker);
        S().openInProgress = false;
        // The old page is switched off only now, after the new one has finished opening, so there
        // is no gap between them. Pages marked AlwaysActive stay on.
        if (BasePage* closed = closeRef.Get())
            if (closed->GetActiveBehaviour() != ActiveBehaviour::AlwaysActive)
                closed->GetGameObject()->SetActive(false);
    };
    auto startOpening = [openRef, closeRef, viewParam, onOpened] {
        BasePage* page = openRef.Get();
        if (!page) return;
        // Subscribed before the animation starts, so an animation that ends at once still releases
        // the blocker and clears the flag.
        page->OpenAnimationCompleted.Subscribe(onOpened);
        page->StartOpenAnimation(closeRef.Get(), viewParam);
    };

    if (close) {
        // The opening hangs on the end of the close animation, which keeps the two in sequence.
        // With no page to close, the opening starts directly.
        close->CloseAnimationComplete.Subscribe([openRef, startOpening, finishWithoutOpening] {
            if (openRef.WasSet())
                startOpening();
            else
                finishWithoutOpening();
        });
        close->StartCloseAnimation(open);
    } else if (open) {
        startOpening();
    } else {
        finishWithoutOpening();
    }
}

// Opening

void BasePage::Open(const ViewType& type, ViewParamPtr viewParam) {
    auto& s = S();
    if (s.openInProgress) {
        Engine::Log::Warning("[PageStack] Request on open " + type.shortName +
                             " rejected, transition in progress.");
        return;
    }
    BasePage* page = Registered(type.id);
    if (!page) {
        if (BackManager* back = BackManager::Instance()) {
            // The load calls Open again only if it succeeds, so a page that cannot be loaded does
            // not cause endless retries. The routine needs an existing BackManager; unlike the
            // message boxes, pages do not create one.
            back->StartRoutine(Load(type, [type, viewParam] { Open(type, viewParam); }));
        } else {
            Engine::Log::Error("[PageStack] Can't open page " + type.shortName + ": not registered");
        }
        return;
    }
    // Null when the stack is empty; the steps below then choose the loading or the main page to be
    // closed.
    BasePage* close = TopPage();
    if (close == page) {
        Engine::Log::Warning(
            Engine::Format("[PageStack] Request on open {0} rejected, already opened.", type.fullName));
        return;
    }
    if (page == s.loadingPage.Get()) {
        if (page->GetViewState() == ViewState::Open)
            ReopenLoading();
        else
            OpenLoading();
        return;
    }
    if (page == s.mainPage.Get()) {
        if (page->GetViewState() == ViewState::Open) {
            Engine::Log::Warning("[PageStack] Request on open MainPage rejected, already opened.");
            return;
        }
        // The top entry is taken off because the main page replaces it; with an empty stack the
        // loading page is the one to close.
        close = s.stack.empty() ? s.loadingPage.Get() : Registered(Pop().id);
    }
    // The first page after loading: nothing is on the stack and the loading page is showing, so
    // that page is closed rather than the main page.
    if (!close && s.loadingPage && s.loadingPage->GetViewState() == ViewState::Open) {
        s.stack.push_back(type);
        StartTransition(page, s.loadingPage.Get(), viewParam, {});
        return;
    }
    // The main page never closes itself: opened with nothing to replace, it only opens.
    if (!close && page != s.mainPage.Get()) close = s.mainPage.Get();
    // A system page empties the stack and is not put on it. A page already on the stack becomes
    // the top again: with A, B, C stacked, opening A leaves only A while C is closed. Any other
    // page is pushed.
    if (type.isSystemPage)
        ClearStack();
    else if (InStack(type))
        CleanUp(type);
    else
        s.stack.push_back(type);
    IsOpenValid(type, close, viewParam);
}

void BasePage::IsOpenValid(const ViewType& type, BasePage* close, ViewParamPtr viewParam) {
    BasePage* page = Registered(type.id);
    if (!page) {
        Engine::Log::Error("Unregistered page with id - " + type.shortName);
        return;
    }
    if (page->GetViewState() != ViewState::Open)
        StartTransition(page, close, viewParam, {});
    else
        Engine::Log::Info("Page " + type.shortName + " already opened");
}

void BasePage::OpenLoading() {
    // Boxes and popups close first, each step starting the next from its callback, so none of them
    // is left above the loading page.
    BaseMessageBox::CloseAll([] {
        BasePopup::CloseAll([] {
            auto& s = S();
            BasePage* close = TopPage();
            if (!close) close = s.mainPage.Get();
            ViewParamPtr bag = close ? std::make_shared<ViewParam>() : nullptr;
            // Tested again because another transition may have begun while the boxes and popups
            // were closing.
            if (s.openInProgress) {
                Engine::Log::Info("Transition in progress");
                return;
            }
            StartTransition(s.loadingPage.Get(), close, bag, {});
            // Comes after the top page has been read and the transition started; a request refused
            // above leaves the stack untouched.
            ClearStack();
        });
    });
}

void BasePage::ReopenLoading() {
    BaseMessageBox::CloseAll([] {
        BasePopup::CloseAll([] {
            auto& s = S();
            if (s.openInProgress) {
                Engine::Log::Info("Transition in progress");
                return;
            }
            // Read before ClearStack, which would leave no top page to close.
            BasePage* top = TopPage();
            Engine::Ref<BasePage> loading = s.loadingPage;
            ClearStack();
            // The loading page is already open, so only the page above it is closed and no opening
            // animation runs. OnOpenStart is called directly instead, with a fresh bag. On an
            // empty stack there is nothing to close and the callback runs at once.
            StartTransition(nullptr, top, nullptr, [loading] {
                if (BasePage* page = loading.Get()) page->OnOpenStart(std::make_shared<ViewParam>());
            });
        });
    });
}

void BasePage::OpenLoadingPage(ViewParamPtr param) {
    auto& s = S();
    if (s.openInProgress) {
        Engine::Log::Warning("[PageStack] Request on open LoadingPage rejected, transition in progress.");
        return;
    }
    if (!s.loadingPage) {
        Engine::Log::Error("[PageStack] Can't open page LoadingPage: not registered");
        return;
    }
    if (TopPage() == s.loadingPage.Get()) {
        Engine::Log::Warning("[PageStack] Request on open LoadingPage rejected, already opened.");
        return;
    }
    if (s.loadingPage->GetViewState() == ViewState::Open)
        ReopenLoading();
    else
        OpenLoading();
}

// Closing

void BasePage::Close(const ViewType& type) {
    auto& s = S();
    if (s.openInProgress) {
        Engine::Log::Info("Transition in progress");
        return;
    }
    if (type.isMainPage) {
        Engine::Log::Info("Main page close impossible");
        return;
    }
    BasePage* page = Registered(type.id);
    if (!page) {
        Engine::Log::Info("Unregistered page with id - " + type.shortName);
        return;
    }
    // Pages lower in the stack were closed when the one above them opened, so a request to close
    // one of them stops here.
    if (page->GetViewState() == ViewState::Close) {
        Engine::Log::Info("Page " + type.shortName + " already closed");
        return;
    }
    if (s.stack.empty()) {
        Engine::Log::Info("Stack is empty");
        return;
    }
    // `type` may refer to the last stack entry itself, as it does when CloseLast calls, so nothing
    // after Pop may read it. With A, B stacked, closing B opens A again; closing A then brings
    // back the main page.
    ViewType popped = Pop();
    BasePage* next = s.stack.empty() ? s.mainPage.Get() : Registered(s.stack.back().id);
    StartTransition(next, Registered(popped.id), nullptr, {});
}

void BasePage::CloseLast() {
    if (S().stack.empty()) {
        Engine::Log::Warning("Stack is empty");
        return;
    }
    Close(S().stack.back());
}

// Loading

namespace {
Engine::Task<> LoadPageTask(ViewType type, std::function<void()> complete);

void MoveToPages(Engine::GameObject* go) {
    Engine::SceneManager::MoveGameObjectToScene(go, ViewScene("Pages"));
}
}  // namespace

void BasePage::Registration(BasePage* page) {
    auto& s = S();
    // A refused duplicate changes nothing, so the test comes first.
    if (s.pages.count(page->Type())) {
        Engine::Log::Error("[Page] Page with type " + page->TypeShortName() + " already registered");
        return;
    }
    // Found by marker interface, not by type, so any page class can take either role.
    if (dynamic_cast<ILoadingPage*>(page)) s.loadingPage = Engine::Ref<BasePage>(page);
    if (dynamic_cast<IMainPage*>(page)) s.mainPage = Engine::Ref<BasePage>(page);
    View::RunRegistration(page);
    s.pages[page->Type()] = Engine::Ref<BasePage>(page);
}

namespace {
Engine::Task<> LoadPageTask(ViewType type, std::function<void()> complete) {
    auto& s = S();
    // Nothing to load, and `complete` is not called in this case.
    if ((type.isLoadingPage && s.loadingPage) || (type.isMainPage && s.mainPage) || s.pages.count(type.id))
        co_return;
    auto path = s.typePath.Find(type.id);
    if (!path) {
        Engine::Log::Error(Engine::Format("[Page] Page with type {0} is missing", type.fullName));
        co_return;
    }
    Engine::Ref<Engine::GameObject> loaded = co_await View::LoadObjectAsync(*path);
    Engine::GameObject* go = loaded.Get();
    if (!go) {
        Engine::Log::Error(Engine::Format("Can't load page - {0}", type.fullName));
        co_return;
    }
    MoveToPages(go);
    auto* page = go->GetComponent<BasePage>();
    if (!page) {
        Engine::Log::Error("Missing Page component", go);
        co_return;
    }
    if (page->Type() != type.id) {
        // The template holds a page of another type: an on-demand open would load it again every
        // frame, so the load gives up here and the stray copy stays switched off.
        Engine::Log::Error(Engine::Format("[Page] The template of {0} holds a page of type {1}", type.fullName,
                                          page->TypeFullName()),
                           go);
        go->SetActive(false);
        co_return;
    }
    // Registered before `complete` runs, because the repeated Open has to find the page in the
    // registry.
    BasePageAccess::Register(page);
    page->OnViewCreate();
    if (page->GetActiveBehaviour() == ActiveBehaviour::ActiveOnShow) go->SetActive(false);
    if (complete) complete();
}
}  // namespace

// Lets LoadPageTask, a free function, reach BasePage::Registration.
void BasePageAccess::Register(BasePage* page) {
    BasePage::Registration(page);
}

Engine::Routine BasePage::Load(ViewType type, std::function<void()> complete) {
    co_await LoadPageTask(type, std::move(complete));
}

Engine::Routine BasePage::LoadAll(std::function<void()> complete) {
    auto entries = S().typePath.Entries();
    // Pages load one after another; one that fails is logged and skipped, and `complete` still
    // runs at the end.
    for (auto& [type, path] : entries) co_await LoadPageTask(type, {});
    if (complete) complete();
}

Engine::Routine BasePage::LoadAll(std::function<bool(const ViewType&)> predicate,
                                  std::function<void()> complete) {
    auto entries = S().typePath.Entries();
    for (auto& [type, path] : entries)
        if (!predicate || predicate(type)) co_await LoadPageTask(type, {});
    if (complete) complete();
}

Engine::Routine BasePage::LoadLoadingPage() {
    if (S().loadingPage) co_return;
    // Uses its own path instead of the type table, and unlike LoadPageTask does not switch the
    // object off after loading.
    Engine::Ref<Engine::GameObject> loaded = co_await View::LoadObjectAsync(S().loadingPagePath);
    Engine::GameObject* go = loaded.Get();
    if (!go) {
        Engine::Log::Error("Can't load page - LoadingPage");
        co_return;
    }
    MoveToPages(go);
    auto* page = go->GetComponent<BasePage>();
    if (!page) {
        Engine::Log::Error("Missing Page component", go);
        co_return;
    }
    Registration(page);
    page->OnViewCreate();
}

// Queries

BasePage* BasePage::GetPage(const ViewType& type) {
    BasePage* page = Registered(type.id);
    if (!page)
        Engine::Log::Warning(Engine::Format("[PageStack] could not find Page of type {0}", type.fullName));
    return page;
}

bool BasePage::IsOpened(const ViewType& type) {
    auto& s = S();
    // The marker types ask about whichever page holds that role; any other type is looked up in
    // the registry.
    if (type.id == typeid(IMainPage)) return s.mainPage && s.mainPage->GetViewState() == ViewState::Open;
    if (type.id == typeid(ILoadingPage))
        return s.loadingPage && s.loadingPage->GetViewState() == ViewState::Open;
    BasePage* page = Registered(type.id);
    return page && page->GetViewState() == ViewState::Open;
}

bool BasePage::IsPageInStack(const ViewType& type) {
    return InStack(type);
}
BasePage* BasePage::TopPage() {
    return S().stack.empty() ? nullptr : Registered(S().stack.back().id);
}
bool BasePage::IsStackEmpty() {
    return S().stack.empty();
}
BasePage* BasePage::BaseMainPage() {
    return S().mainPage.Get();
}
BasePage* BasePage::BaseLoadingPage() {
    return S().loadingPage.Get();
}
bool BasePage::OpenInProgress() {
    return S().openInProgress;
}
std::vector<ViewType> BasePage::StackTypes() {
    return S().stack;
}

Engine::Event<BasePage*>& BasePage::OpenStart() {
    return S().openStart;
}
Engine::Event<BasePage*>& BasePage::OpenComplete() {
    return S().openComplete;
}
Engine::Event<BasePage*>& BasePage::CloseStart() {
    return S().closeStart;
}
Engine::Event<BasePage*>& BasePage::CloseComplete() {
    return S().closeComplete;
}
TypePathTable& BasePage::TypePath() {
    return S().typePath;
}
std::string& BasePage::LoadingPagePath() {
    return S().loadingPagePath;
}
std::string& BasePage::MainPagePath() {
    return S().mainPagePath;
}

void BasePage::ResetStatics() {
    S() = PageState();
}

// Progress

LoadingProgress::LoadingProgress(LoadingProgressView* view) {
    // A step made without a view still keeps its value, but counts towards no average.
    if (view) view->Add(this);
}

void LoadingProgress::SetValue(float value) {
    // Held to the range 0 to 100: 120 is stored as 100 and -5 as 0.
    _value = std::clamp(value, 0.0f, 100.0f);
}

float LoadingProgressView::Value() const {
    // Avoids a division by zero when there are no steps.
    if (_steps.empty()) return 0.0f;
    float sum = 0.0f;
    for (auto* s : _steps) sum += s->Value();
    // Each step weighs the same: values of 100, 50 and 0 give 50.
    return sum / static_cast<float>(_steps.size());
}

}  // namespace Vorlane::UI
