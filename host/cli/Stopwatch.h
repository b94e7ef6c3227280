/*
 * Measures seconds since construction on the steady clock, which changes to the system time cannot
 * disturb.
 */
#pragma once

#include <chrono>

namespace host {

class Stopwatch {
public:
    double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_ = Clock::now();
};

}  // namespace host
