/*
 * Builds the waiting overlay and opens it as a modal route. The constructor stacks the mark, the
 * product word and the message in one column between two equal stretches, which keeps the group in
 * the middle, and paintEvent lays the veil under these child widgets. showPellumoLoading hands its
 * handle back at once, before a route exists; the deferred step then checks that handle for an
 * early close and attaches the route to it.
 */
#include "ui/PellumoLoadingOverlay.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/AppFonts.h"
#include "ui/AnimatedDots.h"
#include "ui/Navigator.h"
#include "ui/PellumoMark.h"
#include "ui/PulseDot.h"

namespace {

// Colours of the overlay (ARGB).
constexpr QRgb overlayNavy = 0xFF02246B;
constexpr QRgb overlayGreen = 0xFF6EDC3B;
// Dark enough to read at 3:1 on the veil over any page, a dark theme's too.
constexpr QRgb greyText = 0xFF6B7889;
// At alpha 0.92 about 8% of what lies behind still shows through.
const QColor veil = QColor::fromRgbF(0xF5 / 255.0, 0xF7 / 255.0, 0xFB / 255.0, 0.92);

// Sets the ink through the palette's WindowText role, which QLabel draws plain text with. The
// label belongs to parent, so callers need not delete it.
QLabel *label(const QString &text, const QFont &f, QRgb colour, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setFont(f);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    l->setPalette(palette);
    return l;
}

// Holds the leading stretch only: the caller adds its widgets and then a closing addStretch(1),
// without which they would sit at the right edge. The row has no owner until it is added to the
// column.
QHBoxLayout *centredRow() {
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    return row;
}

}  // namespace

PellumoLoadingOverlay::PellumoLoadingOverlay(const QString &message, QWidget *parent)
    : QWidget(parent), m_message(message) {
    setObjectName(QStringLiteral("pellumoLoadingOverlay"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch(1);

    auto *markRow = centredRow();
    markRow->addWidget(new PellumoMark(120, this));
    markRow->addStretch(1);
    column->addLayout(markRow);
    column->addSpacing(20);

    const QFont wordFont = AppFonts::systemFont(24, QFont::ExtraBold, -0.2);
    auto *wordRow = centredRow();
    auto *word = label(QStringLiteral("Tandiro"), wordFont, overlayNavy, this);
    word->setObjectName(QStringLiteral("productWord"));
    wordRow->addWidget(word);
    // With zero row spacing the dot follows the word directly, like its full stop, in the same
    // size and weight.
    wordRow->addWidget(new PulseDot(AppFonts::systemFont(24, QFont::ExtraBold),
                                    QColor::fromRgba(overlayGreen), this));
    wordRow->addStretch(1);
    column->addLayout(wordRow);
    column->addSpacing(10);

    const QFont messageFont = AppFonts::systemFont(14, QFont::Medium);
    auto *messageRow = centredRow();
    auto *text = label(message, messageFont, greyText, this);
    text->setObjectName(QStringLiteral("overlayMessage"));
    messageRow->addWidget(text);
    messageRow->addWidget(new AnimatedDots(messageFont, QColor::fromRgba(greyText), this));
    messageRow->addStretch(1);
    column->addLayout(messageRow);
    column->addStretch(1);
}

void PellumoLoadingOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), veil);
}

LoadingHandle showPellumoLoading(QWidget *context) {
    LoadingHandle handle;
    // Opened after the current turn, so a screen can call this while it is being
    // built; a screen gone by then gets nothing.
    QObject *guard =
        context != nullptr ? static_cast<QObject *>(context) : QCoreApplication::instance();
    // The guard is the timer's context object: if it is destroyed first, the call is dropped, so
    // the raw context pointer is not used after its widget is gone. With a null context the
    // application object takes that role.
    QTimer::singleShot(0, guard, [context, handle] {
        // The caller may have finished its work and closed the handle before this turn came;
        // opening now would leave an overlay nobody closes.
        if (handle.isClosed()) {
            return;
        }
        if (context != nullptr && !Navigator::isMounted(context)) {
            return;
        }
        Navigator *navigator = Navigator::rootOf(context);
        if (navigator == nullptr) {
            return;
        }
        ModalOptions options;
        options.placement = ModalOptions::Placement::Fill;
        options.barrierColor = Qt::transparent;
        options.barrierDismissible = false;
        options.backdropBlurSigma = 6;
        NavRoute *route = navigator->pushModal(QString(), options, [](QWidget *parent) {
            return new PellumoLoadingOverlay(QStringLiteral("Setting up your Invoice"), parent);
        });
        if (route != nullptr) {
            // Together with barrierDismissible = false this leaves the closing to the holder of
            // the handle, not to the user.
            route->setBackGuard([] { return false; });
            handle.attach(route);
        }
    });
    return handle;
}
