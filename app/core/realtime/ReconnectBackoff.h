#pragma once

#include <functional>

// The wait before each reconnection attempt: the first delay doubled on every failed
// attempt, spread by the randomisation factor either way (so many devices that lost
// the server together do not come back in step), and never above the maximum. Where
// the band reaches the maximum it is cut there and the draw spread over the rest, so
// the waits keep differing after the doubling has hit the ceiling.
class ReconnectBackoff {
public:
    // random answers a value in [0, 1).
    ReconnectBackoff(int delayMs, int delayMaxMs, double randomizationFactor,
                     std::function<double()> random);

    // The delay before the next attempt, in ms; counts the attempt.
    int next();
    void reset() { m_attempts = 0; }
    int attempts() const { return m_attempts; }

private:
    int m_delay;
    int m_delayMax;
    double m_factor;
    std::function<double()> m_random;
    int m_attempts = 0;
};
