/*
 * Stacks a word-wrapped error message over a centred Retry button. The retry callback is handed to
 * the button at construction and stays the same for the widget's life, while the message can be
 * replaced at any time.
 */
#include "components/LoadFailed.h"

#include <QLabel>
#include <QVBoxLayout>

#include "components/MyButton.h"
#include "core/container/AppGlobals.h"

LoadFailed::LoadFailed(const QString &message, std::function<void()> retry, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("loadFailed"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(10);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("loadFailedMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(
        QStringLiteral("color: #DC2626; font-size: 13px; background: transparent;"));
    column->addWidget(m_message);
    MyButtonParams params;
    params.onclick = std::move(retry);
    params.width = 140;
    params.height = 40;
    auto *button = new MyButton(appPrimaryColor, QStringLiteral("Retry"), QStringLiteral("#FFFFFF"),
                                params, this);
    // The colour passed above is the accent at construction; this call lets the button follow
    // later changes.
    button->followAccent();
    button->setObjectName(QStringLiteral("retryLoad"));
    button->setCursor(Qt::PointingHandCursor);
    column->addWidget(button, 0, Qt::AlignHCenter);
}

QString LoadFailed::message() const {
    return m_message->text();
}

void LoadFailed::setMessage(const QString &message) {
    // Only the label changes, so the button and its callback remain in place.
    m_message->setText(message);
}
