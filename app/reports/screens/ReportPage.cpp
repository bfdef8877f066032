/*
 * Builds a report page for one page type: a period header, optional chips, a summary body and, for
 * some types, a list of entry tiles. Fetches go to the shared business provider; its change
 * signal, like a new filter, asks for a coalesced redraw. redraw() compares what the provider
 * holds with a stamp and counters of what is drawn, and makes anew only what differs. Costly
 * widgets are made and deleted in short timed slices that share one timer flag and one time
 * budget, so drawing spreads over many turns of the event loop. The pay tile and the period sheet
 * are small widgets the page opens.
 */
#include "reports/screens/ReportPage.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "billview/settle/BillInvoiceCard.h"
#include "components/BlockColumn.h"
#include "components/CardFace.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/WheelPull.h"
#include "core/async/AfterFirstFrame.h"
#include "core/async/CoalescedCall.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "models/rules/InrFormat.h"
#include "reports/rules/ReportFigures.h"
#include "reports/screens/ReportPieces.h"
#include "reports/screens/SectionCard.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;
using rules::inr;
using namespace reportpieces;
using reportfigures::kindInfo;

namespace {

QString reportGreen() {
    return QString::fromLatin1(kReportGreen);
}
QString reportOrange() {
    return QString::fromLatin1(kReportOrange);
}

// Reads the theme flag at the time of the call, so a colour kept from it goes stale on a theme
// change and has to be asked for again, as the followers in the constructor do.
QColor reportGround() {
    return QColor(appIsDark ? QStringLiteral("#0B141B") : QStringLiteral("#FFFFFF"));
}

// The list's ground, filled in bands on this thread: a sheet's background is filled in one
// call, which the raster engine hands to its thread pool and waits for. It covers the
// viewport, so the viewport under it is not painted. Its colour is its own: the page's sheet
// sets the palettes of what it styles.
class ReportGround final : public QWidget {
public:
    explicit ReportGround(QWidget *parent) : QWidget(parent), m_colour(reportGround()) {
        // Qt erases nothing beneath an opaque widget, so paintEvent() must cover each exposed
        // pixel or old content stays visible there.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setColour(const QColor &colour) {
        // An unchanged colour asks for no repaint, which would otherwise cover the whole list.
        if (colour != m_colour) {
            m_colour = colour;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        // Goes through the separate rectangles of the exposed region instead of its bounding box,
        // so two narrow strips far apart cost two small fills and not everything between them.
        for (const QRect &part : event->region()) {
            fillInBands(painter, part, m_colour);
        }
    }

private:
    QColor m_colour;
};

// The host comes back without a parent: the caller owns it until it goes into a layout or is given
// a parent. With layout set, the inner column is handed out too, so rows can be added without a
// cast.
QWidget *reportColumn(int spacing, QVBoxLayout **layout = nullptr) {
    auto *host = new QWidget();
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    if (layout != nullptr) {
        *layout = column;
    }
    return host;
}

QFrame *reportDivider(const QString &colour) {
    auto *line = new QFrame();
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colour));
    return line;
}

// A row with the title at the left and w at the right.
QWidget *titleRow(QWidget *left, QWidget *right) {
    auto *host = new QWidget();
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the left side all spare width, while the right side keeps to its own size;
    // with a null right the left widget has the whole row.
    row->addWidget(fill(left), 1);
    if (right != nullptr) {
        row->addWidget(right, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    return host;
}

struct ReportEntriesTexts {
    QString title;
    QString action;
};

// The sale wording is the fallback for each type not named here. The constructor asks only for
// types that have an entries kind, so a page without a list never shows it.
ReportEntriesTexts entriesTexts(PageType type) {
    switch (type) {
        case PageType::PurchaseReport:
            return {QStringLiteral("Recent Stock Inward Bills"), QStringLiteral("View All")};
        case PageType::SaleReturnReport:
            return {QStringLiteral("Recent Return Entries"), QStringLiteral("All Entries")};
        case PageType::PurchaseReturnReport:
            return {QStringLiteral("Debit Note / Return Vouchers"), QStringLiteral("All View")};
        default:
            break;
    }
    return {QStringLiteral("Recent Sale Entries"), QStringLiteral("All Entries")};
}

QString reportTitleOf(PageType type) {
    return kindInfo(type).title;
}

// The entry tiles' initial, tags, status and divider, set once on the page: a sheet of
// each tile's own is parsed and matched again for every tile, and for every parent it
// is given on its way into the list.
QString entryTileStyle() {
    const QColor accent = HexColor(accentInk());
    // The last number is the opacity on a scale of 0 to 255: 30 is about 12 percent.
    const QString tint = QStringLiteral("rgba(%1,%2,%3,30)")
                             .arg(accent.red())
                             .arg(accent.green())
                             .arg(accent.blue());
    // These selectors match the object names that _entryTile() gives its labels and divider. A
    // name changed on one side only makes the rule stop matching, with no error to show for it.
    QString sheet = QStringLiteral(
                        "QLabel#entryInitial { color: %1; background: %2; border-radius: 8px;"
                        " font-weight: 700; font-size: 16px; }"
                        " QLabel#entryOrder { background: #F1F1F1; color: #555555;"
                        " border-radius: 6px; padding: 3px 8px; }"
                        " QLabel#entryProducts { background: %2; color: %1;"
                        " border-radius: 6px; padding: 3px 8px; }"
                        " QFrame#entryDivider { background: #ECECEC; border: none; }")
                        .arg(accentInk(), tint);
    // One rule for each status colour, chosen by the label's "colour" property. _entryTile() sets
    // that property to the text of the same two constants, so the strings have to stay identical.
    for (const char *colour : {kReportGreen, kReportOrange}) {
        const QColor base = HexColor(QString::fromLatin1(colour));
        // On its faint tint a status colour reads only a shade deeper in the light theme.
        const QString ink = appIsDark ? QString::fromLatin1(colour) : base.darker(150).name();
        // The opacity works out as 0.12 * 255 = 30.6, rounded to 31. The text colour is the ink
        // from above, while the tint is made from the undarkened base.
        sheet += QStringLiteral(
                     " QLabel#entryPill[colour=\"%1\"] { color: %2;"
                     " background: rgba(%3,%4,%5,%6); border-radius: 9px;"
                     " padding: 2px 8px; font-size: 11px; font-weight: 600; }")
                     .arg(QString::fromLatin1(colour), ink)
                     .arg(base.red())
                     .arg(base.green())
                     .arg(base.blue())
                     .arg(qRound(0.12 * 255));
    }
    return sheet;
}

}  // namespace

// Makes the lasting parts once and leaves the summary to redraw(). The order matters: the period
// label, the body column and the entries section must exist before the first redraw(), which reads
// them, and the first fetch waits until the page has had its first frame.
ReportPage::ReportPage(PageType pageType, QWidget *parent)
    : QWidget(parent),
      m_pageType(pageType),
      m_business(appContainer().read(addBusinesProvider)),
      m_redraw(std::make_unique<CoalescedCall>(this, [this] { redraw(); })) {
    setObjectName(QStringLiteral("ReportPage"));
    // A plain QWidget subclass draws a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    // Page ground and tile rules go into one sheet, since setStyleSheet() replaces the former text
    // as a whole. The #ReportPage selector keeps the background from spreading to the children.
    const auto ground = [this] {
        setStyleSheet(
            QStringLiteral("#ReportPage { background: %1; } ").arg(reportGround().name()) +
            entryTileStyle());
    };
    ground();
    // The body and the tiles bake the theme in: a theme change makes them anew.
    ThemeNotifier::follow(this, [this, ground] {
        // The sheet is renewed before the redraw, so the new tiles are styled by the new theme's
        // rules.
        ground();
        // A built stamp starts with "loading" or "body", so an empty one cannot match and
        // redrawBody() has to make a new body.
        m_bodyStamp.clear();
        // The highest quint64 stands for nothing drawn. With 5 stored, for example, 5 is neither
        // equal to it nor one above it, so redrawEntries() takes the list as a new one and drops
        // the old tiles.
        m_entriesStoredDrawn = ~quint64(0);
        redraw();
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CustomAppBarParams bar;
    bar.title = reportTitleOf(pageType);
    // The bill type is what the export screen is opened with; a page type without one gets no
    // download button.
    if (!kindInfo(pageType).billType.isEmpty()) {
        auto *download = new QPushButton();
        download->setObjectName(QStringLiteral("reportDownload"));
        download->setFlat(true);
        download->setFixedSize(36, 36);
        download->setCursor(Qt::PointingHandCursor);
        download->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; }"));
        auto *glyph =
            new MaterialIcon(QStringLiteral("file_download"), 24, HexColor(accentInk()), download);
        ThemeNotifier::follow(glyph, [glyph] { glyph->setColor(HexColor(accentInk())); });
        // The glyph lies over the middle of the button, so the mouse has to reach the button
        // through it. The offset below centres it: (36 - 24) / 2 = 6.
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        glyph->move(6, 6);
        connect(download, &QPushButton::clicked, this, &ReportPage::_openExportManager);
        bar.actions.append(download);
    }
    column->addWidget(new CustomAppBar(new CustomBackButton(), bar, this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("reportScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new ReportGround(m_scroll);
    content->setObjectName(QStringLiteral("reportContent"));
    // The ground holds its colour as a value of its own, so the new theme's colour has to be
    // handed to it.
    ThemeNotifier::follow(content, [content] { content->setColour(reportGround()); });
    // The content grows as tiles come; what it already shows stays where it is, so a
    // growth repaints only the new part, not every tile on screen.
    content->setAttribute(Qt::WA_StaticContents);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 12, 16, 24);
    list->setSpacing(12);
    list->addWidget(_periodHeader());
    if (!kindInfo(pageType).chips.isEmpty()) {
        list->addWidget(chipRow());
    }
    // A fixed slot between the header and the entries. redrawBody() swaps the body inside it, so a
    // new body keeps its place however often it is replaced.
    m_bodyColumn = new QVBoxLayout();
    m_bodyColumn->setSpacing(12);
    list->addLayout(m_bodyColumn);

    if (kindInfo(pageType).entries) {
        const ReportEntriesTexts texts = entriesTexts(pageType);
        m_entriesSection = reportColumn(10);
        m_entriesSection->setObjectName(QStringLiteral("entriesSection"));
        // The cast rests on reportColumn() giving its host a QVBoxLayout.
        auto *section = static_cast<QVBoxLayout *>(m_entriesSection->layout());
        section->addWidget(_listSectionHeader(texts.title, texts.action));
        // The spinner, the empty text and the "Load more" button are made once and stay for the
        // life of the page; updateEntriesFooter() decides which of them shows.
        m_entriesSpinner = new QWidget();
        auto *spin = new QVBoxLayout(m_entriesSpinner);
        spin->setContentsMargins(0, 24, 0, 24);
        spin->addWidget(new Loading(40), 0, Qt::AlignCenter);
        section->addWidget(m_entriesSpinner);
        m_entriesEmpty = _emptyState(QStringLiteral("No entries found for this period."));
        m_entriesEmpty->setObjectName(QStringLiteral("entriesEmpty"));
        section->addWidget(m_entriesEmpty);
        // The host stays, empty or not, as the section's spacing has it; the tiles stand in
        // a column of blocks placed by hand, so a tile added lays out no tile before it.
        auto *tiles = reportColumn(0, &m_entryHost);
        tiles->setObjectName(QStringLiteral("entryTiles"));
        m_entryTiles = new BlockColumn(10, tiles);
        m_entryHost->addWidget(m_entryTiles);
        section->addWidget(tiles);
        m_loadMore = new QPushButton(QStringLiteral("Load more"));
        m_loadMore->setObjectName(QStringLiteral("loadMore"));
        m_loadMore->setCursor(Qt::PointingHandCursor);
        m_loadMore->setFlat(true);
        // The accent colour is written into the sheet as text, so the same function runs now and
        // again on each theme change.
        const auto loadMoreLook = [this] {
            m_loadMore->setStyleSheet(
                QStringLiteral(
                    "QPushButton { color: %1; border: none; font-weight: 600; padding: 8px; }"
                    " QPushButton:disabled { color: #A8A8A8; }")
                    .arg(accentInk()));
        };
        loadMoreLook();
        ThemeNotifier::follow(m_loadMore, loadMoreLook);
        connect(m_loadMore, &QPushButton::clicked, this, [this] {
            // Asks for a further page under the current filter. No done callback goes along, so
            // this request neither counts in m_fetchesRunning nor leads to reportFetched().
            if (const auto kind = kindInfo(m_pageType).entries) {
                _fetchEntries(*kind, m_filter.toQuery(), true);
            }
        });
        section->addWidget(m_loadMore, 0, Qt::AlignHCenter);
        list->addWidget(m_entriesSection);
    }
    // Takes up the spare height when the content is shorter than the viewport, so the cards stay
    // at the top at their own height.
    list->addStretch(1);
    // setWidget() switches the content's automatic background fill on, so switching it off has to
    // come after this call.
    m_scroll->setWidget(content);
    // The area fills its widget's ground first, in one call per part of what is painted:
    // a tall part of a split region goes to the raster engine's thread pool and the UI
    // thread waits for it. The ground paints every line itself.
    content->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    // A pull fetches the current period again; the filter stays as it is.
    WheelPull::attach(m_scroll, [this] { _fetchReport(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ReportPage::scrolledNearEnd);
    // The range changes when tiles are added or the window is resized. Listening to it as well
    // lets a list too short to scroll go on filling the screen without any scrolling.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &ReportPage::scrolledNearEnd);

    connect(m_business, &AddBusinesProvider::changed, this, [this] { m_redraw->request(); });
    // Draws once straight away, so the page has a body before any request is made.
    redraw();
    runAfterFirstFrame(this, [this] { _fetchReport(); });
}

// Defined here because deleting the CoalescedCall that m_redraw holds needs its complete type,
// which this file includes.
ReportPage::~ReportPage() = default;

void ReportPage::_openExportManager() {
    const QString billType = kindInfo(m_pageType).billType;
    if (billType.isEmpty()) {
        return;
    }
    appContainer()
        .read(panelNavProvider)
        ->push(QStringLiteral("ExportDownloadManager"),
               ScreenRegistry::make(ScreenKey::ExportDownloadManager{billType}, "ReportPage"));
}

// Runs the summary and the entries side by side and emits reportFetched() once, when the last of
// them ends. The count starts at 1 for the summary and goes to 2 before the entries request
// starts, so a request that ends at once cannot bring it to zero early: 2, then 1, then 0. Each
// call has a count of its own, so overlapping fetches do not mix, and m_fetchesRunning says how
// many are still open.
void ReportPage::_fetchReport() {
    // One copy of the query serves both requests, so summary and entries are asked for the same
    // period.
    const ordered_json query = m_filter.toQuery();
    auto pending = std::make_shared<int>(1);
    ++m_fetchesStarted;
    ++m_fetchesRunning;
    // The callback may outlive the page; the guarded pointer turns null then, and neither the
    // counter nor the signal is touched.
    QPointer<ReportPage> self(this);
    const auto oneDone = [self, pending] {
        if (--*pending == 0 && self) {
            --self->m_fetchesRunning;
            Q_EMIT self->reportFetched();
        }
    };
    if (const auto kind = kindInfo(m_pageType).entries) {
        ++*pending;
        _fetchEntries(*kind, query, false, oneDone);
    }
    _fetchSummary(query, oneDone);
}

// The bool from the provider is dropped: done only tells that the request has ended, whichever way
// it went.
void ReportPage::_fetchSummary(const ordered_json &query, std::function<void()> done) {
    const auto finished = [done](bool) { done(); };
    switch (m_pageType) {
        case PageType::SaleReport:
            m_business->GetSaleReport(query, this, finished);
            return;
        case PageType::PurchaseReport:
            m_business->GetPurchaseReport(query, this, finished);
            return;
        case PageType::SaleReturnReport:
            m_business->GetSaleReturnReport(query, this, finished);
            return;
        case PageType::PurchaseReturnReport:
            m_business->GetPurchaseReturnReport(query, this, finished);
            return;
        default:
            break;
    }
    // A page type without a summary request still has to report back, or the count in
    // _fetchReport() would never reach zero and reportFetched() would not come.
    done();
}

void ReportPage::_fetchEntries(ReportEntryKind kind, const ordered_json &query, bool loadMore,
                               std::function<void()> done) {
    m_business->getReportEntries(std::nullopt, query, kind, loadMore, std::nullopt, this,
                                 [done](bool) {
                                     // The "Load more" button passes no callback, and calling an
                                     // empty std::function throws.
                                     if (done) {
                                         done();
                                     }
                                 });
}

// Changes the period on the page only; the callers start the fetch themselves afterwards. The
// redraw is needed even before new data comes: figures stored under the former query no longer
// match and must leave the page.
void ReportPage::setFilter(const ReportFilter &filter) {
    m_filter = filter;
    m_periodLabel->setText(m_filter.label());
    m_redraw->request();
}

void ReportPage::_changePeriod() {
    QPointer<ReportPage> self(this);
    // Copied here, since the sheet's builder captures it by value and does not read the page's
    // filter again.
    const ReportRange current = m_filter.range();
    Util::AdaptiveSheetOptions options;
    // ReportPeriodSheet brings a close button of its own.
    options.showCloseButton = false;
    options.maxDialogWidth = 420;
    Util::showAdaptiveSheet(
        this, [current](QWidget *parent) { return new ReportPeriodSheet(current, parent); },
        Completion<QVariant>(this,
                             [self](const QVariant &chosen) {
                                 // The rows of the sheet close it with int(range), which is turned
                                 // back into the enum here. An invalid variant carries no choice,
                                 // so the period stays as it was.
                                 if (self && chosen.isValid()) {
                                     self->periodChosen(ReportRange(chosen.toInt()));
                                 }
                             }),
        options);
}

// A fixed range applies at once. A custom one needs two pickers in turn, first the start and then
// the end, and the filter changes only when both dates are there: leaving either picker keeps the
// old period and fetches nothing.
void ReportPage::periodChosen(ReportRange range) {
    if (range != ReportRange::custom) {
        setFilter(ReportFilter(range));
        _fetchReport();
        return;
    }
    // Read once and captured, so both pickers end on the same day even if midnight passes between
    // them.
    const QDate today = reportclock::today();
    const QDate first(2020, 1, 1);
    const std::optional<QDate> oldFrom = m_filter.fromDate();
    const std::optional<QDate> oldTo = m_filter.toDate();
    QPointer<ReportPage> self(this);
    showAppDatePicker(
        this, oldFrom.value_or(today), first, today,
        Completion<std::optional<QDate>>(
            this, [self, today, oldTo](const std::optional<QDate> &start) {
                // Both callbacks check the page as well as the date, since the page may be gone by
                // the time a picker answers.
                if (!self || !start) {
                    return;
                }
                // The chosen start is the earliest day this picker offers, which keeps the end
                // from coming before the start.
                showAppDatePicker(
                    self, reportperiod::endPickerStart(*start, oldTo), *start, today,
                    Completion<std::optional<QDate>>(
                        self, [self, start](const std::optional<QDate> &end) {
                            if (!self || !end) {
                                return;
                            }
                            self->setFilter(ReportFilter(ReportRange::custom, *start, *end));
                            self->_fetchReport();
                        }));
            }));
}

void ReportPage::chipTapped(int index) {
    m_selectedChip = index;
    for (int i = 0; i < m_chips.size(); ++i) {
        // A checkable button has already toggled itself when its click arrives, so a tap on the
        // selected chip has just switched it off; setting each chip again switches it back on.
        // setChecked() emits no clicked(), so this does not call itself.
        m_chips[i]->setChecked(i == index);
    }
    // value() gives an empty string for an index outside the list, and that matches neither text
    // below.
    const QString text = kindInfo(m_pageType).chips.value(index);
    if (text == QLatin1String("Today") || text == QLatin1String("All Returns")) {
        setFilter(ReportFilter(ReportRange::today));
        _fetchReport();
    }
}

QWidget *ReportPage::_periodHeader() {
    auto *content = new QWidget();
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The same colour at 12 percent opacity serves as the ground behind the calendar icon.
    QColor light = primaryColour();
    light.setAlphaF(0.12);
    row->addWidget(assetSquare(QStringLiteral("assets/images/calendaricn.svg"), 40, primaryColour(),
                               light, 20));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(reportText(kindInfo(m_pageType).periodTitle, 12, 400,
                                QStringLiteral("#727272"), QStringLiteral("periodTitle")));
    // The cast rests on reportText() returning a QLabel. The pointer is kept because setFilter()
    // writes each new period into this label.
    m_periodLabel = static_cast<QLabel *>(
        reportText(m_filter.label(), 15, 700, {}, QStringLiteral("periodLabel")));
    texts->addWidget(m_periodLabel);
    row->addLayout(texts, 1);
    auto *change = new QPushButton(QStringLiteral("Change \u25BE"));
    change->setObjectName(QStringLiteral("changePeriod"));
    change->setCursor(Qt::PointingHandCursor);
    // HexArgb keeps the opacity in the colour's text; the plain name() would drop it and give a
    // solid accent ground.
    const auto changeLook = [change] {
        QColor tint = HexColor(accentInk());
        tint.setAlphaF(0.12);
        change->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2;"
                                             " border: none; border-radius: 8px;"
                                             " padding: 6px 12px; font-weight: 600; }")
                                  .arg(accentInk(), tint.name(QColor::HexArgb)));
    };
    changeLook();
    ThemeNotifier::follow(change, changeLook);
    connect(change, &QPushButton::clicked, this, [this] { _changePeriod(); });
    row->addWidget(change);
    auto *card = new SectionCard(content, 12);
    card->setObjectName(QStringLiteral("periodHeader"));
    return card;
}

// The chips sit in a scroll area with both bars hidden, so a row wider than the page can still be
// scrolled sideways and does not force the page wider.
QWidget *ReportPage::chipRow() {
    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("chipRow"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(40);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto *host = new QWidget();
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QStringList chips = kindInfo(m_pageType).chips;
    for (int i = 0; i < chips.size(); ++i) {
        auto *chip = new QPushButton(chips[i]);
        chip->setObjectName(QStringLiteral("chip:") + chips[i]);
        chip->setCheckable(true);
        chip->setChecked(i == m_selectedChip);
        chip->setFixedHeight(34);
        // A checked chip is written in bold, so its width is measured in bold from the start;
        // otherwise the text could be cut off once selected. The extra 34 covers 14 of padding at
        // each side and 6 to spare: a text 60 wide gives a minimum of 94.
        QFont bold = chip->font();
        bold.setBold(true);
        chip->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(chips[i]) + 34);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { background: white; color: #676767; border: 1px solid "
                           "#E3E3E3; border-radius: 17px; padding: 0 14px; }"
                           " QPushButton:checked { background: %1; color: white; border: none;"
                           " font-weight: 700; }")
                .arg(appPrimaryColor));
        // The chip shows the selection itself; a tap on the selected one keeps it.
        connect(chip, &QPushButton::clicked, this, [this, i] { chipTapped(i); });
        // Appended in the order of the texts, so a chip's place in m_chips is the index that
        // chipTapped() receives.
        m_chips << chip;
        row->addWidget(chip);
    }
    row->addStretch(1);
    scroll->setWidget(host);
    return scroll;
}

// Asks the provider afresh at each call and keeps no copy. A type without a summary request is
// never loading, so its body shows right away.
bool ReportPage::summaryLoading() const {
    switch (m_pageType) {
        case PageType::SaleReport:
            return m_business->saleReportLoading();
        case PageType::PurchaseReport:
            return m_business->purchaseReportLoading();
        case PageType::SaleReturnReport:
            return m_business->saleReturnReportLoading();
        case PageType::PurchaseReturnReport:
            return m_business->purchaseReturnReportLoading();
        default:
            break;
    }
    return false;
}

// Tells whether stored figures belong to the period on the page. The queries are compared as a
// whole, and ordered_json compares objects with their key order, so the same values in another
// order would count as another period.
bool ReportPage::summaryShown(const ordered_json &storedFilters) const {
    return storedFilters == m_filter.toQuery();
}

// Brings body and entries up to date, but not both in one turn after a new body. If the body
// stayed and no entries redraw is waiting, the entries are redrawn at once; if one is waiting, the
// coming slice does it and nothing is done twice.
void ReportPage::redraw() {
    m_redraw->done();
    if (redrawBody()) {
        // A new body is a turn's work already: the entries follow on a later one.
        m_entriesQueued = true;
        m_bodyTurn = true;
        queueSlices();
    } else if (!m_entriesQueued) {
        redrawEntries();
    }
}

// Returns true when it made a new body and false when the one shown still fits. The stamp joins
// the loading state, the address of the record shown and the period's label, as in "body:none|"
// followed by the label when no record fits the period.
bool ReportPage::redrawBody() {
    const bool loading = summaryLoading();
    // What the body shows; the same stamp draws nothing again, so an open pay tile stays.
    QString stamp = loading ? QStringLiteral("loading") : QStringLiteral("body");
    const auto mark = [&stamp](bool shown, const void *record) {
        stamp += shown ? QStringLiteral(":") + QString::number(quintptr(record), 16)
                       : QStringLiteral(":none");
    };
    switch (m_pageType) {
        case PageType::SaleReport:
            mark(m_business->saleReport() && summaryShown(m_business->saleReportFilters()),
                 &*m_business->saleReport());
            break;
        case PageType::PurchaseReport:
            mark(m_business->purchaseReport() && summaryShown(m_business->purchaseReportFilters()),
                 &*m_business->purchaseReport());
            break;
        case PageType::SaleReturnReport:
            mark(m_business->saleReturnReport() &&
                     summaryShown(m_business->saleReturnReportFilters()),
                 &*m_business->saleReturnReport());
            break;
        case PageType::PurchaseReturnReport:
            mark(m_business->purchaseReturnReport() &&
                     summaryShown(m_business->purchaseReturnReportFilters()),
                 &*m_business->purchaseReturnReport());
            break;
        default:
            break;
    }
    // With the label in it, two periods that both have no record still get different stamps.
    stamp += QStringLiteral("|") + m_filter.label();
    if (stamp == m_bodyStamp && m_body != nullptr) {
        return false;
    }
    m_bodyStamp = stamp;
    // Pieces still waiting were meant for the old body. They are dropped before it goes, so that
    // none is built for a host about to be deleted.
    m_bodyPieces.clear();
    m_piecesHost = nullptr;
    if (m_body != nullptr) {
        // Hidden at once, so it takes no room in the column beside the new body. The deletion is
        // left to the event loop, as one of its widgets may still be handling the event that led
        // here.
        m_body->hide();
        m_body->deleteLater();
    }
    if (loading) {
        m_body = new QWidget();
        m_body->setObjectName(QStringLiteral("summaryLoading"));
        auto *spin = new QVBoxLayout(m_body);
        spin->setContentsMargins(0, 40, 0, 40);
        spin->addWidget(new Loading(40), 0, Qt::AlignCenter);
    } else {
        // Each report builder checks its own record and gives back an empty-state widget when
        // there is nothing for this period, so m_body is set in each case.
        switch (m_pageType) {
            case PageType::SaleReport:
                m_body = _saleReportBody();
                break;
            case PageType::PurchaseReport:
                m_body = _purchaseReportBody();
                break;
            case PageType::SaleReturnReport:
            case PageType::PurchaseReturnReport:
                m_body = _returnBody();
                break;
            default:
                m_body = _expenseReportBody();
                break;
        }
    }
    m_bodyColumn->addWidget(m_body);
    // Shown again with the entries, a turn later; the tiles kept would all show at once
    // with it, so they go now and are made again a few a turn.
    if (m_entriesSection != nullptr && loading) {
        m_entriesSection->hide();
        dropTiles();
    }
    return true;
}

// Builds the summary card at once and hands the rest over as pieces to be made later. The
// provider's record may have changed by the time a piece runs, so the pieces capture copies of
// what they show and no reference into the report.
QWidget *ReportPage::_saleReportBody() {
    const std::optional<SaleReportModel> &record = m_business->saleReport();
    if (!record || !record->data || !summaryShown(m_business->saleReportFilters())) {
        return _emptyState(QStringLiteral("No sale report data available for this period."));
    }
    const SaleReportData &report = *record->data;
    // A missing summary is treated as one with no fields set, so the card still appears, with a
    // transaction count of 0.
    const SaleReportSummary summary = report.summary.value_or(SaleReportSummary{});
    QVBoxLayout *body = nullptr;
    QWidget *host = reportColumn(12, &body);
    host->setObjectName(QStringLiteral("saleBody"));

    const QString transactions = QString::number(summary.total_transactions.value_or(0));
    QVBoxLayout *card = nullptr;
    QWidget *cardContent = reportColumn(12, &card);
    card->addWidget(titleRow(reportText(QStringLiteral("System Sales Summary"), 15, 700),
                             _greenPill(transactions + QStringLiteral(" Total Transactions"))));
    card->addWidget(halves(_bigStat(QStringLiteral("Total Gross Sales"),
                                    inr(summary.total_gross_sales), textColour(), 20),
                           _bigStat(QStringLiteral("Total Bills"),
                                    transactions + QStringLiteral(" Receipts"), textColour())));
    body->addWidget(new SectionCard(cardContent, 12));

    // The card's figures are what shows first; its payment grid and the lists below it
    // follow on the next turns.
    QList<BodyPiece> rest;
    // This piece goes inside the card already shown, not below it, so it places itself and returns
    // null. The guarded pointer covers a card deleted before the piece runs.
    rest << [this, into = QPointer<QWidget>(cardContent),
             groups = paygroups::_buildPayGroups(report.payment_mode_breakdown),
             due = summary.customer_due]() -> QWidget * {
        if (into != nullptr) {
            QWidget *grid = _paymentModeGrid(groups, due);
            // The parent comes first so that the style sheets are worked out against the final
            // ancestors; polishing now spends that time in this slice and not when the grid is
            // shown.
            grid->setParent(into);
            grid->ensurePolished();
            into->layout()->addWidget(grid);
        }
        return nullptr;
    };
    if (!report.payment_shift_breakdown.isEmpty()) {
        rest << [shifts = report.payment_shift_breakdown] {
            QVBoxLayout *rows = nullptr;
            QWidget *shiftContent = reportColumn(8, &rows);
            rows->addWidget(reportText(QStringLiteral("Payment Mode Breakdown"), 15, 700));
            // The loop reads fractions[i] for each shift, so shiftFractions() has to give one
            // value per shift, in the same order.
            const QList<double> fractions = reportfigures::shiftFractions(shifts);
            for (qsizetype i = 0; i < shifts.size(); ++i) {
                const PaymentShiftBreakdown &shift = shifts[i];
                rows->addWidget(
                    _timeSlotRow(shift.shift.value_or(QString()),
                                 inr(shift.amount) + QStringLiteral(" (") +
                                     QString::number(shift.transaction_count.value_or(0)) +
                                     QStringLiteral(" Bills)"),
                                 fractions[i]));
            }
            return new SectionCard(shiftContent, 12);
        };
    }
    // The categories are raw JSON, so the type is checked before the loop: an object or a plain
    // value would not be a list of rows.
    if (!report.top_categories.empty() && report.top_categories.is_array()) {
        rest << [] {
            return _listSectionHeader(QStringLiteral("Top Categories Sold"),
                                      QStringLiteral("View All"));
        };
        // The row is worked out now, while the JSON element is at hand; the piece keeps only the
        // finished texts.
        for (const rules::Json &element : report.top_categories) {
            rest << [row = reportfigures::categoryRow(element)] {
                return _productRow(row.name, row.sub, row.amount, row.note);
            };
        }
    }
    if (!report.top_products.isEmpty()) {
        rest << [] { return reportText(QStringLiteral("Top Products"), 15, 700); };
        int position = 0;
        for (const TopProduct &product : report.top_products) {
            // The captured position is set when the lambda is made, not when it runs, so the first
            // product keeps 1, the second 2 and so on, however late the pieces are drawn.
            rest << [position = ++position, product] {
                return _rankedProductRow(
                    position, product.product_name.value_or(QString()), inr(product.total_amount),
                    QString::number(product.qty_sold.value_or(0)) + QStringLiteral(" Pcs"));
            };
        }
    }
    addBodyPieces(host, std::move(rest));
    return host;
}

// Replaces the waiting list and its host together, so one body at a time has pieces. They are made
// from the front, so the order of the list is the order on the page.
void ReportPage::addBodyPieces(QWidget *host, QList<BodyPiece> pieces) {
    m_bodyPieces = std::move(pieces);
    m_piecesHost = host;
    if (!m_bodyPieces.isEmpty()) {
        queueSlices();
    }
}

// Asks for one run of runSlices() on a later turn. The flag keeps it to a single timer however
// many callers ask, and drawMoreEntries() reads it to learn that a slice is on its way.
void ReportPage::queueSlices() {
    if (m_slicesQueued) {
        return;
    }
    m_slicesQueued = true;
    QTimer::singleShot(1, this, [this] {
        // Cleared before the run, so that runSlices() can queue the next slice; cleared after it,
        // that request would be lost and the work would stop halfway.
        m_slicesQueued = false;
        runSlices();
    });
}

void ReportPage::runSlices() {
    // One budget a turn for everything made or deleted a slice at a time: the entries'
    // redraw, the pieces of the body, then the tiles, then the dropped tiles. Each with a
    // budget of its own, their timers came due together and their slices added up in one
    // turn.
    if (m_bodyTurn) {
        // A slice queued before a new body was made falls due with it: it waits a turn, so
        // that the body is drawn and the loop goes round before more is made.
        m_bodyTurn = false;
        queueSlices();
        return;
    }
    QElapsedTimer budget;
    budget.start();
    // redraw() reads this flag to see whether the entries are still to come, so it is cleared as
    // their turn is taken.
    if (m_entriesQueued) {
        m_entriesQueued = false;
        redrawEntries();
    }
    // The time is checked before a piece is begun, not during it, so a slow piece runs to its end
    // and may go past the budget. If the entries above used the budget up, no piece is made now
    // and the check at the end queues another slice.
    while (m_piecesHost && !m_bodyPieces.isEmpty() && budget.elapsed() < kTileBudgetMs) {
        // A piece that places itself (inside a card above) gives nothing back.
        if (QWidget *piece = m_bodyPieces.takeFirst()()) {
            piece->setParent(m_piecesHost);
            piece->ensurePolished();
            m_piecesHost->layout()->addWidget(piece);
        }
    }
    // With the host gone the pieces can never be placed. Left in the list, they would make the
    // check below queue slices without end.
    if (!m_piecesHost) {
        m_bodyPieces.clear();
    }
    const bool tilesLeft = drawTiles(budget);
    // Never inside a caller: a dropped tile may hold the button being clicked.
    while (!m_droppedTiles.isEmpty() && budget.elapsed() < kTileBudgetMs) {
        // Works from the last column and its last row, one widget at a time. A column of 3 tiles
        // takes four rounds: three for the tiles, and one more to delete the empty column. A
        // column already deleted elsewhere reads as null, and only its place in the list is
        // removed.
        BlockColumn *column = m_droppedTiles.last();
        if (column == nullptr || column->count() == 0) {
            delete m_droppedTiles.takeLast().data();
        } else {
            delete column->takeRow(column->count() - 1);
        }
    }
    // Goes on while work of any of the three kinds is left; once all are done no timer runs until
    // something new is asked for.
    if (!m_bodyPieces.isEmpty() || tilesLeft || !m_droppedTiles.isEmpty()) {
        queueSlices();
    }
}

// Unlike the sale body, this one is made whole in a single call, vendors included, and queues no
// pieces.
QWidget *ReportPage::_purchaseReportBody() {
    const std::optional<PurchaseReportModel> &record = m_business->purchaseReport();
    // The purchase record outlives a failed request: shown only under its own period.
    if (!record || !record->data || !summaryShown(m_business->purchaseReportFilters())) {
        return _emptyState(QStringLiteral("No purchase report data available for this period."));
    }
    const PurchaseReportData &report = *record->data;
    const PurchaseReportSummary summary = report.summary.value_or(PurchaseReportSummary{});
    using reportfigures::countText;
    QVBoxLayout *body = nullptr;
    QWidget *host = reportColumn(12, &body);
    host->setObjectName(QStringLiteral("purchaseBody"));

    QVBoxLayout *card = nullptr;
    QWidget *cardContent = reportColumn(12, &card);
    card->addWidget(titleRow(
        reportText(QStringLiteral("System Purchase Summary"), 15, 700),
        _greenPill(countText(summary.total_transactions) + QStringLiteral(" Total Transactions"))));
    card->addWidget(titleRow(
        _bigStat(QStringLiteral("Total Purchases"), inr(summary.total_purchases), textColour()),
        _bigStat(QStringLiteral("Pending Dues"), inr(summary.pending_dues),
                 QStringLiteral("#B4531D"), 17, reportOrange())));
    MiniBoxOptions stock;
    stock.image = QStringLiteral("assets/svg/stockimg.svg");
    MiniBoxOptions tax;
    tax.icon = QStringLiteral("receipt");
    tax.subtextcolor = reportGreen();
    card->addWidget(
        halves(_miniStatBox(QStringLiteral("Stock Received"),
                            countText(summary.stock_received) + QStringLiteral(" Products"),
                            QStringLiteral("Across ") + countText(summary.total_products) +
                                QStringLiteral(" Products"),
                            stock),
               _miniStatBox(QStringLiteral("Input Tax (GST)"), inr(summary.input_tax),
                            QStringLiteral("Input Credit Claimable"), tax)));
    body->addWidget(new SectionCard(cardContent, 12));

    if (!report.top_vendors.isEmpty()) {
        body->addWidget(_listSectionHeader(QStringLiteral("Top Vendor Purchase"),
                                           QStringLiteral("All Suppliers")));
        for (const TopVendor &vendor : report.top_vendors) {
            const reportfigures::Pill pill = reportfigures::vendorPill(vendor);
            body->addWidget(
                _vendorRow(vendor.vendor_name.value_or(QString()),
                           countText(vendor.purchase_bills) + QStringLiteral(" Purchase Bills"),
                           inr(vendor.total_purchase), pill.text, pill.green));
        }
    }
    return host;
}

namespace {

// The whole percentage in the label and the fraction for the bar come from the same value, each
// through its own helper. Both are also set as properties on the row, together with the reason.
QWidget *reportBreakdownRow(const QString &reason, const std::optional<Decimal> &amount,
                            const std::optional<Decimal> &percentage) {
    auto *host = new QWidget();
    host->setObjectName(QStringLiteral("breakdownRow"));
    const int shown = reportfigures::percentShown(percentage);
    const double fraction = reportfigures::_pctToFraction(percentage);
    host->setProperty("reason", reason);
    host->setProperty("percent", QString::number(shown) + QStringLiteral("%"));
    host->setProperty("fraction", fraction);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    auto *row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(fill(reportText(reason, 13, 400)), 1);
    row->addWidget(reportText(inr(amount), 13, 700));
    row->addWidget(reportText(QString::number(shown) + QStringLiteral("%"), 12, 400,
                              QStringLiteral("#A8A8A8")));
    column->addLayout(row);
    column->addWidget(shareBar(fraction, reportOrange()));
    return host;
}

// Filled by position in _returnBody(), and all six fields are strings: a changed order here still
// compiles but puts the texts in the wrong places.
struct ReturnBodyTexts {
    QString heading, countWord, firstLabel, secondLabel, breakdownTitle, breakdownCaption;
};

}  // namespace

// Serves both return reports. Each branch reads its own record into the same neutral figures, and
// the layout below is written once for both. redrawBody() calls it for these two types only, so
// "not sale" means a purchase return here.
QWidget *ReportPage::_returnBody() {
    const bool sale = m_pageType == PageType::SaleReturnReport;
    using reportfigures::countText;
    // The two tiles have no parent until halves() takes them further down. Both branches make them
    // after their record check, so the early returns leave no tile behind.
    struct Figures {
        std::optional<Decimal> count, total, first, second;
        QWidget *tile1 = nullptr;
        QWidget *tile2 = nullptr;
        QList<std::tuple<QString, std::optional<Decimal>, std::optional<Decimal>>> reasons;
    } figures;
    // The count words begin with a space, and the first and second labels end with one, because
    // they are joined to figures or set beside them as they are.
    const ReturnBodyTexts texts =
        sale ? ReturnBodyTexts{QStringLiteral("Total Returned Value"),
                               QStringLiteral(" Vouchers"),
                               QStringLiteral("Cash Refunded "),
                               QStringLiteral("Credit Notes Issued "),
                               QStringLiteral("Return Reason Breakdown"),
                               QStringLiteral("Top Reason")}
             : ReturnBodyTexts{
                   QStringLiteral("Total Purchase Returned"),  QStringLiteral(" Debit Notes"),
                   QStringLiteral("Vendor Credit "),           QStringLiteral("Pending Claim "),
                   QStringLiteral("Return Reasons Breakdown"), QStringLiteral("Category Wise")};
    if (sale) {
        const std::optional<SaleReturnReportModel> &record = m_business->saleReturnReport();
        if (!record || !record->data || !summaryShown(m_business->saleReturnReportFilters())) {
            return _emptyState(QStringLiteral("No sale return data available for this period."));
        }
        const SaleReturnReportData &report = *record->data;
        const SaleReturnReportSummary summary = report.summary.value_or(SaleReturnReportSummary{});
        const SaleReturnReportStock stock = report.stock.value_or(SaleReturnReportStock{});
        figures.count = summary.total_vouchers;
        figures.total = summary.total_returned_value;
        figures.first = summary.cash_refunded;
        figures.second = summary.credit_notes_issued;
        TagStatOptions restocked;
        restocked.assetName = QStringLiteral("assets/svg/stockimg.svg");
        restocked.subtext = QStringLiteral("Back To Inventory");
        figures.tile1 =
            _tagStat(QStringLiteral("Restocked"),
                     countText(stock.restocked_units) + QStringLiteral(" Units"), restocked);
        TagStatOptions scrap;
        scrap.icon = QStringLiteral("delete");
        scrap.subtext = QStringLiteral("Non-sellable Loss");
        scrap.subtextcolor = QString::fromLatin1(kReportRed);
        figures.tile2 =
            _tagStat(QStringLiteral("Damaged / Scrap"),
                     countText(stock.damaged_scrap_units) + QStringLiteral(" Units"), scrap);
        for (const ReturnReasonBreakdown &reason : report.return_reason_breakdown) {
            // A missing reason becomes an empty text, while a missing amount or percentage stays
            // missing, and the row's helpers receive it that way.
            figures.reasons.append(
                {reason.reason.value_or(QString()), reason.amount, reason.percentage});
        }
    } else {
        const std::optional<PurchaseReturnReportModel> &record = m_business->purchaseReturnReport();
        if (!record || !record->data || !summaryShown(m_business->purchaseReturnReportFilters())) {
            return _emptyState(
                QStringLiteral("No purchase return data available for this period."));
        }
        const PurchaseReturnReportData &report = *record->data;
        const Summary summary = report.summary.value_or(Summary{});
        const Stock stock = report.stock.value_or(Stock{});
        const DebitVouchers vouchers = report.debit_vouchers.value_or(DebitVouchers{});
        figures.count = summary.total_debit_notes;
        figures.total = summary.total_purchase_returned;
        figures.first = summary.vendor_credit;
        figures.second = summary.pending_claim;
        TagStatOptions outward;
        outward.icon = QStringLiteral("cloud_upload");
        outward.imgheight = 20;
        outward.color = QStringLiteral("#FFFFFF");
        outward.subtext = QStringLiteral("Returned to Wholesalers");
        outward.subtextcolor = reportGreen();
        figures.tile1 =
            _tagStat(QStringLiteral("Outward Stock"),
                     countText(stock.outward_stock) + QStringLiteral(" Items"), outward);
        TagStatOptions notes;
        notes.icon = QStringLiteral("receipt");
        notes.imgheight = 20;
        notes.color = QStringLiteral("#FFFFFF");
        notes.subtext = QString::number(vouchers.vendors_claimed.value_or(0)) +
                        QStringLiteral(" Vendors Claimed");
        notes.subtextcolor = QString::fromLatin1(kReportRed);
        figures.tile2 =
            _tagStat(QStringLiteral("Debit Vouchers"),
                     QString::number(vouchers.total.value_or(0)) + QStringLiteral(" Notes"), notes);
        for (const ReturnReasonsBreakdown &reason : report.return_reasons_breakdown) {
            figures.reasons.append(
                {reason.reason.value_or(QString()), reason.amount, reason.percentage});
        }
    }

    QVBoxLayout *body = nullptr;
    QWidget *host = reportColumn(12, &body);
    host->setObjectName(QStringLiteral("returnBody"));
    QVBoxLayout *card = nullptr;
    QWidget *cardContent = reportColumn(10, &card);
    card->addWidget(titleRow(reportText(texts.heading, 15, 700),
                             _greenPill(countText(figures.count) + texts.countWord)));
    card->addWidget(reportText(inr(figures.total), 20, 700, {}, QStringLiteral("returnTotal")));
    card->addWidget(reportDivider(appPrimaryColor));
    const auto half = [](const QString &label, const std::optional<Decimal> &amount,
                         const QString &colour) {
        auto *w = new QWidget();
        auto *row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(reportText(label, 12, 400, QStringLiteral("#727272")));
        row->addWidget(reportText(inr(amount), 13, 700, colour));
        row->addStretch(1);
        return w;
    };
    card->addWidget(halves(half(texts.firstLabel, figures.first, reportGreen()),
                           half(texts.secondLabel, figures.second, reportOrange())));
    body->addWidget(new SectionCard(cardContent, 12));
    body->addWidget(halves(figures.tile1, figures.tile2));

    // Without reasons the whole card is left out, heading included.
    if (!figures.reasons.isEmpty()) {
        QVBoxLayout *reasons = nullptr;
        QWidget *reasonContent = reportColumn(8, &reasons);
        reasons->addWidget(
            titleRow(reportText(texts.breakdownTitle, 15, 700),
                     reportText(texts.breakdownCaption, 12, 400, QStringLiteral("#9E9E9E"))));
        for (const auto &[reason, amount, percentage] : figures.reasons) {
            reasons->addWidget(reportBreakdownRow(reason, amount, percentage));
        }
        auto *reasonCard = new SectionCard(reasonContent, 12);
        reasonCard->setObjectName(QStringLiteral("breakdownCard"));
        body->addWidget(reasonCard);
    }
    return host;
}

QWidget *ReportPage::_expenseReportBody() {
    QVBoxLayout *card = nullptr;
    QWidget *content = reportColumn(10, &card);
    card->addWidget(reportText(QStringLiteral("Total Monthly Expenses"), 14, 600));
    card->addWidget(
        titleRow(reportText(QStringLiteral("\u20B948,250.00"), 20, 700),
                 reportText(QStringLiteral("88 Entries"), 12, 400, QStringLiteral("#727272"))));
    TagStatOptions online;
    online.assetName = QStringLiteral("assets/svg/netBanking.svg");
    online.subtext = QStringLiteral("UPI, Net Banking, Cards");
    TagStatOptions petty;
    petty.icon = QStringLiteral("account_balance_wallet");
    petty.subtext = QStringLiteral("Daily Cash Outflow");
    card->addWidget(
        halves(_tagStat(QStringLiteral("Online/Bank"), QStringLiteral("\u20B97,240"), online),
               _tagStat(QStringLiteral("Petty Cash"), QStringLiteral("\u20B97,240"), petty)));
    auto *section = new SectionCard(content, 12);
    section->setObjectName(QStringLiteral("expenseBody"));
    return section;
}

// A group with one part or none gets a plain tile, as there is nothing to unfold; two or more
// parts make it expandable. The customer dues tile always comes last, even with no groups at all.
QWidget *ReportPage::_paymentModeGrid(const QList<paygroups::PayGroup> &groups,
                                      const std::optional<Decimal> &customerDue) {
    QList<QWidget *> tiles;
    for (const paygroups::PayGroup &group : groups) {
        if (group.subs.size() <= 1) {
            TagStatOptions options;
            options.assetName = group.icon;
            QWidget *tile = _tagStat(group.label, inr(group.total), options);
            tile->setProperty("payTile", true);
            tiles << tile;
        } else {
            const QString label = group.label;
            // The open labels are kept on the page and not in the tile, so a tile made again with
            // a new body opens as the user left it. The label is the key, so it has to tell the
            // groups apart.
            tiles << new ExpandablePayTile(group, m_openPayTiles.contains(label),
                                           [this, label](bool open) {
                                               if (open) {
                                                   m_openPayTiles.insert(label);
                                               } else {
                                                   m_openPayTiles.remove(label);
                                               }
                                           });
        }
    }
    TagStatOptions dues;
    dues.assetName = QStringLiteral("assets/svg/bookingCash.svg");
    dues.imagecolor = reportOrange();
    dues.color = reportOrange();
    dues.opacity = 0.14;
    QWidget *duesTile = _tagStat(QStringLiteral("Customer Dues"), inr(customerDue), dues);
    duesTile->setProperty("payTile", true);
    tiles << duesTile;

    QVBoxLayout *grid = nullptr;
    QWidget *host = reportColumn(8, &grid);
    host->setObjectName(QStringLiteral("paymentModeGrid"));
    // Lays the tiles out two to a row. Four groups and the dues make 5 tiles: rows of 0 and 1, of
    // 2 and 3, and the last with tile 4 and a null partner.
    for (qsizetype i = 0; i < tiles.size(); i += 2) {
        QWidget *pair = halves(tiles[i], i + 1 < tiles.size() ? tiles[i + 1] : nullptr);
        static_cast<QHBoxLayout *>(pair->layout())->setAlignment(Qt::AlignTop);
        grid->addWidget(pair);
    }
    return host;
}

// Compares the provider's store counter and the period match with what was last drawn. An
// unchanged list keeps its tiles, a list that only grew by a page keeps them and gets more, and
// any other change drops them and starts from the first entry.
void ReportPage::redrawEntries() {
    const auto kind = kindInfo(m_pageType).entries;
    if (!kind || m_entriesSection == nullptr) {
        return;
    }
    const ReportEntriesState &state = m_business->entriesFor(*kind);
    const quint64 stored = m_business->entriesStored(*kind);
    // Entries of another period are not this period's, whatever the list still holds.
    const bool shown = m_business->entriesFilters(*kind) == m_filter.toQuery();
    const qsizetype count = shown ? state.entries.size() : 0;
    // Counts as appended only if exactly one store happened since the last drawing and it was for
    // a page after the first. Drawn at 4 and now at 5 with page 2 fits; drawn at 4 and now at 6
    // does not, as the store in between may have replaced the list.
    const bool appended = shown && m_entriesDrawnShown && stored == m_entriesStoredDrawn + 1 &&
                          state.page > 1 && count >= m_entriesDrawn;
    const bool same = shown == m_entriesDrawnShown && stored == m_entriesStoredDrawn;
    if (!same) {
        if (!appended) {
            dropTiles();
        } else {
            // A further page shows at once, as far as the screen reaches.
            m_entriesWanted = std::max(m_entriesWanted, m_entriesDrawn + kEntriesAhead);
        }
        m_entriesStoredDrawn = stored;
        m_entriesDrawnShown = shown;
    }
    if (summaryLoading()) {
        // Hidden while the summary loads: tiles kept would all show at once with it, so
        // they are made again a few a turn once it shows.
        dropTiles();
    }
    // Set before drawing, because drawTiles() makes nothing in a hidden section.
    m_entriesSection->setVisible(!summaryLoading());
    drawMoreEntries();
}

void ReportPage::dropTiles() {
    // Hidden at once, deleted a few a turn: a few hundred widgets are more than a frame's
    // time to delete. The next list starts a column of its own.
    if (m_entryTiles->count() > 0) {
        m_entryTiles->hide();
        // Leaving the layout does not change the parent: the old column remains a child of the
        // host, so it is deleted with the page if the slices never get to it.
        m_entryHost->removeWidget(m_entryTiles);
        m_droppedTiles.append(m_entryTiles);
        m_entryTiles = new BlockColumn(10, m_entryHost->parentWidget());
        m_entryHost->addWidget(m_entryTiles);
    }
    deleteDroppedTiles();
    // Reset even if there was no tile to drop, so the next drawing begins at entry 0 and aims for
    // the first batch only.
    m_entriesDrawn = 0;
    m_entriesWanted = kEntriesAhead;
}

// Draws outside a slice when none is queued, with a time budget of its own, and leaves what did
// not fit to the slices.
void ReportPage::drawMoreEntries() {
    if (!kindInfo(m_pageType).entries || m_entriesSection == nullptr) {
        return;
    }
    // A turn of slices already on its way makes the tiles within its one budget: made here
    // too, both would fall in one turn.
    if (m_slicesQueued) {
        updateEntriesFooter();
        return;
    }
    // What fits in this turn's budget comes at once, with the footer under it.
    QElapsedTimer budget;
    budget.start();
    if (drawTiles(budget)) {
        queueSlices();
    }
    updateEntriesFooter();
}

// Makes tiles until the wanted number or the end of the budget and returns true if wanted ones are
// left, which tells the caller to queue a slice. The section is tested with isHidden(), which is
// about an explicit hide: a page not yet on screen still gets its tiles.
bool ReportPage::drawTiles(const QElapsedTimer &budget) {
    const auto kind = kindInfo(m_pageType).entries;
    // A hidden section (the summary still loading) shows its tiles all at once when it
    // shows: they are made once it is shown.
    if (!kind || m_entriesSection == nullptr || m_entriesSection->isHidden()) {
        return false;
    }
    const ReportEntriesState &state = m_business->entriesFor(*kind);
    // Uses the match noted by the last redrawEntries(), so the tiles follow the list that was
    // compared there; a list of another period counts as 0 entries.
    const qsizetype count = m_entriesDrawnShown ? state.entries.size() : 0;
    const bool isReturn = kindInfo(m_pageType).isReturn;
    // Tiles are made as far as the screen reaches and a little beyond, for a few
    // milliseconds a turn: a month of thousands of entries never holds up a frame, and
    // scrolling on makes the next ones.
    const qsizetype wanted = std::min(count, m_entriesWanted);
    const qsizetype before = m_entriesDrawn;
    while (m_entriesDrawn < wanted && budget.elapsed() < kTileBudgetMs) {
        // m_entriesDrawn is both the number of tiles made and the index of the next entry, so it
        // may only go up together with an added row.
        QWidget *tile =
            _entryTile(state.entries[m_entriesDrawn], isReturn, m_entryTiles->appendParent());
        // Its style sheets are applied as it goes in, inside the budget, not when it is
        // shown; in its place already, since a tile given a new parent is polished again.
        m_entryTiles->appendRow(tile);
        ++m_entriesDrawn;
    }
    // The footer depends on how many tiles stand, so it is brought up to date only when that
    // number changed.
    if (m_entriesDrawn != before) {
        updateEntriesFooter();
    }
    return m_entriesDrawn < wanted;
}

// Deletes nothing itself: it only makes sure a slice is coming, since a caller may be running
// inside a click on one of these tiles.
void ReportPage::deleteDroppedTiles() {
    if (!m_droppedTiles.isEmpty()) {
        queueSlices();
    }
}

// Raises the number of tiles wanted when the view comes within two viewport heights of the end.
// With a maximum of 5000 and a viewport of 800 that begins at 3400; a list too short to scroll
// passes at once. It draws only entries already here, while asking the provider for more is left
// to the "Load more" button.
void ReportPage::scrolledNearEnd() {
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->value() < bar->maximum() - 2 * m_scroll->viewport()->height()) {
        return;
    }
    const auto kind = kindInfo(m_pageType).entries;
    // Tiles wanted but not yet drawn are already on their way. Without this stop, each new tile
    // would change the scroll range, call this method again and push the goal further.
    if (!kind || m_entriesSection == nullptr || m_entriesDrawn < m_entriesWanted) {
        return;
    }
    const qsizetype count = m_entriesDrawnShown ? m_business->entriesFor(*kind).entries.size() : 0;
    if (m_entriesDrawn < count) {
        m_entriesWanted = m_entriesDrawn + kEntriesAhead;
        drawMoreEntries();
    }
}

// Shows at most one of spinner, empty text and button: the first two need a list without tiles,
// and loading decides between them, while the button needs at least one tile. It reads the entries
// kind unchecked, so callers must have made sure the page has one.
void ReportPage::updateEntriesFooter() {
    const auto kind = kindInfo(m_pageType).entries;
    const ReportEntriesState &state = m_business->entriesFor(*kind);
    const bool shown = m_entriesDrawnShown;
    // Means that no tile is drawn, which is not the same as no entry being there. When entries
    // have come but their first tile is still waiting for a slice, allDrawn below keeps the empty
    // text away.
    const bool empty = m_entriesDrawn == 0;
    // "Load more" waits below the last tile of what is already here.
    const bool allDrawn = m_entriesDrawn >= (shown ? state.entries.size() : 0);
    m_entriesSpinner->setVisible(state.loading && empty);
    m_entriesEmpty->setVisible(!state.loading && empty && allDrawn);
    m_loadMore->setVisible(!empty && shown && state.hasMore && allDrawn);
    // Disabled while a request runs, so a second click cannot ask for the same page again.
    m_loadMore->setEnabled(!state.loading);
    m_loadMore->setText(state.loading ? QStringLiteral("\u2026") : QStringLiteral("Load more"));
}

// Builds the card of one entry. The looks of initial, pill, tags and divider come from the page's
// sheet through their object names, so the tile sets no sheet for them itself.
QWidget *ReportPage::_entryTile(const ReportEntry &entry, bool isReturn, QWidget *parent) {
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The fallback also ensures that the initial below has a letter: an entry without a name shows
    // "W".
    const QString party =
        entry.customer_name.isEmpty() ? QStringLiteral("Walk-in Customer") : entry.customer_name;
    auto *top = new QHBoxLayout();
    top->setSpacing(10);
    auto *initial = new QLabel(party.left(1).toUpper());
    initial->setObjectName(QStringLiteral("entryInitial"));
    initial->setFixedSize(38, 38);
    initial->setAlignment(Qt::AlignCenter);
    top->addWidget(initial, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout();
    lines->setSpacing(4);
    lines->addWidget(titleRow(reportText(party, 14, 700, {}, QStringLiteral("entryParty")),
                              reportText(inr(entry.total_amount), 14, 700)));
    QString sub = entry.dateLabel();
    // The number may be missing or present but empty; the bullet is added in neither case, so the
    // line does not end in a loose separator.
    if (entry.contact_number && !entry.contact_number->isEmpty()) {
        sub += QStringLiteral(" \u2022 ") + *entry.contact_number;
    }
    const reportfigures::Pill pill = reportfigures::entryPill(entry);
    auto *status = new QLabel(pill.text);
    status->setObjectName(QStringLiteral("entryPill"));
    // The page's sheet picks the pill's rule by this property. It is set before the label goes
    // into the tile, as a property changed after styling does not by itself restyle the widget.
    status->setProperty("colour", pill.green ? reportGreen() : reportOrange());
    // Statuses come as the server wrote them ("partial"), not as translation keys.
    status->setProperty("serverText", true);
    status->setTextFormat(Qt::PlainText);
    // Maximum keeps the pill from growing wider than its text when the row has room to spare.
    status->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    lines->addWidget(titleRow(
        reportText(sub, 12, 400, QStringLiteral("#727272"), QStringLiteral("entrySub")), status));
    top->addLayout(lines, 1);
    column->addLayout(top);
    auto *divider = new QFrame();
    divider->setObjectName(QStringLiteral("entryDivider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);

    auto *tags = new QHBoxLayout();
    tags->setSpacing(8);
    auto *order = new QLabel(entry.order_id);
    order->setObjectName(QStringLiteral("entryOrder"));
    // As plain text the order number is shown letter for letter, even if it holds characters that
    // would look like markup.
    order->setTextFormat(Qt::PlainText);
    tags->addWidget(order);
    auto *products =
        new QLabel(QString::number(entry.total_products) + QStringLiteral(" Products"));
    products->setObjectName(QStringLiteral("entryProducts"));
    tags->addWidget(products);
    tags->addStretch(1);
    tags->addWidget(new BillActionsRow(entry.order_id));
    column->addLayout(tags);

    auto *amounts = new QHBoxLayout();
    amounts->setSpacing(14);
    amounts->addWidget(reportText(QStringLiteral("Paid: ") + inr(entry.paid_amount), 12, 400,
                                  QStringLiteral("#727272"), QStringLiteral("entryPaid")));
    // The refund, like the reason further down, belongs to return entries only, so a sale tile
    // shows just paid and due.
    if (isReturn) {
        amounts->addWidget(reportText(QStringLiteral("Refund: ") + inr(entry.refund_amount), 12,
                                      400, QStringLiteral("#727272"),
                                      QStringLiteral("entryRefund")));
    }
    // Only an amount above zero is orange; a due of exactly zero, or below it, is green.
    amounts->addWidget(reportText(QStringLiteral("Due: ") + inr(entry.due_amount), 12, 400,
                                  entry.due_amount > Decimal() ? reportOrange() : reportGreen(),
                                  QStringLiteral("entryDue")));
    amounts->addStretch(1);
    column->addLayout(amounts);
    if (isReturn && !entry.return_reason.isEmpty()) {
        column->addWidget(reportText(QStringLiteral("Reason: ") + entry.return_reason, 12, 400,
                                     QStringLiteral("#727272"), QStringLiteral("entryReason")));
    }
    // The card is made with its final parent, which drawTiles() gets from the tile column, so it
    // need not be given another parent and styled a second time.
    auto *card = new SectionCard(content, 12, parent);
    // The list's ground is filled between the tiles only, not under each one as well.
    card->standOn(reportGround);
    card->setObjectName(QStringLiteral("entryTile"));
    card->setProperty("orderId", entry.order_id);
    return card;
}

// Builds the header and the hidden or open list once; opening and closing later only changes what
// is visible. toggled is called on a tap alone, so it is not told about the starting state.
ExpandablePayTile::ExpandablePayTile(const paygroups::PayGroup &group, bool expanded,
                                     std::function<void(bool)> toggled, QWidget *parent)
    : QWidget(parent), m_toggled(std::move(toggled)) {
    setObjectName(QStringLiteral("expandablePayTile"));
    setProperty("label", group.label);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Made before the header, because it goes into it as the trailing widget; the pointer is kept
    // so that setOpen() can turn the arrow.
    m_arrow = new QLabel(QStringLiteral("\u25BE"));
    m_arrow->setObjectName(QStringLiteral("payTileArrow"));
    m_arrow->setStyleSheet(QStringLiteral("color: #727272; font-size: 14px;"));
    TagStatOptions options;
    options.assetName = group.icon;
    options.trailing = m_arrow;
    QWidget *header = _tagStat(group.label, inr(group.total), options);
    header->setProperty("payTile", true);
    auto *tap = new Tappable(
        header, [this] { toggle(); }, this);
    tap->setObjectName(QStringLiteral("payTileHeader"));
    tap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // An empty alignment lets the header fill the whole width of the tap area, where an aligned
    // one would shrink to its own size.
    if (tap->layout() != nullptr) {
        tap->layout()->setAlignment(header, Qt::Alignment());
    }
    tap->setCursor(Qt::PointingHandCursor);
    column->addWidget(tap);

    m_list = new QFrame(this);
    m_list->setObjectName(QStringLiteral("payTileList"));
    m_list->setStyleSheet(
        QStringLiteral("#payTileList { background: #F3F4F6; border-radius: 8px; }"));
    auto *rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(10, 8, 10, 8);
    rows->setSpacing(6);
    for (const paygroups::PaySub &sub : group.subs) {
        auto *line = new QWidget();
        line->setObjectName(QStringLiteral("paySub"));
        line->setProperty("label", sub.label);
        line->setProperty("detail", sub.detail.value_or(QString()));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(0);
        texts->addWidget(fill(reportText(sub.label, 12, 400, QStringLiteral("#727272"))));
        if (sub.detail) {
            texts->addWidget(fill(reportText(*sub.detail, 10, 400, QStringLiteral("#A8A8A8"))));
        }
        row->addLayout(texts, 1);
        row->addWidget(reportText(inr(sub.amount), 12, 700));
        rows->addWidget(line);
    }
    column->addWidget(m_list);
    // Comes last, as setOpen() works on both the arrow and the list.
    setOpen(expanded);
}

// The state changes before the callback runs, so the listener receives the new state. The callback
// may be empty.
void ExpandablePayTile::toggle() {
    setOpen(!m_expanded);
    if (m_toggled) {
        m_toggled(m_expanded);
    }
}

// Flag, list and arrow change here together and nowhere else, so they cannot disagree. It does not
// notify, which lets the constructor use it as well.
void ExpandablePayTile::setOpen(bool expanded) {
    m_expanded = expanded;
    m_list->setVisible(m_expanded);
    m_arrow->setText(m_expanded ? QStringLiteral("\u25B4") : QStringLiteral("\u25BE"));
}

// Offers the four ranges and answers through the route it stands in: a row closes the route with
// its range as an int, the close button with no value. _changePeriod() turns the int back into a
// range.
ReportPeriodSheet::ReportPeriodSheet(ReportRange current, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportPeriodSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(6);
    auto *close = new Tappable(
        new MaterialIcon(QStringLiteral("close"), 22, QColor(0x72, 0x72, 0x72)), [this] {
            // Outside a route there is nothing to close, and the tap does nothing.
            if (NavRoute *route = NavRoute::of(this)) {
                route->close();
            }
        });
    close->setObjectName(QStringLiteral("periodSheetClose"));
    column->addWidget(titleRow(reportText(QStringLiteral("Select Period"), 16, 700), close));
    for (const ReportRange range :
         {ReportRange::today, ReportRange::thisMonth, ReportRange::thisYear, ReportRange::custom}) {
        const bool selected = range == current;
        auto *rowHost = new QFrame();
        rowHost->setObjectName(QStringLiteral("periodRowBox"));
        // The rule is tied to the box's object name, so the tint and the rounded corners do not
        // reach the label and icon inside.
        rowHost->setStyleSheet(selected
                                   ? QStringLiteral("#periodRowBox { background: rgba(%1,%2,%3,30);"
                                                    " border-radius: 10px; }")
                                         .arg(primaryColour().red())
                                         .arg(primaryColour().green())
                                         .arg(primaryColour().blue())
                                   : QStringLiteral("#periodRowBox { background: transparent; }"));
        auto *row = new QHBoxLayout(rowHost);
        row->setContentsMargins(12, 10, 12, 10);
        row->addWidget(reportText(reportRangeLabel(range), 14, selected ? 700 : 400,
                                  selected ? appPrimaryColor : QString()),
                       1);
        // The check mark goes before the calendar: when the custom range is the current one, its
        // row shows the check and not the calendar icon.
        if (selected) {
            row->addWidget(new MaterialIcon(QStringLiteral("check_circle"), 20, primaryColour()));
        } else if (range == ReportRange::custom) {
            row->addWidget(
                new MaterialIcon(QStringLiteral("calendar_today"), 18, QColor(0x72, 0x72, 0x72)));
        }
        // The range is captured by value, so each row keeps its own after the loop has ended.
        auto *tap = new Tappable(rowHost, [this, range] {
            if (NavRoute *route = NavRoute::of(this)) {
                route->close(int(range));
            }
        });
        tap->setObjectName(QStringLiteral("periodRow:") + reportRangeLabel(range));
        tap->setCursor(Qt::PointingHandCursor);
        column->addWidget(tap);
    }
}
