#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "core/async/Completion.h"

// The routes a notification names: pages pushed full-window on the root navigator.
class MyRouter final {
public:
    // "running_order", "kitchen_order", "settings" and "page" open a page; every other
    // name opens nothing. done runs at once, or for "settings" and "page" once their
    // page is closed.
    static void navigate(const QString &name, Completion<> done = {});

    // Lends the routes to the notification handling.
    static void install();
};

// The page of the route "page": the name and " is Open", centred.
class NodataPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NodataPage)
public:
    explicit NodataPage(const QString &name, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
