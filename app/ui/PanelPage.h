#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/async/PendingResult.h"

// One page of the panel stack, or the module page of the master pane.
struct PanelPage {
    // Given by the caller ("ledger", "RestroTakeOrder", ...): the debounce key, the
    // special actions on pop and lookups by name use it.
    QString name;
    QPointer<QWidget> screen;
    // Fresh for every page, so a shell can keep the page's widgets apart from the
    // pages covering it.
    quint64 key = 0;
    std::optional<int> module;
    // Shown in the master pane while its owner is on the stack.
    std::shared_ptr<PanelPage> companion;
    // Fixed width of the detail pane while this page is on top; none: the default.
    std::optional<qreal> detailWidth;
    // Master pane width the user chose with the resize handle while this page is on top.
    std::optional<qreal> masterWidth;
    // Pages made by push carry one; module and companion pages do not.
    std::shared_ptr<PendingResult> result;
};
