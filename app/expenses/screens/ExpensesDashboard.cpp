/*
 * Shows the incomes and expenses of a book for a chosen period: its figures, a bar chart, then
 * cards for the entries, with sheets to add, edit and delete. What is shown comes from m_book,
 * whose changed signal leads through requestRebuild to rebuild. That compares a text stamp for
 * each upper piece and replaces at most one piece a turn. Once they match, rebuildList resets the
 * list and drawMoreCards fills it in short timed batches, with more asked for by scrolledNearEnd.
 * warmFaces must return true before rebuild makes a piece, and a replaced list is released on a
 * worker.
 */
#include "expenses/screens/ExpensesDashboard.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "components/CardColumn.h"
#include "components/CardFace.h"
#include "components/CustomBackButton.h"
#include "components/InvoiceCustomAppBar.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/PlainGround.h"
#include "components/Regular.h"
#include "components/Roundedsvgimg.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "components/WheelPull.h"
#include "core/async/ReleaseOffThread.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/text/ShopClock.h"
#include "core/text/TextHelpers.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"
#include "expenses/rules/AttachmentItem.h"
#include "expenses/rules/ExpenseMoney.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/DateRangeSelector.h"
#include "expenses/screens/DeleteConfirmSheet.h"
#include "expenses/screens/EntryAttachmentsSheet.h"
#include "expenses/screens/ExpenseStatsPage.h"
#include "expenses/screens/NewEntrySheet.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRouter.h"
#include "ui/Responsive.h"

namespace {

// The chart is 154 + 24 = 178 pixels high. Its tallest bar takes 130 under a gap of 4, so the bars
// stand on y = 134 and the labels fill 142 to 158. A larger bar maximum moves both down, so the
// row height has to grow with it.
constexpr int kOverviewRowHeight = 154;
constexpr qreal kOverviewBarMax = 130;
// Entry cards made ahead of the last one on screen, and the time one turn may spend.
constexpr qsizetype kCardsAhead = 40;
// Half a millisecond: the cards a turn makes may land on screen and be painted in that turn
// too, when a scroll has reached the last card made.
constexpr qint64 kCardBudgetNs = 500'000;
// How long card turns wait for the paint of a scroll's screen, should none come, and how
// long after that paint starts they keep off, so that they do not add to its turn.
constexpr qint64 kPaintWaitMs = 40;
constexpr qint64 kAfterPaintNs = 4'000'000;
// The "+" button's own strip under the list, so that it never lies over a card's buttons.
constexpr int kAddButtonSize = 56;
constexpr int kAddButtonInset = 20;
// 56 + 24 = 80 pixels, which leaves 12 above and 12 below the button. The screen's column reserves
// this band and placeAddButton centres the button in it, so both have to go on using the same
// constant.
constexpr int kAddButtonBand = kAddButtonSize + 2 * 12;

// The book's ink and card ground in the current theme.
QString bookInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
}

QString bookCard() {
    return appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF");
}

// Captions in the current theme.
QString bookDim() {
    return appIsDark ? QStringLiteral("#A0A7AD") : QStringLiteral("#727272");
}

// The accent as ink: the accent is black in the dark, so white there.
QColor bookAccent() {
    return appIsDark ? QColor(Qt::white) : HexColor::hexToColor(appPrimaryColor);
}

QColor dashboardPrimary(int alpha = 255) {
    QColor colour = HexColor::hexToColor(appPrimaryColor);
    colour.setAlpha(alpha);
    return colour;
}

// The small tinted box around an entry's action icon, painted as a card face.
QWidget *dashboardActionIcon(const QString &icon, const QColor &colour, const QString &name,
                             std::function<void()> onTap) {
    QColor fill = colour;
    fill.setAlphaF(0.12);
    auto *face = new CardFrame(CardLook{fill, colour, 1, 6});
    auto *layout = new QHBoxLayout(face);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new MaterialIcon(icon, 14, colour);
    auto *box = new Tappable(glyph, std::move(onTap), face, QMargins(5, 5, 5, 5));
    // The name is set on the tappable inside, not on the returned face, so a lookup by name finds
    // the widget that takes the tap.
    box->setObjectName(name);
    box->setCursor(Qt::PointingHandCursor);
    layout->addWidget(box);
    return face;
}

// The period's three figures: the server's once it has answered, zeros included, else
// the loaded entries' own.
struct NetFigures {
    Decimal income;
    Decimal expense;
    Decimal net;
};

// The net is taken from the server as it stands and is computed only for the loaded entries:
// income 500 and expense 700 give -200. Both the stamp in rebuild and _netSummaryCard read their
// figures here, so the stamp describes what the card shows.
NetFigures netFigures(const ExpensesProvider &book) {
    if (const auto &summary = book.summary()) {
        return {summary->income, summary->expense, summary->net_balance};
    }
    const LocalSummary local = book.localSummary();
    return {local.income, local.expense, local.income - local.expense};
}

// What the payment-mode grid is made from, as one text.
QString payModesStamp(const std::optional<ExpensesSummaryData> &summary) {
    QString stamp;
    // No summary and a summary without modes both give an empty text. That is harmless, because
    // _buildPaymentModeGrid returns no grid for either.
    if (!summary) {
        return stamp;
    }
    // The control characters keep neighbouring fields apart: without them "ab" + "c" and "a" +
    // "bc" would give the same stamp and a changed grid would stay as it was. 0x1f ends a field
    // and 0x1e ends a mode. A field that is absent reads like an empty one, as it does in the
    // grid.
    const auto text = [](const std::optional<QString> &value) {
        return value.value_or(QString()) + QLatin1Char('\x1f');
    };
    for (const SummaryPaymentMode &mode : summary->payment_modes) {
        stamp += mode.type + QLatin1Char('\x1f') + text(mode.payment_mode_name) +
                 text(mode.app_name) + text(mode.upi_id) + text(mode.bank_name) +
                 text(mode.account_no_masked) + mode.net_balance.toString() + QLatin1Char('\x1e');
    }
    return stamp;
}

// Collects the details that are present first and joins them afterwards, so the bullet stands only
// between two of them. With none present the result is empty and _entryCard leaves the line out.
QString dashboardMetaLine(const ExpensesIncomeDatum &entry) {
    QList<QPair<QString, QString>> pairs;
    if (entry.subcategory_name && !entry.subcategory_name->isEmpty()) {
        pairs.append({QStringLiteral("Sub Category"), *entry.subcategory_name});
    }
    // This field is a JSON value, so its type is tested before it is read: get<std::string>()
    // throws on a null or a number.
    if (entry.paid_by_name.is_string() && !entry.paid_by_name.get<std::string>().empty()) {
        pairs.append(
            {QStringLiteral("By"), QString::fromStdString(entry.paid_by_name.get<std::string>())});
    }
    if (entry.utr && !entry.utr->isEmpty()) {
        pairs.append({QStringLiteral("Ref"), *entry.utr});
    }
    QString html;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (i > 0) {
            html +=
                QStringLiteral("<span style=\"color:#727272\">&nbsp;&nbsp;•&nbsp;&nbsp;</span>");
        }
        if (!pairs[i].first.isEmpty()) {
            html += QStringLiteral("<span style=\"color:#727272\">%1: </span>")
                        .arg(pairs[i].first.toHtmlEscaped());
        }
        // The text is escaped because the label renders rich text: a "<" in a name would otherwise
        // start a tag. Passing both values in one arg() call also matters, since a "%1" inside the
        // second value is then left as text.
        html += QStringLiteral("<span style=\"color:%1; font-weight:600\">%2</span>")
                    .arg(bookInk(), pairs[i].second.toHtmlEscaped());
    }
    return html;
}

}  // namespace

// --- Overview bars

ExpenseOverviewBars::ExpenseOverviewBars(QList<SummaryGraphPoint> points, QWidget *parent)
    : QWidget(parent), m_points(std::move(points)) {
    setObjectName(QStringLiteral("overviewBars"));
    setFixedHeight(kOverviewRowHeight + 24);
    // Gives m_column its minimum of 36 before any paint or layout can use it. The owner passes the
    // real width afterwards.
    setAvailableWidth(0);
}

// Shares the width among the points, each column kept between 36 and 120 pixels, and fixes the
// widget's own width to the sum. At 700 pixels, 7 points get 100 each; 2 points get 120 and fill
// 240; 30 points would get 23, are raised to 36 and need 1080, which the surrounding scroll area
// then scrolls. The count is at least 1, so an empty list does not divide by zero.
void ExpenseOverviewBars::setAvailableWidth(int width) {
    const qsizetype count = std::max<qsizetype>(1, m_points.size());
    m_column = std::clamp(int(width / count), 36, 120);
    setFixedWidth(int(m_column * count));
    update();
}

QList<qreal> ExpenseOverviewBars::barHeights() const {
    // Starting from 1 keeps the division below defined when every amount is zero. It also means
    // that amounts under 1 do not fill the chart: a lone 0.5 gives 65 pixels, not 130.
    Decimal largest = Decimal::fromWhole(1);
    for (const SummaryGraphPoint &point : m_points) {
        const Decimal size = point.amount.isNegative() ? -point.amount : point.amount;
        largest = std::max(largest, size);
    }
    QList<qreal> heights;
    for (const SummaryGraphPoint &point : m_points) {
        const double size = std::abs(point.amount.toDouble());
        // The height follows the size of the amount, whatever its sign: 200 and -50 give 130 and
        // 32.5 pixels. The list has one height per point in the same order, which paintEvent
        // relies on when it indexes it.
        heights << kOverviewBarMax * size / largest.toDouble();
    }
    return heights;
}

void ExpenseOverviewBars::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<qreal> heights = barHeights();
    const qreal base = kOverviewBarMax + 4;
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        // Centres a bar 12 pixels wide in its column. In a column of 36 it starts 12 pixels in.
        const qreal left = qreal(i) * m_column + (m_column - 12) / 2.0;
        const qreal height = heights[i];
        QPainterPath bar;
        const QRectF rect(left, base - height, 12, height);
        // Only the top corners should look round. The rounded shape reaches up to 4 pixels below
        // the base line and the clip to rect cuts that part off, which leaves the foot of the bar
        // flat. save and restore keep the clip away from the label drawn next.
        bar.addRoundedRect(rect.adjusted(0, 0, 0, std::min<qreal>(4, height)), 4, 4);
        painter.save();
        painter.setClipRect(rect);
        painter.fillPath(bar, dashboardPrimary());
        painter.restore();
        painter.setPen(QColor("#A8A8A8"));
        const QRectF label(qreal(i) * m_column, base + 8, m_column, 16);
        painter.drawText(
            label, Qt::AlignHCenter | Qt::AlignTop,
            painter.fontMetrics().elidedText(m_points[i].label, Qt::ElideRight, m_column));
    }
}

// --- The screen

ExpensesDashboard::ExpensesDashboard(QWidget *parent)
    : QWidget(parent), m_book(appContainer().read(expensesProvider)) {
    setObjectName(QStringLiteral("ExpensesDashboard"));
    setAutoFillBackground(true);
    const auto ground = [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(appIsDark ? "#0B141B" : "#FFFFFF"));
        setPalette(palette);
    };
    ground();
    // The cards bake the theme in: a theme change makes them anew.
    ThemeNotifier::follow(this, [this, ground] {
        ground();
        requestRebuild();
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *statsIcon =
        new Tappable(new Roundedsvgimg(36, QStringLiteral("assets/svg/ExpensesDashboardicon.svg"),
                                       {.iconSize = 20}),
                     [this] { openStats(); });
    statsIcon->setObjectName(QStringLiteral("openStats"));
    statsIcon->setCursor(Qt::PointingHandCursor);
    statsIcon->setToolTip(QStringLiteral("Stats"));
    auto *gap = new QWidget();
    gap->setFixedWidth(12);
    column->addWidget(new InvoiceCustomAppBar(QStringLiteral("Income-Expenses"), false,
                                              {statsIcon, gap}, new CustomBackButton(), this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("expensesList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new PlainGround();
    body->setObjectName(QStringLiteral("expensesBody"));
    // The list grows as cards come; what it already shows stays where it is, so a growth
    // repaints only the new part, not every card on screen.
    body->setAttribute(Qt::WA_StaticContents);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 12, 16, 16);
    bodyLayout->setSpacing(12);
    m_periodPieces = new QWidget(body);
    m_periodPieces->setObjectName(QStringLiteral("periodPieces"));
    auto *periodLayout = new QVBoxLayout(m_periodPieces);
    periodLayout->setContentsMargins(0, 0, 0, 0);
    periodLayout->setSpacing(12);
    bodyLayout->addWidget(m_periodPieces);
    m_dynamic = new QWidget(body);
    m_dynamic->setAttribute(Qt::WA_StaticContents);
    m_dynamicLayout = new QVBoxLayout(m_dynamic);
    m_dynamicLayout->setContentsMargins(0, 0, 0, 0);
    m_dynamicLayout->setSpacing(10);
    bodyLayout->addWidget(m_dynamic);
    bodyLayout->addStretch(1);
    m_scroll->setWidget(body);
    // Has to come after setWidget, which turns the background filling of the widget on.
    body->setAutoFillBackground(false);
    body->installEventFilter(this);
    column->addWidget(m_scroll, 1);
    // Keeps the button's band free under the list. The button itself is not in this layout;
    // placeAddButton positions it by hand.
    column->addSpacing(kAddButtonBand);
    WheelPull::attach(m_scroll, [this] { m_book->refreshAll(this); });
    // Records that the screen has moved but is not painted yet, and when. eventFilter clears the
    // flag at the next paint of the body, and drawMoreCards reads both to stay out of that paint's
    // way.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_scrollUnpainted = true;
        m_sinceScroll.start();
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ExpensesDashboard::scrolledNearEnd);
    // The range is watched as well as the value: when the first cards do not fill a tall window
    // there is nothing to scroll, and only the change of range can ask for the next batch.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &ExpensesDashboard::scrolledNearEnd);

    m_add = new QPushButton(QStringLiteral("+"), this);
    m_add->setObjectName(QStringLiteral("addEntry"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setFixedSize(kAddButtonSize, kAddButtonSize);
    m_add->setToolTip(QStringLiteral("New Entry"));
    ThemePalette::followStyle(m_add, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: #FFFFFF; "
                   "border: none; border-radius: 28px; font-size: 28px; }")
            .arg(appPrimaryColor);
    });
    connect(m_add, &QPushButton::clicked, this, [this] { openNewEntry(); });
    m_add->raise();

    connect(m_book, &ExpensesProvider::changed, this, [this] { requestRebuild(); });
    // The pieces start on a timer's turn, after the one that lays out and draws the
    // screen's frame, bar and list.
    requestRebuild(1);
}

// The data is asked for on the first show only; showing the screen again after another page does
// not send the requests once more. The timer is tied to this widget, so it does not fire once the
// screen is gone.
void ExpensesDashboard::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    placeAddButton();
    if (!m_started) {
        m_started = true;
        // After the first frame, so the screen shows before the requests go out.
        QTimer::singleShot(0, this, [this] { m_book->refreshAll(this); });
    }
}

bool ExpensesDashboard::eventFilter(QObject *watched, QEvent *event) {
    // The paint of the screen a scroll brought into view.
    if (event->type() == QEvent::Paint && watched == m_scroll->widget() && m_scrollUnpainted) {
        // Cleared on the first paint after a scroll, so later paints that no scroll caused do not
        // restart the clock and hold the cards back again.
        m_scrollUnpainted = false;
        m_sincePaint.start();
    }
    // The event is only observed. Passing it on to the base class lets the body paint as usual.
    return QWidget::eventFilter(watched, event);
}

void ExpensesDashboard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeAddButton();
    // The cards' column measures its cards again at a new width by itself; only the
    // chart's columns follow the width on offer, once the list's viewport has taken it.
    QTimer::singleShot(0, this, [this] {
        if (m_bars != nullptr) {
            // The body's side margins account for 32 of the 40 pixels. The same deduction is made
            // in _overview, so a chart keeps its column width between being made and the next
            // resize.
            m_bars->setAvailableWidth(std::max(0, m_scroll->viewport()->width() - 40));
        }
    });
}

void ExpensesDashboard::placeAddButton() {
    // At a height of 800 the band starts at 720 and the button at 732, 12 pixels above the bottom
    // edge. It has to be called on every change of size, since no layout moves the button.
    m_add->move(width() - m_add->width() - kAddButtonInset,
                height() - kAddButtonBand + (kAddButtonBand - m_add->height()) / 2);
    m_add->raise();
}

// The payment day wins over the time of creation. It is a plain day, so it is taken at midnight
// without a change of zone.
QString ExpensesDashboard::_dateText(const ExpensesIncomeDatum &entry) {
    if (const std::optional<QDate> day = entry.paymentDay()) {
        return getdatebydatetime(QDateTime(*day, QTime(0, 0)));
    }
    // The creation time is a moment, so it is turned into shop time first; near midnight the day
    // could otherwise differ from the shop's. A text that cannot be parsed falls through to the
    // empty result.
    if (entry.createdAt) {
        if (const auto created = DateTime::parse(*entry.createdAt)) {
            return getdatebydatetime(ShopClock::inShopTime(created->toQDateTime()));
        }
    }
    return QString();
}

// Used both to decide whether a card gets its attachment button and to fill the sheet behind it,
// so the two agree on what counts as an attachment.
QStringList ExpensesDashboard::_attachmentUrls(const ExpensesIncomeDatum &entry) {
    return AttachmentItem::urlsFrom(entry.attachment, Urls::imgurl());
}

// Merges requests: while one is pending, further ones are dropped and the delay of the first
// stands. A burst of changed signals therefore costs one rebuild, which reads the book's state at
// the time it runs.
void ExpensesDashboard::requestRebuild(int afterMs) {
    if (m_rebuildPending) {
        return;
    }
    m_rebuildPending = true;
    QTimer::singleShot(afterMs, this, [this] { rebuild(); });
}

// Replaces piece by made in the same place and stores made in the caller's pointer, which is
// passed by reference for that. The index given counts only when there was no old piece. A null
// made is allowed: the old piece goes and nothing takes its place. The layout's widget becomes the
// parent of made, so the caller has nothing to delete.
void ExpensesDashboard::swapPiece(QVBoxLayout *layout, QWidget *&piece, QWidget *made, int at) {
    if (piece != nullptr) {
        at = layout->indexOf(piece);
        // Later: the tap that led here may come from a button of the old piece.
        piece->hide();
        piece->deleteLater();
    }
    piece = made;
    if (made != nullptr) {
        layout->insertWidget(at, made);
    }
}

// Runs again from the top on each turn. A pass skips the pieces whose stamp still matches,
// replaces the first one that differs, asks for another pass and returns. After a new entry, for
// example, the header matches, the summary card is replaced in one pass, the chart in the next,
// and the list comes last. A piece that shows new data must have that data in its stamp, or it
// will keep its old content.
void ExpensesDashboard::rebuild() {
    // Cleared before anything else, because the passes below call requestRebuild themselves and
    // would be turned away while it was set.
    m_rebuildPending = false;
    if (!warmFaces()) {
        requestRebuild(1);
        return;
    }
    // The theme is baked into every piece.
    const QString theme = (appIsDark ? QStringLiteral("dark|") : QStringLiteral("light|")) +
                          appPrimaryColor + QLatin1Char('|');
    auto *periodLayout = static_cast<QVBoxLayout *>(m_periodPieces->layout());
    // Top to bottom, one piece made a turn: a piece of new widgets is polished, laid out and
    // drawn in its turn, and all of them at once were more than a frame.
    const QString header = theme + _periodText(m_book->activeRange());
    // The stamp is stored before the piece is made, so the next pass finds a match and moves on.
    // The null test covers a piece that does not exist yet.
    if (header != m_headerStamp || m_header == nullptr) {
        m_headerStamp = header;
        swapPiece(periodLayout, m_header, _periodHeader(), 0);
        // On a turn of its own, after this piece is drawn.
        requestRebuild(1);
        return;
    }
    const NetFigures figures = netFigures(*m_book);
    const QString summary = theme + figures.income.toString() + QLatin1Char('|') +
                            figures.expense.toString() + QLatin1Char('|') + figures.net.toString();
    // Comparing the texts of the figures means that a change in the book that leaves all three as
    // they are, such as an edited remark, does not remake the card.
    if (summary != m_summaryStamp || m_summaryCard == nullptr) {
        m_summaryStamp = summary;
        swapPiece(periodLayout, m_summaryCard, _netSummaryCard(), 1);
        requestRebuild(1);
        return;
    }
    const QString grid = theme + payModesStamp(m_book->summary());
    // There is no null test here, since having no grid is a valid outcome: with one, a book
    // without payment modes would ask for another pass for ever. The first pass still gets in,
    // because the stamp starts empty and this text holds at least the theme.
    if (grid != m_gridStamp) {
        m_gridStamp = grid;
        swapPiece(periodLayout, m_grid, _buildPaymentModeGrid(), 2);
        requestRebuild(1);
        return;
    }
    const QList<SummaryGraphPoint> points = m_book->localGraph();
    QString overview = theme;
    for (const SummaryGraphPoint &point : points) {
        overview += point.label + QLatin1Char('=') + point.amount.toString() + QLatin1Char(';');
    }
    // As with the grid, a null chart is a valid result for a book without points, so the stamp
    // alone decides.
    if (overview != m_overviewStamp) {
        m_overviewStamp = overview;
        swapPiece(m_dynamicLayout, m_overview, _overview(points), 0);
        requestRebuild(1);
        return;
    }
    rebuildList();
}

// Throws away the heading, the state line and the cards, and starts the list over when the theme,
// the kind of content or the entries have changed. Cards are not matched one by one: a single
// edited entry leads to a new column, filled again from the first card.
void ExpensesDashboard::rebuildList() {
    const QList<ExpensesIncomeDatum> entries = m_book->filteredEntries();
    // The spinner stands only for an empty list. While a list with entries is loading again, its
    // cards stay on screen.
    const bool loading = m_book->isListLoading() && entries.isEmpty();
    const QString theme = (appIsDark ? QStringLiteral("dark|") : QStringLiteral("light|")) +
                          appPrimaryColor + QLatin1Char('|');
    const QString list =
        theme + (loading ? QStringLiteral("loading")
                         : (entries.isEmpty() ? QStringLiteral("none") : QStringLiteral("cards")));
    // The same storage is the same entries: a list changed since has storage of its own,
    // and the one shown is held here, so its storage is not given to another.
    const bool sameEntries = entries.constData() == m_shownEntries.constData() &&
                             entries.size() == m_shownEntries.size();
    // This early return is the usual end of a rebuild. It keeps a change elsewhere in the book
    // from discarding the cards and the part of the list already filled in.
    if (list == m_listStamp && sameEntries && m_heading != nullptr) {
        return;
    }
    m_listStamp = list;
    if (m_heading != nullptr) {
        m_heading->hide();
        m_heading->deleteLater();
    }
    if (m_listState != nullptr) {
        m_listState->hide();
        m_listState->deleteLater();
        m_listState = nullptr;
    }
    // Clearing the pointer makes drawMoreCards create a fresh column together with the first new
    // card. Until then the heading stands alone.
    if (m_cardColumn != nullptr) {
        m_cardColumn->retire();
        m_dynamicLayout->removeWidget(m_cardColumn);
        m_cardColumn = nullptr;
    }
    // Heading, state line and cards are appended at the end of this layout, which keeps them below
    // the chart, since swapPiece puts a new chart at index 0.
    auto *heading = new Semibold(QStringLiteral("All Transactions"), 14,
                                 appIsDark ? QStringLiteral("#E6E6E6") : QStringLiteral("#333333"),
                                 {.start = true});
    heading->setObjectName(QStringLiteral("allTransactions"));
    m_heading = heading;
    m_dynamicLayout->addWidget(heading);
    if (loading) {
        auto *spinner = new Loading(40);
        spinner->setObjectName(QStringLiteral("entriesLoading"));
        m_listState = spinner;
        m_dynamicLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (entries.isEmpty()) {
        auto *none = new Regular(QStringLiteral("No entries found for this period"), 12,
                                 {.color = bookDim()});
        none->setObjectName(QStringLiteral("noEntries"));
        m_listState = none;
        m_dynamicLayout->addWidget(none, 0, Qt::AlignHCenter);
    }
    // The last hold on a book replaced may be this one: it is let go on a worker.
    releaseOffThread(std::exchange(m_shownEntries, entries));
    // Starting at zero with a first target of 40 also serves a card turn still queued for the old
    // list: it reads these fields when it runs, so it works on the new entries.
    m_cardsDrawn = 0;
    m_cardsWanted = kCardsAhead;
    // On a turn of their own: this one lays out and paints the list's new heading, and the
    // pieces above it when they came with it.
    queueMoreCards();
}

// Does one small step per call and returns false, upon which rebuild comes back a turn later; true
// means that pieces may be made. The steps are three families, then a sample piece, then each new
// font found in it, then the next sample. The order counts: fonts waiting from one sample are
// drained before the next sample is made.
bool ExpensesDashboard::warmFaces() {
    // The faces and sizes of the header, the summary and a card, loaded one a turn before
    // the pieces are made: a face registered, then matched and opened, inside a piece's
    // turn took longer than a frame. Once per run, since the loaded faces are kept.
    static bool warmed = false;
    if (warmed) {
        return true;
    }
    if (!m_facesToWarm.isEmpty()) {
        // Digits, letters and the rupee sign, which comes from a face of its own: every
        // glyph a card may show, since a glyph's first use loads it from the face's file.
        QFontMetricsF(m_facesToWarm.takeLast())
            .boundingRect(QStringLiteral("\u20B9 \u2022 0123456789 +-#.,:/() "
                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"));
        return false;
    }
    // First the families the pieces' texts and icons use, one a turn: registering a
    // family's face files is a turn's work of its own, before any sample is made.
    if (m_familiesRegistered < 3) {
        // The counter moves on with the switch, so each call handles one family and the fourth
        // call passes on to the samples.
        switch (m_familiesRegistered++) {
            case 0:
                AppFonts::family(QStringLiteral("Poppins"));
                break;
            case 1:
                AppFonts::family(QStringLiteral("Manrope"));
                break;
            default:
                MaterialIcons::font(20);
                break;
        }
        return false;
    }
    const QList<ExpensesIncomeDatum> entries = m_book->filteredEntries();
    // Owns the sample, which is made without a parent, and deletes it when this call ends. Only
    // its fonts are kept.
    std::unique_ptr<QWidget> sample;
    if (m_facesSampled == 0) {
        sample.reset(_periodHeader());
        // The icons' own face, at the header's and the cards' sizes.
        m_facesToWarm << MaterialIcons::font(20) << MaterialIcons::font(14);
    } else if (m_facesSampled == 1) {
        sample.reset(_netSummaryCard());
    } else if (m_facesSampled == 2 && !entries.isEmpty()) {
        sample.reset(_entryCard(entries.at(0), nullptr));
    } else {
        // The cards' faces wait for the first entries.
        warmed = m_facesSampled > 2;
        return true;
    }
    // One sample a turn: making one registers the faces it names.
    ++m_facesSampled;
    // Many parts share a font, so the key lets each be queued once for the three samples together.
    // The search covers the children and not the sample itself.
    for (const QWidget *part : sample->findChildren<QWidget *>()) {
        if (!m_faceKeys.contains(part->font().key())) {
            m_faceKeys.insert(part->font().key());
            m_facesToWarm.append(part->font());
        }
    }
    return false;
}

// Makes cards until the batch is complete or the time is used up, then queues itself for the rest.
// m_cardsDrawn is both the number of cards made and the index of the next entry, so cards have to
// be appended in order.
void ExpensesDashboard::drawMoreCards() {
    // The paint of the screen a scroll brought into view has a turn of its own: cards made
    // just before or after it in the same turn made that frame late.
    const bool paintDue = m_scrollUnpainted && m_sinceScroll.elapsed() < kPaintWaitMs;
    // The clock has no start until the first paint after a scroll, hence the validity test. The
    // scroll clock needs none, because it is started together with the flag that is tested before
    // it.
    const bool painting = m_sincePaint.isValid() && m_sincePaint.nsecsElapsed() < kAfterPaintNs;
    // A hidden screen gets no paint to wait for, so its cards are made without delay.
    if (isVisible() && (paintDue || painting)) {
        queueMoreCards();
        return;
    }
    // The target may exceed the list: with 25 entries and a target of 40, the work ends at 25.
    const qsizetype wanted = std::min(m_shownEntries.size(), m_cardsWanted);
    QElapsedTimer budget;
    budget.start();
    // The time is checked before a card, not within it, so a card once begun is finished. At 0.2
    // ms a card, cards start at 0, 0.2 and 0.4 ms and the turn ends after three, at about 0.6 ms.
    while (m_cardsDrawn < wanted && budget.nsecsElapsed() < kCardBudgetNs) {
        // The column comes with its first card, so an empty or loading list never has one.
        if (m_cardColumn == nullptr) {
            m_cardColumn = new CardColumn(m_dynamicLayout->spacing());
            m_cardColumn->setObjectName(QStringLiteral("entryCards"));
            // Its cards are measured at the width they will have from the first.
            m_cardColumn->resize(m_dynamic->width(), 0);
            m_dynamicLayout->addWidget(m_cardColumn);
        }
        // Made in its place, since a card given a new parent has its styles worked out
        // again; its style sheets are applied now, inside the budget, not when it is shown.
        // Read through at(): a non-const [] would copy the shared book of thousands of
        // entries here, on the first card of every rebuild.
        QWidget *card = _entryCard(m_shownEntries.at(m_cardsDrawn), m_cardColumn->nextParent());
        card->ensurePolished();
        m_cardColumn->append(card);
        ++m_cardsDrawn;
    }
    if (m_cardsDrawn < wanted) {
        queueMoreCards();
    }
}

// Raises the target by a batch when less than two viewports remain below the visible part. It only
// moves the target and queues a turn; the cards are made in drawMoreCards.
void ExpensesDashboard::scrolledNearEnd() {
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // With a viewport of 600 and a maximum of 3000, nothing happens below 1800. The second test
    // waits until the current batch is finished, so one long scroll does not pile up batches. The
    // third stops when every entry has its card.
    if (bar->value() < bar->maximum() - 2 * m_scroll->viewport()->height() ||
        m_cardsDrawn < m_cardsWanted || m_cardsDrawn >= m_shownEntries.size()) {
        return;
    }
    // Counted from the cards made: 40 made gives a target of 80. It may pass the end of the list,
    // which drawMoreCards limits.
    m_cardsWanted = m_cardsDrawn + kCardsAhead;
    // On a turn of their own: this one draws the screen the scroll brought into view.
    queueMoreCards();
}

// Keeps at most one card turn in the queue, whether the list, a scroll or drawMoreCards itself
// asks for it. Two running side by side would spend the time budget twice.
void ExpensesDashboard::queueMoreCards() {
    if (m_moreCardsQueued) {
        return;
    }
    m_moreCardsQueued = true;
    QTimer::singleShot(1, this, [this] {
        // Cleared before the work, since drawMoreCards queues the next turn from inside and would
        // otherwise be refused, leaving the list unfinished.
        m_moreCardsQueued = false;
        drawMoreCards();
    });
}

QWidget *ExpensesDashboard::_overview(const QList<SummaryGraphPoint> &points) {
    // The chart this points to belongs to the piece about to be replaced. It is cleared before the
    // early return, so that a later resize does not reach for a chart that has gone.
    m_bars = nullptr;
    if (points.isEmpty()) {
        return nullptr;
    }
    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("overview"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new Semibold(
        QStringLiteral("OVERVIEW"), 12,
        appIsDark ? QStringLiteral("#A8A8A8") : QStringLiteral("#767676"), {.start = true}));
    auto *row = new QScrollArea();
    row->setFrameShape(QFrame::NoFrame);
    row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the horizontal scroll bar is added to the chart's 178 pixels, so the bar does not
    // cover the labels when many points make the chart wider than the row.
    row->setFixedHeight(kOverviewRowHeight + 24 + row->horizontalScrollBar()->sizeHint().height());
    auto *bars = new ExpenseOverviewBars(points);
    bars->setAvailableWidth(std::max(0, m_scroll->viewport()->width() - 40));
    m_bars = bars;
    // The scroll area takes ownership of the chart. It is not set to resize its widget, so the
    // chart keeps the width it worked out for itself and scrolls when that is too wide.
    row->setWidget(bars);
    layout->addWidget(row);
    return box;
}

// Builds one card from top to bottom: title and kind, date and amount, then the remark and details
// if there are any, and the footer with its actions. warmFaces calls it without a parent for its
// sample, so it must not rely on one or change the state of the screen.
QWidget *ExpensesDashboard::_entryCard(const ExpensesIncomeDatum &entry, QWidget *parent) {
    const bool expense = entry.isExpense();
    const QString account = entry.payment_name.value_or(QString());
    // Its ground and border painted as a card face, not through the style-sheet engine.
    auto *card = new CardFrame(
        CardLook{HexColor::hexToColor(bookCard()), QColor(211, 211, 211, 120), 1, 10}, parent);
    // The list's ground is filled between the cards only, not under each one as well.
    card->standOn(m_scroll->widget());
    card->setObjectName(QStringLiteral("entryCard"));
    // An entry without an id gets an invalid QVariant, which keeps it distinct from an id of 0.
    card->setProperty("entryId", entry.id ? QVariant(*entry.id) : QVariant());
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);

    auto *first = new QHBoxLayout();
    const QString title = entry.category_name && !entry.category_name->isEmpty()
                              ? *entry.category_name
                              : QStringLiteral("Uncategorised");
    auto *titleText = new Semibold(title, 14, bookInk(), {.lines = 1, .start = true});
    titleText->setObjectName(QStringLiteral("entryTitle"));
    first->addWidget(titleText, 1);
    const QString way = expense ? QStringLiteral("Out") : QStringLiteral("In");
    // With an account named Cash, an expense reads "Cash Out"; without an account it is just
    // "Out".
    auto *kind = new Regular(account.isEmpty() ? way : account + QLatin1Char(' ') + way, 11,
                             {.color = bookDim()});
    kind->setObjectName(QStringLiteral("entryKind"));
    first->addWidget(kind);
    layout->addLayout(first);

    auto *second = new QHBoxLayout();
    QString dateText = _dateText(entry);
    if (!account.isEmpty()) {
        dateText += QStringLiteral("  •  ") + account;
    }
    auto *date = new Regular(dateText, 11, {.color = bookDim(), .start = true});
    date->setObjectName(QStringLiteral("entryDate"));
    second->addWidget(date, 1);
    const QString amountColour = expense ? QStringLiteral("#EC3B10") : QStringLiteral("#16A34A");
    // The sign comes from the kind of entry, and the amount's text is shown as it was received,
    // without rounding or grouping. A missing amount reads as 0.
    auto *amount = new Semibold((expense ? QStringLiteral("-₹") : QStringLiteral("+₹")) +
                                    entry.total_amount.value_or(QStringLiteral("0")),
                                15, amountColour);
    amount->setObjectName(QStringLiteral("entryAmount"));
    amount->setProperty("colour", amountColour);
    second->addWidget(amount);
    layout->addLayout(second);

    if (entry.remark && !entry.remark->isEmpty()) {
        auto *remark = new Regular(*entry.remark, 11, {.color = bookDim(), .start = true});
        remark->setObjectName(QStringLiteral("entryRemark"));
        layout->addWidget(remark);
    }
    const QString meta = dashboardMetaLine(entry);
    if (!meta.isEmpty()) {
        auto *line = new QLabel(meta);
        line->setObjectName(QStringLiteral("entryMeta"));
        line->setTextFormat(Qt::RichText);
        QFont font = line->font();
        font.setPixelSize(11);
        line->setFont(font);
        layout->addWidget(line);
    }

    auto *footer = new CardFrame(CardLook{dashboardPrimary(15), QColor(), 0, 6});
    footer->setObjectName(QStringLiteral("entryFooter"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(8, 4, 8, 4);
    footerRow->setSpacing(6);
    auto *idText =
        new Regular(QStringLiteral("#ENTRY-") + (entry.id ? QString::number(*entry.id) : QString()),
                    11, {.color = bookDim(), .lines = 1, .start = true});
    idText->setObjectName(QStringLiteral("entryId"));
    footerRow->addWidget(idText, 1);
    // The button appears only when there is something to open.
    if (!_attachmentUrls(entry).isEmpty()) {
        footerRow->addWidget(dashboardActionIcon(QStringLiteral("attach_file"), bookAccent(),
                                                 QStringLiteral("entryAttachments"),
                                                 [this, entry] { _viewAttachments(entry); }));
    }
    // The actions capture a copy of the entry. A reference would point into a list that the book
    // may replace while the card is still on screen.
    footerRow->addWidget(dashboardActionIcon(QStringLiteral("edit"), bookAccent(),
                                             QStringLiteral("entryEdit"),
                                             [this, entry] { _editEntry(entry); }));
    // Pure red on its own light tint reads under 3:1; the light theme takes a deeper red.
    footerRow->addWidget(
        dashboardActionIcon(QStringLiteral("delete"), QColor(appIsDark ? "#FF0000" : "#D50000"),
                            QStringLiteral("entryDelete"), [this, entry] { _deleteEntry(entry); }));
    layout->addWidget(footer);
    return card;
}

void ExpensesDashboard::_viewAttachments(const ExpensesIncomeDatum &entry) {
    const QStringList addresses = _attachmentUrls(entry);
    // Tested here as well as on the card, so that no caller can open an empty sheet.
    if (addresses.isEmpty()) {
        return;
    }
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    options.maxDialogWidth = 640;
    Util::showAdaptiveSheet(
        this, [addresses](QWidget *parent) { return new EntryAttachmentsSheet(addresses, parent); },
        {}, options);
}

void ExpensesDashboard::_editEntry(const ExpensesIncomeDatum &entry) {
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    options.maxDialogWidth = 560;
    // The entry and today's date are captured by value, so the sheet does not depend on the card
    // that opened it, which a rebuild may delete in the meantime. The entry passed here is what
    // sets an edit apart from openNewEntry, which passes none.
    Util::showAdaptiveSheet(
        this,
        [entry, today = m_book->today()](QWidget *parent) {
            return new NewEntrySheet(entry, parent, today);
        },
        {}, options);
}

void ExpensesDashboard::openNewEntry() {
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    options.maxDialogWidth = 560;
    Util::showAdaptiveSheet(
        this,
        [today = m_book->today()](QWidget *parent) {
            return new NewEntrySheet(std::nullopt, parent, today);
        },
        {}, options);
}

void ExpensesDashboard::_deleteEntry(const ExpensesIncomeDatum &entry) {
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    options.maxDialogWidth = 420;
    // Only the id is needed after the question, so it is copied out; the entry passed in may be
    // gone by the time the answer comes.
    const std::optional<qint64> id = entry.id;
    Util::showAdaptiveSheet(
        this, [](QWidget *parent) { return new DeleteConfirmSheet(parent); },
        Completion<QVariant>(
            this,
            [this, id](const QVariant &answer) {
                // An answer that is missing converts to false, so closing the sheet without a
                // choice deletes nothing. An entry without an id has nothing to name to the book,
                // and a screen no longer visible does not act on a late answer.
                if (!answer.toBool() || !id || !isVisible()) {
                    return;
                }
                m_book->expensesIncomeDelete(
                    this, QString::number(*id), Completion<bool>(this, [this](bool deleted) {
                        // Only the notice is given here. The card is not removed by hand: the list
                        // follows the book through its changed signal, so it shows what the book
                        // holds.
                        if (deleted && isVisible()) {
                            presentNotice({Notice::Kind::SnackBar,
                                           QStringLiteral("Entry deleted successfully"), QString(),
                                           this});
                        }
                    }));
            }),
        options);
}

void ExpensesDashboard::openStats() {
    // Whether the page takes its mobile form is decided once, from this screen's size class at the
    // time of the tap.
    NavRouter::push(false, QStringLiteral("PageName.expensestats"),
                    new ExpenseStatsPage(Responsive::isMobile(this)), this);
}

// --- The period and its figures

namespace {

const char *const kPeriodMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "01 Apr 2025", English whatever the system's language.
QString periodDay(QDate day) {
    // The day is padded to two digits. The date must be valid: month() runs from 1 to 12 for a
    // valid date and is 0 for an invalid one, which has no place in the table.
    return QStringLiteral("%1 %2 %3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(kPeriodMonths[day.month() - 1]))
        .arg(day.year());
}

QFrame *periodCard(const QString &name) {
    auto *card = new QFrame();
    card->setObjectName(name);
    // The selector names this one object. A bare rule would also reach the frame's children and
    // draw the border around each label. The name therefore has to work as a style-sheet id,
    // without spaces.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid "
                                       "rgba(211,211,211,120); border-radius: 10px; }")
                            .arg(name, bookCard()));
    return card;
}

struct PaySub {
    QString title;
    QString subtitle;
    Decimal amount;
};
// Gathers the payment modes of one kind. total is the sum of the amounts in subs, and a group has
// at least one sub, since it is made when its first mode is met.
struct PayGroup {
    QString key;
    QString label;
    QString icon;
    Decimal total;
    QList<PaySub> subs;
};

// One figure of the grid: the icon chip, the label over the value, and what trails it.
QWidget *periodMiniStatBox(const QString &label, const QString &value, const QString &icon,
                           const QString &colour, QWidget *trailing) {
    auto *box = new QFrame();
    box->setObjectName(QStringLiteral("miniStatBox"));
    box->setStyleSheet(QStringLiteral("#miniStatBox { background: %1; border-radius: 8px; }")
                           .arg(dashboardPrimary(15).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    if (!icon.isEmpty()) {
        row->addWidget(new Roundedsvgimg(30, icon, {.iconSize = 16}));
    }
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *caption = new Regular(label, 11, {.color = bookDim(), .lines = 1, .start = true});
    caption->setObjectName(QStringLiteral("miniLabel"));
    texts->addWidget(caption);
    auto *figure = new Semibold(value, 13, colour, {.lines = 1, .start = true});
    figure->setObjectName(QStringLiteral("miniValue"));
    texts->addWidget(figure);
    row->addLayout(texts, 1);
    // Optional: a tile that opens passes its arrow here and a plain one passes null. The row takes
    // ownership of it.
    if (trailing) {
        row->addWidget(trailing);
    }
    return box;
}

}  // namespace

// Only the label and whether an end is set are read from range; the days shown come from the book.
// It is therefore meant for the book's active range, and another range would get its own label
// with the wrong days.
QString ExpensesDashboard::_periodText(const DateRangeResult &range) const {
    if (!range.from && !range.to) {
        return QStringLiteral("All Dates");
    }
    const QDate from = m_book->rangeFrom();
    const QDate to = m_book->rangeTo();
    // A single day is written once: a label Today gives "Today (07 Apr 2025)", while a longer
    // period gives both ends, as in "April (01 Apr 2025 – 30 Apr 2025)".
    if (from == to) {
        return range.label + QStringLiteral(" (") + periodDay(from) + QLatin1Char(')');
    }
    return range.label + QStringLiteral(" (") + periodDay(from) + QStringLiteral(" – ") +
           periodDay(to) + QLatin1Char(')');
}

// Made both for the screen and as a throwaway sample in warmFaces, so it only reads the book and
// stores nothing in the screen's members. Its text comes from the same _periodText call that
// rebuild uses for the stamp.
QWidget *ExpensesDashboard::_periodHeader() {
    QFrame *card = periodCard(QStringLiteral("periodHeader"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new MaterialIcon(QStringLiteral("calendar_today"), 20, bookAccent()));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(
        new Regular(QStringLiteral("Report Period"), 11, {.color = bookDim(), .start = true}));
    auto *period = new Semibold(_periodText(m_book->activeRange()), 13, bookInk(),
                                {.fontWeight = 700, .lines = 2, .start = true});
    period->setObjectName(QStringLiteral("periodText"));
    texts->addWidget(period);
    row->addLayout(texts, 1);
    auto *change = new QPushButton(QStringLiteral("Change ▾"));
    change->setObjectName(QStringLiteral("changePeriod"));
    change->setCursor(Qt::PointingHandCursor);
    change->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                       "border-radius: 8px; padding: 6px 12px; font-weight: 600; }")
            .arg(dashboardPrimary(25).name(QColor::HexArgb), bookAccent().name()));
    connect(change, &QPushButton::clicked, this, [this] { _changePeriod(); });
    row->addWidget(change);
    return card;
}

void ExpensesDashboard::_changePeriod() {
    DateRangeSelector::show(this, m_book->financialYearOptions(), m_book->activeRange(),
                            Completion<std::optional<DateRangeResult>>(
                                this,
                                [this](const std::optional<DateRangeResult> &range) {
                                    // Closing the selector without a choice gives no range and
                                    // leaves the period as it was. Nothing is redrawn here; the
                                    // pieces follow when the book reports a change.
                                    if (range && isVisible()) {
                                        m_book->applyRange(this, *range);
                                    }
                                }),
                            m_book->today());
}

QWidget *ExpensesDashboard::_netSummaryCard() {
    QFrame *card = periodCard(QStringLiteral("netSummary"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    // The names are bound by position, so the order has to match the fields of NetFigures:
    // swapping two fields there would compile and show the wrong figures.
    const auto [income, expense, net] = netFigures(*m_book);
    const auto figure = [row](const QString &caption, const QString &name, const QString &value,
                              const QString &colour) {
        auto *column = new QVBoxLayout();
        column->setSpacing(2);
        column->addWidget(new Regular(caption, 11, {.color = bookDim()}), 0, Qt::AlignHCenter);
        auto *text = new Semibold(value, 14, colour);
        text->setObjectName(name);
        text->setProperty("colour", colour);
        column->addWidget(text, 0, Qt::AlignHCenter);
        // The equal stretch gives the three figures a third of the row each, whatever the length
        // of their text.
        row->addLayout(column, 1);
    };
    figure(QStringLiteral("Total Income"), QStringLiteral("totalIncome"), expenseMoney(income),
           QStringLiteral("#16A34A"));
    figure(QStringLiteral("Total Expenses"), QStringLiteral("totalExpenses"), expenseMoney(expense),
           QStringLiteral("#EC3B10"));
    // Only a negative net is red; a balance of exactly zero counts as green.
    figure(QStringLiteral("Net Balance"), QStringLiteral("netBalance"), expenseSignedMoney(net),
           net.isNegative() ? QStringLiteral("#EC3B10") : QStringLiteral("#16A34A"));
    return card;
}

// Sums the payment modes into groups by kind, then lays the groups out as tiles in two columns. A
// group with several modes becomes a tile that opens to list them. Returns null when there is
// nothing to show, and swapPiece then leaves the place empty.
QWidget *ExpensesDashboard::_buildPaymentModeGrid() {
    const auto &summary = m_book->summary();
    if (!summary || summary->payment_modes.isEmpty()) {
        return nullptr;
    }
    static const QList<std::array<const char *, 3>> kinds{
        {"cash", "Cash", "assets/svg/cashsale.svg"},
        {"upi", "UPI", "assets/svg/upiqr.svg"},
        {"card", "Card", "assets/svg/cardsvgicon.svg"},
        {"bank", "Bank", "assets/svg/netBanking.svg"},
        {"other", "Other", "assets/svg/cashsale.svg"}};
    QList<PayGroup> groups;
    QHash<QString, qsizetype> byKey;
    for (const SummaryPaymentMode &mode : summary->payment_modes) {
        // A type that is not in the table is counted under "other" and not dropped, so the tiles
        // together still add up to all modes of the summary.
        QString key = QStringLiteral("other");
        for (const auto &kind : kinds) {
            if (mode.type == QLatin1String(kind[0])) {
                key = mode.type;
            }
        }
        // Groups appear in the order in which their first mode comes in the summary, not in the
        // order of the table. The map keeps indexes because appending to the list may move its
        // elements.
        if (!byKey.contains(key)) {
            for (const auto &kind : kinds) {
                if (key == QLatin1String(kind[0])) {
                    byKey.insert(key, groups.size());
                    groups.append({key,
                                   QString::fromLatin1(kind[1]),
                                   QString::fromLatin1(kind[2]),
                                   Decimal(),
                                   {}});
                }
            }
        }
        // Taken after any append of this round, so the reference stays valid until the end of the
        // loop body.
        PayGroup &group = groups[byKey.value(key)];
        // Amounts are net, so they can cancel: 500 and -200 in one group show as 300, with both
        // amounts listed when the tile is opened.
        group.total += mode.net_balance;
        const QString name = mode.payment_mode_name.value_or(QString()).trimmed();
        PaySub sub;
        // The app's name is preferred and its id goes underneath. Without an app the id moves up
        // to the title and the second line stays empty, so it is not shown twice.
        if (key == QLatin1String("upi")) {
            const QString app = mode.app_name.value_or(QString()).trimmed();
            const QString upi = mode.upi_id.value_or(QString()).trimmed();
            sub.title = app.isEmpty() ? upi : app;
            sub.subtitle = app.isEmpty() ? QString() : upi;
        } else if (key == QLatin1String("bank")) {
            sub.title = mode.bank_name.value_or(QString()).trimmed();
            sub.subtitle = mode.account_no_masked.value_or(QString()).trimmed();
        } else {
            sub.title = name;
        }
        // The last resort for a title: the mode's own name, then the label of the group. No line
        // is left without a name.
        if (sub.title.isEmpty()) {
            sub.title = name.isEmpty() ? group.label : name;
        }
        sub.amount = mode.net_balance;
        group.subs.append(sub);
    }
    auto *grid = new QWidget();
    grid->setObjectName(QStringLiteral("paymentModeGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const PayGroup &group = groups[i];
        const QString colour = group.total.isNegative() ? QStringLiteral("#EC3B10") : bookInk();
        QWidget *tile = nullptr;
        // A single mode would only repeat the total, so such a group gets a plain tile with
        // nothing to open.
        if (group.subs.size() < 2) {
            tile = periodMiniStatBox(group.label, expenseSignedMoney(group.total), group.icon,
                                     colour, nullptr);
        } else {
            tile = new QWidget();
            auto *column = new QVBoxLayout(tile);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(4);
            auto *arrow = new QWidget();
            arrow->setObjectName(QStringLiteral("expandPayIcon"));
            auto *arrows = new QHBoxLayout(arrow);
            arrows->setContentsMargins(0, 0, 0, 0);
            auto *down =
                new MaterialIcon(QStringLiteral("keyboard_arrow_down"), 20, QColor("#727272"));
            auto *up = new MaterialIcon(QStringLiteral("keyboard_arrow_up"), 20, QColor("#727272"));
            arrows->addWidget(down);
            arrows->addWidget(up);
            QWidget *box = periodMiniStatBox(group.label, expenseSignedMoney(group.total),
                                             group.icon, colour, arrow);
            // Made without an action, because the action needs the list and the arrows that are
            // put together further down. setAction supplies it at the end.
            auto *header = new Tappable(box, {});
            // Clears the alignment the tappable gave its child, so the box fills the width of the
            // tile.
            header->layout()->setAlignment(box, {});
            header->setObjectName(QStringLiteral("expandPayTile"));
            header->setCursor(Qt::PointingHandCursor);
            column->addWidget(header);
            auto *subs = new QFrame();
            subs->setObjectName(QStringLiteral("paySubs"));
            subs->setStyleSheet(
                QStringLiteral("#paySubs { background: %1; border-radius: 8px; }")
                    .arg(appIsDark ? QStringLiteral("#26323A") : QStringLiteral("#F7F7F7")));
            auto *subColumn = new QVBoxLayout(subs);
            for (const PaySub &sub : group.subs) {
                auto *line = new QHBoxLayout();
                auto *names = new QVBoxLayout();
                names->setSpacing(0);
                names->addWidget(
                    new Regular(sub.title, 12, {.color = bookInk(), .lines = 1, .start = true}));
                if (!sub.subtitle.isEmpty()) {
                    names->addWidget(new Regular(
                        sub.subtitle, 10,
                        {.color = QStringLiteral("#A8A8A8"), .lines = 1, .start = true}));
                }
                line->addLayout(names, 1);
                auto *amount = new Semibold(expenseInr(sub.amount), 12, bookInk());
                amount->setObjectName(QStringLiteral("paySubAmount"));
                line->addWidget(amount);
                subColumn->addLayout(line);
            }
            // A tile stays open across the rebuilds while the screen shows it.
            const QString key = group.key;
            // Sets the list, the two arrows and the property together, so they cannot disagree. It
            // holds plain pointers, which is sound because all of them end up in the same tile as
            // the header whose action keeps this function.
            const auto show = [subs, arrow, up, down](bool open) {
                subs->setVisible(open);
                up->setVisible(open);
                down->setVisible(!open);
                arrow->setProperty("expanded", open);
            };
            show(m_expandedPayGroups.contains(key));
            column->addWidget(subs);
            // The set in the screen is the source of the state and the widgets follow it. It is
            // keyed by the kind of payment, not by position, so a rebuild that reorders the groups
            // opens the same ones again.
            header->setAction([this, key, show] {
                if (m_expandedPayGroups.contains(key)) {
                    m_expandedPayGroups.remove(key);
                } else {
                    m_expandedPayGroups.insert(key);
                }
                show(m_expandedPayGroups.contains(key));
            });
            tile->setObjectName(QStringLiteral("expandablePayTile"));
        }
        tile->setProperty("group", group.label);
        // Fills row by row: index 3 goes to row 1, column 1. Aligning to the top keeps a closed
        // tile at its own height when its neighbour in the row is open.
        layout->addWidget(tile, int(i / 2), int(i % 2), Qt::AlignTop);
    }
    return grid;
}
