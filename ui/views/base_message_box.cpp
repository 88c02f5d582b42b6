/*
 * Shows message boxes one at a time. Open either takes a request up at once or queues it; a
 * request taken up loads its box if needed, opens it and, when CloseLast has closed it, hands over
 * to the head of the queue. MessageBoxFlow holds these steps, while the BaseMessageBox overrides
 * report each animation stage to the shared events and to the request's bag. All of it works on
 * one BoxState, in which `active` marks a request from take-up to the end of its close and
 * `opened` points to the box only once opening starts.
 */
#include "ui/views/base_message_box.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "ui/views/back_manager.h"
#include "ui/views/camera_lookup.h"

namespace Vorlane::UI {

namespace {
struct BoxState {
    Engine::Event<BaseMessageBox*> openStart, openComplete, closeStart, closeComplete;
    TypePathTable typePath;
    std::map<std::type_index, Engine::Ref<BaseMessageBox>> boxes;
    ViewsQueue<BaseMessageBox::Container> queue;
    // Set by StartOpening and reset when the close animation ends, so it is empty while an active
    // request is loading.
    Engine::Ref<BaseMessageBox> opened;
    std::optional<ViewType> active;
};
BoxState& S() {
    // Created on first use and not deleted, so a call made during static destruction still finds
    // it.
    static auto* s = new BoxState();
    return *s;
}
BaseMessageBox* Registered(std::type_index id) {
    auto it = S().boxes.find(id);
    return it == S().boxes.end() ? nullptr : it->second.Get();
}
void Release(const Engine::Ref<Blocker>& blocker) {
    if (Blocker* b = blocker.Get()) b->Hide();
}
}  // namespace

struct MessageBoxFlow {
    static void TakeUp(const ViewType& type, const ViewType& previous, ViewParamPtr bag);
    static void Decide(const ViewType& type, const ViewType& previous, ViewParamPtr bag);
    static void StartOpening(const ViewType& type, const ViewType& previous, ViewParamPtr bag);
    static void StartClose(View* nextView, std::function<void()> complete);
    static void TakeUpHead();
    static Engine::Routine LoadThenOpen(ViewType type, ViewType previous, ViewParamPtr bag);
    static void Registration(BaseMessageBox* box);
};

void BaseMessageBox::StartOpenAnimation(View* previousView, ViewParamPtr param) {
    // A null bag leaves the one already held in place, and that one's Open action runs instead.
    if (param) _viewParam = param;
    RunAction(param ? param : _viewParam, &ViewParam::Open);
    S().openStart.Invoke(this);
    View::StartOpenAnimation(previousView, param);
}

void BaseMessageBox::CompleteAnimationOpen() {
    RunAction(_viewParam, &ViewParam::Opened);
    View::CompleteAnimationOpen();
    S().openComplete.Invoke(this);
}

void BaseMessageBox::StartCloseAnimation(View* nextView) {
    RunAction(_viewParam, &ViewParam::Close);
    S().closeStart.Invoke(this);
    View::StartCloseAnimation(nextView);
}

void BaseMessageBox::CompleteAnimationClose() {
    // Copied first, because the next request may reopen this same box with another bag before the
    // Closed action runs.
    ViewParamPtr bag = _viewParam;
    View::CompleteAnimationClose();
    S().closeComplete.Invoke(this);
    RunAction(bag, &ViewParam::Closed);
}

void BaseMessageBox::Close() {
    // A box that is not the one shown ignores the call, so it cannot close another box by mistake.
    if (S().opened.Get() == this) CloseLast();
}

void BaseMessageBox::Open(const ViewType& type, ViewParamPtr viewParam) {
    auto& s = S();
    // The previous box is fixed here, at queueing time: with A shown, Open(B) and then Open(C)
    // queue B with previous A, and C with previous B.
    if (s.active || s.queue.Count() > 0) {
        ViewType previous = s.queue.Count() > 0 ? s.queue.PeekLast().Type : *s.active;
        s.queue.Enqueue(Container(type, previous, viewParam));
    } else {
        MessageBoxFlow::TakeUp(type, ViewType(), viewParam);
    }
}

void MessageBoxFlow::TakeUp(const ViewType& type, const ViewType& previous, ViewParamPtr bag) {
    // Set before the box is known to exist, so requests that arrive during a load are queued
    // instead of starting a second box.
    S().active = type;
    if (!Registered(type.id)) {
        // Runner creates the BackManager if there is none, so a box can be loaded on demand before
        // the start-up hook has run.
        BackManager::Runner()->StartRoutine(LoadThenOpen(type, previous, bag));
        return;
    }
    Decide(type, previous, bag);
}

void MessageBoxFlow::Decide(const ViewType& type, const ViewType& previous, ViewParamPtr bag) {
    auto& s = S();
    BaseMessageBox* box = Registered(type.id);
    // For a single box, a request gives way when a later one of the same type waits. With A, B, A
    // queued, the first A is dropped, B is shown, and then the last A. Each pass takes one request
    // off the queue, so the chain of TakeUpHead and Decide calls ends.
    if (dynamic_cast<ISingleMessageBox*>(box)) {
        bool laterWaits = false;
        for (const auto& request : s.queue)
            if (request.Type == type) laterWaits = true;
        if (laterWaits) {
            s.active.reset();
            TakeUpHead();
            return;
        }
    }
    StartOpening(type, previous, bag);
}

void MessageBoxFlow::TakeUpHead() {
    auto& s = S();
    if (s.queue.Count() == 0) return;
    BaseMessageBox::Container next = s.queue.Dequeue();
    TakeUp(next.Type, next.PrevType, next.ViewParam);
}

// The parameters are taken by value because the coroutine outlives the call that started it.
Engine::Routine MessageBoxFlow::LoadThenOpen(ViewType type, ViewType previous, ViewParamPtr bag) {
    bool loaded = co_await BaseMessageBox::LoadAsync(type);
    if (loaded) {
        StartOpening(type, previous, bag);
        co_return;
    }
    // A request whose box cannot load would hold every later box back: drop it and go on.
    Engine::Log::Error("[MessageBox] MessageBox " + type.shortName +
                       " could not be loaded; its request is dropped.");
    if (S().active && *S().active == type) S().active.reset();
    TakeUpHead();
}

void MessageBoxFlow::StartOpening(const ViewType& type, const ViewType& previous, ViewParamPtr bag) {
    auto& s = S();
    BaseMessageBox* box = Registered(type.id);
    if (!box) return;
    s.opened = Engine::Ref<BaseMessageBox>(box);
    box->SetViewState(ViewState::Opening);
    Engine::Ref<Blocker> blocker(Blocker::TakeAndShow(LayerManager::MessageBox()));
    AddCameraRequest(box, LayerManager::MessageBox());
    box->GetGameObject()->SetActive(true);
    Engine::Ref<BaseMessageBox> ref(box);
    // Subscribed before the animation starts, so one that finishes at once is not missed. The box
    // stays in Opening until this handler runs, and CloseLast ignores it for that long.
    box->OpenAnimationCompleted.Subscribe([ref, blocker] {
        if (BaseMessageBox* b = ref.Get()) b->SetViewState(ViewState::Opened);
        Release(blocker);
    });
    box->StartOpenAnimation(previous ? Registered(previous.id) : nullptr, bag);
}

void MessageBoxFlow::StartClose(View* nextView, std::function<void()> complete) {
    auto& s = S();
    BaseMessageBox* shown = s.opened.Get();
    if (!shown) return;
    Engine::Ref<Blocker> blocker(Blocker::TakeAndShow(LayerManager::MessageBox()));
    shown->SetViewState(ViewState::Closing);
    Engine::Ref<BaseMessageBox> ref(shown);
    shown->CloseAnimationComplete.Subscribe([ref, blocker, complete] {
        Release(blocker);
        if (BaseMessageBox* b = ref.Get()) {
            RemoveCameraRequest(b, LayerManager::MessageBox());
            b->GetGameObject()->SetActive(false);
            b->SetViewState(ViewState::Closed);
        }
        // Both are reset before `complete` runs: it may take up the next request, which sets them
        // again, and a later reset would wipe out that new request.
        S().opened.Reset();
        S().active.reset();
        if (complete) complete();
    });
    shown->StartCloseAnimation(nextView);
}

void BaseMessageBox::CloseLast() {
    auto& s = S();
    BaseMessageBox* shown = s.opened.Get();
    // A box still opening or already closing is left alone, so repeated calls start only one
    // close.
    if (!shown || shown->GetViewState() != ViewState::Opened) return;
    // Passed to the close animation only. It is null when the queue is empty or the next box is
    // not loaded yet; which box opens is settled afterwards by TakeUpHead.
    View* next = s.queue.Count() > 0 ? Registered(s.queue.Peek().Type.id) : nullptr;
    MessageBoxFlow::StartClose(next, [] { MessageBoxFlow::TakeUpHead(); });
}

void BaseMessageBox::CloseAll(std::function<void()> complete) {
    auto& s = S();
    // Emptied first, so the end of a close already under way finds nothing to take up.
    s.queue.Clear();
    BaseMessageBox* shown = s.opened.Get();
    if (s.active && shown) {
        switch (shown->GetViewState()) {
            case ViewState::Opened:
                MessageBoxFlow::StartClose(nullptr, complete);
                return;
            case ViewState::Opening:
                // The close has to wait for the opening to end, then CloseAll starts over and also
                // drops requests queued in the meantime. It relies on the handler from
                // StartOpening, subscribed earlier, having set Opened by then.
                shown->OpenAnimationCompleted.Subscribe([complete] { CloseAll(complete); });
                return;
            case ViewState::Closing:
                // Joins the close already running instead of starting another.
                if (complete) shown->CloseAnimationComplete.Subscribe(complete);
                return;
            default:
                break;
        }
    }
    // Reached when no box is shown; the caller is answered at once.
    if (complete) complete();
}

BaseMessageBox* BaseMessageBox::Top() {
    return S().opened.Get();
}
bool BaseMessageBox::IsCloseValid() {
    return S().active.has_value();
}
bool BaseMessageBox::IsQueueEmpty() {
    return S().queue.Count() == 0 || !S().active;
}
std::vector<ViewType> BaseMessageBox::OpenQueue() {
    std::vector<ViewType> out;
    for (const auto& r : S().queue) out.push_back(r.Type);
    return out;
}
BaseMessageBox* BaseMessageBox::GetMessageBox(const ViewType& type) {
    return type ? Registered(type.id) : nullptr;
}

void MessageBoxFlow::Registration(BaseMessageBox* box) {
    if (!box) return;
    auto& s = S();
    // The first box of a type keeps its place; a second one is refused and the map stays as it
    // was.
    if (s.boxes.count(box->Type())) {
        Engine::Log::Error("[MessageBoxStack] MessageBox with type " + box->TypeShortName() +
                           " already registered");
        return;
    }
    View::RunRegistration(box);
    s.boxes[box->Type()] = Engine::Ref<BaseMessageBox>(box);
}

Engine::Task<bool> BaseMessageBox::LoadAsync(ViewType type) {
    auto path = S().typePath.Find(type.id);
    if (!path) {
        Engine::Log::Error(Engine::Format("[MessageBox] MessageBox with type {0} is missing", type.fullName));
        co_return false;
    }
    Engine::Ref<Engine::GameObject> loaded = co_await View::LoadObjectAsync(*path);
    Engine::GameObject* go = loaded.Get();
    if (!go) {
        Engine::Log::Error(Engine::Format("Can't load MessageBox - {0}", type.fullName));
        co_return false;
    }
    Engine::SceneManager::MoveGameObjectToScene(go, ViewScene("MessageBox"));
    auto* box = go->GetComponent<BaseMessageBox>();
    if (!box) {
        Engine::Log::Error("Missing Page component", go);
        co_return false;
    }
    box->OnViewCreate();
    MessageBoxFlow::Registration(box);
    go->SetActive(false);
    // Asks the registry by the requested type: a template that holds a box of another type
    // registers under that other type, and the result here is false.
    co_return Registered(type.id) != nullptr;
}

Engine::Routine BaseMessageBox::Load(ViewType type, std::function<void()> complete) {
    bool loaded = co_await LoadAsync(type);
    // Runs only after a successful load, whereas LoadAll calls its `complete` even if some boxes
    // failed.
    if (loaded && complete) complete();
}

Engine::Routine BaseMessageBox::LoadAll(std::function<void()> complete) {
    auto entries = S().typePath.Entries();
    // One load at a time: each await ends before the next box is started.
    for (auto& [type, path] : entries) co_await LoadAsync(type);
    if (complete) complete();
}

Engine::Routine BaseMessageBox::LoadAll(std::function<bool(const ViewType&)> predicate,
                                        std::function<void()> complete) {
    auto entries = S().typePath.Entries();
    for (auto& [type, path] : entries)
        if (!predicate || predicate(type)) co_await LoadAsync(type);
    if (complete) complete();
}

Engine::Event<BaseMessageBox*>& BaseMessageBox::OpenStart() {
    return S().openStart;
}
Engine::Event<BaseMessageBox*>& BaseMessageBox::OpenComplete() {
    return S().openComplete;
}
Engine::Event<BaseMessageBox*>& BaseMessageBox::CloseStart() {
    return S().closeStart;
}
Engine::Event<BaseMessageBox*>& BaseMessageBox::CloseComplete() {
    return S().closeComplete;
}
TypePathTable& BaseMessageBox::TypePath() {
    return S().typePath;
}
void BaseMessageBox::ResetStatics() {
    S() = BoxState();
}

}  // namespace Vorlane::UI
