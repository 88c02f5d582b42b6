/*
 * Hands out UI elements by run-time type and takes them back for reuse. A request is served from
 * the queue of idle elements of that type, or else by instantiating the template that the type
 * table names. The rows read from the asset feed both that table, built on first need, and the
 * pre-fill routine, which queues elements ahead of time. The set of idle ids mirrors the queues
 * and is what catches a second release, so both must change together.
 */
#include "ui/recycler/recycler.h"

#include <memory>

#include "core/extensions/type_name.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "ui/internal/json_fields.h"

namespace Vorlane::UI {

namespace {

constexpr Engine::Vector3 RootPosition{1000, 1000, 0};

// Hosts the pre-fill routine on the root, which outlives every scene.
class RecyclerHost final : public Engine::Behaviour {};

// The holder is allocated and never freed, so no destructor runs at process exit; the pool itself
// goes only when the reset hook empties the holder.
std::unique_ptr<Recycler>& Current() {
    static auto* instance = new std::unique_ptr<Recycler>();
    return *instance;
}

// Probed template types by path, so a template is built for inspection once per process.
struct Probe {
    const std::type_info* type = nullptr;
    std::string name;
};
std::map<std::string, Probe>& Probes() {
    static auto* probes = new std::map<std::string, Probe>();
    return *probes;
}

// The initialiser runs during static initialisation and serves only to add the hook. After a reset
// the next use loads the asset again and probes the templates afresh.
const bool registered = [] {
    Engine::AddResetHook([] {
        Current().reset();
        Probes().clear();
    });
    return true;
}();

const char* StateName(Recycler::State state) {
    switch (state) {
        case Recycler::State::None:
            return "None";
        case Recycler::State::Initialization:
            return "Initialization";
        case Recycler::State::Initialized:
            return "Initialized";
    }
    return "?";
}

}  // namespace

// The constructor is private, and this friend is the way the code above the class's own methods
// reaches it.
struct RecyclerAccess {
    static Recycler* Make() { return new Recycler(); }
};

// An object without the "_recyclelables" key is accepted as an empty list, with no error. A
// missing asset, a root that is not an object or a key that holds no array logs the error and
// leaves the pool without rows. The instance is stored before loading, so such a failure is not
// retried on the next call.
Recycler& Recycler::Instance() {
    auto& current = Current();
    if (!current) {
        current.reset(RecyclerAccess::Make());
        auto json = Engine::Resources::LoadJson(ResourcePath);
        bool ok = json && json->is_object();
        std::vector<Recyclable> rows;
        if (ok) {
            auto it = json->find("_recyclelables");
            if (it != json->end()) {
                ok = it->is_array();
                for (size_t i = 0; ok && i < it->size(); ++i) {
                    const auto& row = (*it)[i];
                    // A bad row is logged with what it holds; the rest of the list still counts.
                    if (!row.is_object()) {
                        Engine::Log::Error(
                            Engine::Format("[Recycler] Row {0} is not a row and is skipped: {1}", i, row.dump()));
                        continue;
                    }
                    Recyclable r;
                    if (!Internal::ReadField(row, "Count", r.Count)) {
                        r.Count = 1;
                        Engine::Log::Error(Engine::Format(
                            "[Recycler] Row {0}: \"Count\" is not an integer, 1 is used: {1}", i, row.dump()));
                    }
                    if (!Internal::ReadField(row, "Template", r.Template)) {
                        r.Template.clear();
                        Engine::Log::Error(Engine::Format(
                            "[Recycler] Row {0}: \"Template\" is not a path, the row has no template: {1}", i,
                            row.dump()));
                    }
                    rows.push_back(std::move(r));
                }
            }
        }
        if (ok) {
            current->_recyclelables = std::move(rows);
        } else {
            Engine::Log::Error("Created new Recycler");
        }
    }
    return *current;
}

bool Recycler::TemplateExists(const std::string& path) {
    return !path.empty() && Engine::Resources::HasTemplate(path);
}

// Finds the type by building the template once and looking at the result. Failures are remembered
// too: a template that builds nothing, or has no recyclable component, keeps a null type and is
// not built again before a reset.
const std::type_info* Recycler::RecyclableType(const std::string& path, std::string* templateName) {
    auto found = Probes().find(path);
    if (found == Probes().end()) {
        Probe probe;
        // Built under a switched-off holder, so no callback of the template runs.
        Engine::GameObject* holder = Engine::GameObject::Create("RecyclerProbe");
        holder->SetActive(false);
        if (Engine::GameObject* built = Engine::Resources::Instantiate(path, holder->GetTransform())) {
            probe.name = built->Name();
            // Dereferencing makes typeid give the dynamic type, not IRecyclable. Its type_info
            // lives as long as the program, so the pointer stays good after the probe object is
            // destroyed.
            if (auto* recyclable = built->GetComponent<IRecyclable>()) probe.type = &typeid(*recyclable);
            // A builder that ignores the holder leaves its object outside it, switched on: it goes
            // with the holder all the same.
            bool held = false;
            for (Engine::Transform* t = built->GetTransform(); t; t = t->Parent())
                if (t == holder->GetTransform()) held = true;
            if (!held) Engine::DestroyImmediate(built);
        }
        Engine::DestroyImmediate(holder);
        found = Probes().emplace(path, std::move(probe)).first;
    }
    if (templateName) *templateName = found->second.name;
    return found->second.type;
}

// Maps each row's type to its template path, once, from the rows as they stand at the first call.
// Rows with a missing template or no recyclable component are left out.
void Recycler::BuildTable() {
    if (_tableBuilt) return;
    _tableBuilt = true;
    for (const Recyclable& row : _recyclelables) {
        if (!TemplateExists(row.Template)) continue;
        std::string name;
        const std::type_info* type = RecyclableType(row.Template, &name);
        if (!type) {
            Engine::Log::Error(Engine::Format("Missing IRecyclable component on {0}", name));
            continue;
        }
        // A second row for one type would lose every later row; keep the first and go on.
        if (_table.count(*type)) {
            Engine::Log::Error(Engine::Format("[Recycler] Duplicate row for type {0}: {1} is ignored",
                                              FullTypeName(*type), name));
            continue;
        }
        _table.emplace(*type, row.Template);
    }
}

Engine::Transform* Recycler::Root() {
    Recycler& r = Instance();
    if (!r._root) {
        Engine::GameObject* root = Engine::GameObject::Create("Recycler");
        root->GetTransform()->SetPosition(RootPosition);
        // PrePool looks this component up on the root to start its routine, so the root must carry
        // it.
        root->AddComponent<RecyclerHost>();
        Engine::SceneManager::KeepAcrossLoads(root);
        r._root = Engine::Ref<Engine::Transform>(root->GetTransform());
    }
    return r._root.Get();
}

int Recycler::IdleCount(std::type_index type) {
    Recycler& r = Instance();
    auto it = r._queues.find(type);
    if (it == r._queues.end()) return 0;
    int n = 0;
    // An element destroyed while idle stays in its queue until Take pops it, so the queue's length
    // may be too high and live references are counted instead.
    for (auto& idle : it->second)
        if (idle.element) ++n;
    return n;
}

// The id is stored beside the reference because the element may be gone by the time the entry is
// popped, and its id must still be removed from the idle set.
void Recycler::Enqueue(Element* element, std::type_index type) {
    _queues[type].push_back({Engine::Ref<Element>(element), element->InstanceId()});
    _idle.insert(element->InstanceId());
}

// Serves the element that has waited longest and falls back to the template when the queue holds
// no live one. With a queue of one destroyed and one live element, the first is dropped, the
// second returned and nothing is instantiated.
Engine::GameObject* Recycler::Take(const std::type_info& type) {
    auto q = _queues.find(type);
    if (q != _queues.end()) {
        while (!q->second.empty()) {
            Idle idle = q->second.front();
            q->second.pop_front();
            _idle.erase(idle.id);
            Element* element = idle.element.Get();
            // Destroyed while idle (for instance with the whole world): skipped.
            if (!element) continue;
            element->GetTransform()->SetParent(nullptr, true);
            element->SetScale({1, 1, 1});
            element->GetGameObject()->SetActive(true);
            // Called last, so the hook finds the element detached, at unit scale and switched on.
            if (auto* receivable = dynamic_cast<IReceivable*>(element)) receivable->OnReceived();
            return element->GetGameObject();
        }
    }

    BuildTable();
    auto entry = _table.find(type);
    if (entry == _table.end() || !TemplateExists(entry->second)) {
        Engine::Log::Error(Engine::Format("[Recycler] Hasn't prefab with type of {0}", FullTypeName(type)));
        return nullptr;
    }
    Engine::GameObject* copy = Engine::Resources::Instantiate(entry->second);
    if (!copy) return nullptr;
    copy->SetName(copy->Name() + NameSuffix);
    IRecyclable* recyclable = copy->GetComponent<IRecyclable>();
    // IRecyclable is a virtual base, so only dynamic_cast can go from it to the hook interfaces.
    // On a null pointer it gives null, so a copy without a recyclable component just skips the
    // hooks.
    if (auto* creatable = dynamic_cast<ICreatable*>(recyclable)) creatable->OnRecyclerCreate();
    copy->GetTransform()->SetParent(Root(), true);
    if (auto* receivable = dynamic_cast<IReceivable*>(recyclable)) receivable->OnReceived();
    return copy;
}

// A repeated release is refused before anything is touched; otherwise the element would be queued
// twice and handed to two users. The release hook runs after the move under the root but before
// the element is filed and switched off.
void Recycler::GiveBack(Element* element, std::type_index type) {
    if (!element->IsAlive()) return;
    if (_idle.count(element->InstanceId())) {
        Engine::Log::Warning(
            Engine::Format("[Recycler] {0} is already in the recycler; the second release is ignored",
                           element->Name()),
            element);
        return;
    }
    element->GetTransform()->SetParent(Root(), true);
    element->SetLocalPosition({0, 0, 0});
    if (auto* releasable = dynamic_cast<IReleasable*>(element)) releasable->OnReleased();
    // A release hook may have destroyed it.
    if (!element->IsAlive()) return;
    Enqueue(element, type);
    element->GetGameObject()->SetActive(false);
}

Engine::RoutineHandle Recycler::PrePool(std::function<void()> complete) {
    Recycler& r = Instance();
    auto* host = Root()->GetGameObject()->GetComponent<RecyclerHost>();
    return host->StartRoutine(r.PrePoolRoutine(std::move(complete)));
}

// The state leaves None before the first wait, so a call made while filling is under way is turned
// away as well as one made afterwards. A refused call does not run its `complete`.
Engine::Routine Recycler::PrePoolRoutine(std::function<void()> complete) {
    if (_state != State::None) {
        Engine::Log::Warning(
            Engine::Format("[Recycler] Not necessary many call, current state is {0}", StateName(_state)));
        co_return;
    }
    _state = State::Initialization;
    // The routine is suspended between elements, and Add or Trim may change the list meanwhile;
    // iterating a copy keeps the loop's references valid.
    auto rows = _recyclelables;
    for (const Recyclable& row : rows) {
        if (!TemplateExists(row.Template)) continue;
        for (int i = 0; i < row.Count; ++i) {
            Engine::GameObject* copy = Engine::Resources::Instantiate(row.Template);
            // Gives up on this row only; the rows after it are still filled.
            if (!copy) break;
            std::string templateName = copy->Name();
            IRecyclable* recyclable = copy->GetComponent<IRecyclable>();
            auto* element = dynamic_cast<Element*>(recyclable);
            if (!element) {
                Engine::Log::Error(Engine::Format("[Recycler] {0} is not an Element", copy->Name()), copy);
                Engine::DestroyImmediate(copy);
                continue;
            }
            Engine::Vector3 at = element->Position();
            element->SetPosition({RootPosition.x, RootPosition.y, at.z});
            if (auto* creatable = dynamic_cast<ICreatable*>(recyclable)) creatable->OnRecyclerCreate();
            element->SetParent(Root());
            copy->SetName(templateName + NameSuffix);
            copy->SetActive(false);
            // Filed under the run-time type, the same key that Take looks up for the type asked
            // for.
            Enqueue(element, typeid(*recyclable));
            // Spreads the cost over frames: rows with counts 3 and 2 wait five times in all. The
            // template is checked again after each wait, since it may have gone in between.
            co_await Engine::NextFrame();
            if (!TemplateExists(row.Template)) {
                Engine::Log::Error("[Recycler] Some game object is missing");
                break;
            }
        }
    }
    _state = State::Initialized;
    if (complete) complete();
}

// Rows are compared by the type their template yields, not by path, so another template for the
// same type is not added. The new path itself is not checked; a row without a template is passed
// over by the readers and removed by Trim.
void Recycler::Add(const std::string& templatePath, std::type_index type) {
    Recycler& r = Instance();
    for (const Recyclable& row : r._recyclelables) {
        if (!TemplateExists(row.Template)) continue;
        const std::type_info* rowType = RecyclableType(row.Template, nullptr);
        if (rowType && std::type_index(*rowType) == type) return;
    }
    r._recyclelables.push_back({1, templatePath});
}

void Recycler::Trim() {
    Recycler& r = Instance();
    std::erase_if(r._recyclelables, [](const Recyclable& row) { return !TemplateExists(row.Template); });
}

bool Recycler::RegisterTemplate(const std::type_info& type, const std::string& templatePath) {
    Recycler& r = Instance();
    // Building the table first lets the rows claim their types, so a template registered by code
    // cannot displace one of them. The path is checked only when Take needs it.
    r.BuildTable();
    if (r._table.count(type)) {
        Engine::Log::Error(
            Engine::Format("[Recycler] A template for type {0} is already registered", FullTypeName(type)));
        return false;
    }
    r._table.emplace(type, templatePath);
    return true;
}

}  // namespace Vorlane::UI
