/*
 * Runs popups one at a time from a single shared PopupState. Open either takes a request up at
 * once, closes the shown popup first, or queues the request; TakeUp marks it active, loads its
 * template if needed and hands over to StartOpening. StartClose undoes that state when the close
 * animation completes and then calls a continuation, which usually takes up the next request. The
 * view state of the shown popup decides what a call may do: only an Opened popup can start
 * closing. Loading registers one popup object per class, and that object is reused for later
 * openings.
 */
#include "ui/views/base_popup.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "ui/views/back_manager.h"
#include "ui/views/camera_lookup.h"

namespace Vorlane::UI {

namespace {
struct PopupState {
    Engine::Event<BasePopup*> openStart, openComplete, closeStart, closeComplete;
    Engine::Event<> allClosed;
    TypePathTable typePath;
    std::map<std::type_index, Engine::Ref<BasePopup>> popups;
    PopupStack<Container> stack;
    // Set only from StartOpening until the close completes; activePopup is set earlier, in TakeUp,
    // so while a template loads there is an active type but no opened popup.
    Engine::Ref<BasePopup> opened;
    std::optional<ViewType> activePopup;
    // The active request with its parameters, kept so that Open can put an interrupted popup back
    // into the chain.
    std::optional<Container> activeContainer;
};
PopupState& S() {
    // Allocated on first use and not deleted, so the state stays usable while other statics are
    // being destroyed.
    static auto* s = new PopupState();
    return *s;
}
BasePopup* Registered(std::type_index id) {
    auto it = S().popups.find(id);
    return it == S().popups.end() ? nullptr : it->second.Get();
}
void Release(const Engine::Ref<Blocker>& blocker) {
    // The reference yields null when no blocker was available or it has been destroyed since; then
    // there is nothing to give back.
    if (Blocker* b = blocker.Get()) b->Hide();
}
}  // namespace

struct PopupFlow {
    static void TakeUp(const ViewType& type, std::optional<ViewType> previous, ViewParamPtr bag);
    static void StartOpening(const ViewType& type, std::optional<ViewType> previous, ViewParamPtr bag);
    static void StartClose(View* nextView, std::function<void(ViewType)> complete);
    static Engine::Routine LoadThenOpen(ViewType type, std::optional<ViewType> previous, ViewParamPtr bag);
    static void Registration(BasePopup* popup);
};

// The popup's part of the open/close protocol.

void BasePopup::StartOpenAnimation(View* previousView, ViewParamPtr param) {
    // An opening without parameters keeps those of the previous opening, and their Open action is
    // the one used below, while the base class still receives the null param.
    if (param) _viewParam = param;
    RunAction(param ? param : _viewParam, &ViewParam::Open);
    S().openStart.Invoke(this);
    View::StartOpenAnimation(previousView, param);
}

void BasePopup::CompleteAnimationOpen() {
    RunAction(_viewParam, &ViewParam::Opened);
    View::CompleteAnimationOpen();
    S().openComplete.Invoke(this);
}

void BasePopup::StartCloseAnimation(View* nextView) {
    RunAction(_viewParam, &ViewParam::Close);
    S().closeStart.Invoke(this);
    View::StartCloseAnimation(nextView);
}

void BasePopup::CompleteAnimationClose() {
    // The base call below fires CloseAnimationComplete, whose subscriber may reopen this very
    // popup and replace _viewParam. The copy makes the Closed action belong to the opening that
    // just ended. For the same reason openStart of a registered successor is raised before
    // closeComplete of this popup.
    ViewParamPtr bag = _viewParam;
    View::CompleteAnimationClose();
    S().closeComplete.Invoke(this);
    RunAction(bag, &ViewParam::Closed);
}

void BasePopup::Close() {
    Close(ViewTypeOf(this));
}

// The chain

void BasePopup::Open(const ViewType& type, ViewParamPtr viewParam, bool closeLast) {
    auto& s = S();
    BasePopup* shown = s.opened.Get();
    if (shown && shown->GetViewState() == ViewState::Opened) {
        // The interrupted popup goes to the front so it returns first. With A shown and B waiting,
        // opening C leaves the chain as A, B; closing C then brings back A. With closeLast set, A
        // is not queued and B follows C.
        if (!closeLast && s.activeContainer) s.stack.PushInHead(*s.activeContainer);
        PopupFlow::StartClose(
            shown, [type, viewParam](ViewType closed) { PopupFlow::TakeUp(type, closed, viewParam); });
    } else if (!s.activePopup) {
        PopupFlow::TakeUp(type, std::nullopt, viewParam);
    } else {
        // Reached while the active popup is loading, opening or closing; the request waits behind
        // those already queued.
        s.stack.PushInTail(Container(type, viewParam));
    }
}

void PopupFlow::TakeUp(const ViewType& type, std::optional<ViewType> previous, ViewParamPtr bag) {
    auto& s = S();
    // Marked active before any loading starts, so an Open that arrives during the load is queued
    // instead of starting a second popup.
    s.activePopup = type;
    s.activeContainer = Container(type, bag);
    if (Registered(type.id))
        StartOpening(type, previous, bag);
    else
        BackManager::Runner()->StartRoutine(LoadThenOpen(type, previous, bag));
}

// Arguments are taken by value because the coroutine resumes after the caller has returned.
Engine::Routine PopupFlow::LoadThenOpen(ViewType type, std::optional<ViewType> previous, ViewParamPtr bag) {
    bool loaded = co_await BasePopup::LoadAsync(type);
    if (loaded) {
        StartOpening(type, previous, bag);
        co_return;
    }
    // A request whose popup cannot load would block every later popup: drop it and go on.
    auto& s = S();
    Engine::Log::Error("[Popup] Popup " + type.shortName + " could not be loaded; its request is dropped.");
    if (s.activePopup && *s.activePopup == type) {
        s.activePopup.reset();
        s.activeContainer.reset();
    }
    // With X failing and Y waiting, Y is taken up here. If Y fails too, its own LoadThenOpen moves
    // on, until one opens or the chain is empty.
    if (auto next = s.stack.Pop()) TakeUp(next->Type, std::nullopt, next->Param);
}

void PopupFlow::StartOpening(const ViewType& type, std::optional<ViewType> previous, ViewParamPtr bag) {
    auto& s = S();
    BasePopup* popup = Registered(type.id);
    if (!popup) return;
    s.opened = Engine::Ref<BasePopup>(popup);
    popup->SetViewState(ViewState::Opening);
    Engine::Ref<Blocker> blocker(Blocker::TakeAndShow(LayerManager::Popup()));
    AddCameraRequest(popup, LayerManager::Popup());
    popup->GetGameObject()->SetActive(true);
    Engine::Ref<BasePopup> ref(popup);
    // Subscribed before the animation starts, so a completion raised inside StartOpenAnimation is
    // not missed. The references let the callback cope with a popup or blocker destroyed in the
    // meantime.
    popup->OpenAnimationCompleted.Subscribe([ref, blocker] {
        if (BasePopup* p = ref.Get()) p->SetViewState(ViewState::Opened);
        Release(blocker);
    });
    popup->StartOpenAnimation(previous ? Registered(previous->id) : nullptr, bag);
}

// Does nothing, and never calls complete, when no popup is shown. Otherwise complete receives the
// type that was active, after the shared state has been cleared.
void PopupFlow::StartClose(View* nextView, std::function<void(ViewType)> complete) {
    auto& s = S();
    BasePopup* shown = s.opened.Get();
    if (!shown) return;
    Engine::Ref<Blocker> blocker(Blocker::TakeAndShow(LayerManager::Popup()));
    shown->SetViewState(ViewState::Closing);
    Engine::Ref<BasePopup> ref(shown);
    shown->CloseAnimationComplete.Subscribe([ref, blocker, complete] {
        auto& st = S();
        Release(blocker);
        // Read before activePopup is reset below; the continuation passes it on as the previous
        // view of the next opening.
        ViewType closedType = st.activePopup ? *st.activePopup : ViewType();
        if (BasePopup* p = ref.Get()) {
            RemoveCameraRequest(p, LayerManager::Popup());
            p->GetGameObject()->SetActive(false);
            p->SetViewState(ViewState::Closed);
        }
        st.opened.Reset();
        st.activePopup.reset();
        st.activeContainer.reset();
        // Must come last: the continuation may call TakeUp, which fills the fields just cleared,
        // and a later reset would wipe the new request.
        if (complete) complete(closedType);
    });
    shown->StartCloseAnimation(nextView);
}

void BasePopup::CloseLast() {
    auto& s = S();
    BasePopup* shown = s.opened.Get();
    if (!shown || shown->GetViewState() != ViewState::Opened) return;
    auto head = s.stack.Peek();
    // Only the view handed to the close animation; null when the chain is empty or its head is not
    // loaded yet. The request itself is popped once closing ends, so one queued during the
    // animation is still served.
    View* next = head ? Registered(head->Type.id) : nullptr;
    PopupFlow::StartClose(next, [](ViewType closed) {
        if (auto request = S().stack.Pop()) PopupFlow::TakeUp(request->Type, closed, request->Param);
    });
}

void BasePopup::Close(const ViewType& type) {
    // A popup that is merely waiting in the chain is left there, and CloseLast ignores an active
    // one that is not fully Opened.
    if (S().activePopup && *S().activePopup == type) CloseLast();
}

void BasePopup::CloseAll(std::function<void()> complete) {
    auto& s = S();
    s.stack.Clear();
    auto action = [complete] {
        if (complete) complete();
        S().allClosed.Invoke();
    };
    BasePopup* shown = s.opened.Get();
    if (s.activePopup && shown) {
        switch (shown->GetViewState()) {
            case ViewState::Opened:
                PopupFlow::StartClose(nullptr, [action](ViewType) { action(); });
                return;
            case ViewState::Opening:
                // An opening popup cannot be closed yet, so the whole call is repeated once it is
                // open, which also clears requests queued meanwhile. The repeat relies on the
                // earlier subscription in StartOpening having set Opened.
                shown->OpenAnimationCompleted.Subscribe([complete] { CloseAll(complete); });
                return;
            case ViewState::Closing:
                shown->CloseAnimationComplete.Subscribe(action);
                return;
            default:
                break;
        }
    }
    // Nothing to wait for, so complete and then allClosed run before CloseAll returns.
    action();
}

// Queries

bool BasePopup::IsOpen(const ViewType& type) {
    auto& s = S();
    BasePopup* shown = s.opened.Get();
    // Also false while the requested popup is still loading, since nothing is opened yet.
    if (!s.activePopup || !(*s.activePopup == type) || !shown) return false;
    ViewState st = shown->GetViewState();
    return st == ViewState::Opening || st == ViewState::Opened || st == ViewState::Closing;
}
BasePopup* BasePopup::Top() {
    return S().opened.Get();
}
bool BasePopup::OpenInProgress() {
    BasePopup* shown = S().opened.Get();
    return shown && shown->GetViewState() == ViewState::Opening;
}
bool BasePopup::IsStackEmpty() {
    return !S().activePopup && S().stack.Empty();
}
BasePopup* BasePopup::GetPopup(const ViewType& type) {
    return type ? Registered(type.id) : nullptr;
}
std::optional<ViewType> BasePopup::ActivePopup() {
    return S().activePopup;
}
size_t BasePopup::WaitingCount() {
    return S().stack.Count();
}

// Loading

void PopupFlow::Registration(BasePopup* popup) {
    if (!popup) return;
    auto& s = S();
    // The first object of a class keeps its place; a second one is logged and not stored.
    if (s.popups.count(popup->Type())) {
        Engine::Log::Error("[Popup] Popup with type " + popup->TypeShortName() + " already registered");
        return;
    }
    View::RunRegistration(popup);
    s.popups[popup->Type()] = Engine::Ref<BasePopup>(popup);
}

Engine::Task<bool> BasePopup::LoadAsync(ViewType type) {
    auto path = S().typePath.Find(type.id);
    if (!path) {
        Engine::Log::Error(Engine::Format("[Popup] Popup with type {0} is missing", type.fullName));
        co_return false;
    }
    Engine::Ref<Engine::GameObject> loaded = co_await View::LoadObjectAsync(*path);
    Engine::GameObject* go = loaded.Get();
    if (!go) {
        Engine::Log::Error(Engine::Format("Can't load popup - {0}", type.fullName));
        co_return false;
    }
    Engine::SceneManager::MoveGameObjectToScene(go, ViewScene("Popup"));
    auto* popup = go->GetComponent<BasePopup>();
    if (!popup) {
        Engine::Log::Error("Missing Page component", go);
        co_return false;
    }
    popup->OnViewCreate();
    PopupFlow::Registration(popup);
    go->SetActive(false);
    // Asks for the requested type, not the one found: a template carrying a different popup class
    // registers under that class and gives false here.
    co_return Registered(type.id) != nullptr;
}

Engine::Routine BasePopup::Load(ViewType type, std::function<void()> complete) {
    bool loaded = co_await LoadAsync(type);
    if (loaded && complete) complete();
}

Engine::Routine BasePopup::LoadAll(std::function<void()> complete) {
    // A copy, because the table may change while the loop is suspended in a load. Failed entries
    // do not stop the loop, and complete runs regardless, unlike in Load.
    auto entries = S().typePath.Entries();
    for (auto& [type, path] : entries) co_await LoadAsync(type);
    if (complete) complete();
}

Engine::Routine BasePopup::LoadAll(std::function<bool(const ViewType&)> predicate,
                                   std::function<void()> complete) {
    auto entries = S().typePath.Entries();
    for (auto& [type, path] : entries)
        if (!predicate || predicate(type)) co_await LoadAsync(type);
    if (complete) complete();
}

Engine::Event<BasePopup*>& BasePopup::OpenStart() {
    return S().openStart;
}
Engine::Event<BasePopup*>& BasePopup::OpenComplete() {
    return S().openComplete;
}
Engine::Event<BasePopup*>& BasePopup::CloseStart() {
    return S().closeStart;
}
Engine::Event<BasePopup*>& BasePopup::CloseComplete() {
    return S().closeComplete;
}
Engine::Event<>& BasePopup::AllClosed() {
    return S().allClosed;
}
TypePathTable& BasePopup::TypePath() {
    return S().typePath;
}
void BasePopup::ResetStatics() {
    // Replaces everything at once: registered popups, the chain, the path table and event
    // subscriptions.
    S() = PopupState();
}

}  // namespace Vorlane::UI
