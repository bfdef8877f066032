/*
 * A centred label that recolours itself on theme changes, using the given colour only in the light
 * palette.
 */
#include "components/Profiletext.h"

#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"

// Only the text given here is put in capitals; a later setText shows its text unchanged.
Profiletext::Profiletext(const QString &text, qreal size, const QString &color,
                         std::optional<int> weight, QWidget *parent)
    : QLabel(text.toUpper(), parent) {
    setAlignment(Qt::AlignCenter);
    setFont(AppFonts::font(QStringLiteral("Manrope"), size, weight.value_or(600)));
    const auto restyle = [this, color] {
        QColor colour = appIsDark ? QColor(Qt::white) : QColor(HexColor(color));
        // Any transparency in the given colour is dropped, so the text is drawn opaque.
        colour.setAlpha(255);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, colour);
        setPalette(p);
    };
    restyle();
    ThemeNotifier::follow(this, restyle);
}

QColor Profiletext::textColor() const {
    return palette().color(QPalette::WindowText);
}
