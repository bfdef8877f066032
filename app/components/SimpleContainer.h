#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

#include "components/BoxShape.h"

// The optional settings of a SimpleContainer.
struct SimpleContainerOptions {
    std::optional<BoxBorder> border{};
    std::optional<CornerRadii> borderRadius{};  // replaces `radius` on all corners
    qreal opacity = 1;
};

// A plain filled box of a fixed size holding one child inside its padding. The fill
// opacity replaces the fill colour's own alpha; the border stays as given.
class SimpleContainer : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimpleContainer)
public:
    using Options = SimpleContainerOptions;

    SimpleContainer(QWidget *child, const QString &color, std::function<void()> onTap,
                    QMargins padding, qreal height, qreal radius, qreal width, Options options = {},
                    QWidget *parent = nullptr);

    QColor fillColor() const { return m_fill; }
    std::optional<BoxBorder> border() const { return m_border; }
    CornerRadii radii() const { return m_radii; }
    QWidget *child() const { return m_child; }
    // New colours (a theme change); the fill keeps the box's opacity.
    void setColours(const QString &color, std::optional<BoxBorder> border);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_child;
    QColor m_fill;
    std::optional<BoxBorder> m_border;
    CornerRadii m_radii;
    qreal m_opacity;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};
