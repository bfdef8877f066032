/*
 * Describes a wizard page as a map or as text, checking the weak screen pointer before asking for
 * its class name.
 */
#include "BusinessPages.h"

QVariantMap BusinessPages::toMap() const {
    return {{QStringLiteral("pageName"), pageName},
            {QStringLiteral("page"), QVariant::fromValue(page.data())}};
}

QString BusinessPages::toString() const {
    const QString screen =
        page ? QString::fromLatin1(page->metaObject()->className()) : QStringLiteral("null");
    return QStringLiteral("BusinessPages(pageName: ") + pageName + QStringLiteral(", page: ") +
           screen + QLatin1Char(')');
}
