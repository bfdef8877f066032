#pragma once

#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/container/ProviderContainer.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"

namespace dashboardtest {

// A shown window whose root page is an empty detail pane, at 1000 x 900.
inline std::unique_ptr<Navigator> paneWindow(QWidget **pane) {
    auto navigator = std::make_unique<Navigator>();
    navigator->setKey(navigatorKey);
    navigator->resize(1000, 900);
    navigator->pushPage(QStringLiteral("/"), [pane](QWidget *parent) {
        *pane = new QWidget(parent);
        new QVBoxLayout(*pane);
        (*pane)->layout()->setContentsMargins(0, 0, 0, 0);
        return *pane;
    });
    navigator->show();
    return navigator;
}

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
