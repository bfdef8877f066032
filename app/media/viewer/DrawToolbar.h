#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class PaletteStrip;

// The bottom bar while drawing: the three stroke widths, each a ring around a dot of the
// pen's colour, over the palette.
class DrawToolbar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawToolbar)
public:
    DrawToolbar(int widthPosition, QColor color, std::function<void(int)> chooseWidth,
                std::function<void(QColor)> chooseColor, QWidget *parent = nullptr);

    PaletteStrip *palette() const { return m_palette; }
    QWidget *widthButton(int position) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaletteStrip *m_palette;
};
