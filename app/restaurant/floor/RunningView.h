#pragma once

#include <QWidget>

#include "restaurant/rules/RunningOrders.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class RestroTableState;

// The running-orders tab: every open guest bill of the kitchen view as a card with its
// lines and total, searched by table, guest or item, each opened for editing.
class RunningView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunningView)
public:
    explicit RunningView(RestroTableState &state, QWidget *parent = nullptr);

    void refresh();
    QList<restro::RunningRef> _kitchenRunningRefs() const;
    QList<restro::RunningRef> _filteredRunningRefs() const;
    // The display name of a sent line: name, variant and unit.
    QString lineName(const KitchenItem &line) const;

private:
    QWidget *_buildKitchenRunningCard(const restro::RunningRef &ref);

    RestroTableState &m_state;
    QLineEdit *m_search = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_area = nullptr;
    QVBoxLayout *m_list = nullptr;
    QString m_shown;  // what the cards were made from
};
