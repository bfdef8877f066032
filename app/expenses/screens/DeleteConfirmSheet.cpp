/*
 * Builds a small confirmation card and turns its buttons into one bool for the route that shows
 * it. Nothing is deleted here: whoever opened the route has to act on the answer.
 */
#include "expenses/screens/DeleteConfirmSheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "expenses/screens/SheetSurface.h"
#include "ui/NavRoute.h"

DeleteConfirmSheet::DeleteConfirmSheet(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("deleteConfirmSheet"));
    expenseSheetSurface(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    auto *header = new QHBoxLayout();
    // The 24 pixels on the left stand against the close icon on the right, so that the title sits
    // near the middle of the sheet and not of the space beside the icon.
    header->addSpacing(24);
    header->addWidget(expenseSheetTitle(QStringLiteral("Delete Entry?"), 16), 1, Qt::AlignCenter);
    auto *close = new Tappable(expenseSheetClose(), [this] { closeWith(false); });
    close->setObjectName(QStringLiteral("deleteClose"));
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(new Regular(QStringLiteral("This entry will be permanently deleted."), 13,
                                  {.color = QStringLiteral("#727272")}),
                      0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    auto *cancel =
        new MyButton(QStringLiteral("#EBEBEB"), QStringLiteral("Cancel"), QStringLiteral("#000000"),
                     {.onclick = [this] { closeWith(false); }, .height = 44, .textsize = 14});
    cancel->setObjectName(QStringLiteral("deleteCancel"));
    auto *remove =
        new MyButton(QStringLiteral("#FF0000"), QStringLiteral("Delete"), QStringLiteral("#FFFFFF"),
                     {.onclick = [this] { closeWith(true); }, .height = 44, .textsize = 14});
    remove->setObjectName(QStringLiteral("deleteConfirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(remove, 1);
    column->addLayout(buttons);
}

// All three buttons end here, so the answer leaves the sheet by one way. When NavRoute::of() gives
// null the call does nothing; the sheet does not hide or delete itself.
void DeleteConfirmSheet::closeWith(bool answer) {
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(answer);
    }
}
