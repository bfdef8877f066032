/*
 * Asks for confirmation before one linked device is signed out, in a bottom sheet with a swipe
 * button. The swipe sends the request for m_deviceId, and the route closes when the completion
 * runs. open() pushes the sheet on the root navigator and passes the caller's closed callback
 * along as the route's completion.
 */
#include "home/devices/LinkedSignOutSheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "components/Regular.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "home/devices/SwipeToConfirm.h"
#include "linkeddevices/HomeProvider.h"
#include "ui/ModalOptions.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/SheetBox.h"
#include "ui/TranslateContextX.h"

LinkedSignOutSheet::LinkedSignOutSheet(qint64 deviceId, QWidget *parent)
    : QWidget(parent), m_deviceId(deviceId) {
    setObjectName(QStringLiteral("LinkedSignOutSheet"));
    setFixedHeight(230);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new SheetBox(appIsDark ? HexColor(QStringLiteral("#0B141B")) : QColor(Qt::white),
                             {20, 20, 0, 0}, this);
    outer->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 20);
    auto *header = new QHBoxLayout();
    header->addWidget(new Regular(TranslateContextX::tr(this, QStringLiteral("logoutdevice")), 17,
                                  {.fontWeight = 600, .start = true}, box),
                      1);
    header->addWidget(SheetBox::closeIcon(this));
    column->addLayout(header);
    column->addSpacing(18);
    column->addWidget(new Regular(QStringLiteral("Are You Sure want to Logout App Device"), 14,
                                  {.color = QStringLiteral("#797C7B"), .start = true}, box));
    column->addStretch(1);
    // The swipe and the answer can both arrive late, so the callbacks hold a QPointer, which turns
    // null when the sheet is destroyed.
    const QPointer<LinkedSignOutSheet> self(this);
    m_button =
        new SwipeToConfirm(TranslateContextX::tr(this, QStringLiteral("swipetologout")), [self] {
            if (!self) {
                return;
            }
            appContainer()
                .read(homeProvider)
                ->link_log_out(self, QString::number(self->m_deviceId),
                               Completion<bool>(self, [self](bool) {
                                   // The result flag is not looked at: the sheet closes after a
                                   // failed sign-out as it does after a successful one.
                                   if (NavRoute *route = NavRoute::of(self)) {
                                       route->close();
                                   }
                               }));
        });
    m_button->setObjectName(QStringLiteral("SignOutOne"));
    column->addWidget(m_button);
}

NavRoute *LinkedSignOutSheet::open(QWidget *context, qint64 deviceId,
                                   std::function<void()> closed) {
    Navigator *navigator = Navigator::rootOf(context);
    if (navigator == nullptr) {
        // Nothing opens here, yet the callback still runs, so a caller that waits for it to
        // restore its own state is not left waiting.
        if (closed) {
            closed();
        }
        return nullptr;
    }
    ModalOptions options;
    options.placement = ModalOptions::Placement::Bottom;
    options.barrierDismissible = true;
    return navigator->pushModal(
        QStringLiteral("linkedSignOut"), options,
        [deviceId](QWidget *parent) { return new LinkedSignOutSheet(deviceId, parent); },
        Completion<QVariant>([closed = std::move(closed)](const QVariant &) {
            // Calling an empty std::function throws, so a caller may pass none only because of
            // this test.
            if (closed) {
                closed();
            }
        }));
}
