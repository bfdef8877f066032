/*
 * Builds the whole sheet in the constructor: a header with a close icon, the message, then one
 * tile for each action in list order. Tiles reach their action by index into m_actions, so that
 * list must keep its order and length for as long as the sheet lives.
 */
#include "ui/MultiActionBottomSheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "components/Regular.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "ui/SheetBox.h"

MultiActionBottomSheet::MultiActionBottomSheet(const QString &message, QList<ActionItem> actions,
                                               QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("MultiActionBottomSheet"));
    setFixedHeight(270);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = (new SheetBox({}, CornerRadii::all(20), this))->followFill([] {
        return appIsDark ? HexColor(QStringLiteral("#0B141B")) : QColor(Qt::white);
    });
    outer->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->addSpacing(24);
    header->addWidget(new Regular(QStringLiteral("Alert!"), 16,
                                  {.color = QStringLiteral("#FF0000"), .fontWeight = 500}, box),
                      1);
    header->addWidget(SheetBox::closeIcon(this));
    column->addLayout(header);
    column->addSpacing(10);
    column->addWidget(new Regular(message, 14, {.color = QStringLiteral("#FF0000")}, box));
    column->addSpacing(25);
    for (int i = 0; i < m_actions.size(); ++i) {
        const ActionItem &item = m_actions.at(i);
        auto *tile = new ActionTileWithIcon(
            QString(),
            [this, i] {
                // Copied before the sheet closes, so the call below does not depend on m_actions,
                // which goes away with the sheet.
                const auto action = m_actions.at(i).action;
                SheetBox::closeSheet(this);
                // An item without an action just closes the sheet.
                if (action) {
                    action();
                }
            },
            item.title,
            {.icon = item.icon,
             .iconColor = item.iconColor,
             .bgColor = item.bgColor.isEmpty() ? QStringLiteral("#DEEBFF") : item.bgColor,
             .labelColor = QStringLiteral("#000000")});
        m_tiles << tile;
        column->addWidget(SheetBox::actionBox(tile, box));
        // Gaps go between tiles only: three actions get two gaps, and the last tile is followed by
        // the bottom spacing instead.
        if (i + 1 < m_actions.size()) {
            column->addSpacing(10);
        }
    }
    column->addSpacing(20);
    // Takes up the height left over from the fixed 270, which keeps the rows together at the top.
    column->addStretch(1);
}
