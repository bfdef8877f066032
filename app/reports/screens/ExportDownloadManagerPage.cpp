#include "reports/screens/ExportDownloadManagerPage.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include "components/BlockColumn.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/LoadFailed.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/PlainGround.h"
#include "components/ThemePalette.h"
#include "components/WheelPull.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "dashboard/DesktopLinks.h"
#include "reports/rules/ExportFiles.h"
#include "reports/rules/ReportPeriod.h"
#include "reports/screens/ExportTile.h"
#include "reports/screens/NewExportSheet.h"
#include "reports/screens/ReportPieces.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"
#include "ui/Util.h"

using reportpieces::reportText;

namespace {

constexpr int kSearchDebounceMs = 500;
// Closer than this to the end of the list asks for the next page.
constexpr int kLoadMoreReach = 200;
// How long a replaced tile waits, hidden, before it is deleted.
constexpr int kRetireAfterMs = 50;

QWidget *spinnerRow(int space, const QString &name) {
    auto *host = new QWidget();
    host->setObjectName(name);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, space, 0, space);
    column->addWidget(new Loading(36), 0, Qt::AlignHCenter);
    return host;
}

}  // namespace

ExportDownloadManagerPage::ExportDownloadManagerPage(QString billType, QWidget *parent)
    : QWidget(parent),
      m_billType(std::move(billType)),
      m_provider(appContainer().read(addBusinesProvider)) {
    setObjectName(QStringLiteral("ExportDownloadManagerPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ExportDownloadManagerPage { background: #FFFFFF; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CustomAppBarParams bar;
    bar.title = QStringLiteral("Export & Download Manager");
    column->addWidget(new CustomAppBar(new CustomBackButton(), bar, this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("exportScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list paints its one ground itself, in bands: the viewport's fill and a styled
    // background both filled every repainted strip whole, and a strip taller than about a
    // hundred lines goes to the raster engine's thread pool while the UI thread waits.
    auto *content = new PlainGround(m_scroll);
    content->setObjectName(QStringLiteral("exportContent"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // It grows and shrinks as jobs come and change: what it shows already stays where it
    // is, so only the strip added is painted, not every tile on screen.
    content->setAttribute(Qt::WA_StaticContents);
    auto *list = new QVBoxLayout(content);
    // The last row clears the add button.
    list->setContentsMargins(16, 12, 16, 80);
    list->setSpacing(12);

    // Search.
    auto *searchBox = new QFrame(content);
    searchBox->setObjectName(QStringLiteral("exportSearch"));
    searchBox->setFixedHeight(38);
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 0, 8, 0);
    searchRow->setSpacing(8);
    // The light blue glass reads on the light box only; on the dark one the accent's ink.
    searchRow->addWidget(
        (new MaterialIcon(QStringLiteral("search"), 18, HexColor("#336FBF"), searchBox))
            ->followThemeColor([] {
                return appIsDark ? ThemePalette::accentInk() : QColor(HexColor("#336FBF"));
            }));
    m_search = new QLineEdit(searchBox);
    m_search->setObjectName(QStringLiteral("exportSearchField"));
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search files......"));
    QPalette hint = m_search->palette();
    hint.setColor(QPalette::PlaceholderText, HexColor("#6B7280"));
    m_search->setPalette(hint);
    connect(m_search, &QLineEdit::textEdited, this, &ExportDownloadManagerPage::_onSearchChanged);
    searchRow->addWidget(m_search, 1);
    m_clearSearch = new QPushButton(searchBox);
    m_clearSearch->setObjectName(QStringLiteral("exportClearSearch"));
    m_clearSearch->setFlat(true);
    m_clearSearch->setFixedSize(26, 26);
    m_clearSearch->setCursor(Qt::PointingHandCursor);
    m_clearSearch->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *cross = new MaterialIcon(QStringLiteral("close"), 18, HexColor("#6B7280"), m_clearSearch);
    cross->setAttribute(Qt::WA_TransparentForMouseEvents);
    cross->move(4, 4);
    m_clearSearch->setVisible(false);
    connect(m_clearSearch, &QPushButton::clicked, this, [this] {
        m_search->clear();
        _onSearchChanged(QString());
    });
    searchRow->addWidget(m_clearSearch);
    list->addWidget(searchBox);
    const auto ground = [this, content, searchBox] {
        // The sheet's ground stays: the list's parts take their palette from it.
        content->setGround(appIsDark ? QColor(0x0B, 0x14, 0x1B) : QColor(Qt::white));
        content->setStyleSheet(
            QStringLiteral("#exportContent { background: %1; } ")
                .arg(appIsDark ? QStringLiteral("#0B141B") : QStringLiteral("#FFFFFF")) +
            ExportTile::listStyle());
        searchBox->setStyleSheet(
            QStringLiteral("#exportSearch { background: %1; border-radius: 19px; }")
                .arg(appIsDark ? QStringLiteral("#2A2A2A") : QStringLiteral("#DCE8F8")));
        m_search->setStyleSheet(
            QStringLiteral("QLineEdit { background: transparent; color: %1; font-size: 13px; }")
                .arg(appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000")));
    };
    ground();
    // The chips and the tiles bake the theme in: a theme change makes them anew.
    ThemeNotifier::follow(this, [this, ground] {
        ground();
        for (DrawnTile &drawn : m_drawn) {
            drawn.stamp.clear();  // no tile is kept as it is
        }
        redraw();
    });

    // Format chips.
    auto *chipRow = new QHBoxLayout();
    chipRow->setSpacing(8);
    const std::pair<std::optional<ExportFormat>, QString> chips[] = {
        {std::nullopt, QStringLiteral("All")},
        {ExportFormat::excel, QStringLiteral("Excel")},
        {ExportFormat::pdf, QStringLiteral("PDF")}};
    for (const auto &[format, label] : chips) {
        auto *chip = new QPushButton(label, content);
        chip->setObjectName(QStringLiteral("filter:") + label);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFixedHeight(32);
        connect(chip, &QPushButton::clicked, this, [this, format] { setFilter(format); });
        m_chips.append({format, chip});
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    list->addLayout(chipRow);

    m_loading = spinnerRow(40, QStringLiteral("exportLoading"));
    list->addWidget(m_loading);
    m_empty = qobject_cast<QLabel *>(reportText(QStringLiteral("No exports found."), 12, 400,
                                                QStringLiteral("#676767"),
                                                QStringLiteral("exportEmpty")));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 40, 0, 40);
    list->addWidget(m_empty);
    // A first page that could not be loaded or read says so, never "No exports found.".
    m_failed = new LoadFailed(
        {}, [this] { _loadHistory(); }, content);
    m_failed->setObjectName(QStringLiteral("exportHistoryFailed"));
    list->addWidget(m_failed);
    m_tiles = new BlockColumn(0, content);
    list->addWidget(m_tiles);
    m_loadingMore = spinnerRow(16, QStringLiteral("exportLoadingMore"));
    list->addWidget(m_loadingMore);
    list->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);
    WheelPull::attach(m_scroll, [this] { _loadHistory(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ExportDownloadManagerPage::_onScroll);

    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("exportAdd"));
    m_add->setFixedSize(56, 56);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none; border-radius: 16px; }")
            .arg(appPrimaryColor));
    auto *plus = new MaterialIcon(QStringLiteral("add"), 28, Qt::white, m_add);
    plus->setAttribute(Qt::WA_TransparentForMouseEvents);
    plus->move(14, 14);
    connect(m_add, &QPushButton::clicked, this, &ExportDownloadManagerPage::_openNewExportSheet);

    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kSearchDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { _loadHistory(); });

    // A change is drawn a turn after the one that brought it, however many came: a poll's
    // reply is read in one turn, its tiles made and painted in the next.
    m_redrawLater.setSingleShot(true);
    m_redrawLater.setInterval(1);
    connect(&m_redrawLater, &QTimer::timeout, this, [this] { redraw(false); });
    m_placeLater.setSingleShot(true);
    m_placeLater.setInterval(1);
    connect(&m_placeLater, &QTimer::timeout, this, &ExportDownloadManagerPage::placeMadeTiles);
    connect(m_provider, &AddBusinesProvider::changed, this, [this] {
        if (!m_redrawLater.isActive()) {
            m_redrawLater.start();
        }
    });
    redraw();
    runAfterFirstFrame(this, [this] { _loadHistory(); });
}

ExportDownloadManagerPage::~ExportDownloadManagerPage() {
    m_debounce.stop();
    m_placeLater.stop();
    // Tiles made for a placing that never came belong to no widget yet.
    for (const QPointer<QWidget> &tile : std::as_const(m_placing)) {
        if (tile && tile->parentWidget() == nullptr) {
            delete tile.data();
        }
    }
    for (const QPointer<ExportTile> &tile : std::as_const(m_leaving)) {
        if (tile && tile->parentWidget() == nullptr) {
            delete tile.data();
        }
    }
    if (m_polledSearch) {
        m_provider->stopExportPolling();
    }
}

QList<ExportItem> ExportDownloadManagerPage::_visibleItems() const {
    QList<ExportItem> items;
    const QList<Export> &rows = m_provider->exportJobs();
    items.reserve(rows.size());
    for (const Export &row : rows) {
        ExportItem item = ExportItem::fromApi(row);
        if (!m_filter || item.format == *m_filter) {
            items.append(std::move(item));
        }
    }
    return items;
}

bool ExportDownloadManagerPage::_hasInProgress() const {
    // Every job, whatever the filter shows.
    const QList<Export> &rows = m_provider->exportJobs();
    return std::any_of(rows.cbegin(), rows.cend(),
                       [](const Export &row) { return ExportItem::fromApi(row).isInProgress(); });
}

void ExportDownloadManagerPage::_loadHistory(bool silent) {
    QPointer<ExportDownloadManagerPage> self(this);
    m_provider->getExportHistory(m_billType, m_search->text(), false, silent, this,
                                 Completion<bool>(this, [self](bool) {
                                     if (self) {
                                         self->_syncPolling();
                                     }
                                 }));
}

void ExportDownloadManagerPage::_syncPolling() {
    if (!_hasInProgress()) {
        m_provider->stopExportPolling();
        m_polledSearch.reset();
        return;
    }
    // A running poll goes on; one for another search is started again with this one.
    const QString search = m_search->text();
    if (!m_provider->exportPolling() || m_polledSearch != search) {
        m_provider->startExportPolling(m_billType, search);
        m_polledSearch = search;
    }
}

void ExportDownloadManagerPage::_onScroll() {
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->maximum() <= 0) {
        return;
    }
    if (bar->value() >= bar->maximum() - kLoadMoreReach) {
        m_provider->getExportHistory(m_billType, m_search->text(), true);
    }
}

void ExportDownloadManagerPage::_onSearchChanged(const QString &text) {
    m_clearSearch->setVisible(!text.isEmpty());
    m_debounce.start();
}

void ExportDownloadManagerPage::setFilter(std::optional<ExportFormat> filter) {
    m_filter = filter;
    redraw();
}

void ExportDownloadManagerPage::_openNewExportSheet() {
    QPointer<ExportDownloadManagerPage> self(this);
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    const QString billType = m_billType;
    Util::showAdaptiveSheet(
        this, [billType](QWidget *parent) { return new NewExportSheet(billType, parent); },
        Completion<QVariant>(this,
                             [self](const QVariant &result) {
                                 if (self && result.toBool()) {
                                     self->_loadHistory();
                                 }
                             }),
        options);
}

void ExportDownloadManagerPage::_download(const ExportItem &item, bool open) {
    if (!item.isCompleted() || m_downloading.contains(item.id)) {
        return;
    }
    m_downloading.insert(item.id);
    redraw();
    QPointer<ExportDownloadManagerPage> self(this);
    m_provider->downloadExportBytes(
        m_billType, this, item.id, item.fileName, exportFormatInfo(item.format).extension,
        Completion<std::optional<ExportFile>>(
            this, [self, item, open](const std::optional<ExportFile> &file) {
                if (!self) {
                    return;
                }
                self->m_downloading.remove(item.id);
                self->redraw();
                if (!file) {
                    return;
                }
                if (open && file->isPdf()) {
                    appContainer()
                        .read(panelNavProvider)
                        ->push(QStringLiteral("PdfViewerScreen"),
                               ScreenRegistry::make(
                                   ScreenKey::PdfViewerScreen{file->bytes, item.reportName},
                                   "ExportDownloadManagerPage"));
                } else if (open) {
                    self->_openExcelExternally(*file);
                } else {
                    self->_saveBytes(file->bytes, file->fileName, file->isPdf());
                }
            }));
}

void ExportDownloadManagerPage::_saveBytes(const QByteArray &bytes, const QString &name,
                                           bool isPdf) {
    const exportfiles::Written saved = exportfiles::saveToDownloads(bytes, name, isPdf);
    Util::showSnackBar(
        this, saved.ok ? QStringLiteral("File saved") : QStringLiteral("Failed to save file"));
}

void ExportDownloadManagerPage::_openExcelExternally(const ExportFile &file) {
    const exportfiles::Written written = exportfiles::writeSpreadsheet(
        file.bytes, file.fileName, QDateTime::currentMSecsSinceEpoch());
    if (!written.ok) {
        Util::showSnackBar(this, QStringLiteral("Failed to open file"));
        return;
    }
    // xdg-open reports success once it starts, whether or not a program takes the file:
    // the desktop's registry is asked first.
    QPointer<ExportDownloadManagerPage> self(this);
    const QString path = written.path;
    desktoplinks::hasMimeHandler(
        file.mimeType, this, Completion<bool>(this, [self, path](bool found) {
            if (!self) {
                return;
            }
            if (!found || !desktoplinks::open(QUrl::fromLocalFile(path))) {
                Util::showSnackBar(self, QStringLiteral("Excel App Not found!!"));
            }
        }));
}

void ExportDownloadManagerPage::redraw(bool placeNow) {
    m_redrawLater.stop();
    for (const auto &[format, chip] : std::as_const(m_chips)) {
        const bool current = format == m_filter;
        const QString sheet =
            current ? QStringLiteral(
                          "QPushButton { background: %1; color: #FFFFFF; border: none; "
                          "border-radius: 16px; padding: 0 16px; font-size: 12px; "
                          "font-weight: 600; }")
                          .arg(appPrimaryColor)
                    : QStringLiteral(
                          "QPushButton { background: %1; color: %2; border: "
                          "1px solid %3; border-radius: 16px; padding: 0 16px; "
                          "font-size: 12px; }")
                          .arg(appIsDark ? QStringLiteral("#26323A") : QStringLiteral("#FFFFFF"),
                               appIsDark ? QStringLiteral("#A0A7AD") : QStringLiteral("#676767"),
                               appIsDark ? QStringLiteral("#3A4750") : QStringLiteral("#E3E3E3"));
        // A sheet set again polishes the chip again, on every poll.
        if (chip->styleSheet() != sheet) {
            chip->setStyleSheet(sheet);
        }
    }
    const bool loading = m_provider->exportHistoryLoading();
    m_loading->setVisible(loading);
    m_loadingMore->setVisible(m_provider->exportHistoryLoadingMore());

    // Tiles are kept by job id: a poll that changes a few jobs makes only their tiles again.
    // The walk over the jobs makes nothing for a job alike: no item, stamp or tile copied.
    const quint64 pass = ++m_pass;
    QList<QWidget *> order;
    QList<QPointer<ExportTile>> spares;
    if (!loading) {
        refreshItems();
        const QList<Export> &rows = m_provider->exportJobs();
        order.reserve(rows.size());
        for (const Export &row : rows) {
            const HeldItem &held = *m_items.constFind(row.id.value_or(0));  // as the item has it
            if (m_filter && held.item.format != *m_filter) {
                continue;
            }
            const qint64 id = held.item.id;
            const bool downloading = m_downloading.contains(id);
            auto drawn = m_drawn.find(id);
            if (drawn != m_drawn.end() && drawn->pass == pass) {
                // A job listed twice: its second tile lives until the next redraw.
                ExportTile *tile = makeTile(held.item, downloading);
                spares.append(tile);
                order.append(tile);
                continue;
            }
            if (drawn == m_drawn.end()) {
                drawn = m_drawn.insert(id, DrawnTile{});
            }
            if (!drawn->tile || drawn->stamp != held.stamp || drawn->downloading != downloading) {
                m_leaving.append(drawn->tile);
                drawn->tile = makeTile(held.item, downloading);
                drawn->stamp = held.stamp;
                drawn->downloading = downloading;
            }
            drawn->pass = pass;
            order.append(drawn->tile);
        }
    }
    const std::optional<QString> &failure = m_provider->exportHistoryFailure();
    if (failure && !loading) {
        m_failed->setMessage(*failure);
    }
    m_failed->setVisible(failure && !loading);
    m_empty->setVisible(!loading && order.isEmpty() && !failure);
    // What is left are tiles of jobs gone or filtered out, and last redraw's spares.
    for (auto drawn = m_drawn.begin(); drawn != m_drawn.end();) {
        if (drawn->pass != pass) {
            m_leaving.append(drawn->tile);
            drawn = m_drawn.erase(drawn);
        } else {
            ++drawn;
        }
    }
    m_leaving.append(m_spares);
    m_spares = std::move(spares);
    m_placing.clear();
    m_placing.reserve(order.size());
    for (QWidget *tile : std::as_const(order)) {
        m_placing.append(tile);
    }
    if (placeNow) {
        m_placeLater.stop();
        placeMadeTiles();
        return;
    }
    // What the server changed is put in place, and the tiles it replaces go, on the next
    // turn: making tiles and laying out and painting the list do not add up in one turn.
    m_placeLater.start();
}

void ExportDownloadManagerPage::placeMadeTiles() {
    for (const QPointer<ExportTile> &tile : std::as_const(m_leaving)) {
        retire(tile);
    }
    m_leaving.clear();
    QList<QWidget *> order;
    order.reserve(m_placing.size());
    for (const QPointer<QWidget> &tile : std::as_const(m_placing)) {
        if (tile) {
            order.append(tile);
        }
    }
    m_placing.clear();
    placeTiles(order);
}

void ExportDownloadManagerPage::retire(ExportTile *tile) {
    // Later: the tap that led here may come from a button of an old tile. Not on the next
    // turn either, which lays out and paints the tiles that replace it.
    if (tile != nullptr) {
        tile->hide();
        QTimer::singleShot(kRetireAfterMs, tile, &QObject::deleteLater);
    }
}

void ExportDownloadManagerPage::refreshItems() {
    // An item's texts hold the day ("Today, ..."): a new day makes them all again.
    const QDate day = reportclock::today();
    const QList<Export> &rows = m_provider->exportJobs();
    if (day != m_itemsDay || m_items.size() > 2 * rows.size() + 64) {
        m_items.clear();
        m_itemsDay = day;
    }
    for (const Export &row : rows) {
        const qint64 id = row.id.value_or(0);  // as the item has it
        auto held = m_items.find(id);
        if (held == m_items.end() || !ExportItem::readsAlike(held->row, row)) {
            ExportItem item = ExportItem::fromApi(row);
            QString stamp = tileStamp(item);
            m_items.insert(id, HeldItem{row, std::move(item), std::move(stamp)});
        }
    }
}

QString ExportDownloadManagerPage::tileStamp(const ExportItem &item) {
    return item.status + QLatin1Char('|') + QString::number(item.canDownload) + QLatin1Char('|') +
           item.reportName + QLatin1Char('|') + item.requestedText + QLatin1Char('|') +
           item.rangeText + QLatin1Char('|') + QString::number(item.billCount) + QLatin1Char('|') +
           item.errorMessage.value_or(QString()) + QLatin1Char('|') + item.fileName +
           QLatin1Char('|') + QString::number(int(item.format));
}

ExportTile *ExportDownloadManagerPage::makeTile(const ExportItem &item, bool downloading) {
    QPointer<ExportDownloadManagerPage> self(this);
    return new ExportTile(
        item, downloading,
        [self, item] {
            if (self) {
                self->_download(item, true);
            }
        },
        [self, item] {
            if (self) {
                self->_download(item, false);
            }
        });
}

void ExportDownloadManagerPage::placeTiles(const QList<QWidget *> &order) {
    // Only the stretch between the runs that already stand in place is placed again, and
    // only the blocks of the column it touches are laid out.
    const int count = m_tiles->count();
    const int wanted = int(order.size());
    int head = 0;
    while (head < count && head < wanted && m_tiles->rowAt(head) == order[head]) {
        ++head;
    }
    int tail = 0;
    while (tail < count - head && tail < wanted - head &&
           m_tiles->rowAt(count - 1 - tail) == order[wanted - 1 - tail]) {
        ++tail;
    }
    for (int i = count - tail - 1; i >= head; --i) {
        m_tiles->takeRow(i);
    }
    for (int i = head; i < wanted - tail; ++i) {
        m_tiles->insertRow(i, order[i]);
    }
}

void ExportDownloadManagerPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

void ExportDownloadManagerPage::placeAddButton() {
    m_add->move(width() - m_add->width() - 16, height() - m_add->height() - 16);
    m_add->raise();
}
