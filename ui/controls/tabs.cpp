/*
 * Switches tabs in two ways: Show closes and opens within one call, while a click starts a chain
 * of callbacks in which the old tab's close completes before the new tab opens. TabView drives
 * Tab, Tab drives its TabContent, and completion travels back up the same way. _isTransition holds
 * back a second click-driven switch and _nextTab keeps its target. The callbacks capture Ref
 * handles and test them before using the objects behind them.
 */
#include "ui/controls/tabs.h"

#include "ui/exceptions.h"

namespace Vorlane::UI {

void TabContent::OpenInstantly() {
    OnOpenStart();
    OnOpenComplete();
}

void TabContent::CloseInstantly() {
    OnCloseStart();
    OnCloseComplete();
}

void TabContent::Open(std::function<void()> onComplete) {
    Engine::Ref<TabContent> self(this);
    OnOpenStart();
    PlayAnimationOpen([self, onComplete = std::move(onComplete)] {
        if (!self) return;
        self->OnOpenComplete();
        if (onComplete) onComplete();
    });
}

void TabContent::Close(std::function<void()> onComplete) {
    Engine::Ref<TabContent> self(this);
    OnCloseStart();
    PlayAnimationClose([self, onComplete = std::move(onComplete)] {
        if (!self) return;
        self->OnCloseComplete();
        if (onComplete) onComplete();
    });
}

// Calls back before returning, so contents that keep both defaults finish a whole switch inside
// TabView::Open.
void TabContent::PlayAnimationOpen(std::function<void()> onComplete) {
    if (onComplete) onComplete();
}

void TabContent::PlayAnimationClose(std::function<void()> onComplete) {
    if (onComplete) onComplete();
}

void Tab::SetContentActive(bool active) {
    if (Content) Content->GetGameObject()->SetActive(active);
}

void Tab::Init() {
    if (Content) Content->Init();
    OnDeactivate();
}

void Tab::OpenInstantly() {
    OnActivate();
    // Activated before the content opens, so its hooks and animation run on an active object;
    // closing deactivates it last for the same reason.
    SetContentActive(true);
    if (Content) Content->OpenInstantly();
}

void Tab::CloseInstantly() {
    OnDeactivate();
    if (Content) Content->CloseInstantly();
    SetContentActive(false);
}

void Tab::Open(std::function<void()> onComplete) {
    OnActivate();
    SetContentActive(true);
    if (Content)
        Content->Open(std::move(onComplete));
    else if (onComplete)
        onComplete();
}

void Tab::Close(std::function<void()> onComplete) {
    OnDeactivate();
    if (!Content) {
        if (onComplete) onComplete();
        return;
    }
    Engine::Ref<Tab> self(this);
    Content->Close([self, onComplete = std::move(onComplete)] {
        // The view starts opening the next tab in this call, so the new content is activated
        // before the old one is hidden.
        if (onComplete) onComplete();
        if (self) self->SetContentActive(false);
    });
}

void Tab::OnClick() {
    Click();
}

TabView::TabView(std::vector<Tab*> tabs) : _tabs(tabs.begin(), tabs.end()) {}

void TabView::OnCreate() {
    Engine::Ref<TabView> self(this);
    for (auto& tab : _tabs) {
        if (!tab) continue;
        tab->Init();
        Engine::Ref<Tab> kept = tab;
        _clickTokens.push_back(tab->Click.Subscribe([self, kept] {
            if (self && kept) self->Open(kept.Get());
        }));
    }
    // Every present tab is initialised and subscribed by now, so a derived view can call Show from
    // here.
    OnInit();
}

void TabView::OnDestroy() {
    for (size_t i = 0; i < _tabs.size() && i < _clickTokens.size(); ++i)
        if (_tabs[i]) _tabs[i]->Click.Unsubscribe(_clickTokens[i]);
    _clickTokens.clear();
}

void TabView::Show(int tabIndex, bool updateIfSelected) {
    if (tabIndex < 0 || tabIndex >= static_cast<int>(_tabs.size()))
        throw ArgumentOutOfRangeException("tabIndex");
    Tab* tab = _tabs[static_cast<size_t>(tabIndex)].Get();
    if (!tab) return;
    if (tab == _openedTab.Get()) {
        if (updateIfSelected) tab->OpenInstantly();
        return;
    }
    if (auto* opened = _openedTab.Get()) opened->CloseInstantly();
    _openedTab = tab;
    tab->OpenInstantly();
}

void TabView::Open(Tab* tab) {
    if (_isTransition) {
        _nextTab = tab;
        return;
    }
    // Comes after the transition test on purpose: a closing tab is still _openedTab, and a click
    // on it has to be remembered so that it opens again.
    if (tab == _openedTab.Get()) return;
    _isTransition = true;
    Engine::Ref<TabView> self(this);
    Engine::Ref<Tab> target(tab);
    auto opened = [self, target] {
        if (!self) return;
        self->_openedTab = target;
        if (!target) {
            self->_isTransition = false;
            return;
        }
        target->Open([self] {
            if (!self) return;
            // Cleared before the remembered tab is opened, or Open would only store it again.
            // Example: with A open, clicks on B, C and D during the switch open B fully, then D; C
            // is dropped.
            self->_isTransition = false;
            Engine::Ref<Tab> next = self->_nextTab;
            // Emptied before Open, which may store a new request here that a later reset would
            // wipe.
            self->_nextTab.Reset();
            if (next) self->Open(next.Get());
        });
    };
    if (auto* current = _openedTab.Get())
        current->Close(opened);
    else
        opened();
}

void TabView::SetActive(bool isActive) {
    for (auto& tab : _tabs)
        if (tab && tab->Content)
            tab->Content->GetGameObject()->SetActive(isActive && tab.Get() == _openedTab.Get());
    GetGameObject()->SetActive(isActive);
}

}  // namespace Vorlane::UI
