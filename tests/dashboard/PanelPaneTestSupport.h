#pragma once

#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/container/ProviderContainer.h"
#include "ui/PanelNavigationProvider.h"

namespace dashboardtest {

// The detail pane as the shell draws it: the top page of the panel stack, alone.
inline void showTopPanelPage(QWidget *pane) {
    const std::optional<PanelPage> top = appContainer().read(panelNavProvider)->current();
    for (QWidget *child : pane->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!top || child != top->screen) {
            child->hide();
        }
    }
    if (top && top->screen) {
        if (top->screen->parentWidget() != pane) {
            top->screen->setParent(pane);
            pane->layout()->addWidget(top->screen);
        }
        top->screen->show();
    }
}

// The top panel page's screen as a Screen, or null.
template <class Screen>
Screen *topPanelScreen() {
    const std::optional<PanelPage> top = appContainer().read(panelNavProvider)->current();
    return top ? qobject_cast<Screen *>(top->screen.data()) : nullptr;
}

}  // namespace dashboardtest
