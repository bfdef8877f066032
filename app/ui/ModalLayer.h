#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "ui/ModalOptions.h"

class NavRoute;

// The widget of a modal route: fills its navigator, paints the barrier (and the
// blurred backdrop when asked), places the content, and turns barrier taps, Escape
// and drags into back requests on its route.
class ModalLayer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModalLayer)
public:
    ModalLayer(const ModalOptions &options, QWidget *parent);

    void setRoute(NavRoute *route) { m_route = route; }
    void setContent(QWidget *content);
    QWidget *content() const { return m_content.data(); }
    const ModalOptions &options() const { return m_options; }

    // Where the content goes for the current size (drag offset not included).
    QRect contentRect() const;
    // What lies behind, painted under the barrier; already blurred.
    void setBackdrop(const QImage &image);
    bool hasBackdrop() const { return !m_backdrop.isNull(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeContent();
    void backRequest();

    ModalOptions m_options;
    QPointer<NavRoute> m_route;
    QPointer<QWidget> m_content;
    QImage m_backdrop;
    bool m_dragging = false;
    qreal m_dragStartY = 0;
    int m_dragOffset = 0;
    qreal m_lastY = 0;
    qint64 m_lastMs = 0;
    qreal m_velocity = 0;  // px/s, downwards positive
    QElapsedTimer m_clock;
};
