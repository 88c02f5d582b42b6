#pragma once
// A wall-clock countdown: it ticks about once a second of game time and reckons what is left from the
// UTC clock, so time spent in the background counts too.
#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/core/event.h"
#include "engine/runtime/routine.h"

namespace Tablewise {

class Timer {
public:
    using Clock = std::chrono::system_clock;
    using TimeSpan = Clock::duration;
    // The UTC clock; tests give a fake one.
    using UtcNow = std::function<Clock::time_point()>;

    static constexpr const char* AlreadyStartedMessage = "Таймер был уже запущен.";

    explicit Timer(UtcNow utcNow = {});
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // The next stop only; its handlers are dropped after it fires.
    Engine::Event<> StopOnce;
    Engine::Event<> Stop;
    // At the start and then after each tick while the timer runs.
    Engine::Event<> Elapsed;

    // A subscriber of Tick is called at once with the present TimeLeft.
    class TickEvent {
    public:
        explicit TickEvent(Timer& owner) : _owner(owner) {}
        Engine::EventToken Subscribe(std::function<void(TimeSpan)> handler);
        Engine::EventToken operator+=(std::function<void(TimeSpan)> handler) {
            return Subscribe(std::move(handler));
        }
        bool Unsubscribe(Engine::EventToken token) { return _event.Unsubscribe(token); }
        void operator-=(Engine::EventToken token) { Unsubscribe(token); }
        bool Empty() const { return _event.Empty(); }

    private:
        friend class Timer;
        Timer& _owner;
        Engine::Event<TimeSpan> _event;
    };
    TickEvent Tick{*this};

    bool IsStarted() const { return _isStarted; }
    bool IsElapsed() const { return _isElapsed; }
    TimeSpan TimeLeft() const { return _timeLeft; }

    // Runs the countdown on the main-thread dispatcher; a running timer logs an error and runs on.
    void StartTimer(TimeSpan duration);
    // Starts, or sets TimeLeft on a running timer (its end time stays, so the next tick recomputes it).
    void StartOrUpdate(TimeSpan duration);
    void UpdateTimer(TimeSpan timeSpan);
    // Stops without raising anything.
    void Pause();
    // Break, then StopOnce (whose handlers are then dropped), then Stop.
    void StopTimer();
    // Not started, elapsed, nothing left; the routine stopped and the focus handler gone.
    void Break();

private:
    Engine::Routine Run(TimeSpan duration);
    void OnFocusChanged(bool hasFocus);
    void Halt();
    Clock::time_point Now() const { return _utcNow ? _utcNow() : Clock::now(); }

    UtcNow _utcNow;
    bool _isStarted = false;
    bool _isElapsed = false;
    TimeSpan _timeLeft{0};
    Clock::time_point _endTime{};
    Engine::RoutineHandle _timerCoroutine;
    Engine::EventToken _focusToken = 0;
    std::uint64_t _run = 0;
};

}  // namespace Tablewise
