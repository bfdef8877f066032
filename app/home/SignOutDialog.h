#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class Loading;
class MyButton;

// The sign-out question every page with a sign-out action asks: "cancel" closes its
// route; "yes" signs out, a spinner standing in its place while that runs.
class SignOutDialog final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignOutDialog)
public:
    struct Sizes {
        int icon = 36;
        int title = 18;
        int message = 14;
        int button = 44;
    };
    struct Names {
        QString dialog = QStringLiteral("LogoutDialog");
        QString buttons = QStringLiteral("Logout");  // "<buttons>Yes", "Cancel", "Spinner"
    };
    // What a finished sign-out does; it runs even when the dialog is gone by then (null).
    using Finished = std::function<void(bool signedOut, SignOutDialog *dialog)>;

    SignOutDialog(const Names &names, const Sizes &sizes, bool stacked, Finished finished,
                  QWidget *parent);

    void closeRoute();

    // The usual ending: only a sign-out that happened (or a session already gone) resets
    // the session and closes the dialog; after a refusal the user is still signed in and
    // keeps the businesses.
    static void resetWhenSignedOut(bool signedOut, SignOutDialog *dialog);

private:
    void follow();
    void signOut();

    Finished m_finished;
    MyButton *m_yes = nullptr;
    Loading *m_spinner = nullptr;
};
