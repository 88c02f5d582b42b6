// Every ease against its closed formula, end points included.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/tween/ease.h"

using namespace Engine;

namespace {

// Checks Easing::Evaluate against formulas computed here in double precision. Cases() lists rows
// that pair an ease with the overshoot and period to pass and the formula it must follow, and
// EaseFormula samples each row at fixed shares of time. Elastic, bounce and flash rows lean on the
// helper functions above the table. The plain tests after it cover the end points, clamping, the
// flash levels and the fallback for an unusable flash count. The tests share no mutable state, so
// they can run in any order.
constexpr double kPi = 3.14159265358979323846;

double OutBounce(double t) {
    const double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
    if (t < 2.5 / d) return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
    return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
}

// Elastic with amplitude a and period p (a below 1 counts as 1).
double ElasticS(double a, double p) { return a < 1 ? p / 4 : p / (2 * kPi) * std::asin(1 / a); }
// A sine that grows by 2^(10(t - 1)). The shift s makes the sine equal -1/a at t = 1, so the curve
// lands on 1 there.
double InElastic(double t, double a, double p) {
    // At t = 0 the power is still 2^-10, which would leave about -0.0005 with a = 1 and p = 0.3,
    // more than the test's tolerance, so the ends are returned as they are.
    if (t == 0 || t == 1) return t;
    // asin(1 / a) has no value for a below 1, hence the p / 4 branch. The two branches agree at a
    // = 1, where asin gives a quarter turn.
    double s = ElasticS(a, p);
    a = std::max(a, 1.0);
    return -a * std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / p);
}
// The mirror of InElastic: the swing around 1 dies away, and s makes the sine term -1 at t = 0, so
// the curve leaves from 0.
double OutElastic(double t, double a, double p) {
    if (t == 0 || t == 1) return t;
    double s = ElasticS(a, p);
    a = std::max(a, 1.0);
    return a * std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}
double InOutElastic(double t, double a, double p) {
    if (t == 0 || t == 1) return t;
    double s = ElasticS(a, p);
    a = std::max(a, 1.0);
    // Maps the share to -1..1. Both halves give 0.5 at u = 0, so the curve has no jump in the
    // middle.
    double u = 2 * t - 1;
    if (u < 0) return -0.5 * a * std::pow(2, 10 * u) * std::sin((u - s) * 2 * kPi / p);
    return 0.5 * a * std::pow(2, -10 * u) * std::sin((u - s) * 2 * kPi / p) + 1;
}

// Flash with n segments and decay p, segment shape g, from the rule: segments rise to 1 and fall
// back in turn; each fall is (1 - p) of the one before, the first (1 - p) of the full rise (p >= 0),
// or the last fall is full and each earlier one is (1 + p) of the one after (p < 0). The levels
// the segments end at are laid out first, then the shape runs between them.
double FlashRef(double t, int n, double p, const std::function<double(double)>& g) {
    // An odd n ends on a rise, which has no fall after it: n = 5 has two falls.
    int falls = n / 2;
    std::vector<double> depth(falls);
    if (p >= 0) {
        for (int j = 0; j < falls; ++j) depth[j] = (j == 0 ? 1 : depth[j - 1]) * (1 - p);
    } else {
        // Filled from the back because each depth needs the one after it: n = 6 and p = -0.5 give
        // 1, then 0.5, then 0.25 for the first fall.
        for (int j = falls - 1; j >= 0; --j) depth[j] = j == falls - 1 ? 1 : depth[j + 1] * (1 + p);
    }
    std::vector<double> level{0};
    // Holds n + 1 levels. Even segments rise to 1 whatever the decay; odd ones drop by their
    // depth. n = 4 and p = 0.5 give 0, 1, 0.5, 1, 0.75.
    for (int i = 0; i < n; ++i) level.push_back(i % 2 == 0 ? 1 : 1 - depth[i / 2]);
    // At t = 1 the floor is n, and level[seg + 1] would be past the end. Held at n - 1, the last
    // segment is used with u = 1.
    int seg = std::min(static_cast<int>(std::floor(t * n)), n - 1);
    double u = t * n - seg;
    // The same g serves rises and falls, as the difference is negative on a fall. With the levels
    // above, t = 0.3 is segment 1 with u = 0.2, so a linear g gives 1 - 0.5 * 0.2 = 0.9.
    return level[seg] + (level[seg + 1] - level[seg]) * g(u);
}
double InOutQuadRef(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }

struct EaseCase {
    const char* name;
    Ease ease;
    // The amplitude for elastic eases and the segment count for flash eases.
    float overshoot;
    // For flash eases this is the decay p, where a negative value makes the falls grow.
    float period;
    std::function<double(double)> formula;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EaseCase.
void PrintTo(const EaseCase& c, std::ostream* os) { *os << c.name; }

const double s0 = 1.70158;

std::vector<EaseCase> Cases() {
    // NaN marks a parameter as not given: Evaluate must then use the ease's default, and the
    // formula in the row spells that default out.
    const float nan = NAN;
    return {
        {"Linear", Ease::Linear, nan, nan, [](double t) { return t; }},
        {"InSine", Ease::InSine, nan, nan, [](double t) { return 1 - std::cos(t * kPi / 2); }},
        {"OutSine", Ease::OutSine, nan, nan, [](double t) { return std::sin(t * kPi / 2); }},
        {"InOutSine", Ease::InOutSine, nan, nan, [](double t) { return -(std::cos(kPi * t) - 1) / 2; }},
        {"InQuad", Ease::InQuad, nan, nan, [](double t) { return t * t; }},
        {"OutQuad", Ease::OutQuad, nan, nan, [](double t) { return 1 - (1 - t) * (1 - t); }},
        {"InOutQuad", Ease::InOutQuad, nan, nan, InOutQuadRef},
        {"InCubic", Ease::InCubic, nan, nan, [](double t) { return t * t * t; }},
        {"OutCubic", Ease::OutCubic, nan, nan, [](double t) { return 1 - std::pow(1 - t, 3); }},
        {"InOutCubic", Ease::InOutCubic, nan, nan,
         [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }},
        {"InQuart", Ease::InQuart, nan, nan, [](double t) { return std::pow(t, 4); }},
        {"OutQuart", Ease::OutQuart, nan, nan, [](double t) { return 1 - std::pow(1 - t, 4); }},
        {"InOutQuart", Ease::InOutQuart, nan, nan,
         [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2; }},
        {"InQuint", Ease::InQuint, nan, nan, [](double t) { return std::pow(t, 5); }},
        {"OutQuint", Ease::OutQuint, nan, nan, [](double t) { return 1 - std::pow(1 - t, 5); }},
        {"InOutQuint", Ease::InOutQuint, nan, nan,
         [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2; }},
        {"InExpo", Ease::InExpo, nan, nan, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); }},
        {"OutExpo", Ease::OutExpo, nan, nan, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
        {"InOutExpo", Ease::InOutExpo, nan, nan,
         [](double t) {
             // Both ends need the exact value, as 2^-10 / 2 would remain at each.
             if (t == 0 || t == 1) return t;
             return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
         }},
        {"InCirc", Ease::InCirc, nan, nan, [](double t) { return 1 - std::sqrt(1 - t * t); }},
        {"OutCirc", Ease::OutCirc, nan, nan, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {"InOutCirc", Ease::InOutCirc, nan, nan,
         [](double t) {
             return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
         }},
        {"InElastic", Ease::InElastic, nan, nan, [](double t) { return InElastic(t, 1, 0.3); }},
        {"OutElastic", Ease::OutElastic, nan, nan, [](double t) { return OutElastic(t, 1, 0.3); }},
        {"InOutElastic", Ease::InOutElastic, nan, nan, [](double t) { return InOutElastic(t, 1, 0.45); }},
        {"OutElasticAmplitudePeriod", Ease::OutElastic, 1.5f, 0.4f, [](double t) { return OutElastic(t, 1.5, 0.4); }},
        {"InElasticAmplitudePeriod", Ease::InElastic, 2.0f, 0.25f, [](double t) { return InElastic(t, 2.0, 0.25); }},
        {"InOutElasticAmplitudePeriod", Ease::InOutElastic, 1.2f, 0.5f,
         [](double t) { return InOutElastic(t, 1.2, 0.5); }},
        {"InBack", Ease::InBack, nan, nan, [](double t) { return t * t * ((s0 + 1) * t - s0); }},
        {"OutBack", Ease::OutBack, nan, nan,
         [](double t) { return 1 + (s0 + 1) * std::pow(t - 1, 3) + s0 * std::pow(t - 1, 2); }},
        {"InOutBack", Ease::InOutBack, nan, nan,
         [](double t) {
             // The default overshoot is widened for the two half-length curves, to about 2.595. At
             // t = 0.25 the value is then about -0.0997.
             double s = s0 * 1.525;
             return t < 0.5 ? std::pow(2 * t, 2) * ((s + 1) * 2 * t - s) / 2
                            : (std::pow(2 * t - 2, 2) * ((s + 1) * (2 * t - 2) + s) + 2) / 2;
         }},
        {"OutBackOvershoot", Ease::OutBack, 3.0f, nan,
         [](double t) { return 1 + 4 * std::pow(t - 1, 3) + 3 * std::pow(t - 1, 2); }},
        {"InBackOvershoot", Ease::InBack, 0.5f, nan, [](double t) { return t * t * (1.5 * t - 0.5); }},
        {"InBounce", Ease::InBounce, nan, nan, [](double t) { return 1 - OutBounce(1 - t); }},
        {"OutBounce", Ease::OutBounce, nan, nan, OutBounce},
        {"InOutBounce", Ease::InOutBounce, nan, nan,
         [](double t) { return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2; }},
        // The default overshoot (1.70158) makes two flash segments: out and back.
        {"FlashDefault", Ease::Flash, nan, nan, [](double t) { return FlashRef(t, 2, 0, [](double u) { return u; }); }},
        {"FlashThree", Ease::Flash, 3.0f, 0.0f, [](double t) { return FlashRef(t, 3, 0, [](double u) { return u; }); }},
        {"InFlashDecay", Ease::InFlash, 4.0f, 0.5f,
         [](double t) { return FlashRef(t, 4, 0.5, [](double u) { return u * u; }); }},
        {"OutFlashGrow", Ease::OutFlash, 3.0f, -0.5f,
         [](double t) { return FlashRef(t, 3, -0.5, [](double u) { return 1 - (1 - u) * (1 - u); }); }},
        {"InOutFlash", Ease::InOutFlash, 5.0f, 0.25f, [](double t) { return FlashRef(t, 5, 0.25, InOutQuadRef); }},
        {"FlashDecaySix", Ease::Flash, 6.0f, 0.4f, [](double t) { return FlashRef(t, 6, 0.4, [](double u) { return u; }); }},
        {"FlashGrowSix", Ease::Flash, 6.0f, -0.5f,
         [](double t) { return FlashRef(t, 6, -0.5, [](double u) { return u; }); }},
        {"FlashGrowFive", Ease::Flash, 5.0f, -0.5f,
         [](double t) { return FlashRef(t, 5, -0.5, [](double u) { return u; }); }},
    };
}

class EaseFormula : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseFormula, MatchesClosedFormula) {
    const EaseCase& c = GetParam();
    // Includes 0.5, where the two-part formulas switch, and 1.0, where flash eases reach their
    // last segment.
    for (double t : {0.0, 0.05, 0.1, 0.25, 0.3, 0.5, 0.6, 0.75, 0.9, 0.97, 1.0}) {
        // Evaluate gets the share rounded to float while the formula gets the double, so the
        // tolerance has to cover that rounding too.
        EXPECT_NEAR(Easing::Evaluate(c.ease, static_cast<float>(t), c.overshoot, c.period), c.formula(t), 2e-5)
            << "at " << t;
    }
}

// The row name becomes part of the test name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(All, EaseFormula, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EaseCase>& info) { return std::string(info.param.name); });

// Relies on the enum values from Linear to InOutBounce being contiguous. A flash ease within that
// range would fail, since by default it ends at 0.
TEST(Ease, EveryStandardEaseRunsFromZeroToOne) {
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(Easing::Evaluate(static_cast<Ease>(e), 0.0f), 0.0f, 1e-6) << e;
        EXPECT_NEAR(Easing::Evaluate(static_cast<Ease>(e), 1.0f), 1.0f, 1e-6) << e;
    }
    // Outside 0..1 the share is clamped.
    EXPECT_EQ(Easing::Evaluate(Ease::InQuad, 1.5f), 1.0f);
    // Unclamped, InQuad would give 0.25 here, because squaring drops the sign.
    EXPECT_EQ(Easing::Evaluate(Ease::InQuad, -0.5f), 0.0f);
}

TEST(Ease, FlashEndsWhereItsLastSegmentEnds) {
    EXPECT_NEAR(Easing::Evaluate(Ease::Flash, 1.0f, 3, 0), 1.0f, 1e-6);       // odd: at the end value
    EXPECT_NEAR(Easing::Evaluate(Ease::Flash, 1.0f, 2, 0), 0.0f, 1e-6);       // even: back at the start
    EXPECT_NEAR(Easing::Evaluate(Ease::Flash, 1.0f, 2, 0.5f), 0.5f, 1e-6);    // a shrunk last fall
    EXPECT_NEAR(Easing::Evaluate(Ease::Flash, 0.5f, 1, 0), 0.5f, 1e-6);       // one segment: linear
}

// The bottoms of the falls: with a decay each is (1 - p) as deep as the one before (the first
// (1 - p) of a full fall); growing, the last is full and each earlier one is (1 + p) as deep as
// the next, for odd counts too.
TEST(Ease, FlashFallsShrinkOrGrowByTheDecay) {
    struct Case {
        int flashes;
        float period;
        // Distances below 1, one for each fall, so flashes / 2 entries.
        std::vector<double> depths;
    };
    const Case cases[] = {
        {2, 0.5f, {0.5}},
        {4, 0.5f, {0.5, 0.25}},
        {7, 0.25f, {0.75, 0.5625, 0.421875}},
        {6, -0.5f, {0.25, 0.5, 1}},
        {7, -0.5f, {0.25, 0.5, 1}},
        {3, -0.5f, {1}},
        {5, 0.0f, {1, 1}},
    };
    for (const Case& c : cases) {
        for (std::size_t j = 0; j < c.depths.size(); ++j) {
            // Fall j is segment 2j + 1, so it ends after 2(j + 1) segments: the second fall of 7
            // ends at 4/7.
            float bottom = static_cast<float>(2 * (j + 1)) / c.flashes;  // the end of fall j
            EXPECT_NEAR(1.0 - Easing::Evaluate(Ease::Flash, bottom, static_cast<float>(c.flashes), c.period),
                        c.depths[j], 1e-5)
                << c.flashes << " flashes, period " << c.period << ", fall " << j;
        }
    }
}

// A flash count that is not finite (or absurdly large) is refused: the default count is used.
TEST(Ease, FlashRefusesANonFiniteCount) {
    for (float t : {0.25f, 0.5f, 0.75f}) {
        float expected = Easing::Evaluate(Ease::Flash, t);
        EXPECT_EQ(Easing::Evaluate(Ease::Flash, t, INFINITY, 0), expected) << t;
        // Compared with InFlash's own default, as its segment shape differs from Flash's.
        EXPECT_EQ(Easing::Evaluate(Ease::InFlash, t, -INFINITY, 0), Easing::Evaluate(Ease::InFlash, t)) << t;
        // 1e30 is finite but far beyond the range of int, so a check for infinity alone would let
        // it through.
        EXPECT_EQ(Easing::Evaluate(Ease::Flash, t, 1e30f, 0), expected) << t;
    }
}

}  // namespace
