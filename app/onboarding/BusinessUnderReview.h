#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "models/MyBusinessModel.h"

class QVariantAnimation;

// The state of one step of the review timeline.
enum class StepStatus { done, active, pending };

// What the point-of-sale screens show in place of their content while the current
// business is not active: where the review stands, or that the business is suspended,
// and the way to write to support. It reads the business it was given and loads nothing.
class BusinessUnderReview final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessUnderReview)
public:
    struct Step {
        QString title;
        QString description;
        StepStatus status;
    };

    explicit BusinessUnderReview(const MybusinessDatum &business, QWidget *parent = nullptr);

    // Status 3; any other status, none included, reads as under review.
    static bool isSuspended(const MybusinessDatum &business);
    QString statusTitle() const;
    QString statusDescription() const;
    QList<Step> steps() const;
    // "dd MMM yyyy" in English month names, whatever the language.
    static QString submittedOn(const QDateTime &at);

    bool suspended() const { return m_suspended; }
    // The badge dot's pulse, 1500 ms, repeating while the page lives.
    QVariantAnimation *pulseAnimation() const { return m_pulse; }
    // The contact button: the support ticket sheet.
    void openSupport();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_buildStatusBadge(QWidget *parent);
    QWidget *_buildIconBox(QWidget *parent);
    QWidget *_buildDetailsCard(QWidget *parent);
    QWidget *_buildDetailRow(const QString &label, const QString &value, QWidget *parent);
    QWidget *_buildStepsTimeline(QWidget *parent);
    QWidget *_buildStepItem(const Step &step, int index, int count, QWidget *parent);

    MybusinessDatum m_business;
    bool m_suspended;
    QVariantAnimation *m_pulse;
};
