#pragma once

// Short vibration pulses as a phone gives them. A desktop has no vibration motor, so
// these only count and log; the scanners call them where a phone would buzz.
namespace Haptics {

void mediumImpact();
void heavyImpact();
// How many pulses of each kind were asked for in this process (tests).
int mediumCount();
int heavyCount();

}  // namespace Haptics
