#pragma once

#include <QWidget>

#include <optional>

// The optional settings of a Roundedsvgimg.
struct RoundedsvgimgParams {
    std::optional<qreal> iconSize{};  // the picture's own size when absent
    QString backgroundColor{};        // "#EAEAFF" when empty
    QString iconColor{};              // the primary colour when empty
};

// A round tile holding a vector icon tinted in one colour. It takes no taps itself.
class Roundedsvgimg final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Roundedsvgimg)
public:
    using Params = RoundedsvgimgParams;

    Roundedsvgimg(qreal size, const QString &icon, Params params = {}, QWidget *parent = nullptr);

    QColor iconColor() const;
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    QString m_path;
    std::optional<qreal> m_iconSize;
    QColor m_background;
    std::optional<QColor> m_givenIconColor;
};
