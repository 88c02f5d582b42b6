#pragma once
// The clocks and the sampling roll of analytics, replaceable by tests (an engine reset puts the real
// ones back).
#include <cstdint>
#include <functional>

namespace Qez::Analytics {

struct AnalyticsClock {
    // Unix time in milliseconds (UTC).
    static std::int64_t NowMs();
    // The local time zone's offset from UTC at this moment, in seconds.
    static std::int64_t TimezoneOffsetSeconds();
    // A uniform integer 0 to 99.
    static int Roll();

    static void SetNow(std::function<std::int64_t()> now);
    static void SetTimezoneOffset(std::function<std::int64_t()> offset);
    static void SetRoll(std::function<int()> roll);
};

}  // namespace Qez::Analytics
