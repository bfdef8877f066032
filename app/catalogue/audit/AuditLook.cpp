/*
 * Picks the audit's colours on each call, the three figure colours fixed and the inks and surfaces
 * by appIsDark, and keeps nothing between calls, so a caller that stores a QColor has to ask again
 * after a theme switch.
 */
#include "catalogue/audit/AuditLook.h"

#include "core/container/AppGlobals.h"

namespace auditlook {

QColor blue() {
    return QColor(0x33, 0x6F, 0xBF);
}

QColor green() {
    return QColor(0x1B, 0xA3, 0x45);
}

QColor red() {
    return QColor(0xE0, 0x20, 0x20);
}

QColor blueInk() {
    return appIsDark ? QColor(0x7F, 0xB0, 0xF0) : blue();
}

QColor greenInk() {
    return appIsDark ? QColor(0x4A, 0xD2, 0x76) : green();
}

QColor redInk() {
    return appIsDark ? QColor(0xFF, 0x7A, 0x7A) : red();
}

QColor background() {
    return appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(0xF5, 0xF7, 0xFA);
}

QColor card() {
    return appIsDark ? QColor(0x26, 0x31, 0x38) : QColor(Qt::white);
}

QColor line() {
    return appIsDark ? QColor(0x3A, 0x46, 0x4E) : QColor(0xE3, 0xE7, 0xEC);
}

QColor fill() {
    return appIsDark ? QColor(0x2E, 0x3A, 0x42) : QColor(0xF1, 0xF3, 0xF6);
}

QColor text() {
    return appIsDark ? QColor(0xF1, 0xF3, 0xF5) : QColor(0x1F, 0x29, 0x37);
}

QColor grey() {
    return appIsDark ? QColor(0x9C, 0xA8, 0xB3) : QColor(0x6B, 0x72, 0x80);
}

// HexRgb leaves the alpha out, so a translucent tint passed here comes back opaque.
QString css(const QColor &colour) {
    return colour.name(QColor::HexRgb);
}

}  // namespace auditlook
