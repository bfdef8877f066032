/*
 * Shows expense or income amounts by category for an optional date range, as a donut with tooltip
 * and legend and as cards sorted by amount. The kind, the dates and the tapped segment are kept in
 * members, and rebuild() throws the body away and makes it anew from them and the book's stats. A
 * changed filter goes through _load(), which also asks the book for figures; the book's changed
 * signal then leads back to rebuild(). A tap on the donut only changes the selection and rebuilds.
 * Painting and hit testing share one geometry and must be altered together.
 */
#include "expenses/screens/ExpenseStatsPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "components/CustomBackButton.h"
#include "components/InvoiceCustomAppBar.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "components/WheelPull.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/text/ShopClock.h"
#include "core/theme/ThemeNotifier.h"
#include "expenses/rules/ExpenseMoney.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/SheetSurface.h"
#include "ui/AppDatePickerDialog.h"

namespace {

// Side of the square in which taps and tooltip positions are measured. Its centre is (110, 110),
// and the ring's middle line has radius 110 - 15 = 95, the figure used in the hit test.
constexpr qreal kDonutSquare = 220;
// Room around the square for the selected segment's wider stroke.
constexpr int kDonutRoom = 6;

// Painting and hit testing both divide by this sum, so the slice drawn and the slice found by a
// tap have the same angles.
double statsTotal(const QList<ExpenseSeg> &segments) {
    double total = 0;
    for (const ExpenseSeg &segment : segments) {
        total += segment.value.toDouble();
    }
    return total;
}

// The share as a whole percent, halves away from zero.
int statsShare(const Decimal &percentage) {
    // Rounding has to come before the cut to an integer: 12.6 gives 13, where truncating alone
    // would give 12. Shares are rounded one by one, so three of 33.33 add up to 99.
    return int(percentage.rounded(0).truncated());
}

}  // namespace

// --- The donut

DonutPainter::DonutPainter(QList<ExpenseSeg> segments, QWidget *parent)
    : QWidget(parent), m_segments(std::move(segments)) {
    setObjectName(QStringLiteral("donut"));
    // The widget is 220 + 2 * 6 = 232 pixels wide. A selected stroke of 36 reaches 95 + 18 = 113
    // from the centre, 3 more than half the square, and would be clipped without the room.
    setFixedSize(int(kDonutSquare) + 2 * kDonutRoom, int(kDonutSquare) + 2 * kDonutRoom);
    setCursor(Qt::PointingHandCursor);
}

void DonutPainter::setSelected(std::optional<int> index) {
    m_selected = index;
    update();
}

// Finds the segment under a point given in the 220 square, not in widget coordinates. A point off
// the ring clears the selection, while a total of zero or less reports no change. With values 50,
// 30 and 20 the segments end at 1.0, 1.6 and 2.0 pi; a tap at nine o'clock, (15, 110), has the
// angle 1.5 pi and gives index 1.
DonutPainter::Hit DonutPainter::_onDonutTap(const QList<ExpenseSeg> &segments, QPointF position) {
    const double dx = position.x() - kDonutSquare / 2;
    const double dy = position.y() - kDonutSquare / 2;
    const double fromRing = std::abs(std::sqrt(dx * dx + dy * dy) - 95);
    // Accepts distances from 76 to 114, a little more than the selected stroke covers (77 to 113),
    // so its edges can be tapped.
    if (fromRing > 19) {
        return {true, std::nullopt};
    }
    // atan2 counts from three o'clock, and y grows downwards, so angles run clockwise. The added
    // quarter turn puts zero at twelve o'clock, where painting starts. The upper left quarter
    // comes out negative, for example -pi/4 at (43, 43), and is wrapped to 7/4 pi.
    double angle = std::atan2(dy, dx) + std::numbers::pi / 2;
    if (angle < 0) {
        angle += 2 * std::numbers::pi;
    }
    const double total = statsTotal(segments);
    if (total <= 0) {
        return {false, std::nullopt};
    }
    double end = 0;
    for (int i = 0; i < segments.size(); ++i) {
        end += segments[i].value.toDouble() / total * 2 * std::numbers::pi;
        if (end >= angle) {
            return {true, i};
        }
    }
    // Rounding can leave the last sliver short of a full turn.
    return {true, int(segments.size()) - 1};
}

// Draws the segments clockwise from the top in list order. Qt's positive angles run anticlockwise,
// hence the negative span and the falling start: a first share of 25% is drawn from 1440 by -1440,
// and the next one starts at 0. A total of zero or less paints nothing, which also avoids the
// division.
void DonutPainter::paintEvent(QPaintEvent *) {
    const double total = statsTotal(m_segments);
    if (total <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = kDonutSquare / 2.0 - 15;
    const QRectF circle(width() / 2.0 - radius, height() / 2.0 - radius, 2 * radius, 2 * radius);
    // Qt counts angles in 1/16 degree, anticlockwise from three o'clock.
    double start = 90.0;
    for (int i = 0; i < m_segments.size(); ++i) {
        const double sweep = m_segments[i].value.toDouble() / total * 360.0;
        if (sweep > 0) {
            QPen pen(QColor(m_segments[i].colour), m_selected == i ? 36 : 30);
            // Flat ends stop exactly at the segment's angles. The default square cap would push
            // each arc half a stroke into its neighbours.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawArc(circle, int(std::lround(start * 16)), -int(std::lround(sweep * 16)));
        }
        start -= sweep;
    }
}

// Takes the room off again, so that the handler gets a point in the 220 square that _onDonutTap()
// and tooltipAt() work in.
void DonutPainter::mouseReleaseEvent(QMouseEvent *event) {
    if (onTap) {
        onTap(event->position() - QPointF(kDonutRoom, kDonutRoom));
    }
}

// --- The page

ExpenseStatsPage::ExpenseStatsPage(bool isMobile, QWidget *parent)
    : QWidget(parent), m_book(appContainer().read(expensesProvider)), m_isMobile(isMobile) {
    setObjectName(QStringLiteral("ExpenseStatsPage"));
    expenseSheetSurface(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *gap = new QWidget();
    gap->setFixedWidth(12);
    column->addWidget(new InvoiceCustomAppBar(QStringLiteral("Stats"), false, {gap},
                                              m_isMobile ? new CustomBackButton() : nullptr, this));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("statsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget();
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(14, 12, 14, 24);
    m_bodyLayout->setSpacing(0);
    scroll->setWidget(m_body);
    column->addWidget(scroll, 1);
    WheelPull::attach(scroll, [this] { _load(); });
    // Several changes in one turn of the event loop give one rebuild: the flag blocks further
    // timers until rebuild() clears it. The delay also keeps widgets from being replaced while the
    // book is still sending its signal.
    connect(m_book, &ExpensesProvider::changed, this, [this] {
        if (!m_rebuildPending) {
            m_rebuildPending = true;
            QTimer::singleShot(0, this, [this] { rebuild(); });
        }
    });
    // The primary colour is written into style sheets and icons when they are built, so a new
    // theme shows only after a rebuild.
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    rebuild();
}

const QStringList &ExpenseStatsPage::palette() {
    static const QStringList colours{"#F57C20", "#2F6FBF", "#16A34A", "#A855F7", "#F5A623",
                                     "#DC2626", "#06B6D4", "#FB923C", "#EC4899", "#64748B"};
    return colours;
}

QString ExpenseStatsPage::fmtDate(QDate date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

// Places the tooltip 32 left of and 8 below the tap, held inside the square so that at least 64 by
// 40 pixels remain for it. A tap at (200, 90) gives (156, 98). The result is still in the square's
// coordinates; the caller adds the room.
QPoint ExpenseStatsPage::tooltipAt(QPointF position) {
    return QPoint(int(std::clamp(position.x() - 32, 0.0, 156.0)),
                  int(std::clamp(position.y() + 8, 0.0, 180.0)));
}

// An unset date shows the pattern in grey with a grey icon and border; a set one shows the day,
// with icon and border in the primary colour.
QWidget *ExpenseStatsPage::dateBox(const QString &label, const std::optional<QDate> &date,
                                   std::function<void()> onTap) {
    auto *inner = new QWidget();
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QColor primary(appPrimaryColor);
    row->addWidget(
        new MaterialIcon(QStringLiteral("calendar_today"), 14, date ? primary : QColor("#727272")));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    // A deeper grey than the hint's: the small caption reads on the grey box.
    texts->addWidget(new Regular(label, 9, {.color = QStringLiteral("#555555"), .start = true}));
    auto *value = new Semibold(date ? fmtDate(*date) : QStringLiteral("DD-MM-YYYY"), 11,
                               date ? QStringLiteral("#000000") : QStringLiteral("#727272"),
                               {.lines = 1, .start = true});
    value->setObjectName(QStringLiteral("dateBoxValue"));
    texts->addWidget(value);
    row->addLayout(texts, 1);
    auto *box = new Tappable(inner, std::move(onTap), nullptr, QMargins(10, 8, 10, 8));
    // Without this attribute a QWidget subclass may not paint the background and border that its
    // style sheet asks for.
    box->setAttribute(Qt::WA_StyledBackground, true);
    // The alpha has to be written out, which name() does only with HexArgb: #D3D3D3 at 0.6 becomes
    // #99d3d3d3, alpha first.
    QColor border = date ? primary : QColor("#D3D3D3");
    border.setAlphaF(0.6);
    box->setStyleSheet(QStringLiteral("Tappable { background: #EBEBEB; border: 1px solid %1; "
                                      "border-radius: 8px; }")
                           .arg(border.name(QColor::HexArgb)));
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// Loads on the first show only; later shows keep the figures already there. The load waits for the
// event loop and is skipped if the page is hidden by then.
void ExpenseStatsPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) {
                _load();
            }
        });
    }
}

// The selection is an index into the present rows and could mean another category in the next
// ones, so it goes first, together with its tap point. The rebuild shows the new kind and dates at
// once, without waiting for the book.
void ExpenseStatsPage::_load() {
    m_selected.reset();
    m_tapAt.reset();
    rebuild();
    m_book->getExpensesStats(this, m_from, m_isExpense, m_to);
}

void ExpenseStatsPage::switchKind(bool expense) {
    // Tapping the active tab again neither asks the book nor drops the selection.
    if (expense == m_isExpense) {
        return;
    }
    m_isExpense = expense;
    _load();
}

// The To date is the upper limit here and the From date the lower one in _pickTo(), so a range
// picked through these two cannot be reversed. The day offered must lie within the limits: with To
// on 10 March and today 20 March, the picker opens on 10 March. Leaving it without a day changes
// nothing.
void ExpenseStatsPage::_pickFrom() {
    const QDate last = m_to.value_or(QDate(2100, 1, 1));
    QDate initial = m_from.value_or(ShopClock::today());
    if (initial > last) {
        initial = last;
    }
    showAppDatePicker(
        this, initial, QDate(2000, 1, 1), last,
        Completion<std::optional<QDate>>(this, [this](const std::optional<QDate> &day) {
            if (day) {
                m_from = day;
                _load();
            }
        }));
}

void ExpenseStatsPage::_pickTo() {
    const QDate first = m_from.value_or(QDate(2000, 1, 1));
    QDate initial = m_to.value_or(ShopClock::today());
    if (initial < first) {
        initial = first;
    }
    showAppDatePicker(
        this, initial, first, QDate(2100, 1, 1),
        Completion<std::optional<QDate>>(this, [this](const std::optional<QDate> &day) {
            if (day) {
                m_to = day;
                _load();
            }
        }));
}

// Both dates go before the single load, so the book is asked once, without a range.
void ExpenseStatsPage::_clearDates() {
    m_from.reset();
    m_to.reset();
    _load();
}

// Empties the body and builds it again from the members and the book. Direct children of
// m_bodyLayout must be widgets or spacers: the loop does not look into a nested layout, whose
// widgets would stay behind on the body.
void ExpenseStatsPage::rebuild() {
    m_rebuildPending = false;
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A rebuild can start in the click handler of a widget removed here, such as a tab or
            // the donut, so deletion has to wait for the event loop. Until then the widget is
            // still a child of the body, and hiding keeps it from showing over the new ones.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The kind switch.
    auto *toggle = new QFrame();
    toggle->setObjectName(QStringLiteral("statsKind"));
    toggle->setStyleSheet(
        QStringLiteral("#statsKind { background: #EBEBEB; border: 1px solid "
                       "rgba(211,211,211,128); border-radius: 19px; }"));
    auto *tabs = new QHBoxLayout(toggle);
    tabs->setContentsMargins(3, 3, 3, 3);
    tabs->setSpacing(0);
    for (const bool expense : {true, false}) {
        auto *tab = new QPushButton(expense ? QStringLiteral("Expense") : QStringLiteral("Income"));
        tab->setObjectName(expense ? QStringLiteral("statsExpense")
                                   : QStringLiteral("statsIncome"));
        tab->setFixedHeight(32);
        tab->setCursor(Qt::PointingHandCursor);
        const bool selected = expense == m_isExpense;
        tab->setStyleSheet(selected
                               ? QStringLiteral("QPushButton { background: %1; color: #FFFFFF; "
                                                "border: none; border-radius: 16px; "
                                                "font-weight: 600; font-size: 12px; }")
                                     .arg(appPrimaryColor)
                               : QStringLiteral("QPushButton { background: transparent; "
                                                "color: #000000; border: none; "
                                                "font-weight: 600; font-size: 12px; }"));
        connect(tab, &QPushButton::clicked, this, [this, expense] { switchKind(expense); });
        tabs->addWidget(tab, 1);
    }
    m_bodyLayout->addWidget(toggle);
    m_bodyLayout->addSpacing(12);

    // The date filter.
    auto *dates = new QWidget();
    auto *datesRow = new QHBoxLayout(dates);
    datesRow->setContentsMargins(0, 0, 0, 0);
    datesRow->setSpacing(10);
    QWidget *from = dateBox(QStringLiteral("From Date"), m_from, [this] { _pickFrom(); });
    from->setObjectName(QStringLiteral("fromDate"));
    QWidget *to = dateBox(QStringLiteral("To Date"), m_to, [this] { _pickTo(); });
    to->setObjectName(QStringLiteral("toDate"));
    datesRow->addWidget(from, 1);
    datesRow->addWidget(to, 1);
    if (m_from || m_to) {
        datesRow->addSpacing(-2);
        auto *clear = new Tappable(
            new MaterialIcon(QStringLiteral("close"), 16, QColor("#EC3B10")),
            [this] { _clearDates(); }, nullptr, QMargins(6, 6, 6, 6));
        clear->setObjectName(QStringLiteral("clearDates"));
        clear->setAttribute(Qt::WA_StyledBackground, true);
        // Eight hex digits are read alpha first, so this is the icon's red at 26/255, about a
        // tenth.
        clear->setStyleSheet(
            QStringLiteral("Tappable { background: #1AEC3B10; border-radius: 14px; }"));
        datesRow->addWidget(clear);
    }
    m_bodyLayout->addWidget(dates);
    m_bodyLayout->addSpacing(14);

    const QList<ExpensesStatDatum> &rows = m_book->stats();
    QList<ExpenseSeg> segments;
    bool anyAmount = false;
    // Keeps segments[i] matched to rows[i], which the cards below depend on. Colours follow the
    // book's order and repeat after the tenth row, so row 10 has the colour of row 0. Rows without
    // a single amount above zero count as no data.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString name = rows[i].category_name && !rows[i].category_name->isEmpty()
                                 ? *rows[i].category_name
                                 : QStringLiteral("Uncategorised");
        segments.append({name, rows[i].amount, palette()[int(i % palette().size())]});
        anyAmount = anyAmount || rows[i].amount > Decimal();
    }
    // Loading comes first, so rows left from an earlier request are not shown under a new kind or
    // range.
    if (m_book->isStatsLoading()) {
        auto *spinner = new Loading(40);
        spinner->setObjectName(QStringLiteral("statsLoading"));
        m_bodyLayout->addSpacing(60);
        m_bodyLayout->addWidget(spinner, 0, Qt::AlignHCenter);
        m_bodyLayout->addSpacing(60);
    } else if (!segments.isEmpty() && anyAmount) {
        m_bodyLayout->addWidget(_breakdownCard(segments));
        m_bodyLayout->addSpacing(18);
        m_bodyLayout->addWidget(
            expenseSheetTitle(QStringLiteral("Top Categories"), 13, {.start = true}));
        m_bodyLayout->addSpacing(8);
        // Sorts indices and not the rows, so each card still finds its own segment and keeps the
        // colour it has in the donut. Amounts of 100, 300 and 300 give the order 1, 2, 0; the
        // stable sort leaves equal amounts in the book's order.
        QList<qsizetype> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&rows](qsizetype a, qsizetype b) {
            return rows[a].amount > rows[b].amount;
        });
        for (const qsizetype i : order) {
            m_bodyLayout->addWidget(_topCategoryCard(segments[i].label, rows[i].amount,
                                                     statsShare(rows[i].percentage),
                                                     segments[i].colour));
            m_bodyLayout->addSpacing(8);
        }
    } else {
        auto *none =
            new Regular(QStringLiteral("No data found"), 12, {.color = QStringLiteral("#727272")});
        none->setObjectName(QStringLiteral("noStats"));
        m_bodyLayout->addSpacing(60);
        m_bodyLayout->addWidget(none, 0, Qt::AlignHCenter);
        m_bodyLayout->addSpacing(60);
    }
    // Takes up the spare height, so a short page stays at the top.
    m_bodyLayout->addStretch(1);
}

QWidget *ExpenseStatsPage::_breakdownCard(const QList<ExpenseSeg> &segments) {
    auto *card = new QFrame();
    card->setObjectName(QStringLiteral("breakdownCard"));
    card->setStyleSheet(
        QStringLiteral("#breakdownCard { background: #FFFFFF; border: 1px solid "
                       "rgba(211,211,211,102); border-radius: 18px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 18);
    column->setSpacing(0);
    column->addWidget(new Semibold(
        m_isExpense ? QStringLiteral("Spending Breakdown") : QStringLiteral("Income Breakdown"), 14,
        QStringLiteral("#000000"), {.start = true}));
    column->addSpacing(18);
    auto *donut = new DonutPainter(segments);
    donut->setSelected(m_selected);
    // Holds its own copy of the segments, because the caller's list is gone by the time of a tap.
    // The selection and the tap point are set or cleared together, and the rebuild replaces this
    // donut by one with the new stroke and tooltip.
    donut->onTap = [this, segments](QPointF at) {
        const DonutPainter::Hit hit = DonutPainter::_onDonutTap(segments, at);
        if (!hit.changed) {
            return;
        }
        m_selected = hit.index;
        m_tapAt = hit.index ? std::optional<QPointF>(at) : std::nullopt;
        rebuild();
    };
    // The index is checked because a change in the book rebuilds the page without clearing the
    // selection, and the new list may be shorter.
    if (m_selected && *m_selected < segments.size() && m_tapAt) {
        const ExpenseSeg &segment = segments[*m_selected];
        auto *tip = new QFrame(donut);
        tip->setObjectName(QStringLiteral("donutTooltip"));
        // Lets taps through to the donut, so the segment under the tooltip can still be chosen.
        tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        tip->setStyleSheet(
            QStringLiteral("#donutTooltip { background: rgba(0,0,0,191); "
                           "border-radius: 6px; }"));
        auto *tipColumn = new QVBoxLayout(tip);
        tipColumn->setContentsMargins(8, 5, 8, 5);
        tipColumn->setSpacing(2);
        auto *tipLabel = new Regular(segment.label, 10, {.color = QStringLiteral("#FFFFFF")});
        tipLabel->setObjectName(QStringLiteral("tooltipLabel"));
        tipColumn->addWidget(tipLabel);
        auto *valueRow = new QHBoxLayout();
        valueRow->setSpacing(4);
        auto *swatch = new QFrame();
        swatch->setFixedSize(8, 8);
        swatch->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 2px;").arg(segment.colour));
        valueRow->addWidget(swatch);
        auto *tipValue = new Semibold(expenseInr(segment.value), 10, QStringLiteral("#FFFFFF"));
        tipValue->setObjectName(QStringLiteral("tooltipValue"));
        valueRow->addWidget(tipValue);
        tipColumn->addLayout(valueRow);
        // No layout of the donut holds the tooltip, so it has to take its size and place by
        // itself. The added room turns the square's coordinates into the donut's: (156, 98)
        // becomes (162, 104).
        tip->adjustSize();
        tip->move(tooltipAt(*m_tapAt) + QPoint(kDonutRoom, kDonutRoom));
    }
    column->addWidget(donut, 0, Qt::AlignHCenter);
    column->addSpacing(18);
    auto *legend = new QWidget();
    legend->setObjectName(QStringLiteral("legend"));
    auto *grid = new QGridLayout(legend);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    constexpr int kLegendColumns = 3;
    for (int i = 0; i < segments.size(); ++i) {
        auto *item = new QWidget();
        item->setObjectName(QStringLiteral("legendItem"));
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto *dot = new QFrame();
        dot->setObjectName(QStringLiteral("legendDot"));
        dot->setProperty("colour", segments[i].colour);
        dot->setFixedSize(12, 12);
        dot->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 6px;").arg(segments[i].colour));
        row->addWidget(dot);
        row->addWidget(new Regular(segments[i].label, 11, {.color = QStringLiteral("#000000")}));
        // Fills row by row: item 4 goes to row 1, column 1.
        grid->addWidget(item, i / kLegendColumns, i % kLegendColumns, Qt::AlignLeft);
    }
    column->addWidget(legend, 0, Qt::AlignHCenter);
    return card;
}

QWidget *ExpenseStatsPage::_topCategoryCard(const QString &name, const Decimal &amount, int share,
                                            const QString &colour) {
    auto *card = new QFrame();
    card->setObjectName(QStringLiteral("topCategory"));
    card->setProperty("colour", colour);
    card->setStyleSheet(
        QStringLiteral("#topCategory { background: #FFFFFF; border: 1px solid "
                       "rgba(211,211,211,128); border-radius: 8px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 8);
    column->setSpacing(6);
    auto *line = new QHBoxLayout();
    auto *title = new Semibold(name, 12, QStringLiteral("#000000"), {.lines = 1, .start = true});
    title->setObjectName(QStringLiteral("topName"));
    line->addWidget(title, 1);
    auto *money = new Semibold(expenseInr(amount), 12, QStringLiteral("#000000"));
    money->setObjectName(QStringLiteral("topAmount"));
    line->addWidget(money);
    line->addSpacing(10);
    // The category's colour, deepened so that the figure reads on the white card.
    auto *percent = new Semibold(QString::number(share) + QLatin1Char('%'), 12,
                                 QColor(colour).darker(140).name());
    percent->setObjectName(QStringLiteral("topShare"));
    line->addWidget(percent);
    column->addLayout(line);
    // The share bar: a track, the filled part and a knob at its end.
    const qreal fraction = share / 100.0;
    // Being local to the function, the class cannot carry Q_OBJECT; it needs none, as it only
    // paints.
    class ShareBar final : public QWidget {
    public:
        ShareBar(qreal part, QString tint) : m_part(part), m_tint(std::move(tint)) {
            setFixedHeight(14);
        }

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            const qreal w = width();
            QColor track("#D3D3D3");
            track.setAlphaF(0.35);
            painter.setBrush(track);
            painter.drawRoundedRect(QRectF(0, 4, w, 6), 3, 3);
            // Holds the fill within the track even when the share is below 0 or above 100.
            const qreal filled = std::clamp(m_part * w, 0.0, w);
            painter.setBrush(QColor(m_tint));
            painter.drawRoundedRect(QRectF(0, 4, filled, 6), 3, 3);
            // Centres the 14 pixel knob on the end of the fill but keeps it whole inside the
            // widget. At width 200, a share of 25 fills 50 and puts the knob's left edge at 43; at
            // 100 the edge would be 193 and is held at 186. The inner max keeps the upper limit
            // from falling below zero on a bar narrower than the knob, which std::clamp does not
            // allow.
            painter.drawEllipse(
                QRectF(std::clamp(filled - 7, 0.0, std::max(0.0, w - 14)), 0, 14, 14));
        }

    private:
        qreal m_part;
        QString m_tint;
    };
    column->addWidget(new ShareBar(fraction, colour));
    return card;
}
