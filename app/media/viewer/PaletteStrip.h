#pragma once

#include <QColor>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

// The editor's 10 colours in a row: circles of 28 with a white ring, the chosen one 34
// with a teal ring. A click chooses a colour.
class PaletteStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaletteStrip)
public:
    // margin: around each swatch, horizontally and vertically.
    PaletteStrip(QColor chosen, QSize margin, std::function<void(QColor)> choose,
                 QWidget *parent = nullptr);

    void setChosen(const QColor &color);
    QColor chosen() const { return m_chosen; }
    // The centre of swatch i, in this widget's coordinates.
    QPoint swatchCentre(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_chosen;
    QSize m_margin;
    std::function<void(QColor)> m_choose;
};
