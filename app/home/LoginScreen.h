#pragma once

#include <QWidget>

// The sign-in screen's place: shown when no one is signed in. With the flag off,
// going back from it would leave the application, so it refuses back requests.
class LoginScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginScreen)
public:
    explicit LoginScreen(bool flag, QWidget *parent = nullptr);

    bool flag() const { return m_flag; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_flag;
};
