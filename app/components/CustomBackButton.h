#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// The optional settings of a CustomBackButton.
struct CustomBackButtonParams {
    // narrow layouts and window pages; else a step back on the panel stack (a window page
    // closes itself)
    std::function<void()> onTap{};
    QString color{};  // arrow colour on narrow layouts
    bool showOnWide = false;
};

// The back control of screen headers: a plain arrow on narrow windows, a small square
// button on wider ones that steps back on the panel stack or asks whether to exit. On a
// page pushed on the window navigator it shows at every width and leaves that page.
class CustomBackButton final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomBackButton)
public:
    using Params = CustomBackButtonParams;

    explicit CustomBackButton(Params params = {}, QWidget *parent = nullptr);

    // Whether stepping back is forbidden: the intro screen of a user without businesses.
    bool introLocked() const;
    // Runs what a tap runs at the current width.
    void tap();
    bool isWideLayout() const;
    bool inWindowPage() const;
    // Whether the square button shows on wide layouts.
    bool showsOnWide() const;

    // Read from the stored "type" after the first button's first frame.
    static std::optional<bool> isLinkedDevice;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void guardedBack();
    void relayout();

    Params m_params;
    QWidget *m_wide = nullptr;  // the square button
    bool m_pressed = false;
    bool m_lastWide = false;
    QPointer<QWidget> m_watchedWindow;
};
