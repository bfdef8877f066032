/*
 * Shows one business's review or suspension state as a card, built once in the constructor from a
 * stored copy of the record. The suspended flag is worked out there as well and picks the wording,
 * colours, icons and step list, so a change of status needs a new page. The _build helpers each
 * return a widget under the given parent, and the caller places it in a layout. One endless
 * animation belongs to the page and is lent to the badge dot, which reads it while painting. The
 * page's own paintEvent supplies the background behind everything, so the layers above it must
 * stay unfilled.
 */
#include "onboarding/BusinessUnderReview.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "core/text/ShopClock.h"
#include "onboarding/SupportTicket.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"
#include "ui/TranslateContextX.h"

namespace {

// The page keeps its light colours in the dark theme too.
const QColor reviewPage(0xF3, 0xF4, 0xF6);
// The text inks are strings because Semibold and Regular are given their colours as text; the
// painted shapes use QColor.
const QString reviewDark = QStringLiteral("#111827");
const QString reviewGrey = QStringLiteral("#6B7280");

// Tints the badge and the large icon. The contact button and the active step's circle spell out
// the same suspended red themselves, so a change of that red has to be made in all three places.
QColor statusColorOf(bool suspended) {
    return suspended ? QColor(0xEC, 0x3B, 0x10) : QColor(0xFF, 0x8D, 0x28);
}

// Works on its own copy, so the caller's colour keeps its alpha. An opacity of 0.15 gives an alpha
// of about 38 out of 255.
QColor withAlpha(QColor color, qreal opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

// The badge's dot, scaled by the pulse.
class ReviewPulseDot final : public QWidget {
public:
    // The animation is borrowed: the page owns, starts and configures it, and the dot only listens
    // and reads its current value.
    ReviewPulseDot(QColor color, QVariantAnimation *pulse, QWidget *parent)
        : QWidget(parent), m_color(color), m_pulse(pulse) {
        // The box must hold the dot at its widest: a radius of 4 * 1.30 = 5.2 makes 10.4 pixels
        // across, which fits in 12.
        setFixedSize(12, 12);
        // Each tick only asks for a repaint; the size is worked out in paintEvent. Passing this as
        // the context ends the connection when the dot is destroyed.
        connect(pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The animation runs linearly from 0 to 1 and the easing is applied here. The radius goes
        // from 3.8 at 0 through 4.5 at 0.5 to 5.2 at 1, then starts again at 3.8 with the next
        // loop.
        const qreal t = QEasingCurve(QEasingCurve::InOutCubic)
                            .valueForProgress(m_pulse->currentValue().toReal());
        const qreal radius = 4 * (0.95 + 0.35 * t);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(rect()).center(), radius, radius);
    }

private:
    QColor m_color;
    QVariantAnimation *m_pulse;
};

// A filled circle holding a centred icon.
class ReviewCircle final : public QWidget {
public:
    // Serves both the 76-pixel status icon and the 24-pixel step circles; size is the diameter,
    // and the widget cannot be resized by a layout.
    ReviewCircle(int size, QColor fill, const QString &icon, int iconSize, QColor ink,
                 QWidget *parent)
        : QWidget(parent), m_fill(fill) {
        setFixedSize(size, size);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *glyph = new MaterialIcon(icon, iconSize, ink, this);
        // The glyph's object name carries the icon, for example "icon_block", so a lookup by name
        // can tell which one is shown.
        glyph->setObjectName(QStringLiteral("icon_") + icon);
        layout->addWidget(glyph, 0, Qt::AlignCenter);
    }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_fill;
};

// The white card with corners of 20.
class ReviewCard final : public QWidget {
public:
    explicit ReviewCard(QWidget *parent) : QWidget(parent) {}

protected:
    // Only the rounded shape is painted, so the page shows through at the corners and the drop
    // shadow, which follows the painted pixels, gets round corners too.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 20, 20);
    }
};

// The pill of the status badge.
class ReviewPill final : public QWidget {
public:
    ReviewPill(QColor color, QWidget *parent) : QWidget(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_color, 1));
        p.setBrush(withAlpha(m_color, 0.15));
        // A 1-pixel pen is centred on the outline, so the box is pulled in by half a pixel to keep
        // the border from being cut off at the widget's edge. A pill 28 high gets a box of 27 and
        // end radii of 13.5, which makes the ends full half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

private:
    QColor m_color;
};

// The 2-pixel line from a step's circle down to the next step.
class ReviewStepLine final : public QWidget {
public:
    // The width equals the step circle's diameter, so the line painted from x = 11 to 13 runs
    // through the circle's centre at 12.
    explicit ReviewStepLine(QWidget *parent) : QWidget(parent) { setFixedWidth(24); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(11, 0, 2, height()), QColor(0xE5, 0xE7, 0xEB));
    }
};

}  // namespace

// The pulse is created in the initialiser list because _buildStatusBadge() hands it to the dot
// while the card is being built.
BusinessUnderReview::BusinessUnderReview(const MybusinessDatum &business, QWidget *parent)
    : QWidget(parent),
      m_business(business),
      m_suspended(isSuspended(business)),
      m_pulse(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("BusinessUnderReview"));
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(1500);
    // A loop count of -1 repeats until the animation is stopped or destroyed.
    m_pulse->setLoopCount(-1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is left unfilled so that the colour painted by paintEvent shows behind the
    // card.
    scroll->viewport()->setAutoFillBackground(false);
    auto *page = new QWidget(scroll);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 24, 16, 24);

    auto *card = new ReviewCard(page);
    card->setObjectName(QStringLiteral("ReviewCard"));
    card->setMaximumWidth(460);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 28));
    // The card takes ownership of the effect; a widget holds one graphics effect at a time, so
    // setting another would delete the shadow.
    card->setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(_buildStatusBadge(card), 0, Qt::AlignHCenter);
    column->addWidget(_buildIconBox(card), 0, Qt::AlignHCenter);
    auto *title = new Semibold(TranslateContextX::tr(this, QStringLiteral("businesslabel")) +
                                   QLatin1Char(' ') + statusTitle(),
                               20, reviewDark, {.fontWeight = 700}, card);
    title->setObjectName(QStringLiteral("ReviewTitle"));
    column->addWidget(title);
    auto *description = new Regular(statusDescription(), 13, {.color = reviewGrey}, card);
    description->setObjectName(QStringLiteral("ReviewDescription"));
    column->addWidget(description);
    column->addWidget(_buildDetailsCard(card));
    column->addWidget(_buildStepsTimeline(card));
    auto *contact = new MyButton(
        m_suspended ? QStringLiteral("#EC3B10") : QStringLiteral("#2563EB"),
        m_suspended ? QStringLiteral("Contact Support")
                    : QStringLiteral("Need Help? Contact Support"),
        QStringLiteral("#FFFFFF"),
        {.onclick = [this] { openSupport(); }, .height = 48, .textsize = 14, .fontWeight = 600},
        card);
    contact->setObjectName(QStringLiteral("ReviewContact"));
    column->addWidget(contact);
    auto *footer = new Regular(QStringLiteral("For any information, please contact us."), 12,
                               {.color = QStringLiteral("#9CA3AF")}, card);
    footer->setObjectName(QStringLiteral("ReviewFooter"));
    column->addWidget(footer);

    // With stretches of 1, 100 and 1 the card takes nearly all the width until it reaches its
    // maximum of 460, and what is left is shared by the two sides. In a 1000-pixel viewport the
    // margins leave 968, so each side gets about 254.
    centre->addStretch(1);
    // Top alignment keeps the card at its natural height in a tall window instead of stretching
    // it.
    centre->addWidget(card, 100, Qt::AlignTop);
    centre->addStretch(1);
    scroll->setWidget(page);
    // This has to come after setWidget(), which turns the widget's background filling on; done
    // earlier, it would be undone and the palette colour would cover the page's own.
    page->setAutoFillBackground(false);  // the page paints its own background
    outer->addWidget(scroll);
    m_pulse->start();
}

bool BusinessUnderReview::isSuspended(const MybusinessDatum &business) {
    return business.status == 3;
}

// The cast is there because the translation lookup is given a non-const widget as its context,
// while this getter stays const.
QString BusinessUnderReview::statusTitle() const {
    return TranslateContextX::tr(
        const_cast<BusinessUnderReview *>(this),
        m_suspended ? QStringLiteral("suspended") : QStringLiteral("underreview"));
}

QString BusinessUnderReview::statusDescription() const {
    return m_suspended ? QStringLiteral(
                             "Your business account has been suspended. Please contact our "
                             "support team for further assistance.")
                       : QStringLiteral(
                             "Your business details have been successfully received. Our "
                             "team is currently verifying them. This process may take "
                             "24-48 hours.");
}

// Returns the steps in display order, with exactly one active: done and active for a suspended
// business, done, active and pending for one under review. The literals are shown as written,
// while the arguments of tr() are translation keys.
QList<BusinessUnderReview::Step> BusinessUnderReview::steps() const {
    auto *self = const_cast<BusinessUnderReview *>(this);
    const auto tr = [self](const char *key) {
        return TranslateContextX::tr(self, QString::fromLatin1(key));
    };
    QList<Step> list{
        {QStringLiteral("Details Submitted"), tr("stepsubmitteddesc"), StepStatus::done}};
    if (m_suspended) {
        list << Step{QStringLiteral("Account Suspended"),
                     QStringLiteral("Your business is currently suspended. Please contact support "
                                    "for assistance."),
                     StepStatus::active};
    } else {
        list << Step{QStringLiteral("Step verification"), tr("stepverificationdesc"),
                     StepStatus::active}
             << Step{QStringLiteral("Step live"), tr("steplivedesc"), StepStatus::pending};
    }
    return list;
}

// The moment is moved to shop time before its date is taken, so the day shown is the shop's. For a
// shop five hours ahead of UTC, 20:30 UTC on 5 March 2025 would read "06 Mar 2025".
QString BusinessUnderReview::submittedOn(const QDateTime &at) {
    return QLocale(QLocale::English)
        .toString(ShopClock::inShopTime(at).date(), QStringLiteral("dd MMM yyyy"));
}

// The sheet is asked for with this page as its context. The back guard is set only if a route
// comes back, as the result may be null.
void BusinessUnderReview::openSupport() {
    // Only the close icon and a sent ticket close it; a back request keeps the texts.
    if (NavRoute *route = childbottomsheet(this, new SupportTicket())) {
        route->setBackGuard([] { return false; });
    }
}

QWidget *BusinessUnderReview::_buildStatusBadge(QWidget *parent) {
    const QColor color = statusColorOf(m_suspended);
    auto *pill = new ReviewPill(color, parent);
    pill->setObjectName(QStringLiteral("ReviewBadge"));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(6);
    row->addWidget(new ReviewPulseDot(color, m_pulse, pill));
    // color.name() turns the status colour into "#rrggbb" text, so the label, dot and border share
    // one source.
    auto *text =
        new Semibold(m_suspended ? QStringLiteral("Suspended") : QStringLiteral("Under Review"), 13,
                     color.name(), {}, pill);
    text->setObjectName(QStringLiteral("ReviewBadgeText"));
    row->addWidget(text);
    return pill;
}

QWidget *BusinessUnderReview::_buildIconBox(QWidget *parent) {
    const QColor color = statusColorOf(m_suspended);
    auto *box = new ReviewCircle(76, withAlpha(color, 0.15),
                                 m_suspended ? QStringLiteral("block") : QStringLiteral("schedule"),
                                 38, color, parent);
    box->setObjectName(QStringLiteral("ReviewIcon"));
    return box;
}

// The label has the stretch and takes the spare width, which pushes the value to the right edge at
// its own width.
QWidget *BusinessUnderReview::_buildDetailRow(const QString &label, const QString &value,
                                              QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("ReviewDetailRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 10);
    auto *name = new Regular(label, 13, {.color = reviewGrey, .start = true}, row);
    name->setObjectName(QStringLiteral("ReviewDetailLabel"));
    layout->addWidget(name, 1);
    auto *shown = new Semibold(value, 13, reviewDark, {.start = false}, row);
    shown->setObjectName(QStringLiteral("ReviewDetailValue"));
    layout->addWidget(shown, 0, Qt::AlignRight);
    return row;
}

QWidget *BusinessUnderReview::_buildDetailsCard(QWidget *parent) {
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("ReviewDetails"));
    // The selector names this card's object, so the fill and rounding do not pass down to the rows
    // and labels inside it. Renaming the object without changing the selector would lose the
    // background.
    card->setStyleSheet(
        QStringLiteral("#ReviewDetails { background: #F9FAFB; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 4, 14, 4);
    column->setSpacing(0);
    // The name and reference rows are kept even when their values are absent, with an empty value
    // shown; the submission date row is left out instead.
    QList<QPair<QString, QString>> rows{
        {QStringLiteral("Business Name"), m_business.bussiness_name.value_or(QString())},
        {TranslateContextX::tr(this, QStringLiteral("referenceidlabel")),
         m_business.business_id ? QString::number(*m_business.business_id) : QString()}};
    if (m_business.created_at) {
        rows << qMakePair(TranslateContextX::tr(this, QStringLiteral("submittedonlabel")),
                          submittedOn(m_business.created_at->toQDateTime()));
    }
    for (int i = 0; i < rows.size(); ++i) {
        // Dividers go between rows only, so three rows get two lines and none sits above the
        // first.
        if (i > 0) {
            auto *line = new QWidget(card);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: #E5E7EB;"));
            column->addWidget(line);
        }
        column->addWidget(_buildDetailRow(rows.at(i).first, rows.at(i).second, card));
    }
    return card;
}

QWidget *BusinessUnderReview::_buildStepsTimeline(QWidget *parent) {
    auto *timeline = new QWidget(parent);
    timeline->setObjectName(QStringLiteral("ReviewSteps"));
    auto *column = new QVBoxLayout(timeline);
    column->setContentsMargins(0, 4, 0, 4);
    // There must be no gap between the items, or the line drawn at the foot of one step would stop
    // short of the next step's circle.
    column->setSpacing(0);
    const QList<Step> list = steps();
    for (int i = 0; i < list.size(); ++i) {
        column->addWidget(_buildStepItem(list.at(i), i, int(list.size()), timeline));
    }
    return timeline;
}

// The index and count serve only to find the last step, which gets neither a connecting line nor
// space below it.
QWidget *BusinessUnderReview::_buildStepItem(const Step &step, int index, int count,
                                             QWidget *parent) {
    const bool last = index + 1 == count;
    auto *item = new QWidget(parent);
    item->setObjectName(QStringLiteral("ReviewStep"));
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *rail = new QVBoxLayout();
    rail->setSpacing(0);
    QColor fill;
    QString icon;
    QColor ink = Qt::white;
    // There is no default case: a new StepStatus needs its own branch here, or its circle would be
    // built with an unset colour and an empty icon name.
    switch (step.status) {
        case StepStatus::done:
            fill = QColor(0x10, 0xB9, 0x81);
            icon = QStringLiteral("check");
            break;
        case StepStatus::active:
            // The active circle under review has its own amber, not the orange of statusColorOf().
            fill = m_suspended ? QColor(0xEC, 0x3B, 0x10) : QColor(0xF5, 0x9E, 0x0B);
            icon = m_suspended ? QStringLiteral("block") : QStringLiteral("hourglass_empty");
            break;
        case StepStatus::pending:
            fill = QColor(0xE5, 0xE7, 0xEB);
            icon = QStringLiteral("fiber_manual_record");
            ink = QColor(0x9C, 0xA3, 0xAF);
            break;
    }
    auto *circle = new ReviewCircle(24, fill, icon, 11, ink, item);
    circle->setObjectName(QStringLiteral("ReviewStepCircle"));
    rail->addWidget(circle);
    if (!last) {
        auto *line = new ReviewStepLine(item);
        line->setObjectName(QStringLiteral("ReviewStepLine"));
        line->setMinimumHeight(16);
        // The circle is fixed at 24, so the line's stretch takes the rest of the row's height,
        // however many lines the description wraps to.
        rail->addWidget(line, 1);
    }
    row->addLayout(rail);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    // The 16 pixels between steps lie inside the item, so the rail beside them grows too and the
    // line crosses the gap unbroken.
    texts->setContentsMargins(0, 2, 0, last ? 0 : 16);
    auto *title = new Semibold(step.title, 13, reviewDark, {.start = true}, item);
    title->setObjectName(QStringLiteral("ReviewStepTitle"));
    texts->addWidget(title);
    texts->addWidget(new Regular(step.description, 11, {.color = reviewGrey, .start = true}, item));
    row->addLayout(texts, 1);
    return item;
}

// Fills the whole widget first; the scroll area, viewport and inner page are kept transparent
// above it.
void BusinessUnderReview::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), reviewPage);
}
