#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// Short messages to the user from code that has no screen of its own (the gateway,
// state objects). The widgets layer installs the presenter that draws them on the
// main window; without one they only reach the log.
struct Notice {
    enum class Kind {
        Toast,           // a short toast at the bottom of the window
        SnackBar,        // replaces the snack bar on screen
        QueuedSnackBar,  // waits for the one on screen to go
        Withdraw,        // takes back the snack bars of its topic, shown or waiting
    };
    Kind kind = Kind::Toast;
    QString text;
    QString background;         // hex colour text; empty for the default look
    QPointer<QObject> context;  // the screen it belongs to; null for the main window
    // What the snack bar is about ("party save"): a newer one of the same topic takes the
    // place of those still waiting, and a withdrawal takes them all back once the truth
    // is known. Empty: none.
    QString topic{};
};

using NoticePresenter = std::function<void(const Notice &)>;

void setNoticePresenter(NoticePresenter presenter);
void presentNotice(const Notice &notice);

// The snack bars of `topic` go, on screen or waiting, in every window.
void withdrawNotices(const QString &topic);

// White text on the red accent (#FF5252).
void showWarning(const QString &text);
// White text on green (#4CAF50).
void showsuccess(const QString &text);
// A queued snack bar on #FF0000, for server errors of form requests.
void handleApiError(const QString &message, QObject *context);
