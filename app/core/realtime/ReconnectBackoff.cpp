#include "core/realtime/ReconnectBackoff.h"

#include <algorithm>
#include <cmath>
#include <utility>

ReconnectBackoff::ReconnectBackoff(int delayMs, int delayMaxMs, double randomizationFactor,
                                   std::function<double()> random)
    : m_delay(std::max(0, delayMs)),
      m_delayMax(std::max(0, delayMaxMs)),
      m_factor(std::clamp(randomizationFactor, 0.0, 1.0)),
      m_random(std::move(random)) {}

int ReconnectBackoff::next() {
    // Past 2^30 the doubling is far above any maximum.
    const double base = m_delay * std::pow(2.0, std::min(m_attempts, 30));
    ++m_attempts;
    double delay = base;
    if (m_factor > 0 && m_random) {
        const double r = std::clamp(m_random(), 0.0, 1.0);
        delay = base + (2.0 * r - 1.0) * m_factor * base;
    }
    return static_cast<int>(std::clamp(std::floor(delay), 0.0, double(m_delayMax)));
}
