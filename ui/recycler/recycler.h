#pragma once
// The UI framework's pool of reusable elements. Each template's root object carries one component that
// marks it recyclable; elements are taken by that component's run-time type and given back, and wait
// switched off under a persistent root object at (1000, 1000, 0). The rows (templates and how many to
// make ahead of time) come from the asset "UI/Recycler":
//   {"_recyclelables": [{"Count": 3, "Template": "UI/Elements/FadeScreen"}, ...]}
// where a template is the resource path of a registered template builder.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/runtime/routine.h"
#include "ui/element.h"

namespace Vorlane::UI {

// Marks the component by whose run-time type an element is pooled.
class IRecyclable {
public:
    virtual ~IRecyclable() = default;
};

// Told once, when the recycler makes the element. (The engine's own OnCreate is the created
// callback of every component, so the recycler's hook has a name of its own.)
class ICreatable : public virtual IRecyclable {
public:
    virtual void OnRecyclerCreate() = 0;
};

// Told each time the element is taken.
class IReceivable : public virtual IRecyclable {
public:
    virtual void OnReceived() = 0;
};

// Told each time the element is given back, while it is still switched on.
class IReleasable : public virtual IRecyclable {
public:
    virtual void OnReleased() = 0;
};

class Recycler {
public:
    static constexpr const char* ResourcePath = "UI/Recycler";
    static constexpr const char* NameSuffix = " [Recyclable]";

    enum class State { None = 0, Initialization = 1, Initialized = 2 };

    struct Recyclable {
        // How many elements pre-filling makes; 1 for rows made by code.
        int Count = 1;
        // Resource path of the template builder.
        std::string Template;
    };

    // The asset, loaded on first use; without one, an empty recycler and the error "Created new Recycler".
    static Recycler& Instance();

    // An idle element whose recyclable component is of type T (exactly), or a new one made from T's
    // template; null with an error when there is no template for T.
    template <class T>
    static T* Get() {
        Engine::GameObject* taken = Instance().Take(typeid(T));
        return taken ? taken->GetComponent<T>() : nullptr;
    }

    // Gives an element back, filed under its own run-time type. Null, a destroyed element and an
    // element that is already idle are ignored (the last with a warning).
    template <class T>
    static void Release(T* recyclableObject) {
        static_assert(std::is_base_of_v<Element, T>, "a recyclable element is an Element");
        if (!recyclableObject || !recyclableObject->IsAlive()) return;
        Instance().GiveBack(static_cast<Element*>(recyclableObject), typeid(*recyclableObject));
    }
    template <class T>
    static void Release(const Engine::Ref<T>& recyclableObject) {
        Release(recyclableObject.Get());
    }

    // Fills the pool from the rows once per process, one element per frame, then calls `complete`.
    // The routine runs on the recycler's root; await the handle to wait for it.
    static Engine::RoutineHandle PrePool(std::function<void()> complete = {});

    static const std::vector<Recyclable>& Recyclables() { return Instance()._recyclelables; }
    // Appends {1, template} unless a row's template already has a recyclable component of `type`.
    static void Add(const std::string& templatePath, std::type_index type);
    // Removes every row whose template is missing, keeping the order of the others.
    static void Trim();

    // Files a template built by code (not a row) under a type; a type that already has one keeps
    // it and the second is refused with an error.
    static bool RegisterTemplate(const std::type_info& type, const std::string& templatePath);

    static State CurrentState() { return Instance()._state; }
    // The root under which idle elements wait; made on first need and again if it was destroyed.
    static Engine::Transform* Root();
    // Idle elements of a type.
    static int IdleCount(std::type_index type);

private:
    Recycler() = default;
    struct Idle {
        Engine::Ref<Element> element;
        std::uint64_t id = 0;
    };

    Engine::GameObject* Take(const std::type_info& type);
    void GiveBack(Element* element, std::type_index type);
    void BuildTable();
    void Enqueue(Element* element, std::type_index type);
    Engine::Routine PrePoolRoutine(std::function<void()> complete);
    static bool TemplateExists(const std::string& path);
    // The run-time type of the template's first recyclable component, or none.
    static const std::type_info* RecyclableType(const std::string& path, std::string* templateName);
    static void Load();

    std::vector<Recyclable> _recyclelables;
    std::map<std::type_index, std::string> _table;
    bool _tableBuilt = false;
    std::map<std::type_index, std::deque<Idle>> _queues;
    std::unordered_set<std::uint64_t> _idle;
    Engine::Ref<Engine::Transform> _root;
    State _state = State::None;

    friend struct RecyclerAccess;
};

}  // namespace Vorlane::UI
