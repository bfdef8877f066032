#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class Regular;
class QStackedWidget;
class QVBoxLayout;
class SwipeToConfirm;
class DeviceRow;
class SelectAllBox;
struct LinkedDeviceDatum;

// The devices signed in to the account: tick several and swipe the bottom button to sign
// them out together, swipe one row to sign it out alone, tap one to edit its rights, scan
// a desktop's QR code to link it. The list and the filter live in the home provider.
class LinkedDevices final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkedDevices)
public:
    enum class Content { loading, list, empty };

    static QString pageName() { return QStringLiteral("Linkeddevice"); }
    // Pushes the screen on the panel stack.
    static void open();

    explicit LinkedDevices(QWidget *parent = nullptr);
    ~LinkedDevices() override;

    Content content() const;
    bool selectionMode() const { return m_selectionMode; }
    QList<DeviceRow *> rows() const { return m_rows; }
    // 0 none, 1 some, 2 all ticked.
    int masterState() const;
    QWidget *masterBox() const;
    SwipeToConfirm *bottomButton() const { return m_bottom; }
    QWidget *filterButton() const { return m_filter; }
    QWidget *scanButton() const { return m_scan; }

    // What a scanned text does: a device link goes to the server, a contact card to
    // the contacts, anything else nothing.
    void handleScanned(const QString &text);
    void scanQR();
    void openFilter();
    // The pull-down on the list: the whole list again.
    void refresh();

    // The row's gestures.
    void rowTapped(int row);
    void rowLongPressed();
    void rowTicked(int row, bool ticked);
    void masterTapped();
    void rowSwiped(int row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    bool m_selectionMode = false;
    bool m_opening = true;
    QStackedWidget *m_pages;
    QWidget *m_listBox;
    QVBoxLayout *m_list;
    Regular *m_hint;
    SelectAllBox *m_master;
    SwipeToConfirm *m_bottom;
    QWidget *m_filter = nullptr;
    QWidget *m_scan = nullptr;
    QList<DeviceRow *> m_rows;
};

// One device of the list; gestures go back to the screen.
class DeviceRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceRow)
public:
    DeviceRow(LinkedDevices *screen, int row, const LinkedDeviceDatum &device, bool selectionMode,
              QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString lastActive() const { return m_lastActive; }
    QWidget *tickBox() const { return m_tick; }
    // How far the content is swiped towards the leading edge (0 at rest).
    int swipeOffset() const { return m_offset; }
    // Back to rest, once the sign-out sheet has closed.
    void springBack();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void place();

    QPointer<LinkedDevices> m_screen;
    int m_row;
    QString m_title;
    QString m_lastActive;
    QWidget *m_content;
    QWidget *m_tick = nullptr;
    int m_offset = 0;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_pulling = false;
    bool m_longPressed = false;
    class QTimer *m_longPress;
};
