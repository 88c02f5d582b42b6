/*
 * Turns the release of the back key into a BackPressed call on one view, and carries out the close
 * requests that views send through Back. Message boxes come before popups and popups before pages,
 * so a lower layer gets the key only while the layers above it are empty. The flags and the single
 * component live in one BackState. Locking makes Back refuse popups and pages, but not message
 * boxes.
 */
#include "ui/views/back_manager.h"

#include "engine/input/input.h"
#include "engine/runtime/startup.h"
#include "engine/scene/scene_manager.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_page.h"
#include "ui/views/base_popup.h"

namespace Vorlane::UI {

namespace {
struct BackState {
    Engine::Ref<BackManager> instance;
    bool locked = false;
    bool activeInput = true;
};
BackState& S() {
    static auto* s = new BackState();
    return *s;
}
}  // namespace

BackManager* BackManager::Instance() {
    return S().instance.Get();
}

void BackManager::Setup() {
    if (S().instance) return;
    auto* go = Engine::GameObject::Create("BackManager");
    S().instance = Engine::Ref<BackManager>(go->AddComponent<BackManager>());
    Engine::SceneManager::KeepAcrossLoads(go);
}

BackManager* BackManager::Runner() {
    if (!S().instance) Setup();
    return S().instance.Get();
}

bool BackManager::IsLocked() {
    return S().locked;
}
void BackManager::SetIsLocked(bool locked) {
    S().locked = locked;
}
bool BackManager::ActiveInput() {
    return S().activeInput;
}
void BackManager::SetActiveInput(bool active) {
    S().activeInput = active;
}

bool BackManager::PopupLayerActive() {
    return !BaseMessageBox::IsCloseValid();
}
bool BackManager::PageLayerActive() {
    return PopupLayerActive() && BasePopup::IsStackEmpty();
}
bool BackManager::IsEmpty() {
    return PageLayerActive() && BasePage::IsStackEmpty();
}

void BackManager::OnUpdate() {
    // The back key counts when it is let go; a press and release within one sample counts too.
    bool held = Engine::Input::BackKeyHeld();
    bool released = (_backWasHeld || Engine::Input::BackKeyWentDown()) && !held;
    // Stored before the early return, so a key let go while input is inactive does not act later,
    // once input is active again.
    _backWasHeld = held;
    if (!S().activeInput || !released) return;
    View* view = nullptr;
    if (PageLayerActive()) {
        view = BasePage::TopPage();
        if (!view) view = BasePage::BaseMainPage();
    } else if (PopupLayerActive()) {
        view = BasePopup::Top();
    } else {
        // Null while the active request is still loading its box; the key then does nothing.
        view = BaseMessageBox::Top();
    }
    if (view) view->BackPressed();
}

void BackManager::Back(View* instigator) {
    if (!instigator) return;
    bool boxActive = BaseMessageBox::IsCloseValid();
    // The instigator only picks the kind; what closes is the last view of that kind. Boxes are
    // tested before the lock, so they close even when it is set.
    if (dynamic_cast<BaseMessageBox*>(instigator) && boxActive) {
        BaseMessageBox::CloseLast();
        return;
    }
    if (S().locked) return;
    if (dynamic_cast<BasePopup*>(instigator)) {
        if (!boxActive && !BasePopup::IsStackEmpty()) BasePopup::CloseLast();
    } else if (dynamic_cast<BasePage*>(instigator)) {
        if (!boxActive && BasePopup::IsStackEmpty() && !BasePage::IsStackEmpty()) BasePage::CloseLast();
    }
}

void BackManager::ResetStatics() {
    S() = BackState();
}

}  // namespace Vorlane::UI
