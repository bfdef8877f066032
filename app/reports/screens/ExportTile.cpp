/*
 * Builds one card of the export list, all of it in the constructor: a format badge beside the name
 * and time, then a row with the period and bill count that ends in buttons, progress or a status
 * text, then the reason if the job failed. Nothing here changes a tile afterwards, so a job whose
 * state moves on needs a new tile. Clicks only call the two callbacks handed in. Badge, range tag
 * and buttons are styled by listStyle(), whose selectors rely on the object names and the "badge"
 * property set in the constructor, so both places must change together.
 */
#include "reports/screens/ExportTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/BandedLabel.h"
#include "components/MaterialIcon.h"
#include "components/StaticLabel.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "reports/screens/ReportPieces.h"
#include "reports/screens/SectionCard.h"

using reportpieces::accentInk;
using reportpieces::fill;
using reportpieces::reportText;

namespace {

constexpr char kFailedRed[] = "#EC3B10";

QString withAlpha(const QString &colour, qreal alpha) {
    QColor c = HexColor(colour);
    c.setAlphaF(alpha);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha);
}

// The 20 px glyph sits at (5, 5) to be centred in the 30 px button, as (30 - 20) / 2 = 5. Its fade
// is chosen from `enabled` here, once.
QPushButton *tileIcon(const QString &icon, const QString &name, bool enabled) {
    auto *button = new QPushButton();
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(30, 30);
    button->setCursor(Qt::PointingHandCursor);
    button->setEnabled(enabled);
    QColor colour = HexColor(accentInk());
    if (!enabled) {
        colour.setAlphaF(0.4);
    }
    auto *glyph = new MaterialIcon(icon, 20, colour, button);
    // Lets clicks over the glyph reach the button beneath it.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    glyph->move(5, 5);
    return button;
}

// The tile's texts are shaped once, not at every paint: a poll that changes a tile's height
// moves and repaints every tile under it.
QLabel *tileText(const QString &text, int size, int weight, const QString &colour,
                 const QString &name, bool wrap = false) {
    return reportText(new StaticLabel(QString()), text, size, weight, colour, name, wrap);
}

// The badge's own text is the selector, so one sheet can colour several formats apart. %2 serves
// both text and border, and the background is the same colour at 14%. The three values go into one
// arg() call, so a "%" inside one of them is not substituted again.
QString formatRule(ExportFormat format) {
    const ExportFormatInfo &info = exportFormatInfo(format);
    return QStringLiteral(
               "QLabel#exportBadge[badge=\"%1\"] { color: %2; background: %3; "
               "border: 1px solid %2; border-radius: 8px; }")
        .arg(info.badge, info.badgeColour, withAlpha(info.badgeColour, 0.14));
}

}  // namespace

// `downloading` is fixed for the tile's life. m_open and m_save are set only for a completed job,
// so openButton() and saveButton() return null for the others.
ExportTile::ExportTile(const ExportItem &item, bool downloading, std::function<void()> open,
                       std::function<void()> save, QWidget *parent)
    : QWidget(parent), m_id(item.id) {
    setObjectName(QStringLiteral("exportTile:") + QString::number(item.id));
    auto *outer = new QVBoxLayout(this);
    // The 10 px at the bottom are the gap under the card, kept inside the tile.
    outer->setContentsMargins(0, 0, 0, 10);
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    const ExportFormatInfo &format = exportFormatInfo(item.format);
    auto *first = new QHBoxLayout();
    first->setSpacing(10);
    QLabel *badge = reportText(new BandedLabel(), format.badge, 11, 700, format.badgeColour,
                               QStringLiteral("exportBadge"));
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    // Set before the tile is first styled, because a property selector is not matched again by
    // itself when the property changes later.
    badge->setProperty("badge", format.badge);
    first->addWidget(badge);
    auto *names = new QVBoxLayout();
    names->setSpacing(2);
    names->addWidget(fill(tileText(item.reportName, 13, 600, {}, QStringLiteral("exportName"))));
    names->addWidget(fill(
        tileText((item.isCompleted() ? QStringLiteral("Ready: ") : QStringLiteral("Requested: ")) +
                     item.requestedText,
                 11, 400, QStringLiteral("#727272"), QStringLiteral("exportTime"))));
    first->addLayout(names, 1);
    column->addLayout(first);

    auto *second = new QHBoxLayout();
    second->setSpacing(6);
    auto *tag = qobject_cast<QLabel *>(
        tileText(item.rangeText + QStringLiteral(" • ") + QString::number(item.billCount) +
                     QStringLiteral(" Bills"),
                 10, 400, accentInk(), QStringLiteral("exportRange")));
    // The stretch gives the tag the spare width and pushes the buttons or status to the right
    // edge.
    second->addWidget(fill(tag), 1);
    if (item.isCompleted()) {
        // Both buttons are off while this job downloads, so neither can start a second download of
        // it.
        m_open = tileIcon(QStringLiteral("visibility"), QStringLiteral("exportOpen"), !downloading);
        m_save =
            tileIcon(QStringLiteral("file_download"), QStringLiteral("exportSave"), !downloading);
        // Neither callback may be empty, since calling an empty std::function throws.
        connect(m_open, &QPushButton::clicked, this, [open] { open(); });
        connect(m_save, &QPushButton::clicked, this, [save] { save(); });
        second->addWidget(m_open);
        second->addWidget(m_save);
    } else if (item.isInProgress()) {
        second->addWidget(
            tileText(item.progressLabel(), 11, 400, accentInk(), QStringLiteral("exportProgress")));
    } else if (item.isFailed()) {
        second->addWidget(tileText(QStringLiteral("Failed"), 11, 400,
                                   QString::fromLatin1(kFailedRed),
                                   QStringLiteral("exportFailed")));
    } else {
        second->addWidget(tileText(item.otherStatusText(), 11, 400, QStringLiteral("#676767"),
                                   QStringLiteral("exportStatus")));
    }
    column->addLayout(second);

    // The message may be absent or present but blank; either way the card gets no extra row.
    if (item.isFailed() && item.errorMessage && !item.errorMessage->isEmpty()) {
        auto *error = qobject_cast<QLabel *>(reportText(*item.errorMessage, 10, 400,
                                                        QString::fromLatin1(kFailedRed),
                                                        QStringLiteral("exportError"), true));
        // Two lines at most.
        error->setMaximumHeight(error->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(error);
    }
    outer->addWidget(new SectionCard(content, 12));
}

// The accent colour is read at the call, so the list needs a newly built sheet after a theme
// change. A format added to ExportFormat needs its formatRule() here too, or its badge matches no
// rule.
QString ExportTile::listStyle() {
    // One sheet for the whole list instead of one per badge, tag and button: each sheet of
    // a widget is parsed and matched for that widget alone, at every tile made.
    return formatRule(ExportFormat::excel) + QLatin1Char(' ') + formatRule(ExportFormat::pdf) +
           QStringLiteral(
               " QLabel#exportRange { color: %1; background: %2; border-radius: 6px; "
               "padding: 4px 8px; }"
               " QPushButton#exportOpen, QPushButton#exportSave { border: none; "
               "background: transparent; }")
               .arg(accentInk(), withAlpha(accentInk(), 0.10));
}
