#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QFrame;
class QLabel;
class QWidget;

// The snack bars and the toast of one top-level window, drawn above its contents.
// Snack bars wait in a queue and show one at a time; a new toast replaces the one on
// screen.
class NoticeHost final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticeHost)
public:
    // The host of a window, made on first use and owned by the window.
    static NoticeHost *forWindow(QWidget *window);

    // An invalid background colour means the default look. With `hideCurrent` the snack
    // bar on screen goes at once and the next in the queue takes its place. With a topic,
    // the waiting snack bars of that topic are dropped: only the newest one says it.
    void showSnackBar(const QString &text, const QColor &background, int durationMs,
                      bool hideCurrent, const QString &topic = QString());
    // The snack bars of `topic`, on screen or waiting, go.
    void withdraw(const QString &topic);
    void showToast(const QString &text, const QColor &background, int durationMs);

    QString currentSnackBarText() const;  // empty when none is shown
    qsizetype queuedSnackBars() const { return m_queue.size(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pending {
        QString text;
        QColor background;
        int durationMs = 0;
        QString topic;
    };

    explicit NoticeHost(QWidget *window);
    void showNext();
    void dismissSnackBar();
    void dismissToast();
    void place();
    void raiseAll();

    QWidget *m_window;
    QList<Pending> m_queue;
    QPointer<QFrame> m_snackBar;
    QPointer<QLabel> m_snackBarText;
    QString m_snackBarTopic;
    QTimer m_snackBarTimer;
    QPointer<QLabel> m_toast;
    QTimer m_toastTimer;
};
