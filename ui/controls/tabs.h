#pragma once
// Tabs: clicking a tab closes the open tab's content and opens its own, one switch at a time; a click
// during a switch is remembered and carried out after it (the last one wins).
#include <functional>
#include <vector>

#include "engine/core/event.h"
#include "ui/element.h"
#include "ui/input/controls.h"

namespace Vorlane::UI {

// What a tab shows. The hooks are empty here; a content's look and animations are its own.
class TabContent : public Element {
public:
    void Init() { OnInit(); }
    void OpenInstantly();
    void CloseInstantly();
    // The start hook, the animation, then the complete hook and `onComplete`.
    void Open(std::function<void()> onComplete);
    void Close(std::function<void()> onComplete);

protected:
    virtual void OnInit() {}
    virtual void OnOpenComplete() {}
    virtual void OnCloseComplete() {}
    // Must call `onComplete` (when given) once the animation ends; here at once.
    virtual void PlayAnimationOpen(std::function<void()> onComplete);
    virtual void PlayAnimationClose(std::function<void()> onComplete);
    virtual void OnOpenStart() {}
    virtual void OnCloseStart() {}
};

class Tab : public Element, public IClickable {
public:
    Engine::Event<> Click;
    Engine::Ref<TabContent> Content;

    // The content's OnInit, then the tab's OnDeactivate.
    void Init();
    void OpenInstantly();
    void CloseInstantly();
    void Open(std::function<void()> onComplete);
    // The content object goes inactive after `onComplete` has run.
    void Close(std::function<void()> onComplete);

    // Raises Click.
    void OnClick() override;

protected:
    // A tab's own look.
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}

private:
    void SetContentActive(bool active);
};

class TabView : public Element {
public:
    explicit TabView(std::vector<Tab*> tabs = {});

    // Switches at once to the tab at `tabIndex`; the open tab again only with `updateIfSelected`.
    // An index outside Tabs throws ArgumentOutOfRangeException.
    void Show(int tabIndex, bool updateIfSelected);
    // Content objects are active only for the open tab, and only when `isActive`; then the view's own
    // object.
    void SetActive(bool isActive);

    Tab* OpenedTab() const { return _openedTab.Get(); }
    bool IsTransition() const { return _isTransition; }
    const std::vector<Engine::Ref<Tab>>& Tabs() const { return _tabs; }

    // Initialises every tab and follows its clicks.
    void OnCreate() override;
    void OnDestroy() override;

protected:
    virtual void OnInit() {}

private:
    // A tab's click: an animated switch.
    void Open(Tab* tab);

    std::vector<Engine::Ref<Tab>> _tabs;
    std::vector<Engine::EventToken> _clickTokens;
    Engine::Ref<Tab> _openedTab;
    Engine::Ref<Tab> _nextTab;
    bool _isTransition = false;
};

}  // namespace Vorlane::UI
