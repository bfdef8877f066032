/*
 * Shows the settings tab: a profile header and a column of rows, some opening pages in the panel
 * and some opening confirmation popups. The whole column is thrown away and built again whenever
 * the auth provider, the common provider or the theme reports a change, so the rows hold no state
 * worth keeping. Signing out and deleting the account both end in AuthProvider::logout, and the
 * list of businesses is forgotten only once that reports success. Much of the work finishes in
 * callbacks that may run after this tab is gone, which decides what they capture.
 */
#include "settings/SettingScreen.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "components/ActionTileWithIcon.h"
#include "components/AppStaggerAnimation.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/Roundedsvgimg.h"
#include "components/TapArea.h"
#include "core/async/AfterFirstFrame.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "engine/LogCategory.h"
#include "home/devices/LinkedDevices.h"
#include "link/ChatUserListProvider.h"
#include "settings/SettingsPages.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/Alertbottomsheet.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"
#include "ui/SheetBox.h"
#include "ui/TranslateContextX.h"
#include "ui/UserContactProfile.h"

TANDIRO_LOGGING_CATEGORY(lcSettings, "tandiro.settings")

namespace {

AuthProvider *settingsAuth() {
    return appContainer().read(authProvider);
}

// Pages go through the panel's navigation provider, while the popups and the loading box below use
// routes of their own. The name identifies the page to the provider.
void pushSettingsPage(const QString &name, QWidget *screen) {
    appContainer().read(panelNavProvider)->push(name, screen);
}

// The sign-out confirmation: the title in red, the question, cancel and yes; a spinner
// stands in for yes while the sign-out runs.
class LogoutConfirmation final : public QWidget {
public:
    explicit LogoutConfirmation(QWidget *parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("LogoutConfirmation"));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *box =
            new SheetBox(appIsDark ? HexColor(QStringLiteral("#1D262C")) : QColor(Qt::white),
                         CornerRadii{20, 20, 20, 20}, this);
        outer->addWidget(box);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(16, 14, 16, 16);
        column->setSpacing(10);
        auto *top = new QHBoxLayout();
        top->addWidget(SheetBox::closeIcon(this));
        top->addWidget(new Regular(TranslateContextX::tr(this, QStringLiteral("logout")), 18,
                                   {.color = QStringLiteral("#FF0000"), .fontWeight = 600}, box),
                       1);
        column->addLayout(top);
        auto *rule = new QWidget(box);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background-color:#E0E0E0;"));
        column->addWidget(rule);
        column->addWidget(new Regular(TranslateContextX::tr(this, QStringLiteral("exit")), 16,
                                      {.fontWeight = 600, .start = true}, box));
        column->addWidget(new Regular(TranslateContextX::tr(this, QStringLiteral("confirm")), 14,
                                      {.start = true}, box));
        auto *buttons = new QHBoxLayout();
        buttons->setSpacing(12);
        auto *cancel = new MyButton(QStringLiteral("#FFFFFF"),
                                    TranslateContextX::tr(this, QStringLiteral("cancel")),
                                    QStringLiteral("#000000"),
                                    {.onclick = [this] { closeRoute(); },
                                     .height = 44,
                                     .bordercolor = QStringLiteral("#C6C6C8")},
                                    box);
        cancel->setObjectName(QStringLiteral("LogoutCancel"));
        // Yes and the spinner sit side by side in the layout, but follow() shows just one of them
        // at a time, so the row seems to swap one for the other.
        m_yes = new MyButton(appPrimaryColor, TranslateContextX::tr(this, QStringLiteral("yes")),
                             QStringLiteral("#FFFFFF"),
                             {.onclick = [this] { signOut(); }, .height = 44}, box);
        m_yes->setObjectName(QStringLiteral("LogoutYes"));
        m_spinner = new Loading(32, box);
        m_spinner->setObjectName(QStringLiteral("LogoutSpinner"));
        buttons->addWidget(cancel, 1);
        buttons->addWidget(m_yes, 1);
        buttons->addWidget(m_spinner, 1, Qt::AlignCenter);
        column->addLayout(buttons);
        // Having this as the context object drops the connection when the dialog is destroyed, so
        // follow() cannot run on a dead dialog.
        connect(settingsAuth(), &AuthProvider::changed, this, [this] { follow(); });
        // Called once by hand, because a sign-out may already be running when the dialog opens and
        // no signal would announce it. Both widgets must exist by now.
        follow();
    }

protected:
    void showEvent(QShowEvent *event) override {
        QWidget::showEvent(event);
        if (NavRoute *route = NavRoute::of(this)) {
            // Set when shown and not in the constructor, because the dialog is created without a
            // parent and has no route to find at that time. The guard answers false to each back
            // request, which leaves the cancel button as the dialog's own way to close. Showing
            // the dialog again just sets an equal guard.
            route->setBackGuard([] { return false; });
        }
    }

private:
    void closeRoute() {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    }
    // Takes the state from the provider instead of tracking the tap, so the dialog also follows a
    // sign-out that was started elsewhere, and brings yes back when a change signal arrives after
    // the sign-out has ended.
    void follow() {
        const bool busy = settingsAuth()->isLoggingOut();
        m_yes->setVisible(!busy);
        m_spinner->setVisible(busy);
    }
    void signOut() {
        AuthProvider *auth = settingsAuth();
        // A second tap can arrive before yes is hidden; this keeps it from starting another
        // sign-out.
        if (auth->isLoggingOut()) {
            return;
        }
        // The callback captures nothing, so what it does never depends on the dialog still being
        // there when the answer comes.
        auth->logout(this, appContainer().read(chatUserListProvider),
                     Completion<bool>([](bool signedOut) {
                         // A user still signed in keeps the businesses on screen.
                         if (signedOut) {
                             appContainer().read(addBusinesProvider)->forgetBusinessList();
                         }
                     }));
    }

    // Neither pointer has a default. The constructor sets both before its first call of follow(),
    // which uses them unchecked. The dialog owns the widgets through their parents.
    MyButton *m_yes;
    Loading *m_spinner;
};

// The blocking "Loading..." box of the account deletion.
class DeleteLoadingBox final : public QWidget {
public:
    explicit DeleteLoadingBox(QWidget *parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("DeleteAccountLoading"));
        setFixedWidth(150);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 20, 16, 20);
        column->addWidget(new Loading(36, this), 0, Qt::AlignCenter);
        // The text colour is fixed to black because the box is painted white in the dark theme
        // too.
        column->addWidget(new Regular(QStringLiteral("Loading..."), 14,
                                      {.color = QStringLiteral("#000000")}, this),
                          0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(rect(), 12, 12);
    }
    void showEvent(QShowEvent *event) override {
        QWidget::showEvent(event);
        if (NavRoute *route = NavRoute::of(this)) {
            // Back requests get false here as well, and deleteAccount() makes the barrier
            // non-dismissible, so the box stays until that method closes its route.
            route->setBackGuard([] { return false; });
        }
    }
};

}  // namespace

// The order matters towards the end: m_body, m_rows and m_linkedLogin must all be set before
// rebuild() runs, since it fills the layout and picks the rows by the flag.
SettingScreen::SettingScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SettingScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // A narrow window shows the tab alone: its header carries the way back.
    outer->addWidget(new CustomAppBar(
        new CustomBackButton(),
        {.title = TranslateContextX::tr(this, QStringLiteral("settings")), .title_center = false},
        this));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SettingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the body are both kept from filling their background, or they would cover
    // the colour drawn in paintEvent().
    scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget();
    m_rows = new QVBoxLayout(m_body);
    m_rows->setContentsMargins(16, 16, 16, 16);
    m_rows->setSpacing(14);
    scroll->setWidget(m_body);
    // The scroll area fills what it holds; the screen paints the page colour itself.
    m_body->setAutoFillBackground(false);
    outer->addWidget(scroll);

    // Read once for the life of the screen, with false when nothing is stored. It hides the edit
    // mark and the rows for linked devices, account deletion and sign-out; a later change of the
    // stored value shows only on a new screen.
    m_linkedLogin = PrefUtils::getType().value_or(false);
    connect(settingsAuth(), &AuthProvider::changed, this, &SettingScreen::rebuild);
    connect(appContainer().read(commonProvider), &CommonProvider::changed, this,
            &SettingScreen::rebuild);
    // The header's avatar and edit mark take the theme's accent when built.
    ThemeNotifier::follow(this, [this] { rebuild(); });
    rebuild();
}

// Asked again at each rebuild, so the server health row comes or goes with the next change signal
// after the role changes. It decides only whether the row is shown.
bool SettingScreen::isAdministrator() {
    return settingsAuth()->isAdmin();
}

// Builds one row from left to right: an optional icon box, the title with an optional subtitle,
// and an optional trailing widget. Empty parts are left out altogether, so a row without an icon
// starts with its text and has no gap.
QWidget *SettingScreen::settingsRow(const QString &subtitle, const QString &title, RowParams params,
                                    QWidget *parent) {
    // Copied out because params ends with this call, while the tap handler lives as long as the
    // row.
    auto action = params.ontap;
    auto *row = new TapArea(
        [action] {
            // Calling an empty std::function would throw, so a row without an action only logs the
            // tap.
            if (action) {
                action();
            } else {
                qCDebug(lcSettings) << "no click define";
            }
        },
        parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 8, 4, 8);
    line->setSpacing(0);
    if (!params.icon.isEmpty()) {
        auto *box = new QWidget(row);
        box->setFixedSize(40, 40);
        box->setStyleSheet(QStringLiteral("background-color:#DEEBFE;border-radius:10px;"));
        auto *centre = new QHBoxLayout(box);
        centre->setContentsMargins(0, 0, 0, 0);
        const qreal side = params.imageheight.value_or(22);
        centre->addWidget(new Roundedsvgimg(side, params.icon, {}, box), 0, Qt::AlignCenter);
        line->addWidget(box);
        line->addSpacing(12);
    }
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *titleText = new Regular(title, 16, {.fontWeight = 500, .start = true}, row);
    titleText->setObjectName(QStringLiteral("SettingsRowTitle"));
    texts->addWidget(titleText);
    if (!subtitle.isEmpty()) {
        texts->addWidget(
            new Regular(subtitle, 12, {.opacity = appIsDark ? 0.6 : 1, .start = true}, row));
    }
    line->addLayout(texts, 1);
    if (params.trailing != nullptr) {
        // The row takes ownership and deletes the widget with itself, so the caller must not keep
        // using it after the row is gone or place it in a second row.
        params.trailing->setParent(row);
        line->addWidget(params.trailing);
    }
    return row;
}

void SettingScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears. The flag limits the loading to the first
    // one, and it is set before the work is queued so that a quick hide and show cannot queue it
    // twice.
    if (m_started) {
        return;
    }
    m_started = true;
    // Loading waits for the first frame, so the tab is drawn before any request starts. The coin
    // history is asked for only from the callback of loadInfo, and only if no history is held yet.
    runAfterFirstFrame(this, [this] {
        appContainer().read(commonProvider)->loadInfo(this, [this] {
            AddBusinesProvider *business = appContainer().read(addBusinesProvider);
            if (business->coinHistoryList().isEmpty()) {
                business->getcoin_history(true, this);
            }
        });
    });
}

// Reads the name, photo and about text at the time of the call, so a changed profile shows only
// because rebuild() makes a new header.
QWidget *SettingScreen::buildHeader() {
    AuthProvider *auth = settingsAuth();
    auto *header = new QWidget(m_body);
    header->setObjectName(QStringLiteral("SettingsHeader"));
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(userContactProfile(appIsDark ? QStringLiteral("#000000") : appPrimaryColor,
                                       auth->profilePhotoPath(), auth->profileName(), {}, header),
                    0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *name = new Regular(auth->profileName(), 20,
                             {.fontWeight = 700, .lines = 2, .start = true}, header);
    name->setObjectName(QStringLiteral("SettingsUserName"));
    const QString aboutText =
        auth->profileAbout().isEmpty() ? QStringLiteral("Add about yours") : auth->profileAbout();
    auto *about = new Regular(aboutText, 12, {.lines = 2, .start = true}, header);
    about->setObjectName(QStringLiteral("SettingsUserAbout"));
    texts->addWidget(name);
    texts->addWidget(about);
    line->addLayout(texts, 1);
    if (!m_linkedLogin) {
        auto *edit = new TapArea(
            [] {
                // The profile page is created on the tap, not with the header, so the frequent
                // rebuilds cost no unused pages.
                pushSettingsPage(QStringLiteral("profileTab"),
                                 ScreenRegistry::make(ScreenKey::ProfileTab{}, "SettingScreen"));
            },
            header);
        edit->setObjectName(QStringLiteral("SettingsEditProfile"));
        auto *icon = new QHBoxLayout(edit);
        icon->setContentsMargins(6, 6, 6, 6);
        icon->addWidget(new MaterialIcon(
            QStringLiteral("edit"), 22,
            HexColor(appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor), edit));
        line->addWidget(edit, 0, Qt::AlignVCenter);
    }
    return header;
}

// Appends one tile to the column, so the order of the calls is the order on screen. The index is
// only passed to the stagger animation: share and settings both use 4 and still stand one below
// the other. The key names the tile's object and is recorded in m_rowKeys in the same order.
void SettingScreen::addRow(const QString &key, const QString &title, const QString &icon, int index,
                           std::function<void()> action, bool arrow) {
    ActionTileWithIcon::Params params;
    params.showArrow = arrow;
    params.showBorder = true;
    // The icon text comes in two kinds. "glyph:heart_broken" loses its six-character prefix and
    // names a glyph, drawn in red; anything else is taken as the path of a picture.
    if (icon.startsWith(QLatin1String("glyph:"))) {
        params.icon = icon.mid(6);
        params.iconColor = QStringLiteral("#FF3B30");
    } else {
        // The row pictures fill half their circle, as the sign-out tile's do.
        params.hight = 20;
    }
    // A tile gets either a picture or a glyph: once params.icon is filled, the path is passed as
    // empty.
    auto *tile = new ActionTileWithIcon(params.icon.isEmpty() ? icon : QString(), std::move(action),
                                        title, params);
    tile->setObjectName(QStringLiteral("SettingsRow:") + key);
    m_rows->addWidget(new AppStaggerAnimation(tile, index, m_body));
    m_rowKeys << key;
}

// Empties the column and builds it again from the current state. It runs on every change signal,
// so it must leave nothing behind from the previous pass: widgets, the closing stretch and the
// recorded keys all go first.
void SettingScreen::rebuild() {
    // takeAt(0) returns null once the layout is empty, which ends the loop. The stretch at the end
    // is an item without a widget, hence the inner check.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once because deleteLater() waits for the event loop, and the old rows
            // would otherwise stay visible among the new ones. Deleting directly could destroy a
            // row whose own tap handler is still running and led to this rebuild.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() gives up ownership, so the item has to be freed here; this does not delete its
        // widget.
        delete item;
    }
    m_rowKeys.clear();
    m_rows->addWidget(new AppStaggerAnimation(buildHeader(), 0, m_body));
    const auto tr = [this](const char *key) {
        return TranslateContextX::tr(this, QString::fromLatin1(key));
    };
    addRow(QStringLiteral("policies"), tr("policies"),
           QStringLiteral("assets/images/policiesnew.svg"), 3, [] {
               pushSettingsPage(QStringLiteral("accountPolicy"), SettingsPages::accountPolicy());
           });
    addRow(QStringLiteral("share"), tr("share") + QStringLiteral(" & ") + tr("contactinvite"),
           QStringLiteral("assets/svg/shareicon.svg"), 4, [] {
               pushSettingsPage(QStringLiteral("shareandInvite"), SettingsPages::shareandInvite());
           });
    addRow(QStringLiteral("settings"), tr("settings"),
           QStringLiteral("assets/svg/settingsIcon.svg"), 4, [] {
               pushSettingsPage(QStringLiteral("settingsAccount"),
                                SettingsPages::settingsAccount());
           });
    if (!m_linkedLogin) {
        addRow(QStringLiteral("linkedDevices"), tr("linkedDevices"),
               QStringLiteral("assets/svg/linksvgicon.svg"), 5, [] { LinkedDevices::open(); });
    }
    addRow(QStringLiteral("FeedBack"), tr("FeedBack"),
           QStringLiteral("assets/images/reviewicon.svg"), 5,
           [] { pushSettingsPage(QStringLiteral("FeedBack"), SettingsPages::feedBack()); });
    if (isAdministrator()) {
        addRow(QStringLiteral("serverHealth"), tr("server") + QStringLiteral(" ") + tr("health"),
               QStringLiteral("glyph:heart_broken"), 5, [] {
                   pushSettingsPage(QStringLiteral("serverHealth"), SettingsPages::serverHealth());
               });
    }
    // Both actions open a confirmation first. The final false on the sign-out row leaves out its
    // arrow.
    if (!m_linkedLogin) {
        addRow(QStringLiteral("deleteaccount"), tr("deleteaccount"),
               QStringLiteral("assets/images/deleteredicon.svg"), 6,
               [this] { openDeleteConfirmation(); });
        addRow(
            QStringLiteral("logout"), tr("logout"), QStringLiteral("assets/images/logouticon.svg"),
            7, [this] { openLogoutConfirmation(); }, false);
    }
    // Takes up the spare height so that the rows stay at the top. It has to be added last, and the
    // loop above removes it before the next pass.
    m_rows->addStretch(1);
}

void SettingScreen::openLogoutConfirmation() {
    childPopup(this, new LogoutConfirmation(), Responsive::isMobile(this));
}

// Nothing is sent yet: deleteAccount() is only handed over as the sheet's callback.
void SettingScreen::openDeleteConfirmation() {
    childPopup(this,
               new Alertbottomsheet([this] { deleteAccount(); },
                                    QStringLiteral("Are you sure want to Delete Account")),
               Responsive::isMobile(this));
}

// Runs in three steps, each started by the success of the one before: the deletion request, which
// goes through AuthProvider::login with the purpose "account_delete"; the sign-out; and then the
// clearing of the business list with a closing notice. A failure at either of the first two steps
// shows its own notice and stops there. The loading box covers only the first step.
void SettingScreen::deleteAccount() {
    Navigator *navigator = Navigator::rootOf(this);
    NavRoute *loading = nullptr;
    if (navigator) {
        ModalOptions options;
        options.barrierDismissible = false;
        options.fullWidth = false;
        loading =
            navigator->pushModal(QStringLiteral("deleteAccountLoading"), options,
                                 [](QWidget *parent) { return new DeleteLoadingBox(parent); });
    }
    // The route can be destroyed before the answer comes. The guarded pointer then turns null and
    // closeLoading does nothing.
    const QPointer<NavRoute> loadingRoute(loading);
    // The stored code may carry its "+" already: one "+" goes.
    QString code = PrefUtils::getcountry().value_or(QStringLiteral("91"));
    // Strips every leading plus, so "91", "+91" and "++91" all end up as "+91" below. With no
    // stored code, 91 is used.
    while (code.startsWith(QLatin1Char('+'))) {
        code.remove(0, 1);
    }
    const QString number = QStringLiteral("+") + code;
    // Number and mobile are read up front and captured by value: the sign-out clears what is
    // stored, yet the last notice still has to print them.
    const QString mobile = PrefUtils::getMobile().value_or(QString());
    // The window's navigator outlives this tab, which the end of the session takes down.
    const QPointer<QObject> host(navigator ? static_cast<QObject *>(navigator) : this);
    const auto closeLoading = [loadingRoute] {
        if (loadingRoute) {
            loadingRoute->close();
        }
    };
    settingsAuth()->login(
        this, QStringLiteral("account_delete"),
        Completion<bool>([host, closeLoading, number, mobile](bool accepted) {
            // Runs before the outcomes part, so the box is closed on refusal as well as on
            // success.
            closeLoading();
            if (!accepted) {
                // Nothing is cleared: the account and this session stay as they were.
                presentNotice({Notice::Kind::QueuedSnackBar,
                               QStringLiteral("The account could not be deleted. You are still "
                                              "signed in."),
                               QString(), host.data()});
                return;
            }
            // The request stands: this session ends on the server as a sign-out ends it,
            // which also clears what is stored and opens the sign-in screen.
            settingsAuth()->logout(
                host.data(), appContainer().read(chatUserListProvider),
                Completion<bool>([host, number, mobile](bool signedOut) {
                    // The deletion request has already gone through here, so the notice must say
                    // both things: it was requested, and the session is still open. The business
                    // list stays, because the user does too.
                    if (!signedOut) {
                        presentNotice({Notice::Kind::QueuedSnackBar,
                                       QStringLiteral("Account deletion was requested, but this "
                                                      "device could not sign out. You are still "
                                                      "signed in."),
                                       QString(), host.data()});
                        return;
                    }
                    appContainer().read(addBusinesProvider)->forgetBusinessList();
                    presentNotice({Notice::Kind::QueuedSnackBar,
                                   // The code only signs in again: nothing on this
                                   // device confirms a deletion, so it is not asked for.
                                   QStringLiteral("Account deletion requested. You are signed "
                                                  "out. The code sent to %1 %2 only signs you "
                                                  "in again; it does not confirm the deletion.")
                                       .arg(number, mobile),
                                   QString(), nullptr});
                }));
        }),
        number, mobile);
}

// Fills the whole screen on each paint and looks up the theme at that moment, so the colour needs
// no update of its own when the theme changes, only a repaint.
void SettingScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? HexColor(QStringLiteral("#1D262C")) : QColor(Qt::white));
}
