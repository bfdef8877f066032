#pragma once

#include <QWidget>

// The signed-in home shell's place: shown after a signed-in start or a fresh sign-in.
class BottomBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomBar)
public:
    explicit BottomBar(bool is_new_login = false, QWidget *parent = nullptr);

    bool isNewLogin() const { return m_isNewLogin; }

private:
    // What the shell loads when it starts; the device's rights, the catalogue and the
    // first stock page join it with the home shell itself.
    void startUp();

    bool m_isNewLogin;
};
