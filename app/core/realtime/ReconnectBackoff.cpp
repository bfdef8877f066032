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
    const double doubled = m_delay * std::pow(2.0, std::min(m_attempts, 30));
    ++m_attempts;
    const double base = std::min(doubled, double(m_delayMax));
    double delay = base;
    if (m_factor > 0 && m_random) {
        // The band is cut at the maximum and the draw spread over what is left, so devices
        // that reached the ceiling together keep drifting apart instead of all waiting
        // exactly the maximum; below the ceiling this is the plain +-factor band.
        const double r = std::clamp(m_random(), 0.0, 1.0);
        const double low = base * (1.0 - m_factor);
        const double high = std::min(base * (1.0 + m_factor), double(m_delayMax));
        delay = low + r * (high - low);
    }
    return static_cast<int>(std::clamp(std::floor(delay), 0.0, double(m_delayMax)));
}
