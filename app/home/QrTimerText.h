#pragma once

#include <QLabel>

class ChatUserListProvider;

// The countdown line under the sign-in code: "<n> sec left", or "Expired".
class QrTimerText final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QrTimerText)
public:
    explicit QrTimerText(ChatUserListProvider *link, QWidget *parent = nullptr);

private:
    void follow();

    ChatUserListProvider *m_link;
};
