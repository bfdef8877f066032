#pragma once

#include <QMap>
#include <QTime>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class QPushButton;

// The wizard's opening-hours page: the working days and each day's start and end time.
class BusinessContactDetails final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessContactDetails)
public:
    struct Hours {
        std::optional<QTime> start;
        std::optional<QTime> end;
    };

    explicit BusinessContactDetails(QWidget *parent = nullptr);

    static QString formatTime(const std::optional<QTime> &time);
    static const QStringList &dayNames();

    bool isDayOn(const QString &day) const { return m_days.value(day, false); }
    const QMap<QString, Hours> &hours() const { return m_hours; }

    void _toggleDay(const QString &day);
    // Opens the time picker for one slot of the day; a cancelled pick changes nothing.
    void _selectTime(QWidget *context, const QString &day, bool isStart);

private:
    void rebuildHours();

    QMap<QString, bool> m_days;
    QMap<QString, Hours> m_hours;
    QMap<QString, QPushButton *> m_chips;
    QWidget *m_hoursBox = nullptr;
    QVBoxLayout *m_hoursLayout = nullptr;
};
