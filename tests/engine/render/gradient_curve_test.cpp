/*
 * Samples colour gradients and keyed float curves at known points. The gradient test reads one
 * object in both modes, from before the first key to after the last, then checks key sorting and
 * value copies. The curve test sets wrap modes in turn on one curve and edits another key by key,
 * so later expectations depend on the calls before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/curve.h"
#include "engine/render/gradient.h"

using namespace Engine;

TEST(Gradient, BlendAndFixedAcrossKeys) {
    // Colour and alpha keys are looked up separately. At t = 0.4 Blend is halfway from 0.2 to 0.6,
    // giving (0.5, 0, 0.5), with alpha 0.6. Fixed takes the next key's value: at 0.1 that is red
    // from 0.2, but alpha 0 from 1.0.
    Gradient g({{Color(1, 0, 0), 0.2f}, {Color(0, 0, 1), 0.6f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
    struct Case {
        float t;
        Color blend;
        Color fixed;
    } cases[] = {
        {-1.0f, Color(1, 0, 0, 1), Color(1, 0, 0, 1)},
        {0.1f, Color(1, 0, 0, 0.9f), Color(1, 0, 0, 0)},
        {0.4f, Color(0.5f, 0, 0.5f, 0.6f), Color(0, 0, 1, 0)},
        {0.6f, Color(0, 0, 1, 0.4f), Color(0, 0, 1, 0)},
        {0.9f, Color(0, 0, 1, 0.1f), Color(0, 0, 1, 0)},
        {2.0f, Color(0, 0, 1, 0), Color(0, 0, 1, 0)},
    };
    for (auto& c : cases) {
        g.SetMode(GradientMode::Blend);
        Color b = g.Evaluate(c.t);
        EXPECT_NEAR(b.r, c.blend.r, 1e-6f) << c.t;
        EXPECT_NEAR(b.b, c.blend.b, 1e-6f) << c.t;
        EXPECT_NEAR(b.a, c.blend.a, 1e-6f) << c.t;
        g.SetMode(GradientMode::Fixed);
        Color f = g.Evaluate(c.t);
        EXPECT_EQ(f.r, c.fixed.r) << c.t;
        EXPECT_EQ(f.a, c.fixed.a) << c.t;
    }
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::White());
    // Keys are sorted as they are set; copies are values.
    Gradient unsorted({{Color(0, 1, 0), 1.0f}, {Color(1, 0, 0), 0.0f}}, {});
    EXPECT_EQ(unsorted.ColorKeys()[0].time, 0.0f);
    Gradient copy = unsorted;
    copy.SetAlphaKeys({{0.5f, 0}});
    EXPECT_TRUE(unsorted.AlphaKeys().empty());
    EXPECT_FALSE(copy == unsorted);
}

TEST(Curve, HermiteSegmentsWrapsAndSteps) {
    Curve linear = Curve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(-1), 0.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(3), 4.0f);

    Curve ease = Curve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);  // 3t² − 2t³

    linear.SetPostWrap(CurveWrap::Loop);
    EXPECT_FLOAT_EQ(linear.Evaluate(2.5f), 1.0f);
    linear.SetPostWrap(CurveWrap::PingPong);
    // Time 2.5 is 0.5 past the end, so PingPong reads back at 1.5, worth 3, where Loop read 0.5,
    // worth 1.
    EXPECT_FLOAT_EQ(linear.Evaluate(2.5f), 3.0f);
    linear.SetPreWrap(CurveWrap::Loop);
    EXPECT_FLOAT_EQ(linear.Evaluate(-0.5f), 3.0f);

    // An infinite out slope holds 1 until the next key's time is reached.
    Curve step({{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 5, 0, 0}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 5.0f);

    Curve c;
    EXPECT_EQ(c.Evaluate(1), 0.0f);
    EXPECT_EQ(c.AddKey(1, 2), 0);
    EXPECT_EQ(c.Evaluate(7), 2.0f);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(1, 3), -1);  // a key at that time exists
    EXPECT_EQ(c.AddKey(0.5f, 1), 1);
    EXPECT_FLOAT_EQ(c.Keys()[1].outSlope, 2.0f);  // continues through its neighbours
    // The moved key is sorted again: times 0.5, 1 and 2 give index 2 and a duration of 1.5.
    EXPECT_EQ(c.MoveKey(0, {2, 4, 0, 0}), 2);
    EXPECT_FLOAT_EQ(c.Duration(), 1.5f);
}
