#include "core/haptics/vibration_backend.h"

#include <sys/utsname.h>

#include <stdexcept>

#include "engine/core/log.h"

namespace Vorlane {

namespace {
template <class T>
std::string Join(const std::vector<T>& values) {
    // The separator goes before each item but the first: 0, 20 and 80 give "0, 20, 80", and an
    // empty list gives empty text.
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(values[i]);
    }
    return text;
}
}  // namespace

std::string DesktopVibrationBackend::OperatingSystem() const {
    utsname name{};
    // The fallback has no "-", so the provider finds no API level in it.
    if (::uname(&name) != 0) return "Desktop";
    // The release may contain a "-". For "Linux 6.1.0-13-amd64" the provider reads "13-", rejects
    // it as a number and keeps the amplitude effects.
    return std::string(name.sysname) + " " + name.release;
}

void DesktopVibrationBackend::DefaultVibrate() {
    Engine::Log::Info("[Vibrator] Vibrate");
}

void DesktopVibrationBackend::Vibrate(std::int64_t milliseconds) {
    Engine::Log::Info("[Vibrator] Vibrate " + std::to_string(milliseconds) + " ms");
}

void DesktopVibrationBackend::VibratePattern(const std::vector<std::int64_t>& pattern, int repeat) {
    Engine::Log::Info("[Vibrator] Pattern " + Join(pattern) + " ms, repeat " + std::to_string(repeat));
}

void DesktopVibrationBackend::VibrateOneShot(std::int64_t milliseconds, int amplitude) {
    Engine::Log::Info("[Vibrator] One shot " + std::to_string(milliseconds) + " ms at " +
                      std::to_string(amplitude));
}

void DesktopVibrationBackend::VibrateWaveform(const std::vector<std::int64_t>& timings,
                                              const std::vector<int>& amplitudes, int repeat) {
    Engine::Log::Info("[Vibrator] Waveform " + Join(timings) + " ms at " + Join(amplitudes) + ", repeat " +
                      std::to_string(repeat));
}

void RecordingVibrationBackend::Record(Call call) {
    // Recording comes before the throw, so a test can still see the call that failed.
    _calls.push_back(std::move(call));
    if (_failing) throw std::runtime_error("vibrator service failed");
}

void RecordingVibrationBackend::DefaultVibrate() {
    // A repeat of -1 stands for no repetition in the calls that take no repeat argument.
    Record({CallKind::Default, {}, {}, -1});
}

void RecordingVibrationBackend::Vibrate(std::int64_t milliseconds) {
    // The inner braces make a list holding this one duration, not a list of that length.
    Record({CallKind::Timed, {milliseconds}, {}, -1});
}

void RecordingVibrationBackend::VibratePattern(const std::vector<std::int64_t>& pattern, int repeat) {
    Record({CallKind::Pattern, pattern, {}, repeat});
}

void RecordingVibrationBackend::VibrateOneShot(std::int64_t milliseconds, int amplitude) {
    // 20 ms at strength 40 is stored as pattern {20}, amplitudes {40}, repeat -1.
    Record({CallKind::OneShot, {milliseconds}, {amplitude}, -1});
}

void RecordingVibrationBackend::VibrateWaveform(const std::vector<std::int64_t>& timings,
                                                const std::vector<int>& amplitudes, int repeat) {
    // Both lists are copied into the record, so the caller may change its own afterwards.
    Record({CallKind::Waveform, timings, amplitudes, repeat});
}

std::string ToString(RecordingVibrationBackend::CallKind kind) {
    switch (kind) {
        case RecordingVibrationBackend::CallKind::Default:
            return "Default";
        case RecordingVibrationBackend::CallKind::Timed:
            return "Timed";
        case RecordingVibrationBackend::CallKind::Pattern:
            return "Pattern";
        case RecordingVibrationBackend::CallKind::OneShot:
            return "OneShot";
        case RecordingVibrationBackend::CallKind::Waveform:
            return "Waveform";
    }
    // Reached only by a value outside the enumeration. Without a default label, compilers can warn
    // when a new kind has no case.
    return std::to_string(static_cast<int>(kind));
}

}  // namespace Vorlane
