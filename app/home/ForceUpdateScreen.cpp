/*
 * Presents an announced application update and drives its download. The announcement and the
 * mandatory flag are read from the sign-in state, while the notes, the progress and the error are
 * kept in the page. A change to any of these ends in rebuild(), which throws the body away and
 * makes a new one from the current values. present() picks a panel page or a dialog and installs
 * the back guard, and later() has to leave by the same way. _onUpgrade() hands the link to
 * WindowsUpdater, whose callbacks bring the progress and the outcome back into the page.
 */
#include "home/ForceUpdateScreen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "components/TintedSvg.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/shell/WindowsUpdater.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "home/BottomBar.h"
#include "models/rules/JsonInstances.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"

namespace {

const AuthProvider *updateAuth() {
    return appContainer().read(authProvider);
}

// Empty in two cases that callers need not tell apart: no reply has been stored, or the reply
// carries no update. The result is a copy, so it stays valid if the stored reply is replaced.
std::optional<AppForceUpdate> announcedUpdate() {
    const std::optional<ForceModel> &reply = updateAuth()->forceReply();
    return reply ? reply->AppForceUpdate_ : std::nullopt;
}

// A pixel ratio of 2 makes the pixmap cover half its pixel size, which keeps it sharp on dense
// displays. If the picture cannot be made, the label still takes its full side, so the layout
// around it does not move.
QWidget *updatePicture(const QString &asset, qreal side, const QColor &color) {
    auto *label = new QLabel();
    const QImage image = tintedSvg(AppPaths::asset(asset), QSizeF(side, side), color, 2);
    if (!image.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(2);
        label->setPixmap(pixmap);
    }
    label->setFixedSize(int(side), int(side));
    return label;
}

// The circular badge in the primary colour holding the rocket.
class UpdateBadge final : public QWidget {
public:
    explicit UpdateBadge(QWidget *parent) : QWidget(parent) {
        setFixedSize(88, 88);
        auto *layout = new QVBoxLayout(this);
        // 88 less a margin of 20 on both sides leaves 48, exactly the side of the rocket.
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(updatePicture(QStringLiteral("svg/rocketnew.svg"), 48, Qt::white));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(HexColor(appPrimaryColor));
        p.drawEllipse(rect());
    }
};

// A flat progress bar in the primary colour.
class UpdateProgressBar final : public QWidget {
public:
    // The fraction is fixed for the life of the bar; progress is shown by making a new bar in each
    // rebuild().
    UpdateProgressBar(double fraction, QWidget *parent) : QWidget(parent), m_fraction(fraction) {
        setObjectName(QStringLiteral("ForceUpdateProgress"));
        setFixedHeight(6);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = HexColor(appPrimaryColor);
        track.setAlphaF(0.2);
        p.setBrush(track);
        p.drawRoundedRect(rect(), 3, 3);
        p.setBrush(HexColor(appPrimaryColor));
        // Clamped so that a fraction outside 0 to 1 cannot draw past the track. At 0.25 a bar 400
        // wide is filled for 100.
        p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(m_fraction, 0.0, 1.0), height()), 3, 3);
    }

private:
    double m_fraction;
};

// A back request on a mandatory update ends the application; the page stays.
bool refuseBackAndExit() {
    // The exit function is replaceable, and calling an empty std::function would throw. If the
    // function returns, as a substituted one may, the false below keeps the page in place.
    if (BottomBar::exitApplication()) {
        BottomBar::exitApplication()();
    }
    return false;
}

}  // namespace

ForceUpdateScreen::ForceUpdateScreen(QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("ForceUpdateScreen"));
    m_column->setContentsMargins(24, 24, 24, 24);
    rebuild();
    // The page stays white; its accent is read as it is built.
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    // The notes are read once the page is up.
    QMetaObject::invokeMethod(this, &ForceUpdateScreen::readReleaseNotes, Qt::QueuedConnection);
}

// Without an update or a file name the result is just the origin, which is not an empty string. A
// caller therefore cannot test the link itself; _onUpgrade() tests the file name instead.
QString ForceUpdateScreen::installerLink() {
    const std::optional<AppForceUpdate> update = announcedUpdate();
    return Urls::baseurl() + (update ? update->file.value_or(QString()) : QString());
}

// The context may be null or an object that is no widget; both fall back to the navigator's
// current context.
void ForceUpdateScreen::present(QObject *context) {
    QWidget *screen = qobject_cast<QWidget *>(context);
    if (screen == nullptr) {
        screen = navigatorKey.currentContext();
    }
    // Read once for the dialog, whose barrier, close button and guard are all settled as it opens.
    // The panel guard below reads the flag afresh at each back request.
    const bool mandatory = updateAuth()->isUpdateMandatory();
    if (Responsive::isMobile(screen)) {
        auto *page = new ForceUpdateScreen();
        // later() needs to know which container holds the page, and the page cannot tell by
        // itself.
        page->m_panelPage = true;
        PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
        // Asked at the request: the page of a later, optional update may go back.
        panel->setBackGuard(QStringLiteral("ForceUpdateScreen"), [] {
            // An optional update short-circuits to true and the page goes back. A mandatory one
            // reaches refuseBackAndExit(), which asks for the exit and returns false.
            return !updateAuth()->isUpdateMandatory() || refuseBackAndExit();
        });
        panel->push(QStringLiteral("ForceUpdateScreen"), page);
        return;
    }
    NavRoute *route = Util::showAdaptiveSheet(
        screen, [](QWidget *parent) -> QWidget * { return new ForceUpdateScreen(parent); }, {},
        {.barrierDismissible = !mandatory, .maxDialogWidth = 480, .showCloseButton = !mandatory});
    // The sheet options close off the barrier and the close button; the guard covers the remaining
    // way out, the back request. No route means there is nothing to guard.
    if (route != nullptr && mandatory) {
        route->setBackGuard(refuseBackAndExit);
    }
}

// The note field is a string that itself holds JSON, expected to be an array of strings. One entry
// of another type rejects the whole list: ["Faster","Fixes"] gives two rows, while ["Faster",3]
// gives the single failure line.
void ForceUpdateScreen::readReleaseNotes() {
    const std::optional<AppForceUpdate> update = announcedUpdate();
    const QString text = update ? update->release_note.value_or(QString()) : QString();
    // No text is not a failure: the list stays empty and rebuild() leaves out the heading.
    if (text.isEmpty()) {
        return;
    }
    const QByteArray bytes = text.toUtf8();
    // With exceptions turned off, malformed text yields a discarded value, which is no array and
    // so takes the failure path below.
    const auto notes =
        nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    QStringList read;
    bool ok = notes.is_array();
    if (ok) {
        for (const auto &note : notes) {
            if (!note.is_string()) {
                ok = false;
                break;
            }
            read.append(QString::fromStdString(note.get<std::string>()));
        }
    }
    m_releaseNotes = ok ? read : QStringList{QStringLiteral("Failed to load release notes")};
    rebuild();
}

// Makes the whole body again from the members and the last update reply. Callers change the
// members first and then call it; nothing in the body is updated in place.
void ForceUpdateScreen::rebuild() {
    if (m_body != nullptr) {
        // A rebuild can start inside the click handler of a button in the old body, so that body
        // may not be deleted on the spot. Hiding it takes it out of the layout and off the screen
        // until the event loop deletes it.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    m_column->addWidget(m_body);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    const AuthProvider *auth = updateAuth();
    const std::optional<AppForceUpdate> update = announcedUpdate();
    const bool mandatory = auth->isUpdateMandatory();
    // The presence of a value marks a running download, not its size: 0.0 already counts as
    // downloading.
    const bool downloading = m_downloadProgress.has_value();
    const QString primary = appPrimaryColor;

    auto *scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *upper = new QWidget(scroll);
    upper->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *top = new QVBoxLayout(upper);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(10);
    top->addWidget(new UpdateBadge(upper), 0, Qt::AlignHCenter);
    // The server's title and subtitle win where present; the built-in wording covers a missing
    // field or a missing update.
    auto *title = new Semibold(
        update && update->title ? *update->title : QStringLiteral("Critical Upgrade Required"), 22,
        primary, {}, upper);
    title->setObjectName(QStringLiteral("ForceUpdateTitle"));
    top->addWidget(title);
    top->addWidget(new Regular(update && update->sub_title
                                   ? *update->sub_title
                                   : QStringLiteral("We require an immediate update to ensure "
                                                    "network stability and protect your data. "
                                                    "Access to the chat service is currently "
                                                    "restricted."),
                               14, {.color = QStringLiteral("#676767")}, upper));
    if (!m_releaseNotes.isEmpty()) {
        auto *heading = new Semibold(QStringLiteral("Key Improvements:-"), 14,
                                     QStringLiteral("#000000"), {.start = true}, upper);
        heading->setObjectName(QStringLiteral("ForceUpdateNotesHeading"));
        top->addWidget(heading);
        for (const QString &note : std::as_const(m_releaseNotes)) {
            auto *row = new QHBoxLayout();
            row->setSpacing(8);
            row->addWidget(updatePicture(QStringLiteral("svg/staricon.svg"), 14, HexColor(primary)),
                           0, Qt::AlignTop);
            row->addWidget(
                new Regular(note, 13, {.color = QStringLiteral("#000000"), .start = true}, upper),
                1);
            top->addLayout(row);
        }
    }
    auto *versions = new QHBoxLayout();
    auto *installed = new Regular(QStringLiteral("Your Version: v") + auth->appPackage().version,
                                  13, {.color = QStringLiteral("#000000"), .start = true}, upper);
    installed->setObjectName(QStringLiteral("ForceUpdateInstalled"));
    versions->addWidget(installed, 1);
    // A missing and an empty version are treated alike, so the label never reads "v" with nothing
    // behind it.
    const QString target = update ? update->current_version.value_or(QString()) : QString();
    if (!target.isEmpty()) {
        auto *next =
            new Regular(QStringLiteral("Update to: v") + target, 13, {.color = primary}, upper);
        next->setObjectName(QStringLiteral("ForceUpdateTarget"));
        versions->addWidget(next);
    }
    top->addLayout(versions);
    top->addStretch(1);
    scroll->setWidget(upper);
    // The scroll area takes all the spare height, which keeps the progress, the error and the
    // buttons visible below it however long the notes are.
    column->addWidget(scroll, 1);

    if (downloading) {
        column->addWidget(new UpdateProgressBar(*m_downloadProgress, m_body));
    }
    if (m_downloadError) {
        auto *error =
            new Regular(*m_downloadError, 12, {.color = QStringLiteral("#FF0000")}, m_body);
        error->setObjectName(QStringLiteral("ForceUpdateError"));
        column->addWidget(error);
    }
    // The percentage is cut, not rounded: 0.567 reads as 56%.
    const QString label =
        downloading ? QStringLiteral("Downloading %1%").arg(int(*m_downloadProgress * 100))
                    : QStringLiteral("Upgrade App Now");
    // The button stays in place during a download and serves as its label; a press then is turned
    // away at the top of _onUpgrade().
    auto *button = new MyButton(
        primary, label, QStringLiteral("#FFFFFF"),
        {.onclick = [this] { _onUpgrade(installerLink()); }, .borderRadius = 12}, m_body);
    button->setObjectName(QStringLiteral("ForceUpdateUpgrade"));
    column->addWidget(button);
    // Dismissing is offered just for an optional update, and not while its download runs.
    if (!mandatory && !downloading) {
        auto *laterText = new Regular(QStringLiteral("Later"), 14, {.color = primary}, nullptr);
        auto *laterTap = new Tappable(
            laterText, [this] { later(); }, m_body, QMargins(8, 6, 8, 6));
        laterTap->setObjectName(QStringLiteral("ForceUpdateLater"));
        laterTap->setCursor(Qt::PointingHandCursor);
        column->addWidget(laterTap, 0, Qt::AlignHCenter);
    }
    if (mandatory) {
        auto *note = new Regular(QStringLiteral("This action is mandatory. Please complete the "
                                                "update to restore full functionality."),
                                 14, {.color = QStringLiteral("#858597")}, m_body);
        note->setObjectName(QStringLiteral("ForceUpdateMandatory"));
        column->addWidget(note);
    }
    // A child made after its parent is on screen starts hidden, so each rebuild has to show its
    // body.
    m_body->show();
}

// Starts the download unless one is running. The progress member doubles as the lock: it is set
// before the updater is called and cleared when the updater reports its outcome.
void ForceUpdateScreen::_onUpgrade(const QString &link) {
    if (m_downloadProgress) {
        return;
    }
    const std::optional<AppForceUpdate> update = announcedUpdate();
    // The announcement is checked again at the press, because the link always contains the origin
    // and so never shows that the file is missing.
    if (!update || update->file.value_or(QString()).isEmpty()) {
        m_downloadError = QStringLiteral("Download link not available.");
        rebuild();
        return;
    }
    // Set before the call so that a second press is refused at once and the bar appears at 0%. An
    // error from an earlier attempt is cleared in the same rebuild.
    m_downloadProgress = 0.0;
    m_downloadError.reset();
    rebuild();
    // The progress callback is a plain function that may be called after the page is gone, so it
    // goes through a weak pointer.
    const QPointer<ForceUpdateScreen> self(this);
    WindowsUpdater::downloadAndInstall(
        link,
        [self](double fraction) {
            if (self) {
                self->m_downloadProgress = fraction;
                self->rebuild();
            }
        },
        this, WindowsUpdater::Done(this, [this](const std::optional<QString> &outcome) {
            // Clearing the progress makes the button usable again. An outcome with text is shown
            // as the error; one without a value leaves no error line.
            m_downloadProgress.reset();
            m_downloadError = outcome;
            rebuild();
        }));
}

// Has to mirror present(): a page pushed on the panel stack is popped there, while the dialog
// closes through the route that contains it.
void ForceUpdateScreen::later() {
    if (m_panelPage) {
        appContainer().read(panelNavProvider)->pop();
        return;
    }
    if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}

void ForceUpdateScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
