#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// What AppRoutes hands the selection page: the items already turned into texts, and
// the choice reported back by index.
struct DropdownRequest {
    QStringList labels;
    QStringList subtitles;  // empty without a subtitle builder
    int selectedIndex = -1;
    QString title;
    QString searchHint = QStringLiteral("Search...");
    bool flag = true;
    QStringList tabItems;
    std::function<void(int index)> onSelected;
};
