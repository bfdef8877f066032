#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "components/MaterialIcon.h"
#include "components/TextElement.h"

// How a text reads in a picture of the window: the contrast of its glyphs against what is
// drawn behind them, by the WCAG formula.
namespace textcontrast {

inline double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double luminance(QRgb rgb) {
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

inline double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One text as it was drawn: the commonest colour of its area (the background) and the
// colour of its pixels that stand out most from it (the glyphs).
struct Reading {
    QRgb background = 0;
    QRgb ink = 0;
    double ratio = 1;
};

inline Reading read(const QImage &area) {
    QHash<QRgb, int> buckets;
    QHash<QRgb, QList<QRgb>> members;
    for (int y = 0; y < area.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(area.constScanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const QRgb key = line[x] & 0xF0F0F0;
            ++buckets[key];
            if (members[key].size() < 64) {
                members[key] << line[x];
            }
        }
    }
    QRgb top = 0;
    int most = -1;
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            top = it.key();
        }
    }
    Reading reading;
    reading.background = members[top].isEmpty() ? top : members[top].first();
    // The second strongest pixel: one stray pixel of a neighbour does not make a text
    // readable, and a thin glyph still shows its own colour.
    QList<double> ratios;
    QList<QRgb> pixels;
    for (int y = 0; y < area.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(area.constScanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            ratios << contrast(line[x], reading.background);
            pixels << line[x];
        }
    }
    QList<int> order(ratios.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return ratios[a] > ratios[b]; });
    const int pick = std::min<int>(1, int(order.size()) - 1);
    if (pick >= 0) {
        reading.ratio = ratios[order[pick]];
        reading.ink = pixels[order[pick]];
    }
    return reading;
}

inline QString textOf(const QWidget *widget) {
    if (const auto *text = qobject_cast<const TextElement *>(widget)) {
        return text->color().alpha() == 0 ? QString() : text->text();
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        return label->pixmap().isNull() ? label->text() : QString();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        return button->text();
    }
    if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
        return field->text();
    }
    // An icon glyph is read like a text.
    if (const auto *icon = qobject_cast<const MaterialIcon *>(widget)) {
        return icon->color().alpha() == 0 ? QString() : icon->name();
    }
    return {};
}

inline QString hex(QRgb rgb) {
    return QColor(rgb).name();
}

}  // namespace textcontrast
