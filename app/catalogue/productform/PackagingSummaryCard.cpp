/*
 * Draws a white card with a heading, an edit icon and a shaded box that shows the base unit and
 * the number of packaging layers. The constructor builds it all and gets each line from a row
 * helper, which also hands back the value label. Those labels are kept, and the text getters read
 * from them.
 */
#include "catalogue/productform/PackagingSummaryCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "catalogue/productform/ProductLevelRules.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"

PackagingSummaryCard::PackagingSummaryCard(const QString &baseUnit, int layerCount,
                                           std::function<void()> onTap, const QString &title,
                                           QWidget *parent)
    : QWidget(parent) {
    // The style rule selects by this name, so the border and background stay off the child
    // widgets. A QWidget subclass also needs the styled background attribute before it paints
    // either of them.
    setObjectName(QStringLiteral("packagingSummaryCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#packagingSummaryCard { background: #FFFFFF; border: 1px solid "
                       "#E3E3E8; border-radius: 10px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #1F1F1F;"));
    top->addWidget(heading, 1);
    // Only the icon reacts to a tap, with 4 pixels of margin on each side; the rest of the card
    // has no handler.
    auto *settings =
        new Tappable(new MaterialIcon(QStringLiteral("edit"), 20, QColor(0x33, 0x6F, 0xBF)),
                     std::move(onTap), this, QMargins(4, 4, 4, 4));
    settings->setObjectName(QStringLiteral("packagingSettings"));
    top->addWidget(settings);
    column->addLayout(top);
    auto *shade = new QWidget(this);
    shade->setObjectName(QStringLiteral("packagingSummaryShade"));
    shade->setAttribute(Qt::WA_StyledBackground);
    shade->setStyleSheet(
        QStringLiteral("#packagingSummaryShade { background: #F4F6FA; border-radius: 8px; }"));
    auto *rows = new QVBoxLayout(shade);
    rows->setContentsMargins(10, 8, 10, 8);
    rows->addWidget(_summaryRow(QStringLiteral("Configured Base Unit:"), baseUnit, &m_baseUnit));
    rows->addWidget(_summaryRow(QStringLiteral("Total Configured Layers:"),
                                productlevels::layersText(layerCount), &m_layers));
    column->addWidget(shade);
}

// Writes the value label through valueLabel, which must therefore not be null. The label on the
// left takes the spare width and pushes the value to the right edge.
QWidget *PackagingSummaryCard::_summaryRow(const QString &label, const QString &value,
                                           QLabel **valueLabel) {
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto *name = new QLabel(label, row);
    name->setStyleSheet(QStringLiteral("font-size: 13px; color: #676767;"));
    line->addWidget(name, 1);
    *valueLabel = new QLabel(value, row);
    (*valueLabel)
        ->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 700; color: #1F1F1F;"));
    line->addWidget(*valueLabel);
    return row;
}

// Reads the label itself, so the result is the text on screen, not a separate copy of the base
// unit.
QString PackagingSummaryCard::baseUnitText() const {
    return m_baseUnit->text();
}

QString PackagingSummaryCard::layersText() const {
    // Gives the worded form made by the level rules, not the bare layer count.
    return m_layers->text();
}
