#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "core/async/Completion.h"
#include "restaurant/rules/KitchenLanes.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class MasonryLayout;
class PlainGround;

// The kitchen's screen: every open guest bill of the business as cards by lane and ticket,
// a list on narrow windows and a grid of up to eight columns on wide ones, filtered by the
// lane chips; a card's button moves its lines on to the next kitchen status. Cards are
// kept by lane key and rebuilt only when what they show has changed.
class KitchenDisplayScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KitchenDisplayScreen)
public:
    explicit KitchenDisplayScreen(QWidget *parent = nullptr);
    ~KitchenDisplayScreen() override;

    const QString &filter() const { return m_filter; }
    bool hasLoaded() const { return m_hasLoaded; }
    bool isDisposed() const { return m_isDisposed; }
    const QSet<QString> &updatingLanes() const { return m_updatingLanes; }
    // The cards of the current filter, in the order shown.
    const QList<restro::KitchenOrderGroup> &groups() const { return m_groups; }
    QWidget *spinner() const { return m_spinner; }
    QWidget *cardFor(const QString &laneKey) const { return m_cards.value(laneKey).widget; }
    int cardsBuilt() const { return m_built; }

    QString _businessId() const;
    int _columnCount() const;
    void _load(Completion<> done = {});
    // One change per lane at a time; the lane is free again however the change ended.
    void _advanceLane(const restro::KitchenOrderGroup &group, const QString &laneKey,
                      Completion<> done = {});
    void setFilter(const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void queueRebuild();
    void rebuild();
    void styleChips();
    QPushButton *_buildFilterChip(const QString &label, const QString &key,
                                  const QString &statusColor);
    QWidget *_buildOrderCard(const restro::KitchenOrderGroup &group, bool compact);

    QString m_filter = QStringLiteral("active");
    bool m_hasLoaded = false;
    bool m_isDisposed = false;
    QSet<QString> m_updatingLanes;
    QList<restro::KitchenOrderGroup> m_groups;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_content = nullptr;
    QList<QPushButton *> m_chips;
    QHBoxLayout *m_chipRow = nullptr;
    QScrollArea *m_scroll = nullptr;
    PlainGround *m_area = nullptr;
    MasonryLayout *m_grid = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
    int m_shownColumns = 0;
    struct Card {
        QPointer<QWidget> widget;
        QString signature;
    };
    QHash<QString, Card> m_cards;
    int m_built = 0;
    bool m_rebuildQueued = false;
    // Cards still to be made after a turn's budget ran out, and the turn that makes them.
    bool m_cardsQueued = false;
    bool m_continuingCards = false;
    qsizetype m_cardsChecked = 0;  // the leading groups whose cards are up to date
};
