/*
 * Provides a snack bar shortcut and builds the brand row. The row is a fixed-size strip of
 * separate labels made by one helper, which gives the letters and the dot the same font and lets
 * each have its own colour.
 */
#include "ui/Util.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "ui/NoticeHost.h"
#include "ui/ScreenNotices.h"

namespace {

QLabel *brandLetter(const QString &text, const QColor &colour, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("brandLetter"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::font(QString(), 24, 800));
    // The palette is a copy, so the colour takes effect only once it is set back.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

}  // namespace

namespace Util {

void showSnackBar(QWidget *context, const QString &text) {
    if (NoticeHost *host = NoticeHost::forWindow(noticeWindowFor(context))) {
        host->showSnackBar(text, QColor(), noticeDurations().snackBarMs, true);
    }
}

bool isGestureNavigationEnabled(QWidget *context) {
    Q_UNUSED(context)
    return false;
}

QWidget *buildBrandRow(const QString &color, QWidget *parent) {
    const QColor letters = color.isEmpty() ? QColor::fromRgba(0xFF336FBF) : QColor(HexColor(color));
    const QColor orange = QColor::fromRgba(0xFFFF6B35);

    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("brandRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Holds the row at its size hint, so a wider parent cannot stretch it and pull the letters
    // apart.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // One word: a gap inside it would read "TA NDIRO".
    const QString word = QStringLiteral("TANDIRO");
    for (qsizetype i = 0; i < word.size(); ++i) {
        layout->addWidget(brandLetter(word.mid(i, 1), letters, row), 0, Qt::AlignBottom);
    }
    // A label of its own, because a graphics effect applies to a whole widget and only the dot
    // glows.
    QLabel *dot = brandLetter(QStringLiteral("."), orange, row);
    auto *glow = new QGraphicsDropShadowEffect(dot);
    QColor shadow = orange;
    shadow.setAlphaF(0.25f);
    glow->setColor(shadow);
    glow->setBlurRadius(12);
    // No offset, so the blur spreads evenly around the dot instead of falling to one side.
    glow->setOffset(0, 0);
    // The dot takes ownership of the effect here.
    dot->setGraphicsEffect(glow);
    layout->addWidget(dot, 0, Qt::AlignBottom);
    return row;
}

}  // namespace Util
