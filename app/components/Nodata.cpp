/*
 * Shows a message centred in the free height, with an optional picture above it. The path alone
 * decides how the picture is had: its ending tells vector from raster, its beginning or a
 * backslash tells where to read it. Local pictures are read during construction, web ones arrive
 * later through a callback, and both end in take(), which stores the image, clears the spinner and
 * repaints. Tint and size must be set before that, since reading a vector uses both.
 */
#include "components/Nodata.h"

#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/TintedSvg.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/gateway/NetworkImageCache.h"
#include "core/i18n/TranslateX.h"

namespace {

// Recolours a picture by its shape: SourceIn keeps the coverage of the pixels already there and
// takes the colour from the tint. Under the light palette's tint an opaque pixel ends with alpha
// 0xDD, and a clear one stays clear.
QImage tintImage(const QImage &source, const QColor &tint) {
    // A null image cannot be painted on; it is passed along so that take() sees the failure.
    if (source.isNull()) {
        return source;
    }
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    return image;
}

// The picture of an empty state: a tinted vector, a raster fitted in its box, or the
// broken-picture icon when the raster cannot be had.
class NodataPicture final : public QWidget {
public:
    NodataPicture(const QString &path, QSizeF box, QWidget *parent)
        : QWidget(parent), m_vector(Nodata::kindOf(path) == Nodata::PictureKind::Vector) {
        setObjectName(QStringLiteral("NodataPicture"));
        // Comes before the switch because readLocal renders a vector at size().
        setFixedSize(box.toSize());
        m_tint = appIsDark ? QColor(Qt::white) : QColor(0, 0, 0, 0xDD);
        switch (Nodata::sourceOf(path)) {
            case Nodata::PictureSource::Asset:
                take(readLocal(AppPaths::asset(path)));
                break;
            case Nodata::PictureSource::LocalFile:
                take(readLocal(path));
                break;
            case Nodata::PictureSource::Web: {
                if (m_vector) {
                    // While it loads a small spinner stands in its place.
                    m_spinner = new Loading(40, 2, this);
                    m_spinner->setGeometry(QRect(QPoint(), size()));
                }
                // The callback may come after this widget is gone, so it holds a guarded pointer
                // and not this.
                QPointer<NodataPicture> self(this);
                // The picture formats Qt has read vector pictures as well (at their own
                // size); they are tinted once they arrive.
                NetworkImageCache::instance().load(QUrl(path), this, [self](const QImage &image) {
                    if (self) {
                        self->take(self->m_vector ? tintImage(image, self->m_tint) : image);
                    }
                });
                break;
            }
        }
    }

private:
    // A vector is tinted while it is rendered, at the screen's pixel ratio; a raster keeps its own
    // colours. QImage gives a null image for a file it cannot read.
    QImage readLocal(const QString &file) {
        if (m_vector) {
            return tintedSvg(file, size(), m_tint, devicePixelRatioF());
        }
        return QImage(file);
    }

    // The common end of the local and web paths. Deleting a null spinner does nothing, so it also
    // serves pictures that had none.
    void take(const QImage &image) {
        delete m_spinner;
        m_spinner = nullptr;
        m_image = image;
        // A vector that could not be had leaves its box empty; the icon stands in for rasters
        // alone.
        if (m_image.isNull() && !m_vector) {
            auto *broken = new MaterialIcon(QStringLiteral("broken_image"), 80, Qt::gray, this);
            broken->setObjectName(QStringLiteral("NodataBroken"));
            broken->move((width() - 80) / 2, (height() - 80) / 2);
            // A child added to a parent that is already on screen stays hidden until shown, which
            // is the case after a web load.
            broken->show();
        }
        update();
    }

    void paintEvent(QPaintEvent *) override {
        if (m_image.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Measured in logical pixels, so an image with a higher pixel ratio is not taken for a
        // larger one.
        QSizeF fit = m_image.deviceIndependentSize();
        // Scales up as well as down: a 200 by 100 picture in a 120 by 120 box becomes 120 by 60,
        // with 30 free above and below.
        fit.scale(size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fit);
        target.moveCenter(QRectF(rect()).center());
        painter.drawImage(target, m_image);
    }

    bool m_vector;
    QColor m_tint;
    QImage m_image;
    Loading *m_spinner = nullptr;
};

}  // namespace

Nodata::PictureKind Nodata::kindOf(const QString &path) {
    if (path.isEmpty()) {
        return PictureKind::None;
    }
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ? PictureKind::Vector
                                                                     : PictureKind::Raster;
}

Nodata::PictureSource Nodata::sourceOf(const QString &path) {
    // Tested first, so an address that holds a backslash still counts as Web.
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        return PictureSource::Web;
    }
    // "/tmp/a.png" and "C:\a.png" are local files, while "images/a.png" falls through to the
    // assets.
    if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))) {
        return PictureSource::LocalFile;
    }
    return PictureSource::Asset;
}

Nodata::Nodata(Params params, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Nodata"));
    // Resolved once here; message() returns this text, not the parameter.
    m_message =
        params.message.isEmpty() ? TranslateX::tr(QStringLiteral("nodataavl")) : params.message;
    auto *column = new QVBoxLayout(this);
    // Equal stretches here and at the end keep picture and message in the middle of the height.
    column->addStretch(1);
    if (!params.picture.isEmpty()) {
        m_picture = new NodataPicture(params.picture,
                                      QSizeF(params.pictureWidth, params.pictureHeight), this);
        column->addWidget(m_picture, 0, Qt::AlignHCenter);
    }
    column->addSpacing(12);
    auto *text = new Regular(m_message, 12, {}, this);
    text->setObjectName(QStringLiteral("NodataMessage"));
    column->addWidget(text);
    column->addStretch(1);
}
