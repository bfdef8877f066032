/*
 * Draws the offline sheet and puts it on screen, either as the content of a navigator route or
 * inside a frameless dialog of its own. Both buttons lead to closeHolder(), Retry on condition of
 * m_closeOnRetry, and closeHolder() settles whether a route or a window goes. open() builds the
 * dialog form, and attachToWatchdog() wraps it in a pair of callbacks that open and close it for
 * the connectivity guard.
 */
#include "ui/NoInternetSheet.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/connectivity/ConnectivityGuard.h"
#include "ui/NavRoute.h"

namespace {

// The Retry button's style sheet repeats this colour as #FF5252, so a change here needs one there
// too.
const QColor kRedAccent(0xFF, 0x52, 0x52);
constexpr int kCornerRadius = 20;
constexpr int kMaxSheetWidth = 480;

// Three Wi-Fi arcs and a dot, struck through.
class NoWifiIcon final : public QWidget {
public:
    explicit NoWifiIcon(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("noWifiIcon"));
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(kRedAccent, 4, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        const QPointF base(24, 38);
        // Concentric arcs around the dot. drawArc takes sixteenths of a degree, counted
        // anticlockwise from three o'clock, so each arc starts at 45 degrees and spans 90, centred
        // on straight up. The largest, radius 26, peaks at y = 12, well inside the 48-pixel
        // square.
        for (int radius : {8, 17, 26}) {
            const QRectF box(base.x() - radius, base.y() - radius, 2 * radius, 2 * radius);
            painter.drawArc(box, 45 * 16, 90 * 16);
        }
        painter.setBrush(kRedAccent);
        painter.drawEllipse(base, 2.5, 2.5);
        painter.drawLine(QPointF(8, 6), QPointF(40, 44));
    }
};

}  // namespace

NoInternetSheet::NoInternetSheet(std::function<void()> onRetry, bool closeOnRetry, QWidget *parent)
    : QWidget(parent), m_onRetry(std::move(onRetry)), m_closeOnRetry(closeOnRetry) {
    setObjectName(QStringLiteral("noInternetSheet"));
    // Its own look whatever the window around it is styled with.
    setStyleSheet(QStringLiteral(
        "QLabel, #noWifiIcon { background: transparent; }"
        "QLabel#title { color: #212121; }"
        "QLabel#message { color: #757575; }"
        "QPushButton#retryButton { background: #FF5252; color: white; border: none;"
        " border-radius: 8px; padding: 10px; font-weight: 600; }"
        "QPushButton#cancelButton { background: transparent; color: #424242; border: none;"
        " padding: 10px; }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 28, 24, 24);
    layout->setSpacing(12);

    auto *icon = new NoWifiIcon(this);
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto *title = new QLabel(QStringLiteral("No Internet Connection"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);

    auto *message = new QLabel(QStringLiteral("Please check your connection and try again."), this);
    message->setObjectName(QStringLiteral("message"));
    message->setAlignment(Qt::AlignHCenter);
    message->setWordWrap(true);
    layout->addWidget(message);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    auto *retryButton = new QPushButton(QStringLiteral("Retry"), this);
    retryButton->setObjectName(QStringLiteral("retryButton"));
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setFlat(true);
    buttons->addWidget(retryButton, 1);
    buttons->addWidget(cancelButton, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(retryButton, &QPushButton::clicked, this, &NoInternetSheet::retry);
    connect(cancelButton, &QPushButton::clicked, this, &NoInternetSheet::closeHolder);
}

// With m_closeOnRetry unset the sheet stays up while the callback runs, and closing it is left to
// Cancel or to whoever opened it. An empty callback is allowed.
void NoInternetSheet::retry() {
    // Closing may delete this sheet, so the action is taken out first.
    const std::function<void()> onRetry = m_onRetry;
    if (m_closeOnRetry) {
        closeHolder();
    }
    if (onRetry) {
        onRetry();
    }
}

void NoInternetSheet::closeHolder() {
    // As a navigator's sheet it closes its route; on its own it closes its window.
    NavRoute *route = NavRoute::of(this);
    // Comparing the windows ensures that the route closed is one shown in the same window as this
    // sheet. A sheet in the dialog from open() has that dialog as its window, so a route behind it
    // is left alone.
    if (route && route->isActive() && route->layer() && route->layer()->window() == window()) {
        route->close();
    } else {
        window()->close();
    }
}

void NoInternetSheet::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // Only the top corners are curved: a rounded outline with a square lower half over
    // it. The halves overlap, and the default odd-even rule would leave that overlap
    // unfilled (black without a compositor), so the path is filled as one shape.
    QPainterPath panel;
    panel.setFillRule(Qt::WindingFill);
    panel.addRoundedRect(area, kCornerRadius, kCornerRadius);
    // Starts 20 pixels down, where the upper curves end, and runs to the bottom edge, so it fills
    // in the lower corners.
    panel.addRect(area.adjusted(0, kCornerRadius, 0, 0));
    painter.fillPath(panel, Qt::white);
}

QDialog *NoInternetSheet::open(QWidget *window, std::function<void()> onRetry, bool closeOnRetry) {
    auto *dialog = new QDialog(window, Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("noInternetDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Lets the corners that paintEvent() leaves unpainted show what lies behind the dialog.
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NoInternetSheet(std::move(onRetry), closeOnRetry, dialog));
    if (window) {
        // Leaves 24 pixels on either side up to the cap: a 400-pixel window gives 352, a
        // 1000-pixel one 480, and one narrower than 48 gives 0 instead of a negative width.
        const int width = std::max(0, std::min(kMaxSheetWidth, window->width() - 48));
        dialog->setFixedWidth(width);
        // The width is fixed first because the wrapped message's height depends on it, and the
        // centring below needs the final height.
        dialog->adjustSize();
        const QPoint centre = window->mapToGlobal(window->rect().center());
        dialog->move(centre - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    dialog->open();
    return dialog;
}

void NoInternetSheet::attachToWatchdog(ConnectivityGuard &guard,
                                       std::function<QWidget *()> mainWindow) {
    ConnectivityGuard::Sheet sheet;
    sheet.open = [mainWindow](std::function<void()> retry,
                              std::function<void()> closed) -> QObject * {
        QWidget *window = mainWindow ? mainWindow() : nullptr;
        if (!window) {
            return nullptr;
        }
        // Retry does not close the dialog here: it stays up for Cancel, Escape or sheet.close
        // below to end.
        QDialog *dialog = open(window, std::move(retry), false);
        // Those ways of closing all end in finished, so the guard's callback runs whether the user
        // or the guard closed the sheet.
        QObject::connect(dialog, &QDialog::finished, dialog, [closed] { closed(); });
        return dialog;
    };
    sheet.close = [](QObject *route) {
        if (auto *dialog = qobject_cast<QDialog *>(route)) {
            dialog->close();  // other windows above it stay as they are
        }
    };
    guard.setSheet(std::move(sheet));
}
