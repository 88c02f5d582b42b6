// Every engine system that takes a step in the frame, in frame order. This list is the only place
// that says when a system runs: the phases go in the order of FrameHook, and within a phase the
// steps go by their order (the game's FrameLoop::AddHook hooks share the numbers; at equal numbers
// the engine's step comes first). The objects' own callbacks, the routines and the deferred
// destruction are the frame loop's fixed skeleton (engine/runtime/frame_loop.cpp).
#include "engine/animation/animator.h"
#include "engine/animation/skeleton_animation.h"
#include "engine/animation/timeline.h"
#include "engine/input/input.h"
#include "engine/picking/pointer_messages.h"
#include "engine/physics/physics.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/canvas.h"
#include "engine/render/graphics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/runtime/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween_core.h"

namespace Engine::detail {

const std::vector<EngineStep>& EngineSteps() {
    static const std::vector<EngineStep> steps{
        // 2. Input: the pointer, keys and focus, then the web transfers' answers (so that routines
        // resumed later in the frame see them).
        {FrameHook::Input, 0, "input", [] { Input::Sample(); }},
        {FrameHook::Input, 1000, "web requests", [] { HttpClient::Pump(); }},
        // 3. Each fixed step, after the physics-step callbacks: the simulation, then its messages.
        {FrameHook::PhysicsSimulation, 0, "physics simulation", &StepPhysicsOfFrame},
        {FrameHook::PhysicsMessages, 0, "physics messages", &DispatchPhysicsMessagesOfFrame},
        // 4. The pointer: on canvases first, then on colliders.
        {FrameHook::PointerMessages, -100, "canvas pointer", [] { CanvasInput::Process(); }},
        {FrameHook::PointerMessages, 0, "pointer messages", [] { PointerMessages::Run(); }},
        // 8. Tweens, then what follows the values they set: timelines, skeleton tracks, animators,
        // and particles (after the animators, so that an animation event that plays a system is seen).
        {FrameHook::Animation, 0, "tweens", &StepTweens},
        {FrameHook::Animation, 90, "timelines", [] { TimelinePlayer::StepAll(); }},
        {FrameHook::Animation, 95, "skeleton tracks", [] { SkeletonAnimation::StepAll(); }},
        {FrameHook::Animation, 100, "animators", [] { Animator::StepAll(); }},
        {FrameHook::Animation, 200, "particles", [] { ParticleSystem::StepAll(); }},
        // 10. Trails before the cameras, the cameras lowest depth first, then the overlay canvases
        // and the end of the backend's frame.
        {FrameHook::BeforeRender, 100, "trails", [] { TrailRenderer::StepAll(); }},
        {FrameHook::Render, 0, "cameras", [] { Graphics::DrawCameras(); }},
        {FrameHook::Render, 1000, "overlays", [] { Graphics::FinishFrame(); }},
        // 12. After the deferred destruction: scene loads and unloads, then the preferences written.
        {FrameHook::SceneLoads, 0, "scene loads", [] { SceneManager::Advance(); }},
        {FrameHook::SceneLoads, 1000, "preferences", [] { PlayerPrefs::Save(); }},
    };
    return steps;
}

}  // namespace Engine::detail
