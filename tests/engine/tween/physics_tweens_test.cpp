// Rigid-body tweens move kinematic bodies through the physics steps.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/tween/physics_tweens.h"
#include "tween_test_util.h"

using namespace Engine;

namespace {

// Runs rigid-body tweens in a test world and reads the resulting pose back from the transform or
// the body. Each test creates the world first, then its kinematic boxes and tweens, and then lets
// time pass. Together they cover movement, a local rotation and a body destroyed in mid-tween.
Rigidbody* KinematicBox(Vector3 at) {
    auto* go = GameObject::Create("box");
    go->GetTransform()->SetPosition(at);
    go->AddComponent<BoxCollider>();
    auto* body = go->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    return body;
}

TEST(PhysicsTweens, AKinematicBodyTravelsInThePhysicsSteps) {
    Testing::TestWorld world;
    Rigidbody* body = KinematicBox(Vector3(0, 0, 0));
    Rigidbody* lift = KinematicBox(Vector3(5, 0, 0));
    Tweens::Move(body, Vector3(2, 0, 0), 0.5f).SetEase(Ease::Linear);
    Tweens::MoveY(lift, 1.0f, 0.5f).SetEase(Ease::Linear);
    world.RunSeconds(0.25);
    float x = body->GetTransform()->Position().x;
    EXPECT_GT(x, 0.9f);  // at most a frame behind the tween
    // The linear tween is at 2 * 0.25 / 0.5 = 1 by now; the body may trail it but not lead it.
    EXPECT_LT(x, 1.0f + 1e-4f);
    world.RunSeconds(0.35);
    EXPECT_NEAR(body->GetTransform()->Position().x, 2.0f, 1e-4);
    EXPECT_EQ(lift->GetTransform()->Position(), Vector3(5, 1, 0));
}

TEST(PhysicsTweens, RotationsAndTheBodysLifetime) {
    Testing::TestWorld world;
    Rigidbody* body = KinematicBox(Vector3(0, 0, 0));
    body->SetRotation(Quat::Euler(90, 0, 0));
    // AddLocal turns about the body's own axes, so the expected rotation is the start multiplied
    // by the added turn on its right.
    Tweens::Rotate(body, Vector3(0, 0, 45), 0.5f, RotateMode::AddLocal);
    world.RunSeconds(0.6);
    EXPECT_LT(Quat::Angle(body->Rotation(), Quat::Euler(90, 0, 0) * Quat::Euler(0, 0, 45)), 0.05f);
    Tween t = Tweens::Rotate(body, Vector3(0, 180, 0), 1.0f);
    bool called = false;
    t.OnComplete([&] { called = true; }).OnKill([&] { called = true; });
    world.RunSeconds(0.2);
    DestroyImmediate(body->GetGameObject());
    world.RunSeconds(1.0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(called);
}

}  // namespace
