#pragma once
// Where the frame loop reads real time from. Tests inject a ManualClock to step frames exactly.
#include <chrono>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() = 0;  // seconds, monotonic
};

class SystemClock final : public Clock {
public:
    double Now() override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public Clock {
public:
    double Now() override { return m_Now; }
    void Advance(double seconds) { m_Now += seconds; }

private:
    double m_Now = 0;
};

}  // namespace engine
