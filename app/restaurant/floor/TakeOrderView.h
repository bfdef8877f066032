#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class MasonryLayout;
class RestroTableState;

// Order taking for the selected guest: the header, the guest switch, the food-category
// chips, the menu search, the menu as a list or a masonry grid of cards, the order status,
// the count and total, and the send and bill actions. It holds nothing of its own: every
// refresh() reads the screen state again.
class TakeOrderView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TakeOrderView)
public:
    explicit TakeOrderView(RestroTableState &state, QWidget *parent = nullptr);

    void refresh();
    int gridColumns() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool narrow() const;
    void rebuildGuests();
    void rebuildChips();
    void rebuildMenu();
    QString menuSignature() const;
    void rebuildBottom();

    RestroTableState &m_state;
    QPushButton *m_empty = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_header = nullptr;
    QPushButton *m_switchTable = nullptr;
    QWidget *m_guests = nullptr;
    QHBoxLayout *m_guestRow = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_toggle = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_menu;
    MasonryLayout *m_grid = nullptr;
    QWidget *m_bottom = nullptr;
    QVBoxLayout *m_bottomLayout = nullptr;
    bool m_menuAsked = false;
    QString m_menuSignature;
};
