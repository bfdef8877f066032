/*
 * Opens the invitation's share sheet over the caller's window and reports back through a
 * completion tied to the context widget.
 */
#include "ui/InviteShare.h"

#include <QTimer>
#include <QWidget>

#include <memory>

#include "core/preferences/PrefUtils.h"
#include "core/text/Appconst.h"
#include "ui/ScreenNotices.h"
#include "ui/ShareSheetDialog.h"

ShareSheetDialog *InviteShare(QWidget *context, Completion<bool> callback) {
    const Completion<bool> done(context, std::move(callback));
    QWidget *window = noticeWindowFor(context);
    if (!window) {
        // Deferred to the event loop, so the caller has its null result before the answer arrives.
        QTimer::singleShot(0, [done] { done(false); });
        return nullptr;
    }
    const QString text = Appconst::invite(PrefUtils::getreferralcode().value_or(QString()));
    auto *sheet = new ShareSheetDialog(text, Appconst::inviteSubject(), window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet can finish normally or be destroyed without finishing, for example along with its
    // window. Both signals lead to finish, and this shared flag lets only the first one answer.
    auto answered = std::make_shared<bool>(false);
    const auto finish = [done, answered] {
        if (!*answered) {
            *answered = true;
            done(true);
        }
    };
    QObject::connect(sheet, &QDialog::finished, sheet, finish);
    QObject::connect(sheet, &QObject::destroyed, finish);
    sheet->open();

    // Centred over the window's upper half, where a share sheet is anchored.
    const QRect anchor(window->mapToGlobal(QPoint(0, 0)),
                       QSize(window->width(), window->height() / 2));
    QRect frame(QPoint(), sheet->sizeHint().expandedTo(sheet->minimumSizeHint()));
    frame.moveCenter(anchor.center());
    sheet->move(frame.topLeft());
    return sheet;
}
