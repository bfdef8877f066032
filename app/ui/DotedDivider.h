#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "ui/DashedLineHorizontalPainter.h"

class QPainter;
class QRect;

// The line area of the dotted divider: as wide as it is given, 1.5 high.
class DashedLine final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashedLine)
public:
    explicit DashedLine(const QString &color, QWidget *parent = nullptr);

    void setColor(const QString &color);
    QString color() const { return m_painter.color(); }
    static constexpr qreal kLineHeight = 1.5;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DashedLineHorizontalPainter m_painter;
};

// A dashed rule across the window, inset `leftPadding` (70 when absent) on the left
// and `right` (0 when absent) on the right, in `color` or the palette's divider grey.
QWidget *dotedDivider(QWidget *context, const QString &color = {},
                      std::optional<qreal> leftPadding = std::nullopt,
                      std::optional<qreal> right = std::nullopt);

// The same divider painted at the top of a row of a list that paints its rows (no widget
// per divider): inset `leftPadding` on the left and `right` on the right of `row`.
void paintDotedDivider(QPainter &painter, const QRect &row, const QString &color = {},
                       qreal leftPadding = 70, qreal right = 0);
