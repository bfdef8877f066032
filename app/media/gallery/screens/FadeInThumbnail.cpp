/*
 * Decodes a cover's bytes and paints the picture over a placeholder with a rising opacity.
 * Decoding and fade run independently: a picture that arrives after the fade has ended appears at
 * full strength at once.
 */
#include "media/gallery/screens/FadeInThumbnail.h"

#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include "components/MaterialIcon.h"
#include "media/gallery/screens/GalleryThumb.h"
#include "media/gallery/screens/ThumbDecoder.h"

FadeInThumbnail::FadeInThumbnail(const QByteArray &bytes, QWidget *parent)
    : QWidget(parent),
      m_fade(new QVariantAnimation(this)),
      m_mark(new MaterialIcon(QStringLiteral("image"), 16, Qt::white, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(300);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
    ThumbDecoder::decode(bytes, Completion<QImage>(this, [this](const QImage &image) {
                             m_image = image;
                             update();
                         }));
}

void FadeInThumbnail::showEvent(QShowEvent *) {
    // Showing the widget again after a hide must not replay the fade.
    if (!m_started) {
        m_started = true;
        // With m_fade as context the delayed start is dropped if the widget dies within the 50 ms.
        QTimer::singleShot(50, m_fade, [fade = m_fade] { fade->start(); });
    }
}

void FadeInThumbnail::resizeEvent(QResizeEvent *) {
    m_mark->move(width() - 22, height() - 22);
}

void FadeInThumbnail::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The placeholder is filled before the opacity is set, so it stays solid while the picture
    // fades in.
    p.fillRect(rect(), GalleryThumb::placeholder());
    p.setOpacity(m_opacity);
    paintCropped(p, rect(), m_image);
}
