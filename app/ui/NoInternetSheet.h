#pragma once

#include <QWidget>

#include <functional>

class ConnectivityGuard;
class QDialog;

// What the user sees when the internet cannot be reached: a crossed-out Wi-Fi
// sign, a title, a hint, and Retry and Cancel. It is the content of a sheet; Cancel
// closes the route it sits in (its window when it is in none), and so does Retry
// first when closeOnRetry is set.
class NoInternetSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoInternetSheet)

public:
    NoInternetSheet(std::function<void()> onRetry, bool closeOnRetry, QWidget *parent = nullptr);

    // Shows the sheet in its own modal dialog over window and returns the dialog,
    // which deletes itself once closed.
    static QDialog *open(QWidget *window, std::function<void()> onRetry, bool closeOnRetry);

    // Lets the watchdog show its sheet over whatever mainWindow returns; while it
    // returns null there is nothing to show the sheet over yet.
    static void attachToWatchdog(ConnectivityGuard &guard, std::function<QWidget *()> mainWindow);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retry();
    void closeHolder();

    std::function<void()> m_onRetry;
    bool m_closeOnRetry;
};
