#pragma once

#include <QSizeF>
#include <QtGlobal>

class QPainter;

// Paints the brand mark at one point t (0 to 1) of its loop: six shapes pop or draw
// in one after the other, the complete mark holds, then fades out over the last 14 %.
class LogoPainter final {
public:
    explicit LogoPainter(qreal t) : m_t(t) {}

    qreal value() const { return m_t; }
    // Fits the 300 by 302 design box into size, centred.
    void paint(QPainter *painter, const QSizeF &size) const;
    bool shouldRepaint(const LogoPainter &old) const { return old.m_t != m_t; }

    // Opacity of the whole mark at t.
    static qreal fadeAt(qreal t);

private:
    qreal m_t;
};
