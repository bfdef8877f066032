#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// One Material icon glyph, centred in a square of its size.
class MaterialIcon final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaterialIcon)
public:
    MaterialIcon(const QString &name, qreal size, const QColor &color, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // For a glyph whose colour comes from the theme (the accent, the dark flag).
    void followThemeColor(std::function<QColor()> color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_size;
    QColor m_color;
};
