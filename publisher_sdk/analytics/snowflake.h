#pragma once
// Time-ordered 64-bit ids: a zero sign bit, 41 bits of milliseconds since 2015-01-01T00:00:00Z, 10 bits
// of generator number and 12 bits of sequence within one millisecond.
#include <cstdint>

#include "publisher_sdk/components/auto_singleton.h"

namespace Qez::Crypto {

class Snowflake : public Components::AutoSingleton<Snowflake> {
public:
    static constexpr std::int64_t kEpochMs = 1420070400000;  // 2015-01-01T00:00:00Z
    static constexpr int kGeneratorBits = 10;
    static constexpr int kSequenceBits = 12;

    std::int64_t Generate();
    int GeneratorNumber() const { return _generator; }

private:
    friend class Components::AutoSingleton<Snowflake>;
    Snowflake() = default;

    int _generator = 0;
    std::int64_t _lastMs = -1;
    std::int64_t _sequence = 0;
};

}  // namespace Qez::Crypto
