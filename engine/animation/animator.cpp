/*
 * Builds layered state machines and plays them over time. The controller describes parameters,
 * states and transitions; the animator keeps its own parameter values and, per layer, a state
 * index and the seconds spent in that state. Step advances the layers one after another, each
 * adding the events it passes to a shared list, and delivers that list after the last layer has
 * moved. ResetState copies the parameters and sizes the layers once, so a controller should have
 * both in place before SetController.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/context.h"
#include "engine/core/live_list.h"
#include "engine/runtime/time.h"

namespace Engine {

// ---- Controller building

AnimatorTransition& AnimatorTransition::When(ConditionMode mode, std::string parameter, float threshold) {
    conditions.push_back({mode, std::move(parameter), threshold});
    return *this;
}
AnimatorTransition& AnimatorTransition::WithExitTime(float normalizedTime) {
    hasExitTime = true;
    exitTime = normalizedTime;
    return *this;
}
AnimatorTransition& AnimatorTransition::StartingAt(float normalizedTime) {
    offset = normalizedTime;
    return *this;
}

AnimatorState& AnimatorState::AddEvent(float normalizedTime, std::string eventName) {
    AnimationEventKey key;
    key.normalizedTime = normalizedTime;
    key.name = std::move(eventName);
    return AddEvent(std::move(key));
}
// Re-sorts after each insertion, stably, so events at the same time keep the order they were added
// in; Collect's sort is stable too and preserves it.
AnimatorState& AnimatorState::AddEvent(AnimationEventKey key) {
    events.push_back(std::move(key));
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEventKey& a, const AnimationEventKey& b) {
                         return a.normalizedTime < b.normalizedTime;
                     });
    return *this;
}
// The destination is looked up only when the transition is taken, so it may name a state added
// later. The order of calls sets priority: of two transitions ready at the same point, the one
// added first wins.
AnimatorTransition& AnimatorState::AddTransition(std::string destination) {
    transitions.push_back(AnimatorTransition{});
    transitions.back().destination = std::move(destination);
    return transitions.back();
}

AnimatorState& AnimatorLayer::AddState(std::string stateName, float length, bool loop) {
    states.push_back(AnimatorState{});
    AnimatorState& s = states.back();
    s.name = std::move(stateName);
    s.length = length;
    s.loop = loop;
    return s;
}
AnimatorTransition& AnimatorLayer::AddAnyStateTransition(std::string destination) {
    anyStateTransitions.push_back(AnimatorTransition{});
    anyStateTransitions.back().destination = std::move(destination);
    return anyStateTransitions.back();
}
const AnimatorState* AnimatorLayer::FindState(std::string_view stateName) const {
    for (auto& s : states)
        if (s.name == stateName) return &s;
    return nullptr;
}

AnimatorController::AnimatorController(std::string name) : _name(std::move(name)) {
    AddLayer("Base Layer");
}
std::shared_ptr<AnimatorController> AnimatorController::Create(std::string name) {
    return std::make_shared<AnimatorController>(std::move(name));
}
AnimatorController& AnimatorController::AddFloat(std::string name, float value) {
    _parameters.push_back({std::move(name), AnimatorParameterType::Float, value, 0, false});
    return *this;
}
AnimatorController& AnimatorController::AddInt(std::string name, int value) {
    _parameters.push_back({std::move(name), AnimatorParameterType::Int, 0, value, false});
    return *this;
}
AnimatorController& AnimatorController::AddBool(std::string name, bool value) {
    _parameters.push_back({std::move(name), AnimatorParameterType::Bool, 0, 0, value});
    return *this;
}
AnimatorController& AnimatorController::AddTrigger(std::string name) {
    _parameters.push_back({std::move(name), AnimatorParameterType::Trigger, 0, 0, false});
    return *this;
}
AnimatorLayer& AnimatorController::AddLayer(std::string name) {
    _layers.push_back(AnimatorLayer{});
    _layers.back().name = std::move(name);
    return _layers.back();
}

// Accepts the state's name alone or "Layer.State". An info without a state has both hashes 0,
// which an empty name does not match, as it hashes to the nonzero start value.
bool AnimatorStateInfo::IsName(std::string_view stateName) const {
    return Animator::Hash(stateName) == shortNameHash || Animator::Hash(stateName) == fullPathHash;
}

// ---- Registry

namespace {
struct Animators {
    detail::LiveList<Animator> live;
};
Animators& A() {
    return Context::Get<Animators>();
}

const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}
}  // namespace

// 32-bit FNV-1a over the bytes, case-sensitive. The bytes are read as unsigned so that non-ASCII
// names hash alike whether char is signed or not. The result may be negative: an empty name gives
// -2128831035.
int Animator::Hash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::StepAll() {
    A().live.ForEach([&](Animator* a) {
        float dt = a->_updateMode == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDeltaTime()
                                                                      : Time::DeltaTime();
        // Caught per animator, so that one failing does not keep the others from being stepped.
        try {
            a->Step(dt);
        } catch (...) {
            Log::Exception(std::current_exception(), a, "animator");
        }
    });
}

// Layers already present mean SetController has run; resetting again would lose parameters set and
// states played since then.
void Animator::OnCreate() {
    if (_controller && _layers.empty()) ResetState();
}

void Animator::OnEnable() {
    A().live.Add(this);
}

// Only the stepping stops: values and layer states are kept, so enabling again resumes where the
// animator was.
void Animator::OnDisable() {
    A().live.Remove(this);
}

// Keeps the live list from holding a pointer to a destroyed animator.
Animator::~Animator() {
    OnDisable();
}

// ---- Parameters

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    _controller = std::move(controller);
    ResetState();
}

void Animator::ResetState() {
    _values.clear();
    _layers.clear();
    if (!_controller) return;
    for (auto& p : _controller->Parameters()) {
        Value v{p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
        _values.emplace_back(Hash(p.name), v);
    }
    _layers.resize(static_cast<size_t>(_controller->LayerCount()));
    for (int l = 0; l < _controller->LayerCount(); ++l) {
        const AnimatorLayer& layer = _controller->Layer(l);
        // Such a layer keeps state -1, which StepLayer skips and CurrentState reports as an empty
        // info.
        if (layer.states.empty()) continue;
        int index = layer.defaultState.empty() ? 0 : StateIndex(l, layer.defaultState);
        if (index < 0) {
            Log::Warning(Format("Animator '{0}': the default state '{1}' of layer '{2}' does not exist.",
                                Name(), layer.defaultState, layer.name),
                         this);
            index = 0;
        }
        Enter(l, index, 0);
    }
}

const Animator::Value* Animator::Find(int hash, std::string_view name, AnimatorParameterType type,
                                      const char* what) const {
    for (auto& [h, v] : _values) {
        if (h != hash) continue;
        // The leniency goes one way: SetBool and GetBool also work on a trigger, while SetTrigger
        // on a bool is refused.
        bool fits = v.type == type ||
                    (type == AnimatorParameterType::Bool && v.type == AnimatorParameterType::Trigger);
        if (!fits) {
            Log::Warning(
                Format("Animator '{0}': parameter '{1}' is a {2}, not a {3}.", Name(),
                       name.empty() ? std::to_string(hash) : std::string(name), TypeName(v.type), what),
                this);
            return nullptr;
        }
        return &v;
    }
    if (name.empty())
        Log::Warning(Format("Animator '{0}': there is no parameter with the hash {1}.", Name(), hash), this);
    else
        Log::Warning(Format("Animator '{0}': parameter '{1}' does not exist.", Name(), name), this);
    return nullptr;
}

Animator::Value* Animator::Find(int hash, std::string_view name, AnimatorParameterType type,
                                const char* what) {
    return const_cast<Value*>(static_cast<const Animator*>(this)->Find(hash, name, type, what));
}

void Animator::SetFloat(int hash, float value, std::string_view name) {
    if (Value* v = Find(hash, name, AnimatorParameterType::Float, "float")) v->f = value;
}
float Animator::GetFloat(int hash, std::string_view name) const {
    const Value* v = Find(hash, name, AnimatorParameterType::Float, "float");
    // A refused lookup reads as 0, so only the logged warning tells it from a stored 0.
    return v ? v->f : 0.0f;
}
void Animator::SetInt(int hash, int value, std::string_view name) {
    if (Value* v = Find(hash, name, AnimatorParameterType::Int, "int")) v->i = value;
}
int Animator::GetInt(int hash, std::string_view name) const {
    const Value* v = Find(hash, name, AnimatorParameterType::Int, "int");
    return v ? v->i : 0;
}
void Animator::SetBool(int hash, bool value, std::string_view name) {
    if (Value* v = Find(hash, name, AnimatorParameterType::Bool, "bool")) v->b = value;
}
bool Animator::GetBool(int hash, std::string_view name) const {
    const Value* v = Find(hash, name, AnimatorParameterType::Bool, "bool");
    return v ? v->b : false;
}
void Animator::SetTriggerValue(int hash, bool value, std::string_view name) {
    if (Value* v = Find(hash, name, AnimatorParameterType::Trigger, "trigger")) v->b = value;
}
bool Animator::HasParameter(std::string_view name) const {
    int hash = Hash(name);
    return std::any_of(_values.begin(), _values.end(), [hash](auto& p) { return p.first == hash; });
}

// ---- States

int Animator::StateIndex(int layer, const std::string& stateName) const {
    const auto& states = _controller->Layer(layer).states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// Turns the normalised start into seconds: 0.25 in a 2 s state gives 0.5. The minimum length
// matches the one in StepLayer and CurrentState, which divide by it. The fresh flag lets an event
// or exit time exactly at the start count in the next step.
void Animator::Enter(int layer, int state, float normalizedTime) {
    auto& L = _layers[static_cast<size_t>(layer)];
    const AnimatorState& s = _controller->Layer(layer).states[static_cast<size_t>(state)];
    L.state = state;
    L.time = static_cast<double>(normalizedTime) * std::max(1e-4f, s.length);
    L.fresh = true;
}

// Searches layers, then states, in order and enters the first match, testing no conditions and
// clearing no triggers. A hash of "Layer.State" picks out one layer's state where several layers
// share a state name. Playing the current state restarts it.
void Animator::Play(int hash, int layer, float normalizedTime, std::string_view name) {
    if (_controller) {
        for (int l = 0; l < _controller->LayerCount(); ++l) {
            if (layer >= 0 && l != layer) continue;
            const AnimatorLayer& al = _controller->Layer(l);
            for (size_t i = 0; i < al.states.size(); ++i) {
                const std::string& n = al.states[i].name;
                if (Hash(n) == hash || Hash(al.name + "." + n) == hash) {
                    // A NaN or infinite start would stay in the layer's time and spoil every later
                    // step.
                    Enter(l, static_cast<int>(i), std::isfinite(normalizedTime) ? normalizedTime : 0.0f);
                    return;
                }
            }
        }
    }
    Log::Warning(Format("Animator '{0}': state '{1}' could not be found.", Name(),
                        name.empty() ? std::to_string(hash) : std::string(name)),
                 this);
}

AnimatorStateInfo Animator::CurrentState(int layer) const {
    AnimatorStateInfo info;
    if (!_controller || layer < 0 || layer >= static_cast<int>(_layers.size()) || _layers[layer].state < 0)
        return info;
    const AnimatorLayer& al = _controller->Layer(layer);
    const AnimatorState& s = al.states[static_cast<size_t>(_layers[layer].state)];
    info.name = s.name;
    info.shortNameHash = Hash(s.name);
    info.fullPathHash = Hash(al.name + "." + s.name);
    info.length = s.length;
    info.loop = s.loop;
    info.speed = s.speed;
    // Not wrapped at 1: after 5 s in a looping 2 s state this is 2.5, halfway through the third
    // pass.
    info.normalizedTime = static_cast<float>(_layers[layer].time / std::max(1e-4f, s.length));
    return info;
}

int Animator::LayerCount() const {
    return _controller ? _controller->LayerCount() : 0;
}

// ---- Stepping

bool Animator::Holds(const AnimatorTransition& t) const {
    if (t.conditions.empty()) return t.hasExitTime;
    // All conditions must hold; alternatives need separate transitions. A missing parameter fails
    // the transition silently, even for IfNot.
    for (auto& c : t.conditions) {
        int hash = Hash(c.parameter);
        const Value* v = nullptr;
        for (auto& [h, value] : _values)
            if (h == hash) v = &value;
        if (!v) return false;
        // If and IfNot read only the flag, the other modes only the number. A bool or trigger has
        // the number 0 and a float or int the flag false, so the mode has to suit the parameter's
        // type.
        float number = v->type == AnimatorParameterType::Float ? v->f : static_cast<float>(v->i);
        bool flag = v->b;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = flag;
                break;
            case ConditionMode::IfNot:
                ok = !flag;
                break;
            case ConditionMode::Greater:
                ok = number > c.threshold;
                break;
            case ConditionMode::Less:
                ok = number < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = number == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = number != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears the triggers the transition tests; bools keep their value. Called only once the
// destination is known to exist, so a trigger is not spent on a transition that fails.
void Animator::Consume(const AnimatorTransition& t) {
    for (auto& c : t.conditions) {
        int hash = Hash(c.parameter);
        for (auto& [h, v] : _values)
            if (h == hash && v.type == AnimatorParameterType::Trigger) v.b = false;
    }
}

// Gathers the events in the range after fromN up to and including toN. Leaving the start out keeps
// an event from firing twice: one at 0.5 belongs to the step from 0.2 to 0.5, not to the next from
// 0.5 to 0.8. With includeStart, used for a state just entered, an event exactly at the start
// fires too.
void Animator::Collect(int layer, const AnimatorState& s, double fromN, double toN, bool includeStart,
                       std::vector<AnimationEvent>& out) const {
    if (s.events.empty() || toN < fromN) return;
    const int stateHash = Hash(_controller->Layer(layer).name + "." + s.name);
    struct At {
        double t;
        double loop;
        const AnimationEventKey* key;
    };
    std::vector<At> hits;
    auto inRange = [&](double t) { return (includeStart ? t >= fromN : t > fromN) && t <= toN; };
    // For loops, the scan begins one loop before the start's own: when starting at 2 with the
    // start included, an event at 1 lies on 2 through loop 1.
    for (auto& e : s.events) {
        if (!s.loop) {
            if (inRange(e.normalizedTime)) hits.push_back({e.normalizedTime, 0, &e});
            continue;
        }
        // Loop k plays normalised times k .. k + 1; an event at 1 closes its loop before the next
        // loop's event at 0.
        for (double k = std::max(0.0, std::floor(fromN) - 1); k <= std::floor(toN); k += 1.0)
            if (inRange(k + e.normalizedTime)) hits.push_back({k + e.normalizedTime, k, &e});
    }
    // Hits were gathered event by event, so loops must be merged by time. From 1.9 to 2.1, an
    // event at 1 (loop 1) and one at 0 (loop 2) both fall on 2; the lower loop goes first.
    std::stable_sort(hits.begin(), hits.end(), [](const At& a, const At& b) {
        if (a.t != b.t) return a.t < b.t;
        return a.loop < b.loop;
    });
    for (auto& h : hits) {
        AnimationEvent ev;
        ev.name = h.key->name;
        ev.floatParameter = h.key->floatParameter;
        ev.intParameter = h.key->intParameter;
        ev.stringParameter = h.key->stringParameter;
        ev.time = h.key->normalizedTime;
        ev.stateHash = stateHash;
        out.push_back(std::move(ev));
    }
}

// Works in two passes: transitions on conditions alone, then playing through the time with its
// exit times. A state entered in the second pass has its condition-only transitions tested at the
// next step.
void Animator::StepLayer(int layer, double seconds, std::vector<AnimationEvent>& out) {
    auto& L = _layers[static_cast<size_t>(layer)];
    if (L.state < 0) return;
    const AnimatorLayer& al = _controller->Layer(layer);
    // The order is the priority. Any-state transitions to the current state are left out, or one
    // whose condition stays true would restart its destination again and again.
    auto candidates = [&](const AnimatorState& s) {
        std::vector<const AnimatorTransition*> list;
        for (auto& t : al.anyStateTransitions)
            if (t.destination != s.name) list.push_back(&t);
        for (auto& t : s.transitions) list.push_back(&t);
        return list;
    };
    // Returns false, with state and triggers unchanged, when the destination does not exist.
    auto take = [&](const AnimatorTransition& t) {
        int next = StateIndex(layer, t.destination);
        if (next < 0) {
            Log::Warning(
                Format("Animator '{0}': the transition to '{1}' leads to no state.", Name(), t.destination),
                this);
            return false;
        }
        Consume(t);
        Enter(layer, next, t.offset);
        return true;
    };

    // Transitions on conditions alone go first, before any time passes.
    for (int guard = 0; guard < 8; ++guard) {
        // Fetched anew each pass, since take changes the state. The limit of eight ends cycles
        // such as two states whose conditions both stay true. States passed through here fire no
        // events, as nothing is collected in this pass.
        const AnimatorState& s = al.states[static_cast<size_t>(L.state)];
        bool taken = false;
        for (auto* t : candidates(s))
            if (!t->hasExitTime && !t->conditions.empty() && Holds(*t)) {
                taken = take(*t);
                break;
            }
        if (!taken) break;
    }

    double remaining = seconds;
    for (int guard = 0; guard < 8; ++guard) {
        // Each pass plays one state up to its exit or the end of the step. After eight exits in
        // one step the loop ends and the time left is dropped.
        const AnimatorState& s = al.states[static_cast<size_t>(L.state)];
        const double length = std::max(1e-4f, s.length);
        // A negative speed counts as 0, so states do not play backwards.
        const double rate = std::max(0.0f, s.speed);
        const double a = L.time / length;
        // The step's range in normalised time: 1.5 s into a 2 s state at speed 1, a step of 1 s
        // runs from 0.75 to 1.25.
        const double b = (L.time + remaining * rate) / length;
        // The first exit time passed in this step whose conditions hold.
        double best = std::numeric_limits<double>::infinity();
        const AnimatorTransition* chosen = nullptr;
        for (auto* t : candidates(s)) {
            if (!t->hasExitTime || !Holds(*t)) continue;
            double c;
            if (s.loop && t->exitTime < 1.0f) {
                // The first exit point at or after a: for a = 1.5 and exit time 0.25, ceil(1.25) +
                // 0.25 = 2.25. A point exactly at a belonged to the previous step unless the state
                // is fresh, hence the move to the next loop.
                c = std::ceil(a - t->exitTime) + t->exitTime;
                if (!L.fresh && c <= a) c += 1.0;
                if (c < 0) c = t->exitTime;
            } else {
                // Once past its exit time, a transition may go whenever its conditions hold.
                c = std::max<double>(a, t->exitTime);
            }
            // The strict comparison keeps the earlier candidate on a tie.
            if (c <= b && c < best) {
                best = c;
                chosen = t;
            }
        }
        double from = a;
        if (chosen) {
            // The state being left still fires its events up to and including the exit point.
            Collect(layer, s, a, best, L.fresh, out);
            // Converts the part played back to seconds: from 0.75 to an exit at 0.9 in a 2 s state
            // at speed 1 uses 0.3 s, and the destination plays the rest.
            double used = rate > 0 ? (best - a) * length / rate : 0.0;
            remaining = std::max(0.0, remaining - used);
            // Must come before take, whose Enter sets the flag again for the new state. If take
            // fails, the old state plays on from the exit point, and events there are not
            // collected twice.
            L.fresh = false;
            if (take(*chosen)) continue;
            from = best;
        }
        Collect(layer, s, from, b, L.fresh, out);
        L.time = b * length;
        L.fresh = false;
        break;
    }
}

void Animator::Step(float deltaTime) {
    if (!_controller) return;
    std::vector<AnimationEvent> events;
    const double seconds = static_cast<double>(deltaTime) * std::max(0.0f, _speed);
    for (int l = 0; l < static_cast<int>(_layers.size()); ++l) StepLayer(l, seconds, events);
    if (events.empty()) return;
    // Handlers may destroy the animator or its object, so both are checked before each event, and
    // the receiver is looked up anew. The events are in a local list: a handler calling Play or
    // SetController does not cancel the rest.
    Ref<Animator> self(this);
    Ref<GameObject> owner(GetGameObject());
    for (auto& e : events) {
        if (!self || !owner) return;
        auto* receiver = owner->GetComponent<EventReceiver>();
        // Deliver returns false only when it called no handler, so this animator still exists for
        // the warning.
        if (!receiver || !receiver->Deliver(e))
            Log::Warning(Format("Animator '{0}': no handler for the animation event '{1}'.", Name(), e.name),
                         this);
    }
}

}  // namespace Engine
