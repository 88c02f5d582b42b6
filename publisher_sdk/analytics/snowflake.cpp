#include "publisher_sdk/analytics/snowflake.h"

#include <algorithm>

#include "publisher_sdk/analytics/analytics_clock.h"

namespace Qez::Crypto {

std::int64_t Snowflake::Generate() {
    constexpr std::int64_t kSequenceMask = (1 << kSequenceBits) - 1;
    std::int64_t ms = std::max<std::int64_t>(0, Analytics::AnalyticsClock::NowMs() - kEpochMs);
    // A clock that stepped back keeps counting on the last millisecond; a millisecond whose sequence
    // ran out borrows the next one, so ids never repeat.
    if (ms <= _lastMs) {
        ms = _lastMs;
        if (++_sequence > kSequenceMask) {
            ++ms;
            _sequence = 0;
        }
    } else {
        _sequence = 0;
    }
    _lastMs = ms;
    return (ms << (kGeneratorBits + kSequenceBits)) |
           (static_cast<std::int64_t>(_generator) << kSequenceBits) | _sequence;
}

}  // namespace Qez::Crypto
