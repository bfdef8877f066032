#pragma once

#include <QObject>
#include <QString>

#include "core/container/ProviderContainer.h"

// What the business profile pages share: the first contact person's name, which outlives
// the contact page.
class BusinessProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessProvider)
public:
    BusinessProvider() = default;

    const QString &firstContactName() const { return m_firstContactName; }
    void setFirstContactName(const QString &name) {
        if (name != m_firstContactName) {
            m_firstContactName = name;
            Q_EMIT changed();
        }
    }

Q_SIGNALS:
    void changed();

private:
    QString m_firstContactName;
};

inline const Provider<BusinessProvider> businessProvider{"businessProvider"};
