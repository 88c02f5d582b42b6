#pragma once
// The device's vibrator as the haptics provider sees it: the platform's vibrator service with its
// timed and pattern calls (every API level) and its one-shot and waveform effects (API 26 and later).
// Calls may throw on a platform failure; the provider contains them.
#include <cstdint>
#include <string>
#include <vector>

namespace Vorlane {

class IVibrationBackend {
public:
    virtual ~IVibrationBackend() = default;
    // The operating system's description, which on the phone carries the API level after its first "-".
    virtual std::string OperatingSystem() const = 0;
    // The device's default vibration.
    virtual void DefaultVibrate() = 0;
    // vibrate(long milliseconds).
    virtual void Vibrate(std::int64_t milliseconds) = 0;
    // vibrate(long[] pattern, int repeat), without amplitudes.
    virtual void VibratePattern(const std::vector<std::int64_t>& pattern, int repeat) = 0;
    // vibrate(VibrationEffect.createOneShot(milliseconds, amplitude)).
    virtual void VibrateOneShot(std::int64_t milliseconds, int amplitude) = 0;
    // vibrate(VibrationEffect.createWaveform(timings, amplitudes, repeat)).
    virtual void VibrateWaveform(const std::vector<std::int64_t>& timings, const std::vector<int>& amplitudes,
                                 int repeat) = 0;
};

// The desktop has no vibrator: every call is written to the log.
class DesktopVibrationBackend : public IVibrationBackend {
public:
    // The kernel's name and release ("Linux 6.1.0-13-amd64").
    std::string OperatingSystem() const override;
    void DefaultVibrate() override;
    void Vibrate(std::int64_t milliseconds) override;
    void VibratePattern(const std::vector<std::int64_t>& pattern, int repeat) override;
    void VibrateOneShot(std::int64_t milliseconds, int amplitude) override;
    void VibrateWaveform(const std::vector<std::int64_t>& timings, const std::vector<int>& amplitudes,
                         int repeat) override;
};

// Test double: records every call and can be told to fail.
class RecordingVibrationBackend : public IVibrationBackend {
public:
    enum class CallKind { Default, Timed, Pattern, OneShot, Waveform };
    struct Call {
        CallKind kind = CallKind::Default;
        // Timed and one-shot calls hold their one duration here.
        std::vector<std::int64_t> pattern;
        // Empty for the calls without amplitudes.
        std::vector<int> amplitudes;
        int repeat = -1;
        friend bool operator==(const Call&, const Call&) = default;
    };

    explicit RecordingVibrationBackend(
        std::string operatingSystem = "Android OS 13 / API-33 (TQ3A.230901.001)")
        : _operatingSystem(std::move(operatingSystem)) {}

    std::string OperatingSystem() const override { return _operatingSystem; }
    void DefaultVibrate() override;
    void Vibrate(std::int64_t milliseconds) override;
    void VibratePattern(const std::vector<std::int64_t>& pattern, int repeat) override;
    void VibrateOneShot(std::int64_t milliseconds, int amplitude) override;
    void VibrateWaveform(const std::vector<std::int64_t>& timings, const std::vector<int>& amplitudes,
                         int repeat) override;

    const std::vector<Call>& Calls() const { return _calls; }
    void Clear() { _calls.clear(); }
    // While set, every vibration call throws std::runtime_error (after being recorded).
    void SetFailing(bool failing) { _failing = failing; }

private:
    void Record(Call call);
    std::string _operatingSystem;
    std::vector<Call> _calls;
    bool _failing = false;
};

std::string ToString(RecordingVibrationBackend::CallKind kind);

}  // namespace Vorlane
