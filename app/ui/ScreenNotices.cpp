/*
 * Turns notices into toasts and snack bars on one of the app's windows. A notice arrives through
 * the presenter that installNoticePresenter sets, moves to the UI thread if raised on another, and
 * is then either withdrawn from the open windows or drawn by the NoticeHost of the window
 * noticeWindowFor picks. showSnackBar is the direct way in for code that holds a widget. Both ways
 * read their display times from one record in the app container, so a change through
 * setNoticeDurations counts for notices shown after it.
 */
#include "ui/ScreenNotices.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QWidget>

#include "core/base/Notices.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "engine/LogCategory.h"
#include "ui/NoticeHost.h"

TANDIRO_LOGGING_CATEGORY(lcScreenNotices, "tandiro.notices")

namespace {

const Provider<NoticeDurations> noticeDurationsProvider{"noticeDurations"};

NoticeDurations &durations() {
    return *appContainer().read(noticeDurationsProvider);
}

bool canHoldNotices(const QWidget *window) {
    if (!window || !window->isVisible()) {
        return false;
    }
    // These types are visible top-level windows too, but they soon close and would take the notice
    // with them.
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

// No window of the app is active while another application has the focus; the first suitable
// top-level window then stands in.
QWidget *mainWindow() {
    if (QWidget *active = QApplication::activeWindow(); canHoldNotices(active)) {
        return active;
    }
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (canHoldNotices(window)) {
            return window;
        }
    }
    return nullptr;
}

// Empty text gives an invalid QColor, the same value showSnackBar's default argument passes for no
// background.
QColor colourOf(const QString &hex) {
    return hex.isEmpty() ? QColor() : QColor(HexColor(hex));
}

void present(const Notice &notice) {
    if (notice.kind == Notice::Kind::Withdraw) {
        // Wherever they were shown: the screen that asked may have gone since.
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (auto *host =
                    window->findChild<NoticeHost *>(QString(), Qt::FindDirectChildrenOnly)) {
                host->withdraw(notice.topic);
            }
        }
        return;
    }
    QWidget *window = noticeWindowFor(notice.context.data());
    NoticeHost *host = NoticeHost::forWindow(window);
    if (!host) {
        qCDebug(lcScreenNotices).noquote() << "no window for the notice:" << notice.text;
        return;
    }
    const NoticeDurations d = durations();
    switch (notice.kind) {
        case Notice::Kind::Toast:
            host->showToast(notice.text, colourOf(notice.background), d.toastMs);
            break;
        case Notice::Kind::SnackBar:
            host->showSnackBar(notice.text, colourOf(notice.background), d.snackBarMs, true,
                               notice.topic);
            break;
        case Notice::Kind::QueuedSnackBar:
            host->showSnackBar(notice.text, colourOf(notice.background), d.queuedSnackBarMs, false,
                               notice.topic);
            break;
        // Handled by the early return above; listed so that the switch names each kind.
        case Notice::Kind::Withdraw:
            break;
    }
}

}  // namespace

NoticeDurations noticeDurations() {
    return durations();
}

void setNoticeDurations(const NoticeDurations &value) {
    durations() = value;
}

QWidget *noticeWindowFor(QObject *context) {
    QObject *object = context;
    // Climbs from an object that is not a widget to the nearest widget owning it: an action whose
    // parent is a page ends at that page.
    while (object && !object->isWidgetType()) {
        object = object->parent();
    }
    if (object) {
        QWidget *window = static_cast<QWidget *>(object)->window();
        return canHoldNotices(window) ? window : nullptr;
    }
    // No screen of its own (or a state object): the main window.
    return mainWindow();
}

void installNoticePresenter() {
    setNoticePresenter([](const Notice &notice) {
        if (!qApp || QThread::currentThread() != qApp->thread()) {
            // Widgets live on the UI thread only.
            if (qApp) {
                // The lambda holds its own copy of the notice, because the caller's reference may
                // be gone when the UI thread's event loop runs it.
                QMetaObject::invokeMethod(
                    qApp, [notice] { present(notice); }, Qt::QueuedConnection);
            }
            return;
        }
        present(notice);
    });
}

void showSnackBar(QWidget *context, const QString &text, const QColor &backgroundColor) {
    QWidget *window = noticeWindowFor(context);
    if (NoticeHost *host = NoticeHost::forWindow(window)) {
        host->showSnackBar(text, backgroundColor, durations().queuedSnackBarMs, false);
    }
}
