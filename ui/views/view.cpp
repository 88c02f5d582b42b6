/*
 * Holds what the view kinds share: the base open and close steps, one-time registration by class,
 * template loading, type description, layer numbers and the input blocker. A view's start step
 * calls its hook and plays the animation, and its complete step calls the second hook and fires a
 * one-shot event on which the popup flow continues. Layers are read once from a JSON resource and
 * cached. Blockers come from a recycler and go back to it. A hook registered during static
 * initialisation clears the static state of all these classes when the engine resets.
 */
#include "ui/views/view.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "ui/views/back_manager.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_page.h"
#include "ui/views/base_popup.h"
#include "ui/internal/json_fields.h"
#include "ui/views/camera_lookup.h"

namespace Vorlane::UI {

// Tracks the nesting of angle brackets and remembers the position after the last separator at
// depth 0. "A::Box<B::C>" gives "Box<B::C>", because the inner separator is met at depth 1; a name
// without separators comes back whole.
std::string ShortName(const std::string& fullName) {
    // Template arguments may hold "::" too; the short name is the last component outside them.
    int depth = 0;
    size_t start = 0;
    // Written as i + 1 < size rather than i < size - 1, which would wrap around for an empty
    // string.
    for (size_t i = 0; i + 1 < fullName.size(); ++i) {
        char c = fullName[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ':' && fullName[i + 1] == ':')
            start = i + 2;
    }
    return fullName.substr(start);
}

namespace {
std::set<std::type_index>& RegisteredSet() {
    // Created on first use, so it is ready whichever static initialiser needs it first, and not
    // destroyed at exit.
    static auto* set = new std::set<std::type_index>();
    return *set;
}
}  // namespace

// The names of these three calls do not match the view classes: a menu is a BasePage, a window is
// a BasePopup, and OpenPopup opens a BaseMessageBox.
void View::OpenMenu(const ViewType& type) {
    BasePage::Open(type, nullptr);
}
void View::OpenWindow(const ViewType& windowId) {
    BasePopup::Open(windowId, nullptr, false);
}
void View::OpenPopup(const ViewType& popupId) {
    BaseMessageBox::Open(popupId, nullptr);
}

void View::StartOpenAnimation(View* previousView, ViewParamPtr param) {
    OnOpenStart(param);
    PlayAnimationOpen(previousView);
}

void View::CompleteAnimationOpen() {
    OnOpenComplete();
    // An override has to reach this call: the popup flow sets Opened and hides its blocker only
    // from this event.
    OpenAnimationCompleted.InvokeOnce();
}

void View::StartCloseAnimation(View* nextView) {
    OnCloseStart();
    PlayAnimationClose(nextView);
}

void View::CompleteAnimationClose() {
    OnCloseComplete();
    // The hook runs first, because subscribers may already start the next view, or this one again,
    // before the call returns.
    CloseAnimationComplete.InvokeOnce();
}

bool View::IsRegistered(std::type_index type) {
    return RegisteredSet().count(type) > 0;
}

void View::RunRegistration(View* view) {
    if (!view) return;
    // Only the first view of a class gets past this line; control attributes are not handled for
    // later instances of it.
    if (!RegisteredSet().insert(view->Type()).second) return;
    for (auto& [control, field] : view->ControlFields())
        if (control) view->HandleCustomAttributes(control, field);
}

void View::ResetStatics() {
    RegisteredSet().clear();
}

Engine::Task<Engine::Ref<Engine::GameObject>> View::LoadObjectAsync(std::string objectPath) {
    // Resources load asynchronously: the template is ready in a later frame.
    co_await Engine::NextFrame();
    Engine::GameObject* go = Engine::Resources::Instantiate(objectPath);
    if (!go) {
        // A path that loads nothing is treated like a template that is not a scene object.
        Engine::Log::Error("[View] Can't instantiate view, path: " + objectPath);
        co_return Engine::Ref<Engine::GameObject>();
    }
    Engine::Vector3 p = go->GetTransform()->Position();
    // Moved far aside with its own z kept, since the object exists until the end of the frame
    // before a caller can switch it off.
    go->GetTransform()->SetPosition({1000.0f, 1000.0f, p.z});
    // Held by reference because the object can be destroyed during the wait; the caller must check
    // the result for null.
    Engine::Ref<Engine::GameObject> made(go);
    co_await Engine::EndOfFrame();
    co_return made;
}

Engine::Routine View::LoadObject(std::string objectPath, std::function<void(Engine::GameObject*)> complete) {
    Engine::Ref<Engine::GameObject> go = co_await LoadObjectAsync(objectPath);
    // After a failed load complete is not called at all.
    if (go && complete) complete(go.Get());
}

ViewType ViewTypeOf(const View* view) {
    ViewType t;
    if (!view) return t;
    // Dereferencing gives the dynamic class, so a BasePopup pointer yields the concrete popup's
    // id. A null view has already returned a default ViewType.
    t.id = typeid(*view);
    t.fullName = view->TypeFullName();
    t.shortName = ShortName(t.fullName);
    if (dynamic_cast<const BasePage*>(view))
        t.kind = ViewKind::Page;
    else if (dynamic_cast<const BasePopup*>(view))
        t.kind = ViewKind::Popup;
    else if (dynamic_cast<const BaseMessageBox*>(view))
        t.kind = ViewKind::MessageBox;
    // The markers are not bases of View, so these are cross casts that depend on the concrete
    // class of the object.
    t.isSystemPage = dynamic_cast<const ISystemPage*>(view) != nullptr;
    t.isMainPage = dynamic_cast<const IMainPage*>(view) != nullptr;
    t.isLoadingPage = dynamic_cast<const ILoadingPage*>(view) != nullptr;
    t.isSingleMessageBox = dynamic_cast<const ISingleMessageBox*>(view) != nullptr;
    return t;
}

// Layers

namespace {
// Returns a reference to the pointer itself, so that Instance can set it and Reset can clear it.
LayerManager*& LayerInstance() {
    static LayerManager* instance = nullptr;
    return instance;
}
}  // namespace

const LayerManager& LayerManager::Instance() {
    auto*& instance = LayerInstance();
    if (!instance) {
        // Stored before reading, so a missing or malformed resource is reported once and the
        // defaults stay in use until Reset.
        instance = new LayerManager();
        auto json = Engine::Resources::LoadJson(ResourcePath);
        if (!json || !json->is_object()) {
            Engine::Log::Error("Created new LayerManager");
        } else {
            // A field of another kind is logged and its layer stays 0; the others are still read.
            for (auto [key, field] : {std::pair<const char*, int*>{"_page", &instance->_page},
                                      {"_popup", &instance->_popup},
                                      {"_messageBox", &instance->_messageBox}}) {
                if (!Internal::ReadField(*json, key, *field))
                    Engine::Log::Error(Engine::Format("[LayerManager] \"{0}\" of \"{1}\" is not an integer ({2}); "
                                                      "layer 0 is used",
                                                      key, ResourcePath, (*json)[key].dump()));
            }
        }
    }
    return *instance;
}

int LayerManager::GetLayer(const ViewType& type) {
    switch (type.kind) {
        case ViewKind::Page:
            return Page();
        case ViewKind::Popup:
            return Popup();
        case ViewKind::MessageBox:
            return MessageBox();
        case ViewKind::None:
            break;
    }
    // No layer for a type without a view kind; callers must not use it as a layer index.
    return -1;
}

// References obtained from Instance earlier are invalid afterwards; the next call to Instance
// reads the resource again.
void LayerManager::Reset() {
    delete LayerInstance();
    LayerInstance() = nullptr;
}

// Blocker

void Blocker::Show(int layer) {
    Engine::GameObject* go = GetGameObject();
    go->SetLayer(layer);
    go->SetActive(true);
    GetTransform()->SetParent(nullptr, true);
    if (Engine::Camera* camera = FindLayerCamera(layer)) {
        Engine::Vector3 p = camera->GetTransform()->Position();
        // One unit past the near distance along z: a camera at z -10 with a near clip of 0.3 puts
        // the blocker at -8.7. Without a camera for the layer it stays where it was.
        p.z += camera->NearClip() + 1.0f;
        GetTransform()->SetPosition(p);
    }
}

// The object returns to the pool and may be handed out again, so a holder should hide it once and
// then let go of it.
void Blocker::Hide() {
    Recycler::Release(this);
}

Blocker* Blocker::TakeAndShow(int layer) {
    Blocker* blocker = Recycler::Get<Blocker>();
    if (blocker) blocker->Show(layer);
    return blocker;
}

// Has to run before the first TakeAndShow, which asks the recycler for the class registered here.
// The template stays inactive, and Show activates the copy.
void Blocker::BuildTemplate() {
    Engine::Resources::RegisterTemplate(TemplatePath, [](Engine::Transform* parent) {
        auto* go = Engine::GameObject::Create("Blocker", parent);
        go->SetActive(false);
        AddBlockerParts(go);
        go->AddComponent<Blocker>();
        return go;
    });
    Recycler::RegisterTemplate(typeid(Blocker), TemplatePath);
}

// Finds or creates the scene, so the first view loaded for a name brings its scene into being.
Engine::Scene ViewScene(const std::string& name) {
    Engine::Scene scene = Engine::SceneManager::GetSceneByName(name);
    if (!scene.IsValid()) scene = Engine::SceneManager::CreateScene(name);
    return scene;
}

namespace {
// Every static table of the three view kinds starts empty again with the engine.
const bool g_resetHook = [] {
    Engine::AddResetHook([] {
        View::ResetStatics();
        LayerManager::Reset();
        BasePage::ResetStatics();
        BasePopup::ResetStatics();
        BaseMessageBox::ResetStatics();
        BackManager::ResetStatics();
    });
    return true;
}();
}  // namespace

}  // namespace Vorlane::UI
