#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class FormTextField;

// The wizard's social media page: links to the business's pages and the payment kinds it
// takes.
class BusinessSocialMedia final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessSocialMedia)
public:
    explicit BusinessSocialMedia(QWidget *parent = nullptr);

    // "cash" and "upi", in the order they were ticked.
    const QStringList &paymentKinds() const { return m_paymentKinds; }
    const QList<FormTextField *> &linkFields() const { return m_fields; }

private:
    QStringList m_paymentKinds;
    QList<FormTextField *> m_fields;
};
