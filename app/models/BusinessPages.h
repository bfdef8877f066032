#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

// One page of the business set-up wizard: its title and the screen shown for it. Built in
// code, never read from a reply. The screen is held weakly: the wizard that made it owns it.
struct BusinessPages {
    QString pageName;
    QPointer<QObject> page;

    // {pageName: the title, page: the screen}
    QVariantMap toMap() const;
    QVariantMap toJson() const { return toMap(); }
    // "BusinessPages(pageName: <title>, page: <screen class>)"; "null" once the screen is gone.
    QString toString() const;
};
