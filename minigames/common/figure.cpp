/*
 * Builds a jointed figure out of simple shapes and poses it in code every frame. BuildFigure makes
 * the node tree and hands its joints to a FigureMotion on the root; the caller must then give that
 * an animator. OnUpdate takes only the state's name and normalised time from the animator and
 * works out the joint angles itself.
 */
#include "minigames/common/figure.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shapes.h"
#include "engine/runtime/time.h"
#include "minigames/common/scene_parts.h"

namespace Tablewise::Minigames {

using Engine::Vector3;
namespace Shapes = Engine::Shapes;

void FigureMotion::OnUpdate() {
    if (!_animator || !_body) return;
    Engine::AnimatorStateInfo state = _animator->CurrentState();
    float dt = static_cast<float>(Engine::Time::DeltaTime());
    // Runs on through every state, so a walk starts wherever the phase happens to be.
    _phase += dt;
    constexpr float Tau = 6.2831853f;
    float bob = 0, swing = 0, lean = 0, arms = 0, nod = 0;
    if (state.IsName("Step") || state.IsName("Walk")) {
        float s = std::sin(_phase * Tau * 1.8f);
        // The absolute value gives two bobs per stride: 1.8 strides a second make 3.6 bobs.
        bob = std::abs(s) * 0.035f;
        swing = s * 25.0f;
    } else if (state.IsName("Happy")) {
        // Keeps the fraction of the loop: 2.25 becomes 0.25, giving a hop of about 0.085 and arms
        // at about 106°. Both are zero at either end, so loops join smoothly.
        float t = std::fmod(state.normalizedTime, 1.0f);
        bob = std::sin(t * 3.14159f) * 0.12f;
        arms = 150.0f * std::sin(t * 3.14159f);
    } else if (state.IsName("Sad")) {
        // The head is a child of the body, so the lean adds to this: 18° in all.
        nod = 14.0f;
        lean = 4.0f;
        arms = -6.0f;
    } else {
        bob = std::sin(_phase * Tau * 0.5f) * 0.006f;
    }
    // Poses are written whole, not added up, so whatever a state leaves at 0 returns to rest. A
    // change of state snaps, with no blend.
    _body->SetLocalPosition({0, bob, 0});
    _body->SetLocalEulerAngles({lean, 0, 0});
    if (_head) _head->SetLocalEulerAngles({nod, 0, 0});
    if (_legLeft) _legLeft->SetLocalEulerAngles({swing, 0, 0});
    if (_legRight) _legRight->SetLocalEulerAngles({-swing, 0, 0});
    // Each arm swings against the leg on its side. The mirrored z angles lift both arms outwards;
    // the sad pose's -6° tucks them in.
    if (_armLeft) _armLeft->SetLocalEulerAngles({-swing, 0, -arms});
    if (_armRight) _armRight->SetLocalEulerAngles({swing, 0, arms});
}

FigureMotion* BuildFigure(Engine::GameObject* root, const FigureLook& look) {
    Engine::Transform* t = root->GetTransform();
    Engine::GameObject* pose = Node("Pose", t);
    pose->GetTransform()->SetLocalScale(Vector3(look.height));
    Engine::Transform* p = pose->GetTransform();
    Engine::GameObject* body = Node("Body", p);
    Engine::Transform* b = body->GetTransform();

    // The joint sits at the limb's top and the mesh hangs half a length below it, so turning the
    // joint swings the limb from hip or shoulder.
    auto limb = [&](const char* name, Engine::Transform* parent, Vector3 hip, float length, float radius,
                    Engine::Color color) {
        Engine::GameObject* joint = Node(name, parent, hip);
        MeshPart("Part", joint->GetTransform(), Shapes::Capsule(radius, length, 12, 4, color),
                 {0, -length * 0.5f, 0});
        return joint->GetTransform();
    };
    // Legs hang from the pose, not the body, so bobbing and leaning leave them in place.
    Engine::Transform* legL = limb("LegLeft", p, {-0.08f, 0.74f, 0}, 0.74f, 0.065f, look.trousers);
    Engine::Transform* legR = limb("LegRight", p, {0.08f, 0.74f, 0}, 0.74f, 0.065f, look.trousers);
    MeshPart("Torso", b, Shapes::Capsule(0.17f, 0.62f, 16, 5, look.shirt), {0, 1.02f, 0});
    Engine::Transform* armL = limb("ArmLeft", b, {-0.22f, 1.24f, 0}, 0.5f, 0.05f, look.shirt);
    Engine::Transform* armR = limb("ArmRight", b, {0.22f, 1.24f, 0}, 0.5f, 0.05f, look.shirt);
    MeshPart("Hand", armL, Shapes::Sphere(0.055f, 10, 6, look.skin), {0, -0.5f, 0});
    MeshPart("Hand", armR, Shapes::Sphere(0.055f, 10, 6, look.skin), {0, -0.5f, 0});

    Engine::GameObject* head = Node("Head", b, {0, 1.42f, 0});
    Engine::Transform* h = head->GetTransform();
    MeshPart("Face", h, Shapes::Sphere(0.14f, 18, 10, look.skin), {0, 0.1f, 0});
    Engine::Color dark{0.12f, 0.1f, 0.1f, 1};
    // The face looks along -z; eyes, mouth and cap peak all sit on that side.
    MeshPart("EyeLeft", h, Shapes::Sphere(0.018f, 8, 4, dark), {-0.05f, 0.13f, -0.128f});
    MeshPart("EyeRight", h, Shapes::Sphere(0.018f, 8, 4, dark), {0.05f, 0.13f, -0.128f});
    MeshPart("Mouth", h, Shapes::Box({0.06f, 0.012f, 0.01f}, {0.75f, 0.25f, 0.25f, 1}), {0, 0.05f, -0.135f});
    // Hats and caps take the hair colour too. Style 0 and unknown styles get plain hair, set back
    // to leave the face clear.
    switch (look.hairStyle) {
        case 1:
            MeshPart("Hair", h, Shapes::Sphere(0.148f, 18, 10, look.hair), {0, 0.13f, 0.02f});
            MeshPart("Bun", h, Shapes::Sphere(0.07f, 12, 6, look.hair), {0, 0.27f, 0.05f});
            break;
        case 2:
            MeshPart("Brim", h, Shapes::Cylinder(0.22f, 0.02f, 24, look.hair), {0, 0.2f, 0});
            MeshPart("Hat", h, Shapes::Cylinder(0.13f, 0.16f, 20, look.hair), {0, 0.28f, 0});
            break;
        case 3:
            MeshPart("Cap", h, Shapes::Sphere(0.15f, 18, 10, look.hair), {0, 0.15f, 0.01f});
            MeshPart("Peak", h, Shapes::Box({0.2f, 0.015f, 0.12f}, look.hair), {0, 0.19f, -0.15f});
            break;
        default:
            MeshPart("Hair", h, Shapes::Sphere(0.15f, 18, 10, look.hair), {0, 0.16f, 0.025f});
            break;
    }
    auto* motion = root->AddComponent<FigureMotion>();
    motion->_body = b;
    motion->_head = h;
    motion->_legLeft = legL;
    motion->_legRight = legR;
    motion->_armLeft = armL;
    motion->_armRight = armR;
    return motion;
}

}  // namespace Tablewise::Minigames
