#pragma once

#include <QWidget>

class PanelNavigationProvider;
class QStackedLayout;
class QWidget;

// A small home shell for the tests: the master pane (the root screen or the module
// page, with the top companion above it) and the detail pane (the panel stack, only
// the top page shown). Below 450 pixels the top page fills the window.
class DemoShell final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoShell)
public:
    static constexpr int defaultMasterWidth = 360;

    DemoShell(PanelNavigationProvider *panel, QWidget *root, QWidget *parent = nullptr);

    QWidget *masterPane() const { return m_master; }
    QWidget *detailPane() const { return m_detail; }
    int rebuilds() const { return m_rebuilds; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    PanelNavigationProvider *m_panel;
    QWidget *m_root;
    QWidget *m_master;
    QWidget *m_detail;
    QStackedLayout *m_masterStack;
    QStackedLayout *m_detailStack;
    int m_rebuilds = 0;
};
