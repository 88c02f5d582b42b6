#pragma once
// Animators: a controller built by code (parameters, layers of states, transitions on conditions with
// or without exit time) and its run-time state per object. States have a length, a loop flag, a speed
// and events at normalised times; an event is delivered to the handlers the object's components
// registered under its name (EventReceiver). Transitions are immediate.
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/event_receiver.h"
#include "engine/core/game_object.h"

namespace Engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;
    // With an exit time the transition is taken when the state's normalised time passes it (every
    // loop for an exit time below 1 in a looping state) and the conditions hold; without one, as
    // soon as the conditions hold (a transition with neither is never taken).
    bool hasExitTime = false;
    float exitTime = 1.0f;
    // Normalised time the destination starts at.
    float offset = 0;

    AnimatorTransition& When(ConditionMode mode, std::string parameter, float threshold = 0);
    AnimatorTransition& WithExitTime(float normalizedTime);
    AnimatorTransition& StartingAt(float normalizedTime);
};

struct AnimationEventKey {
    float normalizedTime = 0;
    std::string name;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
};

struct AnimatorState {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    float speed = 1.0f;
    std::vector<AnimationEventKey> events;
    // Kept in a deque so that references handed out by AddTransition stay valid.
    std::deque<AnimatorTransition> transitions;

    AnimatorState& AddEvent(float normalizedTime, std::string name);
    AnimatorState& AddEvent(AnimationEventKey key);
    AnimatorTransition& AddTransition(std::string destination);
};

struct AnimatorLayer {
    std::string name;
    // The state entered at start; the first state when empty.
    std::string defaultState;
    std::deque<AnimatorState> states;
    // Checked before the current state's own transitions, from every state but their destination.
    std::deque<AnimatorTransition> anyStateTransitions;

    AnimatorState& AddState(std::string name, float length = 1.0f, bool loop = false);
    AnimatorTransition& AddAnyStateTransition(std::string destination);
    const AnimatorState* FindState(std::string_view name) const;
};

class AnimatorController {
public:
    // One layer, "Base Layer", to begin with.
    explicit AnimatorController(std::string name = "Controller");
    static std::shared_ptr<AnimatorController> Create(std::string name = "Controller");

    const std::string& Name() const { return _name; }
    AnimatorController& AddFloat(std::string name, float value = 0);
    AnimatorController& AddInt(std::string name, int value = 0);
    AnimatorController& AddBool(std::string name, bool value = false);
    AnimatorController& AddTrigger(std::string name);
    const std::vector<AnimatorParameter>& Parameters() const { return _parameters; }

    AnimatorLayer& Layer(int index) { return _layers[static_cast<size_t>(index)]; }
    const AnimatorLayer& Layer(int index) const { return _layers[static_cast<size_t>(index)]; }
    AnimatorLayer& AddLayer(std::string name);
    int LayerCount() const { return static_cast<int>(_layers.size()); }

private:
    std::string _name;
    std::vector<AnimatorParameter> _parameters;
    std::deque<AnimatorLayer> _layers;
};

// What a layer is playing.
struct AnimatorStateInfo {
    std::string name;
    // Hash of "Layer.State", and of the state's name alone.
    int fullPathHash = 0;
    int shortNameHash = 0;
    // Seconds played over the length: 0 at the start, 1 at the end of the first pass, rising on
    // (over the loops of a looping state, or past the end of one that does not loop).
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    float speed = 1;
    bool IsName(std::string_view stateName) const;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
public:
    // The hash the animator matches names and parameters by.
    static int Hash(std::string_view name);

    const std::shared_ptr<AnimatorController>& Controller() const { return _controller; }
    // Parameters back to their defaults, every layer in its default state.
    void SetController(std::shared_ptr<AnimatorController> controller);

    // Unknown names, and a parameter of another type, are logged and change nothing.
    void SetFloat(std::string_view name, float value) { SetFloat(Hash(name), value, name); }
    void SetFloat(int hash, float value) { SetFloat(hash, value, {}); }
    float GetFloat(std::string_view name) const { return GetFloat(Hash(name), name); }
    float GetFloat(int hash) const { return GetFloat(hash, {}); }
    void SetInt(std::string_view name, int value) { SetInt(Hash(name), value, name); }
    void SetInt(int hash, int value) { SetInt(hash, value, {}); }
    int GetInt(std::string_view name) const { return GetInt(Hash(name), name); }
    int GetInt(int hash) const { return GetInt(hash, {}); }
    void SetBool(std::string_view name, bool value) { SetBool(Hash(name), value, name); }
    void SetBool(int hash, bool value) { SetBool(hash, value, {}); }
    bool GetBool(std::string_view name) const { return GetBool(Hash(name), name); }
    bool GetBool(int hash) const { return GetBool(hash, {}); }
    // A trigger stays set until a transition that tests it is taken, or it is reset.
    void SetTrigger(std::string_view name) { SetTriggerValue(Hash(name), true, name); }
    void SetTrigger(int hash) { SetTriggerValue(hash, true, {}); }
    void ResetTrigger(std::string_view name) { SetTriggerValue(Hash(name), false, name); }
    void ResetTrigger(int hash) { SetTriggerValue(hash, false, {}); }
    bool HasParameter(std::string_view name) const;

    // Plays the state at once from the normalised time (events from that time on fire at the next
    // step). Layer -1: the first layer that has the state. An unknown state is logged.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0) {
        Play(Hash(state), layer, normalizedTime, state);
    }
    void Play(int stateHash, int layer = -1, float normalizedTime = 0) {
        Play(stateHash, layer, normalizedTime, {});
    }
    AnimatorStateInfo CurrentState(int layer = 0) const;
    int LayerCount() const;

    // Multiplies every state's speed; 0 holds the animator (it then moves only through Play).
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    AnimatorUpdateMode UpdateMode() const { return _updateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { _updateMode = mode; }

    // Advances by `deltaTime` seconds (before speed) and delivers the events passed. Enabled
    // animators are stepped once per frame in phase 8, after the tweens.
    void Step(float deltaTime);
    static void StepAll();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Animator() override;

private:
    struct Value {
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerState {
        int state = -1;
        double time = 0;  // seconds into the state
        bool fresh = true;
    };
    Value* Find(int hash, std::string_view name, AnimatorParameterType type, const char* what);
    const Value* Find(int hash, std::string_view name, AnimatorParameterType type, const char* what) const;
    void SetFloat(int hash, float value, std::string_view name);
    float GetFloat(int hash, std::string_view name) const;
    void SetInt(int hash, int value, std::string_view name);
    int GetInt(int hash, std::string_view name) const;
    void SetBool(int hash, bool value, std::string_view name);
    bool GetBool(int hash, std::string_view name) const;
    void SetTriggerValue(int hash, bool value, std::string_view name);
    void Play(int hash, int layer, float normalizedTime, std::string_view name);

    bool Holds(const AnimatorTransition& t) const;
    void Consume(const AnimatorTransition& t);
    void Enter(int layer, int state, float normalizedTime);
    int StateIndex(int layer, const std::string& name) const;
    void StepLayer(int layer, double seconds, std::vector<AnimationEvent>& out);
    void Collect(int layer, const AnimatorState& s, double fromN, double toN, bool includeStart,
                 std::vector<AnimationEvent>& out) const;
    void ResetState();

    std::shared_ptr<AnimatorController> _controller;
    std::vector<std::pair<int, Value>> _values;
    std::vector<LayerState> _layers;
    float _speed = 1.0f;
    AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
};

}  // namespace Engine
