/*
 * Gives customers their looks, their animator states and the hook that fills their pool.
 * BuildCustomerFigure joins the first two: the look shapes the body, and the animator's current
 * state tells FigureMotion which pose to take. State names are matched as strings there, so
 * renaming one here drops the figure to the idle pose.
 */
#include "minigames/common/customers.h"

#include <array>
#include <string>

#include "engine/animation/animator.h"
#include "engine/runtime/startup.h"
#include "minigames/common/scene_parts.h"

namespace Tablewise::Minigames {

const FigureLook& CustomerLook(CustomerType type) {
    static const std::array<FigureLook, 4> looks{{
        {{0.96f, 0.78f, 0.64f, 1},
         {0.30f, 0.60f, 0.90f, 1},
         {0.25f, 0.27f, 0.40f, 1},
         {0.35f, 0.22f, 0.12f, 1},
         0,
         1.0f},
        {{0.85f, 0.62f, 0.45f, 1},
         {0.95f, 0.45f, 0.55f, 1},
         {0.30f, 0.25f, 0.35f, 1},
         {0.15f, 0.1f, 0.08f, 1},
         1,
         0.95f},
        {{0.65f, 0.45f, 0.32f, 1},
         {0.35f, 0.72f, 0.45f, 1},
         {0.40f, 0.30f, 0.20f, 1},
         {0.90f, 0.75f, 0.30f, 1},
         2,
         1.03f},
        {{0.98f, 0.84f, 0.72f, 1},
         {0.98f, 0.75f, 0.20f, 1},
         {0.20f, 0.35f, 0.55f, 1},
         {0.80f, 0.25f, 0.20f, 1},
         3,
         0.98f},
    }};
    auto index = static_cast<std::size_t>(type);
    // CustomerCheckout is 4, past the last look, so it gets look 0; a negative value turns into a
    // huge index and does too.
    return looks[index < looks.size() ? index : 0];
}

std::shared_ptr<Engine::AnimatorController> CustomerAnimator() {
    auto controller = Engine::AnimatorController::Create("Customer");
    controller->AddBool("UnHappy").AddTrigger("Happy").AddTrigger("Step").AddFloat("Spped");
    auto& layer = controller->Layer(0);
    layer.AddState("Idle", 2.0f, true);
    layer.AddState("Step", 1.09f, false).AddTransition("Idle").WithExitTime(1.0f);
    layer.AddState("Walk", 0.6f, true);
    // Has no transition of its own: only the any-state ones below lead out of it.
    layer.AddState("Happy", 0.8f, true);
    layer.AddState("Sad", 1.5f, true).AddTransition("Idle").When(Engine::ConditionMode::IfNot, "UnHappy");
    layer.defaultState = "Idle";
    for (auto& state : layer.states) {
        if (state.name == "Idle") {
            state.AddTransition("Sad").When(Engine::ConditionMode::If, "UnHappy");
            // Both comparisons are strict, so at exactly 0.5 the current state holds: 0.6 starts
            // the walk, 0.4 ends it.
            state.AddTransition("Walk").When(Engine::ConditionMode::Greater, "Spped", 0.5f);
        }
        if (state.name == "Walk")
            state.AddTransition("Idle").When(Engine::ConditionMode::Less, "Spped", 0.5f);
    }
    layer.AddAnyStateTransition("Step").When(Engine::ConditionMode::If, "Step");
    layer.AddAnyStateTransition("Happy").When(Engine::ConditionMode::If, "Happy");
    return controller;
}

CustomerFigure BuildCustomerFigure(Engine::Transform* parent, CustomerType type) {
    CustomerFigure figure;
    // Numbered from 1: value 0 gives "Customer1", and CustomerCheckout gives "Customer5".
    figure.root = Node("Customer" + std::to_string(static_cast<int>(type) + 1), parent);
    FigureMotion* motion = BuildFigure(figure.root, CustomerLook(type));
    figure.animator = figure.root->AddComponent<Engine::Animator>();
    figure.animator->SetController(CustomerAnimator());
    // BuildFigure leaves this unset, and FigureMotion poses nothing without it.
    motion->_animator = figure.animator;
    // Hangs from the root, not the scaled pose, so it stays at 1.86 whatever the look's height and
    // doesn't bob with the body.
    figure.bubbleAnchor =
        Node("BubbleAnchor", figure.root->GetTransform(), {0, 1.86f, -0.22f})->GetTransform();
    return figure;
}

void RegisterCustomersPool() {
    // A second registration (another serving mode) runs a hook that finds the pool made.
    Engine::Startup::Register(Engine::StartupPhase::AfterFirstScene, 300, "Customers pool",
                              [] { Vorlane::ObjectPool::Customers::Instance()->InitPool(); });
}

}  // namespace Tablewise::Minigames
