#pragma once

#include <QHash>
#include <QWidget>

#include <functional>

class AddBusinesProvider;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The serial number entry page: one line per serial row of the business state. mode 2
// words it for IMEI/serial numbers, any other mode for batch numbers. Leaving it by the
// back button drops blank lines and refuses while a number is given twice, so the save
// never sends an empty or repeated number.
class AddserialNO final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddserialNO)

public:
    explicit AddserialNO(int mode, QWidget *parent = nullptr);

    // The code scanner "Scan to Add" opens: it calls back once with the code, "" when
    // cancelled. Filled by the scanner's owner; without one the page says so.
    using Scanner = std::function<void(QWidget *context, std::function<void(QString)> done)>;
    static Scanner &scanner();

    QString title() const;
    QString emptyTitle() const;
    void _addManually();
    void _scanToAdd();
    bool _validateAll();
    void _onAdd();
    // The back button's rule: blank lines go; true when the page may close.
    bool leaveByBack();

private:
    AddBusinesProvider *state() const;
    void rebuild();
    void refreshFooter();
    void close(bool checked);

    int m_mode;
    QString m_shape;
    QHash<QString, QLabel *> m_errors;  // by row key
    QStackedWidget *m_body = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_add = nullptr;
    bool m_leaving = false;
};
