#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QSizeF>
#include <QString>

class QPainter;

// Paints a horizontal dashed line along the middle of an area: dashes 5 long, one
// every 8, as thick as the area is high, with round caps.
class DashedLineHorizontalPainter {
public:
    explicit DashedLineHorizontalPainter(QString color);

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const DashedLineHorizontalPainter &old) const;

    QString color() const { return m_color; }
    static QList<QLineF> dashes(const QSizeF &size);

    static constexpr qreal kDash = 5;
    static constexpr qreal kStep = 8;

private:
    QString m_color;
};
