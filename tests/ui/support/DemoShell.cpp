/*
 * Keeps two side-by-side panes in step with the panel provider. Construction, the provider's
 * changed signal and each resize of the shell all end in rebuild(), which works out the visible
 * screens and the pane widths afresh from the provider's current state. Screens join a pane's
 * stacked layout the first time they are needed, and later passes only switch between them.
 */
#include "DemoShell.h"

#include <QHBoxLayout>
#include <QStackedLayout>

#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"

// The stacked layouts are created on m_master and m_detail, so the header must keep those two
// members declared before the layouts.
DemoShell::DemoShell(PanelNavigationProvider *panel, QWidget *root, QWidget *parent)
    : QWidget(parent),
      m_panel(panel),
      m_root(root),
      m_master(new QWidget(this)),
      m_detail(new QWidget(this)),
      m_masterStack(new QStackedLayout(m_master)),
      m_detailStack(new QStackedLayout(m_detail)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_master);
    layout->addWidget(m_detail, 1);
    m_master->setObjectName("masterPane");
    m_detail->setObjectName("detailPane");
    m_masterStack->addWidget(root);
    connect(panel, &PanelNavigationProvider::changed, this, &DemoShell::rebuild);
    rebuild();
}

void DemoShell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    rebuild();
}

void DemoShell::rebuild() {
    ++m_rebuilds;
    QWidget *masterScreen = m_panel->modulePage() ? m_panel->modulePage()->screen.data() : m_root;
    const QList<PanelPage> stack = m_panel->stack();
    // Searched from the top of the stack down, so the uppermost companion with a screen wins;
    // without one, the module page or the root stays.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->companion && it->companion->screen) {
            masterScreen = it->companion->screen;
            break;
        }
    }
    if (masterScreen != nullptr && m_masterStack->indexOf(masterScreen) < 0) {
        m_masterStack->addWidget(masterScreen);
    }
    m_masterStack->setCurrentWidget(masterScreen);
    // Pages below the top one stay in the pane, hidden.
    for (const PanelPage &page : stack) {
        if (page.screen && m_detailStack->indexOf(page.screen) < 0) {
            m_detailStack->addWidget(page.screen);
        }
    }
    if (!stack.isEmpty() && stack.last().screen) {
        m_detailStack->setCurrentWidget(stack.last().screen);
    }

    const bool narrow = Responsive::isMobile(this);
    m_detail->setVisible(!stack.isEmpty());
    m_master->setVisible(!narrow || stack.isEmpty());
    // A fixed width from an earlier wide pass sets both minimum and maximum, so both have to be
    // released here or the pane could not fill the window.
    if (narrow) {
        m_master->setMinimumWidth(0);
        m_master->setMaximumWidth(QWIDGETSIZE_MAX);
        m_detail->setMinimumWidth(0);
        m_detail->setMaximumWidth(QWIDGETSIZE_MAX);
        return;
    }
    const int masterWidth = int(m_panel->masterPaneWidth().value_or(defaultMasterWidth));
    m_master->setFixedWidth(stack.isEmpty() ? width() : masterWidth);
    if (const auto detail = m_panel->detailPaneFixedWidth()) {
        m_detail->setFixedWidth(int(*detail));
    } else {
        m_detail->setMinimumWidth(0);
        m_detail->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}
