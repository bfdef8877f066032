#pragma once

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

#include <memory>
#include <optional>

#include "core/base/PageType.h"
#include "models/ReportEntry.h"
#include "models/rules/Json.h"
#include "reports/rules/PayGroups.h"
#include "reports/rules/ReportPeriod.h"

class AddBusinesProvider;
class BlockColumn;
class CoalescedCall;
class QElapsedTimer;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// One bill report of the current business for a period: the period header, the return
// chips, the summary body of the kind and its bills 20 at a time. The figures live in the
// business state; the screen chooses what to ask for and draws what is stored, and only
// under the period they answer.
class ReportPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportPage)
public:
    explicit ReportPage(PageType pageType, QWidget *parent = nullptr);
    ~ReportPage() override;

    PageType pageType() const { return m_pageType; }
    const ReportFilter &filter() const { return m_filter; }
    int selectedChip() const { return m_selectedChip; }
    // Loads of the report started, and of them still running.
    int fetchesStarted() const { return m_fetchesStarted; }
    int fetchesRunning() const { return m_fetchesRunning; }

    // The summary and the first page of entries of the current period, side by side;
    // reportFetched follows once both ended.
    void _fetchReport();
    // The period sheet, then the pickers for a custom range.
    void _changePeriod();
    // The export manager of the kind's bill type; nothing for a kind without exports.
    void _openExportManager();

Q_SIGNALS:
    void reportFetched();

private:
    void _fetchSummary(const nlohmann::ordered_json &query, std::function<void()> done);
    void _fetchEntries(ReportEntryKind kind, const nlohmann::ordered_json &query, bool loadMore,
                       std::function<void()> done = {});
    void periodChosen(ReportRange range);
    void setFilter(const ReportFilter &filter);
    void chipTapped(int index);

    QWidget *_periodHeader();
    QWidget *chipRow();
    void redraw();
    // True when the body was made anew.
    bool redrawBody();
    void redrawEntries();
    bool summaryLoading() const;
    // The stored summary is of the header's period.
    bool summaryShown(const nlohmann::ordered_json &storedFilters) const;

    // A part of a body made a turn after the part above it.
    using BodyPiece = std::function<QWidget *()>;
    // The pieces go below what host holds, a few milliseconds a turn; a newer body's
    // pieces take their place.
    void addBodyPieces(QWidget *host, QList<BodyPiece> pieces);
    QWidget *_saleReportBody();
    QWidget *_purchaseReportBody();
    QWidget *_returnBody();
    QWidget *_expenseReportBody();
    QWidget *_paymentModeGrid(const QList<paygroups::PayGroup> &groups,
                              const std::optional<Decimal> &customerDue);
    QWidget *_entryTile(const ReportEntry &entry, bool isReturn, QWidget *parent = nullptr);
    void updateEntriesFooter();
    void drawMoreEntries();
    void deleteDroppedTiles();
    // The tiles drawn go, to be made again from the first.
    void dropTiles();
    // The slices of work left (pieces, tiles, deletions) run on the next turn.
    void queueSlices();
    void runSlices();
    // Tiles made within the budget; true when more are wanted.
    bool drawTiles(const QElapsedTimer &budget);
    void scrolledNearEnd();

    PageType m_pageType;
    int m_selectedChip = 0;
    int m_fetchesStarted = 0;
    int m_fetchesRunning = 0;
    ReportFilter m_filter;
    AddBusinesProvider *m_business;
    std::unique_ptr<CoalescedCall> m_redraw;

    QLabel *m_periodLabel = nullptr;
    QList<QPushButton *> m_chips;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_bodyColumn = nullptr;
    QWidget *m_body = nullptr;
    QString m_bodyStamp;
    // Labels of the pay tiles the user opened; a new reply of the report keeps them open.
    QSet<QString> m_openPayTiles;
    QList<BodyPiece> m_bodyPieces;
    QPointer<QWidget> m_piecesHost;
    bool m_slicesQueued = false;
    // The entries are drawn again on the slices' turn after a new body's.
    bool m_entriesQueued = false;
    bool m_bodyTurn = false;

    // The entries as drawn: which stored page, how many tiles, and for which period.
    QWidget *m_entriesSection = nullptr;
    QVBoxLayout *m_entryHost = nullptr;
    BlockColumn *m_entryTiles = nullptr;
    QWidget *m_entriesEmpty = nullptr;
    QWidget *m_entriesSpinner = nullptr;
    QPushButton *m_loadMore = nullptr;
    quint64 m_entriesStoredDrawn = 0;
    qsizetype m_entriesDrawn = 0;
    // Tiles are made up to this many, as the screen scrolls towards the last of them.
    static constexpr qsizetype kEntriesAhead = 40;
    static constexpr qint64 kTileBudgetMs = 1;
    qsizetype m_entriesWanted = kEntriesAhead;
    bool m_entriesDrawnShown = false;
    // Columns of tiles of an earlier list, hidden, still to be deleted.
    QList<QPointer<BlockColumn>> m_droppedTiles;
};

// A payment group of several accounts or apps: its tile opens into their list.
class ExpandablePayTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpandablePayTile)
public:
    // toggled hears each opening and closing, so that a redrawn tile can open as it was.
    ExpandablePayTile(const paygroups::PayGroup &group, bool expanded = false,
                      std::function<void(bool)> toggled = {}, QWidget *parent = nullptr);
    bool expanded() const { return m_expanded; }

private:
    void toggle();
    void setOpen(bool expanded);

    std::function<void(bool)> m_toggled;
    bool m_expanded = false;
    QWidget *m_list = nullptr;
    QLabel *m_arrow = nullptr;
};

// "Select Period": one row per range, the current one marked; closes with the range.
class ReportPeriodSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportPeriodSheet)
public:
    ReportPeriodSheet(ReportRange current, QWidget *parent = nullptr);
};
