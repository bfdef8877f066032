#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class PanelPageScope;
class QHBoxLayout;

// The optional settings of a CustomAppBar.
struct CustomAppBarParams {
    QString title{};
    QString title_color{};  // hex; else white in the dark palette, the primary colour otherwise
    std::optional<bool> title_center{};
    QWidget *custom_title = nullptr;  // taken over; replaces the title text
    std::function<void()> onclicktitle{};
    QList<QWidget *> actions{};  // taken over
    bool backbuttonshowintablet = false;
    // What the header's own back button does instead of a step back on the panel stack
    // (a window route closing itself).
    std::function<void()> onBack{};
};

// The header bar of the screens: a leading part, a title and actions in one row. On wide
// windows the leading part shows only when asked for, and screens that are not pushed
// panel pages (the root screen, the module page) get the header's own back button, which
// closes what the panels show or offers to leave the application.
class CustomAppBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomAppBar)
public:
    using Params = CustomAppBarParams;

    explicit CustomAppBar(QWidget *leading = nullptr, Params params = {},
                          QWidget *parent = nullptr);

    // Stepping back would close the onboarding intro of a user without businesses.
    bool introLocked() const;
    // What a tap on the header's back button does.
    void backTapped();

    QWidget *leading() const { return m_leading; }
    QWidget *backButton() const { return m_back; }
    QWidget *titleWidget() const { return m_title; }
    bool showsBackButton() const;
    // On a page pushed on the window navigator: the leading part shows at every width,
    // and the header's own back button, shown without one, closes that page.
    bool inWindowPage() const;
    bool showsLeading() const;

    QSize sizeHint() const override;

    // The stored "type" (a QR-linked device), read by the first header after its first
    // frame and then shared by all of them.
    static std::optional<bool> isLinkedDevice;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void followScope();

    QPointer<QWidget> m_leading;
    QWidget *m_gap = nullptr;      // in place of a missing leading part
    QWidget *m_back = nullptr;     // the wide back button
    QWidget *m_backGap = nullptr;  // 10 wide after the wide leading group
    QWidget *m_title = nullptr;    // text, custom title, or the flexible gap
    bool m_backbuttonshowintablet;
    std::function<void()> m_onBack;
    QPointer<QWidget> m_watchedWindow;
    QPointer<PanelPageScope> m_scope;
};
