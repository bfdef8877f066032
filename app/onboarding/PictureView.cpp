/*
 * Shows one picture on a dark page under an app bar: the constructor fills m_image from a file at
 * once or from an address later, and paintEvent draws it once it is there.
 */
#include "onboarding/PictureView.h"

#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "core/gateway/NetworkImageCache.h"

PictureView::PictureView(bool isViewOnly, const QStringList &imageFiles,
                         const QStringList &imageUrls, QWidget *parent)
    : QWidget(parent), m_isViewOnly(isViewOnly) {
    setObjectName(QStringLiteral("PictureView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new CustomAppBar(new CustomBackButton({.color = QStringLiteral("#FFFFFF")}),
                                       {.title_color = QStringLiteral("#FFFFFF")}, this));
    // An empty spacer whose geometry tells paintEvent where the picture goes; the page itself does
    // the painting.
    m_area = new QWidget(this);
    m_area->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_area, 1);

    if (!imageFiles.isEmpty()) {
        m_source = imageFiles.first();
        m_image = QImage(m_source);
    } else if (!imageUrls.isEmpty()) {
        m_source = imageUrls.first();
        NetworkImageCache::instance().load(QUrl(m_source), this, [this](const QImage &image) {
            m_image = image;
            update();
        });
    }
}

void PictureView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x11, 0x11, 0x11));
    if (m_image.isNull()) {
        return;
    }
    const QRect area = m_area->geometry().adjusted(16, 16, -16, -16);
    // An 800x600 picture in a 400x400 area becomes 400x300, while a 100x50 one would grow to
    // 400x200 and so goes back to 100x50. Comparing widths is enough because the ratio is kept.
    QSize size = m_image.size();
    size.scale(area.size(), Qt::KeepAspectRatio);
    if (size.width() > m_image.width()) {
        size = m_image.size();  // never blown up beyond its own pixels
    }
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}
