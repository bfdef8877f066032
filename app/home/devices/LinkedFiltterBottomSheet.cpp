/*
 * Draws the bottom sheet that narrows the linked-device list by system and by active-since period.
 * Taps on the chips change m_choice, the sheet's own copy, and restyle() then repaints the chips
 * from it; the home provider hears of the choice in apply() or reset(), which store it, request
 * the list and close the route. The copy is filled from the provider one event-loop turn after
 * construction, so the chips start out with the default choice. LinkedFiltterBottomSheet puts the
 * form in a scroll area, paints the rounded background and pushes itself as a modal.
 */
#include "home/devices/LinkedFiltterBottomSheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/TapArea.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "linkeddevices/HomeProvider.h"
#include "ui/ModalOptions.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/TranslateContextX.h"

namespace {

// A filter chip: light blue with the primary colour when chosen, white and grey otherwise.
class FilterChip final : public TapArea {
public:
    FilterChip(const QString &label, std::function<void()> tap, QWidget *parent)
        : TapArea(std::move(tap), parent), m_label(label) {
        setFixedHeight(30);
        setMinimumWidth(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The state lives in the dynamic property "chosen", which paintEvent() reads back. Setting
    // such a property does not repaint a widget, hence the update().
    void setChosen(bool chosen) {
        setProperty("chosen", chosen);
        update();
    }
    void setLabel(const QString &label) {
        m_label = label;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool chosen = property("chosen").toBool();
        const QColor primary = HexColor(appPrimaryColor);
        const QColor border = chosen ? primary : HexColor(QStringLiteral("#BDBDBD"));
        painter.setPen(QPen(border, 1));
        painter.setBrush(chosen ? HexColor(QStringLiteral("#DEEBFF")) : QColor(Qt::white));
        // The half-pixel inset centres the 1-pixel pen on whole pixels, so the antialiased border
        // stays sharp and is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.setPen(chosen ? primary : HexColor(QStringLiteral("#797C7B")));
        painter.setFont(AppFonts::font(QStringLiteral("Manrope"), 12, chosen ? 600 : 500));
        // The rectangle loses 4 pixels on each side, the same 8 that are taken off the elide
        // width, so a long translation ends in an ellipsis instead of being clipped.
        painter.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(m_label, Qt::ElideRight, width() - 8));
    }

private:
    QString m_label;
};

// Code 0, like any code outside 1 to 4, gives the translated "all". The platform names are fixed
// text and do not change with the language.
QString systemChipLabel(int code) {
    switch (code) {
        case 1:
            return QStringLiteral("Android");
        case 2:
            return QStringLiteral("IOS");
        case 3:
            return QStringLiteral("Windows");
        case 4:
            return QStringLiteral("macOS");
        default:
            return TranslateX::tr(QStringLiteral("all"));
    }
}

// Indexed by the period code, 0 to 3, so reordering the entries would change which period a chip
// stands for. They are translation keys, not display text.
const char *const kPeriodKeys[] = {"day", "days", "month", "months"};

QColor filterInk() {
    return appIsDark ? QColor(Qt::white) : QColor(0x1D, 0x26, 0x2C);
}

// The dark palette's accent is black, which would not read on the dark sheet.
QColor filterAccentInk() {
    return appIsDark ? QColor(Qt::white) : HexColor(appPrimaryColor);
}

Regular *filterText(const QString &text, qreal size, QWidget *parent) {
    auto *label = new Regular(
        text, size, {.color = filterInk().name(), .fontWeight = 600, .start = true}, parent);
    // The colour given at construction is the ink of that moment; passing the function itself lets
    // the label ask for it again when the theme changes.
    label->followThemeColor(filterInk);
    return label;
}

}  // namespace

LinkedFiltter::LinkedFiltter(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LinkedFiltter"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(0);

    auto *handle = new QWidget(this);
    handle->setFixedSize(40, 5);
    handle->setStyleSheet(QStringLiteral("background-color:#BDBDBD;border-radius:2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    auto *header = new QHBoxLayout();
    // The route is looked up when the tap comes, since the sheet is still being built here.
    // Without a route the tap does nothing.
    auto *close = new TapArea([this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    close->setObjectName(QStringLiteral("FilterClose"));
    close->setFixedSize(32, 32);
    auto *closeIcon = new QHBoxLayout(close);
    closeIcon->setContentsMargins(0, 0, 0, 0);
    closeIcon->addWidget(
        (new MaterialIcon(QStringLiteral("close"), 22, {}, close))->followThemeColor(filterInk));
    header->addWidget(close);
    header->addWidget(filterText(TranslateContextX::tr(this, QStringLiteral("filter")), 17, this),
                      1, Qt::AlignCenter);
    auto *resetTap = new TapArea([this] { reset(); });
    resetTap->setObjectName(QStringLiteral("FilterReset"));
    auto *resetText = new QHBoxLayout(resetTap);
    resetText->setContentsMargins(8, 4, 4, 4);
    auto *resetLabel = new Regular(
        TranslateContextX::tr(this, QStringLiteral("reset")), 14,
        {.color = filterAccentInk().name(), .fontWeight = 600, .start = true}, resetTap);
    resetLabel->followThemeColor(filterAccentInk);
    resetText->addWidget(resetLabel);
    m_reset = resetTap;
    header->addWidget(resetTap);
    column->addLayout(header);
    column->addSpacing(16);

    column->addWidget(
        filterText(TranslateContextX::tr(this, QStringLiteral("filterdevice")), 14, this));
    column->addSpacing(8);
    auto *systems = new QHBoxLayout();
    systems->setSpacing(6);
    // Each chip is appended at the index equal to its code; restyle() and changeEvent() depend on
    // that match.
    for (int code = 0; code <= 4; ++code) {
        auto *chip = new FilterChip(
            systemChipLabel(code),
            [this, code] {
                m_choice.tapSystem(code);
                restyle();
            },
            this);
        chip->setObjectName(QStringLiteral("SystemChip:%1").arg(code));
        systems->addWidget(chip);
        m_systemChips.append(chip);
    }
    column->addLayout(systems);
    column->addSpacing(16);

    column->addWidget(
        filterText(TranslateContextX::tr(this, QStringLiteral("Activesince")), 14, this));
    column->addSpacing(8);
    auto *periods = new QHBoxLayout();
    periods->setSpacing(6);
    // The bound must stay within the four entries of kPeriodKeys. One period at most is lit, as
    // restyle() compares a single code.
    for (int code = 0; code <= 3; ++code) {
        auto *chip = new FilterChip(
            TranslateX::tr(QLatin1String(kPeriodKeys[code])),
            [this, code] {
                m_choice.tapPeriod(code);
                restyle();
            },
            this);
        chip->setObjectName(QStringLiteral("PeriodChip:%1").arg(code));
        periods->addWidget(chip);
        m_periodChips.append(chip);
    }
    column->addLayout(periods);
    column->addStretch(1);
    column->addSpacing(16);

    auto *applyButton =
        new MyButton(appPrimaryColor, TranslateContextX::tr(this, QStringLiteral("filter")),
                     QStringLiteral("#FFFFFF"),
                     {.onclick = [this] { apply(); }, .height = 46, .borderRadius = 23}, this);
    applyButton->followAccent();
    applyButton->setObjectName(QStringLiteral("FilterApply"));
    m_apply = applyButton;
    column->addWidget(applyButton);

    restyle();
    // The sheet shows what was last applied or reset, in the order it was chosen.
    QTimer::singleShot(0, this, [this] {
        const HomeProvider *provider = appContainer().read(homeProvider);
        m_choice.systems = provider->osFilter();
        m_choice.period = provider->activeSincePeriod();
        restyle();
    });
}

// Goes over both rows in full, not just the tapped chip, since a tap can change the others:
// choosing period 2 after 1 must also unlight chip 1. The casts hold because the constructor alone
// fills the two lists, with FilterChip objects.
void LinkedFiltter::restyle() {
    for (int code = 0; code < m_systemChips.size(); ++code) {
        static_cast<FilterChip *>(m_systemChips[code])->setChosen(m_choice.systemChosen(code));
    }
    for (int code = 0; code < m_periodChips.size(); ++code) {
        static_cast<FilterChip *>(m_periodChips[code])->setChosen(m_choice.period == code);
    }
}

// Stores the choice before asking for devices, so the provider already holds the new filter when
// the request starts. No completion is passed, and the sheet closes right after the call.
void LinkedFiltter::apply() {
    HomeProvider *provider = appContainer().read(homeProvider);
    provider->applyFilter(m_choice.period, m_choice.systems);
    provider->getlinkeddevice(m_choice.deviceOsForApi());
    if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}

// Takes effect at once, without the filter button: the sheet's own copy, the provider's filter and
// the device list are put back in that order, then the sheet closes. Period 0 lights the first
// period chip.
void LinkedFiltter::reset() {
    m_choice.systems = {HomeProvider::allSystems};
    m_choice.period = 0;
    restyle();
    HomeProvider *provider = appContainer().read(homeProvider);
    provider->resetFilter();
    // Without the systems argument that apply() passes, so the default of getlinkeddevice()
    // applies.
    provider->getlinkeddevice();
    if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}

void LinkedFiltter::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) {
        for (int code = 0; code < m_systemChips.size(); ++code) {
            static_cast<FilterChip *>(m_systemChips[code])->setLabel(systemChipLabel(code));
        }
    }
    QWidget::changeEvent(event);
}

LinkedFiltterBottomSheet::LinkedFiltterBottomSheet(QWidget *parent)
    : QWidget(parent), m_filter(new LinkedFiltter(this)) {
    setObjectName(QStringLiteral("LinkedFiltterBottomSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_filter->setAutoFillBackground(false);
    scroll->setWidget(m_filter);
    // QScrollArea::setWidget() turns the fill on for the widget it receives, so it has to be
    // switched off again afterwards; otherwise the form would paint a rectangle over the rounded
    // background.
    m_filter->setAutoFillBackground(false);
    column->addWidget(scroll);
}

// Gives null when there is no root navigator, so callers must not use the result unchecked.
NavRoute *LinkedFiltterBottomSheet::open(QWidget *context) {
    Navigator *navigator = Navigator::rootOf(context);
    if (navigator == nullptr) {
        return nullptr;
    }
    ModalOptions options;
    options.placement = ModalOptions::Placement::Bottom;
    options.barrierDismissible = true;
    options.maxHeightFactor = 0.55;
    NavRoute *route =
        navigator->pushModal(QStringLiteral("linkedFilter"), options, [navigator](QWidget *parent) {
            auto *sheet = new LinkedFiltterBottomSheet(parent);
            // 45 percent of the navigator's height, but at least 320: a height of 1000 gives 450,
            // while 600 would give 270 and ends at 320. It is worked out once, when the sheet is
            // built.
            sheet->setFixedHeight(qMax(320, qRound(navigator->height() * 0.45)));
            return sheet;
        });
    if (route != nullptr) {
        // Back requests and taps outside leave it open; its close icon and buttons close it.
        route->setBackGuard([] { return false; });
    }
    return route;
}

void LinkedFiltterBottomSheet::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF box = rect();
    // The shape reaches 20 pixels below the widget, so its lower rounded corners are clipped away
    // and only the top two show.
    path.addRoundedRect(box.adjusted(0, 0, 0, 20), 20, 20);
    painter.fillPath(path, appIsDark ? QColor(Qt::black) : QColor(Qt::white));
}
