#pragma once
// A view type as the registries, path tables and stacks know it: its run-time identity, its names
// for log lines and the marker interfaces it implements (known without an instance).
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "ui/internal/type_name.h"

namespace Vorlane::UI {

class BasePage;
class BasePopup;
class BaseMessageBox;
class ISystemPage;
class IMainPage;
class ILoadingPage;
class ISingleMessageBox;

enum class ViewKind { None, Page, Popup, MessageBox };

// The short name of a full C++ name ("Vorlane::UI::InfoMessageBox" gives "InfoMessageBox").
std::string ShortName(const std::string& fullName);

struct ViewType {
    std::type_index id = typeid(void);
    std::string fullName;
    std::string shortName;
    ViewKind kind = ViewKind::None;
    bool isSystemPage = false;
    bool isMainPage = false;
    bool isLoadingPage = false;
    bool isSingleMessageBox = false;

    explicit operator bool() const { return id != typeid(void); }
    friend bool operator==(const ViewType& a, const ViewType& b) { return a.id == b.id; }

    template <class T>
    static ViewType Of();
};

template <class T>
ViewType ViewType::Of() {
    ViewType t;
    t.id = typeid(T);
    t.fullName = Internal::FullTypeName<T>();
    t.shortName = ShortName(t.fullName);
    if constexpr (std::is_base_of_v<BasePage, T>)
        t.kind = ViewKind::Page;
    else if constexpr (std::is_base_of_v<BasePopup, T>)
        t.kind = ViewKind::Popup;
    else if constexpr (std::is_base_of_v<BaseMessageBox, T>)
        t.kind = ViewKind::MessageBox;
    t.isSystemPage = std::is_base_of_v<ISystemPage, T>;
    t.isMainPage = std::is_base_of_v<IMainPage, T>;
    t.isLoadingPage = std::is_base_of_v<ILoadingPage, T>;
    t.isSingleMessageBox = std::is_base_of_v<ISingleMessageBox, T>;
    return t;
}

}  // namespace Vorlane::UI
