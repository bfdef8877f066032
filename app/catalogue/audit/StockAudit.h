#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/async/TimerSource.h"
#include "models/StockListModel.h"
#include "models/StockLogModel.h"
#include "models/rules/Decimal.h"

class AddBusinesProvider;
class AuditRowsModel;
class NavRoute;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

// The stock audit: the summary figures, the auditable stock rows with their portal stock,
// and the log of past settlements, in two tabs; a row is settled through SettleSheet.
// Everything it shows lives in the business state; the screen keeps its tab, its search
// and its lists' positions.
class StockAudit final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockAudit)
public:
    static constexpr int kPagingSlack = 200;
    static constexpr int kSearchDelayMs = 400;

    // timers: the log search's pause (tests move it by hand); the event loop's when null.
    explicit StockAudit(QWidget *parent = nullptr, TimerSource *timers = nullptr);
    ~StockAudit() override;

    // What the rows show, shared with the settle sheet.
    static QString _productTitle(const StockListDatum &row);
    static Decimal _portalQty(const StockListDatum &row);
    // Whole numbers without decimals, anything else with exactly two.
    static QString _fmtQty(const Decimal &value);
    // Services and rows whose stock is not managed are never counted.
    static bool isAuditable(const StockListDatum &row);
    // The auditable rows whose title, SKU or barcode holds the search, in list order.
    static QList<StockRow> _auditableProducts(const QList<StockRow> &rows, const QString &search);
    // The SKU, else the barcode as text, else "-".
    static QString codeLine(const StockListDatum &row);
    struct LogValues {
        Decimal system, actual, difference;
    };
    static LogValues logValues(const StockLogDatum &row);
    // The current business's business_id; empty without one.
    static QString _shopId();

    int currentTab() const { return m_tab; }
    const QString &searchText() const { return m_search; }
    void _switchTab(int index);
    void _onSearchChanged(const QString &text);
    // Opens the settle sheet with the row chosen (none: the user picks one).
    NavRoute *_openSettleSheet(const StockRow &preselected = nullptr);

    // For tests and pictures: the parts as they are shown.
    QLineEdit *searchField() const { return m_searchField; }
    QListView *productList() const { return m_products; }
    QListView *logList() const { return m_logs; }
    const QList<StockRow> &shownProducts() const { return m_shown; }
    QString statText(int index) const;
    QString logTabText() const;
    // The tile's "Audit" button of shown row i, in the product list's viewport.
    QRect auditButtonRect(int row) const;
    QWidget *productBody() const;
    QWidget *logBody() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _loadProducts(bool loadMore = false);
    void _onProductScroll();
    void _onLogScroll();
    void _refreshLog();
    void rebuild();
    void rebuildProducts();
    void rebuildLogs();
    void styleTabs();

    AddBusinesProvider *m_state;
    std::unique_ptr<TimerSource> m_ownTimers;
    TimerSource *m_timers;
    TimerSource::Handle m_debounce = 0;
    int m_tab = 0;
    QString m_search;
    QVariantAnimation *m_tabAnimation = nullptr;
    qreal m_tabFill = 1;
    QList<StockRow> m_shown;

    QLabel *m_stats[3] = {nullptr, nullptr, nullptr};
    QPushButton *m_tabButtons[2] = {nullptr, nullptr};
    QLineEdit *m_searchField = nullptr;
    QWidget *m_clearSearch = nullptr;
    QStackedWidget *m_tabs = nullptr;
    QStackedWidget *m_productBody = nullptr;
    QStackedWidget *m_logBody = nullptr;
    QListView *m_products = nullptr;
    QListView *m_logs = nullptr;
    AuditRowsModel *m_productModel = nullptr;
    AuditRowsModel *m_logModel = nullptr;
};
