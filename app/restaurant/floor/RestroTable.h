#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "models/RestaurantModels.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class QHBoxLayout;
class MasonryLayout;
class RestroTableState;
class RunningView;
class TakeOrderView;

// The floor tab: the tables of the business with their status, seats and guests, as a
// grid of cards or a list of rows, filtered by status and searched by table or guest.
// Cards are kept by table and rebuilt only when what they show has changed.
class FloorView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloorView)
public:
    explicit FloorView(RestroTableState &state, QWidget *parent = nullptr);

    void refresh();
    QList<RestrotableDatum> _displayTables() const;
    QList<RestrotableDatum> _filteredTables() const;
    // Rebuilds the cards made so far, for tests.
    int cardsBuilt() const { return m_built; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildCard(const RestrotableDatum &table, bool grid);
    QWidget *buildGuestRow(QWidget *parent, const RestrotableDatum &table, const QString &tableId,
                           const struct TableGuest &guest, int width);
    QPushButton *buildFilterChip(const QString &label, const QString &key,
                                 const QString &statusColor);
    void styleChips();

    RestroTableState &m_state;
    QPushButton *m_toggle = nullptr;
    QList<QPushButton *> m_chips;
    QLineEdit *m_search = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_area = nullptr;
    MasonryLayout *m_grid = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
    bool m_gridShown = true;
    std::optional<bool> m_toggleShowsGrid;  // what the toggle's icon is drawn for
    struct Card {
        QPointer<QWidget> widget;
        QString signature;
        QList<RestrotableDatum> records;  // the card's tables as it shows them
        int estimate = 0;                 // its height in the grid's estimate, for those
    };
    QHash<QString, Card> m_cards;
    // Changed cards made and measured while their old ones still show, and the turn that
    // swaps them in.
    QHash<QString, Card> m_fresh;
    QTimer *m_swap = nullptr;
    bool m_swapping = false;
    int m_built = 0;
};

// The restaurant's main screen: the floor, the running orders and order taking, switched
// by the mini tabs; on wide windows order taking opens beside the floor as the order pane.
class RestroTable final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestroTable)
public:
    explicit RestroTable(std::optional<int> initialIndex = std::nullopt, QWidget *parent = nullptr);

    RestroTableState &state() const { return *m_state; }
    FloorView *floorView() const { return m_floor; }
    QStackedWidget *views() const { return m_views; }
    QWidget *spinner() const { return m_spinner; }
    QList<QPushButton *> tabs() const { return m_tabButtons; }
    RunningView *runningView() const { return m_running; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rebuildTabs();

    RestroTableState *m_state = nullptr;
    QWidget *m_tabRow = nullptr;
    QHBoxLayout *m_tabLayout = nullptr;
    QList<QPushButton *> m_tabButtons;
    bool m_tabsNarrow = false;
    QStackedWidget *m_views = nullptr;
    QWidget *m_spinner = nullptr;
    FloorView *m_floor = nullptr;
    RunningView *m_running = nullptr;
    TakeOrderView *m_order = nullptr;
    QPointer<TakeOrderView> m_pane;
    std::optional<qint64> m_seenBusinessId;
    bool m_rebuildQueued = false;
};
