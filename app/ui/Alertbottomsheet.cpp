/*
 * Builds the panel that asks for confirmation before a deletion: a title row with a close icon,
 * the caller's message and one red tile that runs the caller's callback. Once shown, it puts a
 * guard on the route it lives in, so the back action cannot dismiss it.
 */
#include "ui/Alertbottomsheet.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/ActionTileWithIcon.h"
#include "components/Regular.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "ui/NavRoute.h"
#include "ui/SheetBox.h"
#include "ui/TranslateContextX.h"

Alertbottomsheet::Alertbottomsheet(std::function<void()> onDelete, const QString &message,
                                   QWidget *parent)
    : QWidget(parent) {
    // onDelete is moved into the tile and this class adds no closing of its own, so whatever
    // should happen to the sheet after the tap is up to the callback.
    setObjectName(QStringLiteral("Alertbottomsheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new SheetBox(appIsDark ? HexColor(QStringLiteral("#1D262C")) : QColor(Qt::white),
                             CornerRadii{20, 20, 0, 0}, this);
    outer->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->addWidget(new Regular(TranslateContextX::tr(this, QStringLiteral("delaccount")), 16,
                                  {.fontWeight = 500}, box),
                      1);
    header->addWidget(SheetBox::closeIcon(this));
    column->addLayout(header);
    column->addSpacing(15);
    column->addWidget(new Regular(message, 14, {}, box));
    column->addSpacing(25);
    m_tile = new ActionTileWithIcon(
        QStringLiteral("assets/images/delete.svg"), std::move(onDelete),
        TranslateContextX::tr(this, QStringLiteral("delete")),
        {.iconColor = QStringLiteral("#FF0000"), .labelColor = QStringLiteral("#FF0000")});
    column->addWidget(SheetBox::actionBox(m_tile, box));
    column->addSpacing(30);
}

// Runs on each show and simply sets the same guard again. A panel that is not inside a route is
// shown without one.
void Alertbottomsheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (NavRoute *route = NavRoute::of(this)) {
        route->setBackGuard([] { return false; });
    }
}
