/*
 * Plays named haptics and raw vibrations on a backend, with or without amplitudes. The constructor
 * reads the API level from the system description and fixes that choice for the object's life. A
 * haptic is looked up in a constant table and handed to the Vibrate overloads, which pick the
 * effect or the older call. Backend calls pass through Guard, so a platform failure is logged and
 * does not reach the caller.
 */
#include "core/haptics/vibration_provider.h"

#include <array>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"

namespace Vorlane {

namespace {

// The two lists run in parallel: entry i of amplitudes is the strength during entry i of timings,
// and 0 is a pause.
struct Waveform {
    std::vector<std::int64_t> timings;
    std::vector<int> amplitudes;
};

// Indexed by HapticType.
const std::array<Waveform, 7>& Table() {
    // The order must follow the enumerators' numbers. Except for Selection, each row starts with a
    // 0 ms pause because Android's pattern call without amplitudes alternates off and on, starting
    // with off. Success thus plays on for 20, off for 20 and on for 80 in either form.
    static const std::array<Waveform, 7> table{{
        {{20}, {40}},                                                        // Selection
        {{0, 20, 20, 80}, {0, 40, 0, 255}},                                  // Success
        {{0, 80, 20, 40}, {0, 255, 0, 120}},                                 // Warning
        {{0, 40, 20, 40, 20, 80, 20, 20}, {0, 120, 0, 120, 0, 255, 0, 40}},  // Failure
        {{0, 20}, {0, 40}},                                                  // LightImpact
        {{0, 40}, {0, 120}},                                                 // MediumImpact
        {{0, 80}, {0, 255}},                                                 // HeavyImpact
    }};
    return table;
}

const Waveform& Of(HapticType type) {
    auto index = static_cast<std::int32_t>(type);
    // An enum class can hold any value of its underlying type, so both ends are checked before
    // indexing.
    if (index < 0 || index >= static_cast<std::int32_t>(Table().size()))
        throw std::out_of_range("hapticType: " + std::to_string(index) + " is not a haptic kind");
    return Table()[static_cast<size_t>(index)];
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string ToString(HapticType type) {
    switch (type) {
        case HapticType::Selection:
            return "Selection";
        case HapticType::Success:
            return "Success";
        case HapticType::Warning:
            return "Warning";
        case HapticType::Failure:
            return "Failure";
        case HapticType::LightImpact:
            return "LightImpact";
        case HapticType::MediumImpact:
            return "MediumImpact";
        case HapticType::HeavyImpact:
            return "HeavyImpact";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

// The reference points into the static table and stays valid; a value outside the enumeration
// throws.
const std::vector<std::int64_t>& AndroidVibrationProvider::Timings(HapticType hapticType) {
    return Of(hapticType).timings;
}

const std::vector<int>& AndroidVibrationProvider::Amplitudes(HapticType hapticType) {
    return Of(hapticType).amplitudes;
}

// Reads the number in the three characters after the first "-". "Android OS 13 / API-33 (" gives
// "33 ", trimmed to "33", so the level is 33. Fewer than three characters after the dash give no
// level.
std::optional<int> AndroidVibrationProvider::ParseApiLevel(std::string_view operatingSystem) {
    size_t dash = operatingSystem.find('-');
    if (dash == std::string_view::npos || operatingSystem.size() - dash - 1 < 3) return std::nullopt;
    std::string_view text = operatingSystem.substr(dash + 1, 3);
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    text = text.substr(begin, end - begin);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    // At most three characters are left, so the value cannot exceed 999 and the int cannot
    // overflow. Anything but a digit, such as the last character of "13-", rejects the whole text.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

AndroidVibrationProvider::AndroidVibrationProvider(std::shared_ptr<IVibrationBackend> backend)
    : _backend(std::move(backend)) {
    std::string description;
    try {
        // A null backend or a throwing one leaves the description empty. Construction still
        // succeeds, and the branch for an unknown level applies.
        if (_backend) description = _backend->OperatingSystem();
    } catch (...) {
        Engine::Log::Exception(std::current_exception(), nullptr, "[Vibrator] operating system");
    }
    _apiLevel = ParseApiLevel(description);
    if (_apiLevel) {
        _useEffects = *_apiLevel >= EffectsApiLevel;
    } else {
        // Not a phone's description (a desktop kernel string): the effect calls keep the amplitudes.
        _useEffects = true;
        Engine::Log::Warning("[Vibrator] No API level in the operating system \"" + description +
                             "\"; using the amplitude effects.");
    }
}

// Runs one backend call at once, which is why the lambdas may capture by reference. It does
// nothing without a backend, and it returns nothing, so callers cannot tell that a call failed.
template <class F>
void AndroidVibrationProvider::Guard(const char* what, F&& call) {
    if (!_backend) return;
    try {
        call(*_backend);
    } catch (...) {
        Engine::Log::Exception(std::current_exception(), nullptr, std::string("[Vibrator] ") + what);
    }
}

void AndroidVibrationProvider::Vibrate() {
    Guard("vibrate", [](IVibrationBackend& b) { b.DefaultVibrate(); });
}

void AndroidVibrationProvider::Vibrate(std::int64_t milliseconds) {
    Guard("vibrate", [&](IVibrationBackend& b) { b.Vibrate(milliseconds); });
}

void AndroidVibrationProvider::Vibrate(std::int64_t milliseconds, int amplitude) {
    // Without effects the amplitude is dropped and only the duration is kept.
    if (_useEffects)
        Guard("one shot", [&](IVibrationBackend& b) { b.VibrateOneShot(milliseconds, amplitude); });
    else
        Vibrate(milliseconds);
}

void AndroidVibrationProvider::Vibrate(const std::vector<std::int64_t>& pattern,
                                       const std::vector<int>& amplitudes, int repeat) {
    // The older call gets the same timings and repeat index, but the device chooses the strength.
    if (_useEffects)
        Guard("waveform", [&](IVibrationBackend& b) { b.VibrateWaveform(pattern, amplitudes, repeat); });
    else
        Guard("pattern", [&](IVibrationBackend& b) { b.VibratePattern(pattern, repeat); });
}

void AndroidVibrationProvider::Haptic(HapticType hapticType, bool unsupportedDevices) {
    // The lookup happens outside Guard, so an invalid type throws to the caller, unlike a backend
    // failure.
    const Waveform& wave = Of(hapticType);
    // Selection is a single pulse with no leading pause. Sent as a pattern, its 20 ms would count
    // as off time and nothing would be felt, so it goes out as a one-shot. The others play once,
    // with repeat -1.
    if (hapticType == HapticType::Selection)
        Vibrate(wave.timings.front(), wave.amplitudes.front());
    else
        Vibrate(wave.timings, wave.amplitudes, -1);
}

}  // namespace Vorlane
