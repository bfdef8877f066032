#include "boot/ChatLinkLookup.h"

#include <QWidget>

#include "link/ChatUserListProvider.h"
#include "ui/Dialogs.h"

void ChatLinkLookup::checkUserExist(QObject *context, const QString &phone) {
    const LoadingHandle loading = showLoading(qobject_cast<QWidget *>(context));
    // The provider outlives every screen, so the dialog always closes.
    m_provider->checkUserExist(nullptr, phone, [loading](bool) { hideLoading(loading); });
}
