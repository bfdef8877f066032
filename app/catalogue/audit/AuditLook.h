#pragma once

#include <QColor>

// The stock audit's colours: the three figure colours, and the light and dark values of
// the backgrounds, card lines, field fills and texts, read at paint time so the screen
// follows the global dark flag.
namespace auditlook {

QColor blue();   // #336FBF, totals and a difference of 0
QColor green();  // #1BA345, surplus
QColor red();    // #E02020, shortage
QColor background();
QColor card();
QColor line();
QColor fill();
QColor text();
QColor grey();
// The figure colours as ink on a card: lighter in the dark, where the fills stay as they are.
QColor blueInk();
QColor greenInk();
QColor redInk();
// "#RRGGBB" of a colour, for style sheets.
QString css(const QColor &colour);

}  // namespace auditlook
