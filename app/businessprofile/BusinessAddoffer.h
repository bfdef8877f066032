#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QWidget>

#include <optional>

class HeadingTextFormField;
class OrvDropdownBase;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The add-offer form: title, description, discount type and discount, start and end day
// and time, and a banner. The offer is stored nowhere yet, so "Add offer" does nothing.
class BusinessAddoffer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessAddoffer)
public:
    static const QStringList &discountTypes();
    static QDate lastPickableDay() { return {2030, 1, 1}; }

    explicit BusinessAddoffer(QWidget *parent = nullptr);

    static QString _formatDate(const std::optional<QDate> &date);
    static QString _formatTime(const std::optional<QTime> &time);

    void pickStartDate();
    void pickEndDate();
    void pickStartTime();
    void pickEndTime();
    void pickBannerImage();
    // Takes the file as the banner when it is within the size limit; else says why.
    void takeBanner(const QString &path);
    void clearBanner();

    const std::optional<QDate> &startDate() const { return m_startDate; }
    const std::optional<QDate> &endDate() const { return m_endDate; }
    const std::optional<QTime> &startTime() const { return m_startTime; }
    const std::optional<QTime> &endTime() const { return m_endTime; }
    const QString &banner() const { return m_banner; }
    QString discountType() const;

private:
    void pickTime(bool start);
    void refresh();
    void rebuildBanner();

    OrvDropdownBase *m_type = nullptr;
    QString m_discountType;
    QLabel *m_discountHeading = nullptr;
    HeadingTextFormField *m_discount = nullptr;
    QPushButton *m_startDateBox = nullptr;
    QPushButton *m_startTimeBox = nullptr;
    QPushButton *m_endDateBox = nullptr;
    QPushButton *m_endTimeBox = nullptr;
    QVBoxLayout *m_bannerBox = nullptr;

    std::optional<QDate> m_startDate;
    std::optional<QDate> m_endDate;
    std::optional<QTime> m_startTime;
    std::optional<QTime> m_endTime;
    QString m_banner;
};
