/*
 * Builds a rounded bottom sheet in its constructor, either around the caller's content alone or as
 * a title row with a close icon, a message and an action. Widgets added to the layout become
 * children of the sheet's box and are destroyed with it.
 */
#include "ui/ChildbottomsheetConfirmation.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include "components/ActionTileWithIcon.h"
#include "components/Regular.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "engine/LogCategory.h"
#include "ui/SheetBox.h"

TANDIRO_LOGGING_CATEGORY(lcConfirmSheet, "tandiro.components")

ChildbottomsheetConfirmation::ChildbottomsheetConfirmation(const QString &title,
                                                           const QString &message, qreal minHeight,
                                                           qreal maxHeight, QWidget *action,
                                                           QWidget *content, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ChildbottomsheetConfirmation"));
    setMinimumHeight(qRound(minHeight));
    setMaximumHeight(qRound(maxHeight));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new SheetBox(appIsDark ? HexColor(QStringLiteral("#0B141B")) : QColor(Qt::white),
                             CornerRadii::all(20), this);
    outer->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    if (content != nullptr) {
        // Content replaces the whole standard layout, so an action passed along will not be shown
        // and is deleted here instead of being left without an owner. Deleting null does nothing.
        // m_message is not set on this path.
        delete action;
        column->addWidget(content);
        return;
    }
    auto *header = new QHBoxLayout();
    header->addWidget(new Regular(title, 16, {.fontWeight = 500}, box), 1);
    header->addWidget(SheetBox::closeIcon(this));
    column->addLayout(header);
    // The gaps of 15 and 25 come with a message text only, so an empty message does not leave 40
    // pixels of blank space.
    if (!message.isEmpty()) {
        column->addSpacing(15);
    }
    m_message = new Regular(message, 14, {}, box);
    column->addWidget(m_message);
    if (!message.isEmpty()) {
        column->addSpacing(25);
    }
    if (action == nullptr) {
        action = SheetBox::actionBox(new ActionTileWithIcon(
            QStringLiteral("assets/images/delete.svg"),
            [] { qCDebug(lcConfirmSheet) << "no click define"; }, title,
            {.iconColor = QStringLiteral("#FF0000"), .labelColor = QStringLiteral("#FF0000")}));
    }
    column->addWidget(action);
    column->addSpacing(40);
    // Takes up the spare height when minHeight exceeds what the rows need, keeping them at the
    // top.
    column->addStretch(1);
}
