#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

#include "splash/SplashLook.h"

// The first screen. While it shows the brand mark (SplashLook) it starts the link handling, hands
// the stored token to the realtime connection (opening it when a token is stored),
// and after a short wait opens the home shell for a signed-in user (a stored token
// that is not empty) or the sign-in screen. The next screen opens on top of it.
class Splashsreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Splashsreen)
public:
    static constexpr std::chrono::milliseconds kBootDelay{1000};
    // How long the splash waits before it decides; tests shorten it.
    static void setBootDelay(std::chrono::milliseconds delay);
    static std::chrono::milliseconds bootDelay();

    // The letters of the brand mark, the full stop last.
    static QStringList brandLetters() { return SplashLook::brandLetters(); }
    static QString publisherName() { return SplashLook::publisherName(); }

    explicit Splashsreen(QWidget *parent = nullptr);

Q_SIGNALS:
    // The splash opened the next screen: the home shell (signedIn) or the sign-in screen.
    void navigated(bool signedIn);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void afterFirstFrame();
    void afterNextFrame();
    void decide();
    static void styleSystemBars();

    QTimer m_timer;
    std::optional<QString> m_token;
};
