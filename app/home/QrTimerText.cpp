/*
 * Rewrites its label from the link's expiry flag and remaining seconds whenever the link reports a
 * change; it runs no timer of its own.
 */
#include "home/QrTimerText.h"

#include "core/theme/AppFonts.h"
#include "link/ChatUserListProvider.h"

QrTimerText::QrTimerText(ChatUserListProvider *link, QWidget *parent)
    : QLabel(parent), m_link(link) {
    setObjectName(QStringLiteral("QrTimerText"));
    setFont(AppFonts::font(QStringLiteral("Poppins"), 15, 600));
    setAlignment(Qt::AlignCenter);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(link, &ChatUserListProvider::changed, this, &QrTimerText::follow);
    follow();
}

void QrTimerText::follow() {
    const bool expired = m_link->qrExpired();
    const QString text =
        expired ? QStringLiteral("Expired")
                : QString::number(m_link->qrSecondsLeft()) + QStringLiteral(" sec left");
    // The colour depends only on expiry, which the text shows as well, so comparing texts covers
    // both and spares needless style sheet work.
    if (text != QLabel::text()) {
        setText(text);
        setStyleSheet(expired ? QStringLiteral("color: #8B0000;")
                              : QStringLiteral("color: #424242;"));
    }
}
