#pragma once

#include <QWidget>

class CustomAppBar;
class CustomTabBar;
class MediaPager;
class QVBoxLayout;

// The signed-in user's own profile: the editor and the QR card side by side, swipeable,
// under a two-tab bar. The title follows the tab once a change has settled; the share
// icon shows on the QR tab only and shares the card as a picture.
class ProfileTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileTab)
public:
    explicit ProfileTab(QWidget *parent = nullptr);

    int currentTab() const { return m_tab; }
    CustomTabBar *tabBar() const { return m_tabBar; }
    MediaPager *pages() const { return m_pages; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildHeader();
    void settle(int index);
    void back();

    QVBoxLayout *m_column;
    CustomAppBar *m_header = nullptr;
    CustomTabBar *m_tabBar;
    MediaPager *m_pages;
    int m_tab = 0;
};
