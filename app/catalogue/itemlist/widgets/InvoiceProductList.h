#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

#include "catalogue/itemlist/rules/ItemListRules.h"
#include "catalogue/itemlist/widgets/ItemCardLayout.h"
#include "core/async/TimerSource.h"
#include "core/base/PageType.h"
#include "models/MyBusinessModel.h"

class AddBusinesProvider;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QuantityField;
class QStackedWidget;
class QHBoxLayout;

namespace itemlist {
class StockItemDelegate;
class StockItemModel;
}  // namespace itemlist

// The searchable list of the business's stock items, as rows or as a grid of tiles, for
// bill entry (StockAdd), catalogue management (StockEdit) or the sticker choice
// (GenerateBarcode). One list view on a model: the 20,000 rows of a big catalogue cost
// one widget. It keeps no cart: every control writes into the business state's rows.
class InvoiceProductList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceProductList)
public:
    static constexpr int kSearchRebuildMs = 400;

    InvoiceProductList(std::optional<MybusinessDatum> business, std::optional<PageType> pageType,
                       itemlist::StockType stockMode, bool backButton, QWidget *parent = nullptr,
                       TimerSource *timers = nullptr);
    ~InvoiceProductList() override;

    itemlist::StockType stockMode() const { return m_mode; }
    QString posType() const;
    bool isGridView() const { return m_grid; }
    bool layoutLoaded() const { return m_layoutLoaded; }
    void setGridView(bool grid);
    QString menuFilter() const { return m_menuFilter; }
    void setMenuFilter(const QString &filter);
    // The restaurant's menu labels (id, name) for the chips; none hides the row.
    void setMenuLabels(const QList<std::pair<QString, QString>> &labels, bool loading);

    // What the body shows now.
    const QList<StockRow> &shownItems() const;
    int rebuildCount() const { return m_rebuilds; }
    bool continueBarShown() const;
    QListView *view() const { return m_view; }
    QLineEdit *searchField() const { return m_search; }
    enum class Body { Empty, Loading, Nodata, Items, Failed };
    Body body() const;

    // The items' part rectangle in view coordinates, for the tests and the editor.
    QRect partRect(int row, itemlist::CardHit part, qsizetype batch = -1) const;
    itemlist::CardContext contextFor(const StockListDatum &item, int row) const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void getdata();
    void loadViewPreference();
    void onSearchChanged();
    void onSearchSubmitted();
    void rebuild();
    void onStateChanged();
    void refreshBody();
    void applyLayout();
    void rebuildMenuChips();
    void maybeLoadNextPage();
    void onPart(const StockRow &row, int index, const itemlist::CardPoint &point,
                const QRect &rect);
    void handleTap(const StockRow &row);
    void openUnitPicker(const StockRow &row);
    void openBatchUnitPicker(const StockRow &row, qsizetype batch);
    void openAddBatchPage(const StockRow &row);
    void openQuantityEditor(const StockRow &row, const QRect &rect);
    void closeQuantityEditor(bool submit);
    void onAddProduct();
    void onEdit(const StockRow &row);
    void onDelete(const StockRow &row);
    void onContinue();
    void goBack();
    // In item-picking mode, pushed on the panel above the bill editor it picks for.
    bool openedFromEditor() const;
    QString shopId() const;

    AddBusinesProvider &m_state;
    std::optional<MybusinessDatum> m_business;
    std::optional<PageType> m_pageType;
    itemlist::StockType m_mode;
    bool m_backButton;
    std::unique_ptr<TimerSource> m_ownTimers;
    TimerSource *m_timers;
    TimerSource::Handle m_debounce = 0;

    bool m_grid = false;
    bool m_layoutLoaded = false;
    QString m_menuFilter = itemlist::kAllMenuLabels;
    QList<std::pair<QString, QString>> m_menuLabels;
    bool m_menuLabelsLoading = false;
    int m_rebuilds = 0;
    int m_swipedRow = -1;
    int m_tileForWidth = -1;
    QPoint m_pressAt;
    const void *m_listData = nullptr;
    qsizetype m_listSize = -1;

    itemlist::StockItemModel *m_model;
    itemlist::StockItemDelegate *m_delegate;
    QLineEdit *m_search;
    QPushButton *m_clearSearch;
    QPushButton *m_layoutToggle;
    QWidget *m_chips;
    QHBoxLayout *m_chipsLayout;
    QStackedWidget *m_body;
    QListView *m_view;
    QPushButton *m_continue;
    QuantityField *m_quantityEditor;
    StockRow m_editing;
    itemlist::ItemSearchIndex m_index;
};
