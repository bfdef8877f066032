#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "components/BoxShape.h"

class TextElement;

// The optional settings of a MyButton.
struct MyButtonParams {
    std::function<void()> onclick{};
    qreal height = 50;
    std::optional<qreal> width{};  // else as wide as the parent allows
    qreal borderRadius = 10;
    std::optional<BoxBorder> border{};
    QString bordercolor{};  // of the default 1-wide border; the fill colour when empty
    qreal opacity = 1;      // replaces the fill colour's alpha
    qreal textsize = 16;
    int fontWeight = 500;
    QWidget *icon = nullptr;  // taken over by the button
    bool isiconfirst = false;
    Qt::Alignment mainAxisAlignment = Qt::AlignHCenter;
};

// The filled button of forms, sheets and dialogs.
class MyButton final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyButton)
public:
    using Params = MyButtonParams;

    MyButton(const QString &color, const QString &text, const QString &textcolor,
             Params params = {}, QWidget *parent = nullptr);

    QColor fillColor() const { return m_fill; }
    BoxBorder border() const { return m_border; }
    TextElement *label() const { return m_label; }
    // The label colour of a button without an icon: the given one in the light palette;
    // in the dark palette white, unless the fill is light enough that white would not
    // read on it, where the dark palette's contrasting black is taken.
    static QColor labelColor(const QColor &fill, const QString &textcolor);

    // For a fill the theme gives (the accent): fill, its default border and the label's
    // ink are taken from color now and on every theme change.
    void followFill(std::function<QString()> color);
    // The common case: the theme's accent.
    MyButton *followAccent();

    // Room for the whole label and an inset on each side; a layout that shares a row by
    // stretch cannot squeeze the text below that.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setFill(const QString &color);

    Params m_params;
    QString m_textcolor;
    QColor m_fill;
    BoxBorder m_border;
    TextElement *m_label = nullptr;
    bool m_pressed = false;
};
