/*
 * Shows a sign-in code and keeps the realtime link's QR session tied to the life of the page. The
 * link owns the state: its change signal leads to follow(), which copies code and expiry into the
 * widgets, while the refresh button only asks the link for a new code. The session starts once,
 * after the first show, and is ended by closing, by the back guard or by destruction. Layout is
 * separate from state: relayout() places the widgets by width and runs again on each resize.
 */
#include "home/QrScreen.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <QTimer>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "home/QrImageStable.h"
#include "home/QrTimerText.h"
#include "link/ChatUserListProvider.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"

namespace {

QString qrInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
}

QLabel *qrText(const QString &text, qreal size, int weight, QWidget *parent,
               Qt::Alignment align = Qt::AlignHCenter) {
    auto *label = new QLabel(text, parent);
    label->setFont(AppFonts::font(QStringLiteral("Poppins"), size, weight));
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    // The ink is handed over as a function, so the theme in force at the time of the call decides
    // the colour.
    ThemePalette::followInk(label, [] { return QColor(qrInk()); });
    label->setAlignment(align);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The black layer over a code that ran out.
class QrExpiredVeil final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Alpha 153 of 255 is 60 % black, so the old code stays faintly visible. The radius of 12
    // matches the card's corners.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 153));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

}  // namespace

// Both columns must exist before relayout() runs, because it moves the card's children and puts
// the columns into the body layout. follow() comes last and fills in what the link already knows,
// without waiting for its next signal.
QrScreen::QrScreen(QWidget *parent)
    : QWidget(parent), m_link(appContainer().read(chatUserListProvider)) {
    setObjectName(QStringLiteral("QrScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    ThemePalette::follow(m_scroll, Qt::white, Qt::black);
    auto *content = new QWidget(m_scroll);
    ThemePalette::follow(content, Qt::white, Qt::black);
    content->setAutoFillBackground(true);
    m_body = new QBoxLayout(QBoxLayout::TopToBottom, content);
    m_body->setContentsMargins(20, 20, 20, 0);
    m_codeColumn = buildCodeColumn();
    m_steps = buildStepsCard();
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    connect(m_link, &ChatUserListProvider::changed, this, &QrScreen::follow);
    // The signal names the screen whose session was signed in. The comparison keeps a second
    // QrScreen on the same link from opening the shell too.
    connect(m_link, &ChatUserListProvider::qrSignedIn, this, [this](QObject *screen) {
        if (screen == this) {
            openShell();
        }
    });
    relayout();
    follow();
}

// Covers a screen that is destroyed without close() or the back guard having run. After either of
// them this is a repeated call for the same screen. The link is not owned and must still be alive
// here.
QrScreen::~QrScreen() {
    m_link->leaveQrLogin(this);
}

// The limits are exclusive: a width of 900 gives 220 and 901 gives 260, while 600 still gives 180.
int QrScreen::sideFor(int width) {
    return width > 900 ? 260 : width > 600 ? 220 : 180;
}

QWidget *QrScreen::buildHeader() {
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("QrHeader"));
    header->setFixedHeight(56);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(8);
    auto *arrow = (new MaterialIcon(QStringLiteral("arrow_back"), 24, {}))->followThemeColor([] {
        return appIsDark ? QColor(Qt::white) : HexColor(appPrimaryColor);
    });
    auto *back = new Tappable(
        arrow, [this] { close(); }, header, QMargins(6, 6, 6, 6));
    back->setObjectName(QStringLiteral("QrBack"));
    back->setCursor(Qt::PointingHandCursor);
    row->addWidget(back);
    row->addWidget(
        qrText(QStringLiteral("Link a Device"), 18, 600, header, Qt::AlignLeft | Qt::AlignVCenter),
        1);
    return header;
}

// The card has no layout of its own. Its children overlap, so relayout() sets their positions by
// hand and follow() decides which of them show.
QWidget *QrScreen::buildCodeColumn() {
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("QrCodeColumn"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_heading = qrText(QString(), 18, 600, box);
    m_heading->setObjectName(QStringLiteral("QrHeading"));
    column->addWidget(m_heading);

    // The card and, over it when the code ran out, the veil and the refresh button.
    m_card = new QWidget(box);
    m_card->setObjectName(QStringLiteral("QrCard"));
    // A plain QWidget needs this attribute to paint a background from its style sheet. The
    // selector by object name keeps that background off the children.
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("#QrCard { background: #FFFFFF; border-radius: 12px; }"));
    m_spinner = new Loading(40, m_card);
    // The 180 here is only a start value; the first relayout() replaces it when the width calls
    // for another side.
    m_picture = new QrImageStable(QString(), 180, m_card);
    m_timer = new QrTimerText(m_link, m_card);
    m_veil = new QrExpiredVeil(m_card);
    m_veil->setObjectName(QStringLiteral("QrExpiredVeil"));
    auto *icon = new MaterialIcon(QStringLiteral("refresh"), 20, Qt::white);
    // The click changes nothing on the screen itself. Veil and button go away when the link
    // reports a change and follow() finds the code no longer expired.
    m_refresh =
        new MyButton(appPrimaryColor, QStringLiteral("Refresh QR"), QStringLiteral("#FFFFFF"),
                     {.onclick = [this] { m_link->generateQR(); },
                      .height = 40,
                      .width = 150,
                      .textsize = 14,
                      .icon = icon,
                      .isiconfirst = true},
                     m_card);
    static_cast<MyButton *>(m_refresh)->followAccent();
    m_refresh->setObjectName(QStringLiteral("QrRefresh"));
    m_refresh->setFixedSize(150, 40);
    column->addWidget(m_card, 0, Qt::AlignHCenter);

    auto *hint = qrText(QStringLiteral("Scan this QR Code to Continue."), 14, 400, box);
    hint->setObjectName(QStringLiteral("QrHint"));
    column->addWidget(hint);
    return box;
}

QWidget *QrScreen::buildStepsCard() {
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("QrSteps"));
    card->setAttribute(Qt::WA_StyledBackground);
    // Run once for the first look and then handed to the notifier, so both colours come from the
    // same place when the theme changes.
    const auto cardLook = [card] {
        card->setStyleSheet(
            QStringLiteral("#QrSteps { background: %1; border-radius: 12px; }")
                .arg(appIsDark ? QStringLiteral("#1C1C1E") : QStringLiteral("#F4F6F8")));
    };
    cardLook();
    ThemeNotifier::follow(card, cardLook);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(
        qrText(QStringLiteral("Steps to Scan & Connect:"), 16, 600, card, Qt::AlignLeft));
    const QStringList steps{QStringLiteral("Open Tandiro on your mobile."),
                            QStringLiteral("Go to Menu / Settings → Linked Devices."),
                            QStringLiteral("Select Link a Device."),
                            QStringLiteral("Point your phone's camera at this QR."),
                            QStringLiteral("Tandiro will open here on browser/desktop."),
                            QStringLiteral("If using a shared device, don't forget to Logout.")};
    for (const QString &step : steps) {
        column->addWidget(qrText(QStringLiteral("• ") + step, 14, 400, card, Qt::AlignLeft));
    }
    column->addStretch(1);
    return card;
}

QString QrScreen::headingText() const {
    return m_heading->text();
}

// Outside a route only the session ends and the widget stays where it is.
void QrScreen::close() {
    // Ended here, not when the page is deleted later: a code that is scanned meanwhile
    // must not sign in a screen that is on its way out.
    m_link->leaveQrLogin(this);
    if (NavRoute *route = NavRoute::of(this)) {
        route->maybeClose();
    }
}

// A sign-in may be reported when this screen is no longer on the navigator; it must not replace
// whatever is shown by then.
void QrScreen::openShell() {
    if (!Navigator::isMounted(this)) {
        return;
    }
    AppRoutes::gotoBottomBar(this, true);
}

// A widget can be shown many times, for example after being hidden, so m_started keeps the guard
// and the session start to the first time. The timer has this screen as its context, so a screen
// destroyed before the event loop runs again asks for no code.
void QrScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_started) {
        return;
    }
    m_started = true;
    // Every way back (the arrow, Escape) ends the QR session before the page goes.
    if (NavRoute *route = NavRoute::of(this)) {
        route->setBackGuard([this] {
            m_link->leaveQrLogin(this);
            return true;
        });
    }
    // After the first frame: the code is asked for once the screen is up.
    QTimer::singleShot(0, this, [this] { m_link->initializeqrloginSocket(this); });
}

void QrScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void QrScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(Qt::black) : QColor(Qt::white));
}

// Works in two independent steps, each skipped when its result would not change, so calling it on
// every resize is cheap. At a width of 850 the side is 220 (limits 600 and 900) and the columns
// already stand side by side (limit 800).
void QrScreen::relayout() {
    const int side = sideFor(width());
    const bool wide = width() > 800;
    if (side != m_side) {
        m_side = side;
        // For a side of 220 the card is 260 x 300, the code fills 20 to 240 both ways, the timer
        // runs from 248 to 280 and the refresh button sits at (55, 200). m_side starts at 0, so
        // the first call always gets here.
        m_card->setFixedSize(side + 40, side + 80);
        m_picture->setSide(side);
        m_picture->move(20, 20);
        m_spinner->setGeometry(20, 20, side, side);
        m_timer->setGeometry(0, side + 28, side + 40, 32);
        m_veil->setGeometry(0, 0, side + 40, side + 70);
        // Its middle 80 above the card's bottom, over the lower part of the code.
        m_refresh->move((side + 40 - 150) / 2, side + 80 - 80 - 20);
    }
    // The count matters on the first call: a narrow window matches the initial false of
    // m_sideBySide, yet the body is still empty and has to be filled.
    if (wide == m_sideBySide && m_body->count() > 0) {
        return;
    }
    m_sideBySide = wide;
    while (m_body->count() > 0) {
        // This deletes the layout item only. The two columns live on and are added again below,
        // while the old spacers and the stretch go for good.
        delete m_body->takeAt(0);
    }
    if (wide) {
        m_body->setDirection(QBoxLayout::LeftToRight);
        m_body->setSpacing(20);
        // Equal stretch shares the width in halves, and the top alignment lets each column keep
        // its own height.
        m_body->addWidget(m_codeColumn, 1, Qt::AlignTop);
        m_body->addWidget(m_steps, 1, Qt::AlignTop);
    } else {
        m_body->setDirection(QBoxLayout::TopToBottom);
        m_body->setSpacing(0);
        m_body->addWidget(m_codeColumn);
        m_body->addSpacing(30);
        m_body->addWidget(m_steps);
        m_body->addSpacing(40);
        m_body->addStretch(1);
    }
}

// Takes the whole state from the link each time instead of tracking single changes, so it may be
// called at any moment after the widgets are built.
void QrScreen::follow() {
    const bool expired = m_link->qrExpired();
    m_heading->setText(expired ? QStringLiteral("QR Expired — Refresh to Continue")
                               : QStringLiteral("Scan QR on your primary device"));
    const std::optional<QString> code = m_link->qrImage();
    // Without a code the picture keeps its last text but is hidden, and the spinner takes its
    // place.
    if (code) {
        m_picture->setCode(*code);
    }
    m_picture->setVisible(code.has_value());
    m_spinner->setVisible(!code.has_value());
    m_veil->setVisible(expired);
    m_refresh->setVisible(expired);
    // The order counts: the button has to end up above the veil, which would otherwise cover it
    // and take its clicks.
    m_veil->raise();
    m_refresh->raise();
}
