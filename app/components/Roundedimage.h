#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "components/BoxShape.h"

// The optional settings of a Roundedimage.
struct RoundedimageParams {
    std::optional<BoxBorder> border{};
    qreal padding = 0;
    QString backgroundColor{};  // "#FFFFFF" when empty, always opaque
    // Builds the component shown on failure, as a child of the picture.
    std::function<QWidget *(QWidget *parent)> errorWidget{};
    std::function<void()> onTap{};  // without one the picture does not react
};

// A round picture: an asset, or a web address loaded through the shared picture cache
// (blank while it loads). When the picture cannot be had it shows the error component,
// or else a grey box with the fallback picture.
class Roundedimage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Roundedimage)
public:
    enum class State { Loading, Loaded, Failed };

    using Params = RoundedimageParams;

    Roundedimage(qreal size, const QString &image, bool isAsset, Params params = {},
                 QWidget *parent = nullptr);

    State state() const { return m_state; }
    QWidget *errorComponent() const { return m_error; }

Q_SIGNALS:
    void stateChanged(Roundedimage::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setImage(const QImage &image);
    void fail();
    QRectF pictureRect() const;

    qreal m_size;
    Params m_params;
    QColor m_background;
    State m_state = State::Loading;
    QImage m_image;
    QPixmap m_scaled;  // m_image cropped to cover the picture area, at the screen's scale
    QImage m_fallback;
    QPointer<QWidget> m_error;
    bool m_pressed = false;
};
