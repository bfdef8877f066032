/*
 * Builds a Poppins text style from the size, colour and settings and passes it to TextElement.
 */
#include "components/Semibold.h"

#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"

namespace {

TextStyle semiboldStyle(qreal size, const QString &color, const SemiboldParams &p) {
    TextStyle style;
    style.font = AppFonts::font(QStringLiteral("Poppins"), size, p.fontWeight);
    style.color = HexColor(color);
    // This tests whether the optional holds a value, not the value itself; reading the value would
    // centre the text of callers that pass false.
    style.alignment = p.start ? Qt::AlignLeft : Qt::AlignHCenter;
    style.lines = p.lines;
    return style;
}

}  // namespace

Semibold::Semibold(const QString &text, qreal size, const QString &color, const Params &params,
                   QWidget *parent)
    : TextElement(text, semiboldStyle(size, color, params), parent) {}
