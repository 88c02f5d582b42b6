// The tween kinds: transforms, rotations, punch, shake, jump, paths and values.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/tween/value_plugins.h"
#include "tween_test_util.h"

using namespace Engine;

namespace {

// Checks the values that the different tween kinds write, mostly to a Transform, at moments where
// the right answer can be worked out by hand. A test creates an object or local variables, starts
// a tween, runs the world for part of its duration and compares, then often runs it to the end.
// Linear easing is used wherever a halfway value matters, so that the share of time equals the
// share of the motion. Vectors are compared per component within a tolerance, rotations by the
// angle between them.
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

float AngleBetween(Quaternion a, Quaternion b) { return Quat::Angle(a, b); }

// The parent sits at x = 10 without rotation or scale, so world (12, 2, 0) is local (2, 2, 0). The
// second tween works in local space: local (0, 0, 1) is world (10, 0, 1).
TEST(TweenKinds, WorldAndLocalMoves) {
    Testing::TestWorld world;
    auto* parent = GameObject::Create("parent");
    parent->GetTransform()->SetPosition(Vector3(10, 0, 0));
    auto* child = GameObject::Create("child", parent->GetTransform());
    Transform* t = child->GetTransform();
    Tweens::Move(t, Vector3(12, 2, 0), 0.5f);
    world.RunSeconds(0.5);
    ExpectNear(t->Position(), Vector3(12, 2, 0));
    ExpectNear(t->LocalPosition(), Vector3(2, 2, 0));
    Tweens::LocalMove(t, Vector3(0, 0, 1), 0.5f);
    world.RunSeconds(0.5);
    ExpectNear(t->Position(), Vector3(10, 0, 1));
}

TEST(TweenKinds, OneAxisLeavesTheOthersToOtherCode) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("o");
    Transform* t = go->GetTransform();
    Tweens::LocalMoveX(t, 4.0f, 0.5f).SetEase(Ease::Linear);
    Tweens::ScaleY(t, 3.0f, 0.5f).SetEase(Ease::Linear);
    world.RunSeconds(0.25);
    // Other code writes y and z in mid-tween and keeps the current x. A tween that wrote the whole
    // vector would undo the 7 and 8 by the end.
    t->SetLocalPosition(Vector3(t->LocalPosition().x, 7, 8));
    world.RunSeconds(0.25);
    ExpectNear(t->LocalPosition(), Vector3(4, 7, 8));
    ExpectNear(t->LocalScale(), Vector3(1, 3, 1));
    Tweens::Scale(t, 0.5f, 0.5f);
    world.RunSeconds(0.5);
    ExpectNear(t->LocalScale(), Vector3(0.5f));
}

TEST(TweenKinds, RotationModes) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("r");
    Transform* t = go->GetTransform();
    // The short way from 350° to 10° passes 0°.
    t->SetLocalEulerAngles(Vector3(0, 350, 0));
    Tweens::LocalRotate(t, Vector3(0, 10, 0), 0.5f).SetEase(Ease::Linear);
    world.RunSeconds(0.25);
    EXPECT_LT(AngleBetween(t->LocalRotation(), Quat::Euler(0, 0, 0)), 0.01f);
    world.RunSeconds(0.25);
    EXPECT_LT(AngleBetween(t->LocalRotation(), Quat::Euler(0, 10, 0)), 0.01f);
    // Beyond 360: a whole turn, half way at 180°.
    t->SetLocalRotation(Quat::Identity());
    // The end is the same rotation as the start, so only the halfway check at 180° shows that the
    // turn was made.
    Tweens::LocalRotate(t, Vector3(0, 0, 360), 0.5f, RotateMode::Beyond360).SetEase(Ease::Linear);
    world.RunSeconds(0.25);
    EXPECT_LT(AngleBetween(t->LocalRotation(), Quat::Euler(0, 0, 180)), 0.01f);
    world.RunSeconds(0.25);
    EXPECT_LT(AngleBetween(t->LocalRotation(), Quat::Identity()), 0.01f);
    // Added about the object's own axes, on top of what it already has.
    t->SetLocalRotation(Quat::Euler(90, 0, 0));
    // The two added modes differ in the order of the product: AddLocal puts the 45° turn on the
    // right of the starting rotation, AddWorld on the left. The start at 90° about x makes the two
    // results differ.
    Tweens::Rotate(t, Vector3(0, 0, 45), 0.5f, RotateMode::AddLocal);
    world.RunSeconds(0.5);
    EXPECT_LT(AngleBetween(t->LocalRotation(), Quat::Euler(90, 0, 0) * Quat::Euler(0, 0, 45)), 0.01f);
    t->SetLocalRotation(Quat::Euler(90, 0, 0));
    Tweens::Rotate(t, Vector3(0, 0, 45), 0.5f, RotateMode::AddWorld);
    world.RunSeconds(0.5);
    EXPECT_LT(AngleBetween(t->LocalRotation(), Quat::Euler(0, 0, 45) * Quat::Euler(90, 0, 0)), 0.01f);
    // Quaternions: spherical.
    t->SetLocalRotation(Quat::Identity());
    Tweens::LocalRotateQuaternion(t, Quat::Euler(0, 90, 0), 0.5f).SetEase(Ease::Linear);
    world.RunSeconds(0.25);
    EXPECT_LT(AngleBetween(t->LocalRotation(), Quat::Euler(0, 45, 0)), 0.01f);
}

// Random angles reach two whole turns either way, so the comparison also covers angles outside one
// turn. A failure prints the angles that caused it.
TEST(TweenKinds, FastEulerRotationMatchesTheEngines) {
    Testing::TestWorld world;
    for (int i = 0; i < 200; ++i) {
        Vector3 e(Random::Range(-720.0f, 720.0f), Random::Range(-720.0f, 720.0f), Random::Range(-720.0f, 720.0f));
        EXPECT_LT(Quat::Angle(detail::EulerRotation(e), Quat::Euler(e)), 0.01f) << ToString(e);
    }
}

// Incremental loops start where the last one ended: 0.6 / 0.25 = 2.4 loops of -90° make -216°.
// Loops that began again from the start would show only -36°.
TEST(TweenKinds, IncrementalSpinKeepsTurning) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("spin");
    Transform* t = go->GetTransform();
    Tweens::Rotate(t, Vector3(0, 0, -90), 0.25f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    world.RunSeconds(0.6);  // 2.4 loops
    EXPECT_LT(AngleBetween(t->Rotation(), Quat::Euler(0, 0, -216)), 0.05f);
}

TEST(TweenKinds, PunchReturnsToTheStartAndIsTheSameEveryTime) {
    // Each run has a world of its own, so the exact comparison of samples shows that nothing
    // carries over from one run to the next. The 24 frames are the whole 0.4 s, which is why the
    // last sample must be back at 2.
    auto run = [](std::vector<Vector3>& samples) {
        Testing::TestWorld world;
        auto* go = GameObject::Create("p");
        Transform* t = go->GetTransform();
        t->SetLocalScale(Vector3(2));
        // Four segments of 0.1 s: the swings peak on whole frames.
        Tweens::PunchScale(t, Vector3(0.5f), 0.4f, 3, 1.0f).SetEase(Ease::Linear);
        for (int i = 0; i < 24; ++i) {
            world.RunFrame();
            samples.push_back(t->LocalScale());
        }
    };
    std::vector<Vector3> a, b;
    run(a);
    run(b);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
    ExpectNear(a.back(), Vector3(2));
    // Three swings: out to the full punch at a quarter, past the start, and a smaller one out again.
    float peak = 0, trough = 10;
    for (auto& s : a) {
        peak = std::max(peak, s.x);
        trough = std::min(trough, s.x);
    }
    // The peak is 2 + 0.5 = 2.5 and the trough, at two thirds of the punch, 2 - 0.333 = 1.667. The
    // tolerance is this tight because both fall on sampled frames.
    EXPECT_NEAR(peak, 2.5f, 1e-3);
    EXPECT_NEAR(trough, 2.0f - 0.5f * (2.0f / 3.0f), 1e-3);
}

TEST(TweenKinds, ShakeIsTheSameForTheSameSeed) {
    // The seed goes to the world, not to the tween, so equal seeds must give exactly equal
    // samples. The 31 frames are one more than 0.5 s holds, so the last sample shows the object
    // back at its start.
    auto run = [](std::uint64_t seed) {
        Testing::TestWorld world(1.0 / 60.0, seed);
        auto* go = GameObject::Create("s");
        Transform* t = go->GetTransform();
        t->SetLocalPosition(Vector3(1, 1, 1));
        Tweens::ShakePosition(t, 0.5f, Vector3(1, 1, 0), 10, 90.0f, true);
        std::vector<Vector3> samples;
        for (int i = 0; i < 31; ++i) {
            world.RunFrame();
            samples.push_back(t->LocalPosition());
        }
        return samples;
    };
    auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    ExpectNear(a.back(), Vector3(1, 1, 1));
    bool moved = false;
    for (auto& s : a) {
        EXPECT_EQ(s.z, 1.0f);  // no strength on z
        // The offset in x and y together stays within the strength of 1. `moved` keeps a shake
        // that does nothing from passing.
        EXPECT_LE(glm::length(Vector2(s.x - 1, s.y - 1)), 1.0f + 1e-4f);
        moved = moved || glm::length(s - Vector3(1, 1, 1)) > 0.1f;
    }
    EXPECT_TRUE(moved);
}

// Two hops share the 1 s and the 4 units, so each takes 0.5 s and covers 2 units. The top, at
// height 2, comes half way through a hop, at 0.25 s and x = 1.
TEST(TweenKinds, JumpHopsOnTheWay) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("j");
    Transform* t = go->GetTransform();
    Tweens::Jump(t, Vector3(4, 0, 0), 2.0f, 2, 1.0f).SetEase(Ease::Linear);
    world.RunSeconds(0.25);
    ExpectNear(t->Position(), Vector3(1, 2, 0));  // top of the first hop
    world.RunSeconds(0.25);
    ExpectNear(t->Position(), Vector3(2, 0, 0));  // down between the hops
    world.RunSeconds(0.5);
    ExpectNear(t->Position(), Vector3(4, 0, 0));
}

TEST(TweenKinds, LinearPathPassesItsPointsAtTheirShareOfTheLength) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("p");
    Transform* t = go->GetTransform();
    // From the start (0,0,0): 1 unit along x, then 3 along y: a quarter of the way at the corner.
    Tweens::Path(t, {Vector3(1, 0, 0), Vector3(1, 3, 0)}, 1.0f).SetEase(Ease::Linear);
    world.RunSeconds(0.25);
    ExpectNear(t->Position(), Vector3(1, 0, 0));
    // At 0.75 s the object has gone 3 of the 4 units: 1 along x and 2 up, so (1, 2, 0).
    world.RunSeconds(0.5);
    ExpectNear(t->Position(), Vector3(1, 2, 0));
    world.RunSeconds(0.25);
    ExpectNear(t->Position(), Vector3(1, 3, 0));
}

TEST(TweenKinds, CatmullRomPathIsFollowedAtConstantSpeed) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("p");
    Transform* t = go->GetTransform();
    t->SetPosition(Vector3(0, 0, 0));
    std::vector<Vector3> points{Vector3(1, 2, 0), Vector3(3, 2, 1), Vector3(4, 0, 0), Vector3(6, 1, 0)};
    PathOptions options;
    options.type = PathType::CatmullRom;
    options.resolution = 20;
    Tweens::Path(t, points, 1.0f, options).SetEase(Ease::Linear);
    std::vector<Vector3> samples{t->Position()};
    for (int i = 0; i < 60; ++i) {
        world.RunFrame();
        samples.push_back(t->Position());
    }
    std::vector<float> steps;
    // The start is sampled too, so 60 frames give 60 steps. At constant speed their lengths agree,
    // here within 3 % of the mean.
    for (std::size_t i = 1; i < samples.size(); ++i) steps.push_back(glm::length(samples[i] - samples[i - 1]));
    float mean = 0;
    for (float s : steps) mean += s;
    mean /= steps.size();
    for (float s : steps) EXPECT_NEAR(s, mean, mean * 0.03f);
    ExpectNear(samples.back(), Vector3(6, 1, 0));
    // The curve passes through every point on the way.
    for (const Vector3& p : points) {
        // A point on the curve lies between two samples about one step apart, so its nearest
        // sample must be closer than the mean step.
        float nearest = 1e9f;
        for (const Vector3& s : samples) nearest = std::min(nearest, glm::length(s - p));
        EXPECT_LT(nearest, mean);
    }
}

// Closing the path adds a fourth side back to the start, making a square 8 units round. At 0.1 s
// the object is 0.8 units along, on the first side; at 0.3 s it is 2.4 along, on the second. Both
// moments are clear of a corner, so the look ahead gives the direction of that side.
TEST(TweenKinds, ClosedPathComesBackAndLooksAhead) {
    Testing::TestWorld world;
    auto* go = GameObject::Create("p");
    Transform* t = go->GetTransform();
    PathOptions options;
    options.closed = true;
    options.lookAhead = 0.01f;
    Tweens::Path(t, {Vector3(0, 0, 2), Vector3(2, 0, 2), Vector3(2, 0, 0)}, 1.0f, options).SetEase(Ease::Linear);
    world.RunSeconds(0.1);  // on the first side, heading +z
    ExpectNear(t->Forward(), Vector3(0, 0, 1), 1e-3f);
    world.RunSeconds(0.2);  // on the second side, heading +x
    ExpectNear(t->Forward(), Vector3(1, 0, 0), 1e-3f);
    world.RunSeconds(0.7);
    ExpectNear(t->Position(), Vector3(0, 0, 0));
}

TEST(TweenKinds, ValuesThroughGettersAndSetters) {
    Testing::TestWorld world;
    Color c{1, 0, 0, 1};
    Vector2 v{0, 0};
    Quaternion q = Quat::Identity();
    float virtualValue = -1;
    Tweens::Fade([&] { return c; }, [&](Color x) { c = x; }, 0.0f, 0.5f).SetEase(Ease::Linear);
    Tweens::To([&] { return v; }, [&](Vector2 x) { v = x; }, Vector2(2, 4), 0.5f).SetEase(Ease::Linear);
    Tweens::To([&] { return q; }, [&](Quaternion x) { q = x; }, Quat::Euler(90, 0, 0), 0.5f).SetEase(Ease::Linear);
    Tweens::Virtual(10, 20, 0.5f, [&](float x) { virtualValue = x; }).SetEase(Ease::Linear);
    world.RunSeconds(0.25);
    c.g = 0.5f;  // another writer: the fade leaves the other channels alone
    world.RunSeconds(0.25);
    // Red 1 and the outside write of green 0.5 survive, and only alpha went to 0. The colour tween
    // that follows starts from this result, so half way red has dropped to 0.5 and alpha has risen
    // to 0.5.
    EXPECT_EQ(c, (Color{1, 0.5f, 0, 0}));
    EXPECT_EQ(v, Vector2(2, 4));
    EXPECT_LT(Quat::Angle(q, Quat::Euler(90, 0, 0)), 0.01f);
    EXPECT_NEAR(virtualValue, 20.0f, 1e-5);
    Tweens::ColorTo([&] { return c; }, [&](Color x) { c = x; }, Color{0, 0, 1, 1}, 0.5f).SetEase(Ease::Linear);
    world.RunSeconds(0.25);
    EXPECT_NEAR(c.r, 0.5f, 1e-4);
    EXPECT_NEAR(c.a, 0.5f, 1e-4);
}

// A null transform gives an inactive handle and a log entry, so the caller can still call methods
// on the result.
TEST(TweenKinds, NoTransformNoTween) {
    Testing::TestWorld world;
    EXPECT_FALSE(Tweens::Move(nullptr, Vector3(1), 1.0f).IsActive());
    EXPECT_TRUE(world.Log().Contains("no transform"));
}

}  // namespace
