#pragma once

#include <QImage>
#include <QWidget>

class QVariantAnimation;

// An album cover: the picture cropped to fill with a small picture mark, fading in over
// 300 ms from 50 ms after it is first shown.
class FadeInThumbnail final : public QWidget {
    Q_OBJECT
public:
    explicit FadeInThumbnail(const QByteArray &bytes, QWidget *parent = nullptr);

    bool hasPicture() const { return !m_image.isNull(); }
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    qreal m_opacity = 0;
    bool m_started = false;
    QVariantAnimation *m_fade;
    QWidget *m_mark;
};
