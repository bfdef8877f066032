/*
 * Puts the sign-out question together and runs the sign-out behind it. Whether a sign-out is
 * running is kept by the shared auth provider, not here: its changed signal calls follow(), which
 * shows either the yes button or the spinner. signOut() starts the provider's logout with a
 * completion that hands the result to the Finished function given at construction.
 * resetWhenSignedOut() has the signature of such a function, so a page can pass it as its ending.
 */
#include "home/SignOutDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

#include "auth/AuthProvider.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "home/SessionReset.h"
#include "link/ChatUserListProvider.h"
#include "ui/NavRoute.h"

namespace {

QLabel *signOutLabel(const QString &text, int size, int weight, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(AppFonts::font(QStringLiteral("Manrope"), size, weight));
    // The colour is passed as a function, so appIsDark is read whenever the function is called and
    // not fixed while the label is built.
    ThemePalette::followInk(
        label, [] { return appIsDark ? QColor(Qt::white) : QColor(0x1D, 0x26, 0x2C); });
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

SignOutDialog::SignOutDialog(const Names &names, const Sizes &sizes, bool stacked,
                             Finished finished, QWidget *parent)
    : QWidget(parent), m_finished(std::move(finished)) {
    setObjectName(names.dialog);
    setAutoFillBackground(true);
    ThemePalette::follow(this, Qt::white, QColor(0x1D, 0x26, 0x2C));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget((new MaterialIcon(QStringLiteral("exit_to_app"), sizes.icon, {}, this))
                          ->followThemeColor([] { return QColor(appPrimaryColor); }),
                      0, Qt::AlignHCenter);
    column->addWidget(signOutLabel(QStringLiteral("Logout"), sizes.title, 700, this));
    column->addWidget(
        signOutLabel(QStringLiteral("Are you sure you want to logout?"), sizes.message, 400, this));
    auto *cancel = new MyButton(QStringLiteral("#FFFFFF"), TranslateX::tr(QStringLiteral("cancel")),
                                QStringLiteral("#1D262C"),
                                {.onclick = [this] { closeRoute(); },
                                 .height = qreal(sizes.button),
                                 .bordercolor = QStringLiteral("#C8CDD2")},
                                this);
    cancel->setObjectName(names.buttons + QStringLiteral("Cancel"));
    m_yes = new MyButton(appPrimaryColor, TranslateX::tr(QStringLiteral("yes")),
                         QStringLiteral("#FFFFFF"),
                         {.onclick = [this] { signOut(); }, .height = qreal(sizes.button)}, this);
    m_yes->followAccent();
    m_yes->setObjectName(names.buttons + QStringLiteral("Yes"));
    m_spinner = new Loading(32, this);
    m_spinner->setObjectName(names.buttons + QStringLiteral("Spinner"));
    // The casts give both branches of the conditional one type. The layout has no parent until
    // addLayout() below takes it in.
    QBoxLayout *buttons = stacked ? static_cast<QBoxLayout *>(new QVBoxLayout())
                                  : static_cast<QBoxLayout *>(new QHBoxLayout());
    buttons->setSpacing(12);
    if (stacked) {
        buttons->addWidget(m_yes);
        buttons->addWidget(m_spinner, 0, Qt::AlignCenter);
        buttons->addWidget(cancel);
    } else {
        // All three have stretch 1, but a hidden widget takes no room in a layout: cancel shares
        // the width evenly with whichever of the yes button and the spinner follow() leaves
        // visible.
        buttons->addWidget(cancel, 1);
        buttons->addWidget(m_yes, 1);
        buttons->addWidget(m_spinner, 1, Qt::AlignCenter);
    }
    column->addLayout(buttons);
    connect(appContainer().read(authProvider), &AuthProvider::changed, this,
            &SignOutDialog::follow);
    // The signal tells only of later changes. This call sets the first state, including that of a
    // dialog opened while a sign-out is already running.
    follow();
}

void SignOutDialog::closeRoute() {
    if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}

void SignOutDialog::follow() {
    const bool busy = appContainer().read(authProvider)->isLoggingOut();
    m_yes->setVisible(!busy);
    m_spinner->setVisible(busy);
}

void SignOutDialog::signOut() {
    AuthProvider *auth = appContainer().read(authProvider);
    // The running state is shared, so this also drops a request made while a sign-out started
    // elsewhere is still under way.
    if (auth->isLoggingOut()) {
        return;
    }
    // The completion holds a copy of m_finished and only a weak pointer to the dialog, so a late
    // result reads no member of a deleted object.
    auth->logout(this, appContainer().read(chatUserListProvider),
                 Completion<bool>([finished = m_finished,
                                   dialog = QPointer<SignOutDialog>(this)](bool signedOut) {
                     if (finished) {
                         finished(signedOut, dialog.data());
                     }
                 }));
}

void SignOutDialog::resetWhenSignedOut(bool signedOut, SignOutDialog *dialog) {
    // A missing token and an empty one both count as no session. With signedOut false and a token
    // still stored, nothing below runs and the dialog stays open.
    const bool sessionGone = PrefUtils::getToken().value_or(QString()).isEmpty();
    if (signedOut || sessionGone) {
        resetSession();
        if (dialog) {
            dialog->closeRoute();
        }
    }
}
