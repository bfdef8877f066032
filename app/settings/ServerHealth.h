#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "settings/ServerHealthBlocks.h"

class QLabel;
class QStackedLayout;
class Shimmer;

// The administrators' view of the server host's health, on eight tabbed pages, refreshed
// every 60 seconds with a countdown in the header, on F5 and on a pull at the top of a page.
class ServerHealth final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerHealth)

public:
    explicit ServerHealth(QWidget *parent = nullptr);
    ~ServerHealth() override;

    // The countdown's period; tests set a long one and tick by hand.
    static int tickMs;

    int selectedTab() const { return m_selectedTab; }
    int secondsLeft() const { return m_secondsLeft; }
    bool counting() const { return m_timer.isActive(); }
    void selectTab(int index);
    void tick();
    void refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void startCountdown();
    QWidget *buildPage(int index, const rules::Json &data);

    int m_selectedTab = 0;
    int m_secondsLeft = 60;
    QTimer m_timer;
    HealthPalette m_palette;
    QLabel *m_seconds = nullptr;
    QWidget *m_pagesHost = nullptr;
    QStackedLayout *m_pages = nullptr;
    Shimmer *m_shimmer = nullptr;
    QWidget *m_tabs = nullptr;
    std::vector<QWidget *> m_tabItems;
};
