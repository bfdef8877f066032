/*
 * Shows short messages over a window, near its lower edge. showSnackBar() appends to m_queue,
 * showNext() turns the head of the queue into a widget, and the snack bar timer dismisses it and
 * calls showNext() again, so the queue drains one by one. The toast has its own timer and skips
 * the queue. place() positions both: on creation, when the window is resized, and repeatedly while
 * a snack bar is up.
 */
#include "ui/NoticeHost.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include "components/PrimaryAction.h"
#include "core/theme/AppFonts.h"

namespace {

const QColor kSnackBarDefault(0x32, 0x32, 0x32);
const QColor kToastDefault(0x32, 0x32, 0x32);
constexpr int kMargin = 16;
constexpr int kSnackBarMaxWidth = 640;

// inherits() matches class names through the meta-object, so these types need no header here, but
// the strings must follow any renaming of the classes.
bool isButton(const QWidget *w) {
    return qobject_cast<const QAbstractButton *>(w) != nullptr || w->inherits("MyButton") ||
           w->inherits("ElevetedButtonGradient") || w->inherits("InvoiceButtonTheme") ||
           PrimaryAction::isMarked(w);
}

// The top edge, in window coordinates, of the highest button in the lower half of window
// that a notice spanning [left, right] above bottom would cover; bottom when none.
int clearOfButtons(const QWidget *window, int left, int right, int bottom) {
    int top = bottom;
    const int half = window->height() / 2;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        if (w->isWindow() || !isButton(w) || !w->isVisible() || w->width() <= 0) {
            continue;
        }
        const QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
        // For a notice spanning 180 to 820 in a window 800 high, a button at x 850 is ignored,
        // while one at x 400, y 730 moves top from 800 to 730.
        if (area.top() < half || area.right() < left || area.left() > right ||
            area.top() >= bottom) {
            continue;
        }
        top = qMin(top, area.top());
    }
    return top;
}

QString rgba(const QColor &c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

}  // namespace

NoticeHost *NoticeHost::forWindow(QWidget *window) {
    if (!window) {
        return nullptr;
    }
    if (auto *host = window->findChild<NoticeHost *>(QString(), Qt::FindDirectChildrenOnly)) {
        return host;
    }
    return new NoticeHost(window);
}

// The host is the window's child and goes with it, so m_window can stay a plain pointer.
NoticeHost::NoticeHost(QWidget *window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("noticeHost"));
    m_snackBarTimer.setSingleShot(true);
    m_toastTimer.setSingleShot(true);
    connect(&m_snackBarTimer, &QTimer::timeout, this, [this] {
        // Dismissing comes first: showNext() does nothing while m_snackBar is set.
        dismissSnackBar();
        showNext();
    });
    connect(&m_toastTimer, &QTimer::timeout, this, &NoticeHost::dismissToast);
    m_window->installEventFilter(this);
}

// The new text joins the end of the queue even with hideCurrent: with A and B waiting, the bar on
// screen goes, A shows next and the new one comes after B. Without hideCurrent, a bar of the same
// topic already on screen is left to run its time.
void NoticeHost::showSnackBar(const QString &text, const QColor &background, int durationMs,
                              bool hideCurrent, const QString &topic) {
    if (hideCurrent) {
        dismissSnackBar();
    }
    if (!topic.isEmpty()) {
        m_queue.removeIf([&topic](const Pending &pending) { return pending.topic == topic; });
    }
    m_queue.append({text, background, durationMs, topic});
    if (!m_snackBar) {
        showNext();
    }
}

void NoticeHost::withdraw(const QString &topic) {
    // An empty topic would otherwise match every snack bar queued without one.
    if (topic.isEmpty()) {
        return;
    }
    m_queue.removeIf([&topic](const Pending &pending) { return pending.topic == topic; });
    if (m_snackBar && m_snackBarTopic == topic) {
        dismissSnackBar();
        showNext();
    }
}

void NoticeHost::showNext() {
    if (m_snackBar || m_queue.isEmpty()) {
        return;
    }
    const Pending next = m_queue.takeFirst();
    auto *bar = new QFrame(m_window);
    bar->setObjectName(QStringLiteral("snackBar"));
    // It carries no action: a click on it reaches what lies below, such as a screen's
    // bottom button.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->setStyleSheet(
        QStringLiteral("QFrame#snackBar { background: %1; border-radius: 4px; }"
                       "QLabel { color: white; background: transparent; }")
            .arg(rgba(next.background.isValid() ? next.background : kSnackBarDefault)));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *label = new QLabel(next.text, bar);
    label->setObjectName(QStringLiteral("snackBarText"));
    label->setWordWrap(true);
    label->setFont(AppFonts::font(QStringLiteral("Roboto"), 14));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    m_snackBar = bar;
    m_snackBarText = label;
    m_snackBarTopic = next.topic;
    place();
    // A page laid out, or a bottom button shown, after the notice came keeps it clear too.
    auto *follow = new QTimer(bar);
    follow->setInterval(150);
    connect(follow, &QTimer::timeout, this, &NoticeHost::place);
    follow->start();
    bar->show();
    raiseAll();
    // Time counts from being shown, not from being queued. A negative duration becomes 0, which
    // ends the bar on the next pass of the event loop.
    m_snackBarTimer.start(qMax(0, next.durationMs));
}

// Deletion is deferred, so the pointers are cleared by hand to make room at once. The next bar is
// not started here; that is left to the caller.
void NoticeHost::dismissSnackBar() {
    m_snackBarTimer.stop();
    if (m_snackBar) {
        m_snackBar->hide();
        m_snackBar->deleteLater();
    }
    m_snackBar = nullptr;
    m_snackBarText = nullptr;
    m_snackBarTopic.clear();
}

void NoticeHost::showToast(const QString &text, const QColor &background, int durationMs) {
    dismissToast();
    auto *toast = new QLabel(text, m_window);
    toast->setObjectName(QStringLiteral("toast"));
    toast->setTextFormat(Qt::PlainText);
    toast->setWordWrap(true);
    toast->setAlignment(Qt::AlignCenter);
    toast->setFont(AppFonts::font(QStringLiteral("Roboto"), 14));
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    toast->setStyleSheet(
        QStringLiteral("QLabel#toast { background: %1; color: white; border-radius: 16px;"
                       " padding: 8px 16px; }")
            .arg(rgba(background.isValid() ? background : kToastDefault)));
    m_toast = toast;
    place();
    toast->show();
    raiseAll();
    m_toastTimer.start(qMax(0, durationMs));
}

void NoticeHost::dismissToast() {
    m_toastTimer.stop();
    if (m_toast) {
        m_toast->hide();
        m_toast->deleteLater();
    }
    m_toast = nullptr;
}

QString NoticeHost::currentSnackBarText() const {
    return m_snackBarText ? m_snackBarText->text() : QString();
}

// Stacks the notices upwards from the lower edge. In a window 1000 by 800 with a button in the way
// at y 730, the bar is 640 wide and ends at 722, 8 above the button; if it is 48 high it starts at
// 674. That leaves bottom at 658, and a toast 36 high goes to y 590. Without a bar the toast is
// measured from 784, and buttons are not considered.
void NoticeHost::place() {
    const int w = m_window->width();
    const int h = m_window->height();
    int bottom = h - kMargin;
    if (m_snackBar) {
        const int width = qMax(0, qMin(w - 2 * kMargin, kSnackBarMaxWidth));
        // Above a page's bottom buttons, which stay in sight and reachable.
        bottom = qMin(bottom,
                      clearOfButtons(m_window, (w - width) / 2, (w + width) / 2, h) - kMargin / 2);
        const int height = m_snackBar->layout()->hasHeightForWidth()
                               ? m_snackBar->layout()->totalHeightForWidth(width)
                               : m_snackBar->sizeHint().height();
        m_snackBar->setGeometry((w - width) / 2, bottom - height, width, height);
        bottom -= height + kMargin;
    }
    if (m_toast) {
        const int maxWidth = qMax(0, w - 4 * kMargin);
        int width = qMin(m_toast->sizeHint().width(), maxWidth);
        const int height = m_toast->heightForWidth(width) > 0 ? m_toast->heightForWidth(width)
                                                              : m_toast->sizeHint().height();
        m_toast->setGeometry((w - width) / 2, bottom - height - 2 * kMargin, width, height);
    }
}

void NoticeHost::raiseAll() {
    if (m_snackBar) {
        m_snackBar->raise();
    }
    if (m_toast) {
        m_toast->raise();
    }
}

bool NoticeHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ChildAdded) {
            // A widget added to the window later would cover the notices.
            QMetaObject::invokeMethod(this, &NoticeHost::raiseAll, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
