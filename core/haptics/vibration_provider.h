#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/haptics/haptic_type.h"
#include "core/haptics/vibration_backend.h"

namespace Vorlane {

class IVibrationProvider {
public:
    virtual ~IVibrationProvider() = default;
    virtual void Vibrate() = 0;
    virtual void Haptic(HapticType hapticType, bool unsupportedDevices = false) = 0;
};

// Drives the phone's vibrator service: amplitude effects from API level 26 on, the older timed and
// pattern calls below it. A failing platform call is logged and goes no further, so a haptic never
// breaks the game flow that asked for it.
class AndroidVibrationProvider : public IVibrationProvider {
public:
    // The lowest API level with amplitude effects.
    static constexpr int EffectsApiLevel = 26;

    explicit AndroidVibrationProvider(std::shared_ptr<IVibrationBackend> backend);

    void Vibrate() override;
    void Vibrate(std::int64_t milliseconds);
    void Vibrate(std::int64_t milliseconds, int amplitude);
    void Vibrate(const std::vector<std::int64_t>& pattern, const std::vector<int>& amplitudes, int repeat);
    // Throws std::out_of_range for a value outside the enumeration. `unsupportedDevices` is not used.
    void Haptic(HapticType hapticType, bool unsupportedDevices = false) override;

    // The API level read at construction; none when the description held none.
    std::optional<int> ApiLevel() const { return _apiLevel; }
    bool UsesEffects() const { return _useEffects; }

    // The three characters after the first "-", as a decimal integer with blanks around it allowed.
    static std::optional<int> ParseApiLevel(std::string_view operatingSystem);

    // The waveform of a kind: timings in ms, alternating off and on from an off segment, and the
    // amplitude (0 to 255) of each segment. Selection is a single 20 ms shot at 40.
    static const std::vector<std::int64_t>& Timings(HapticType hapticType);
    static const std::vector<int>& Amplitudes(HapticType hapticType);

private:
    template <class F>
    void Guard(const char* what, F&& call);

    std::shared_ptr<IVibrationBackend> _backend;
    std::optional<int> _apiLevel;
    bool _useEffects = false;
};

}  // namespace Vorlane
