#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// The optional settings of an ElevetedButtonGradient.
struct ElevetedButtonGradientParams {
    QString color{};  // else white in the dark palette, the primary colour in the light one
    int fontWeight = 500;
    std::function<void()> onclick{};  // a tap without one does nothing
};

// The full-width 48-high button of the sign-in screen, filled with one flat colour.
class ElevetedButtonGradient final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElevetedButtonGradient)
public:
    using Params = ElevetedButtonGradientParams;

    ElevetedButtonGradient(const QString &text, const QColor &textcolor, Params params = {},
                           QWidget *parent = nullptr);

    QColor fillColor() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Params m_params;
    QColor m_fill;
    bool m_pressed = false;
};
