/*
 * Lays out one clickable thumbnail for each entry and fills it with the best picture at hand. A
 * thumbnail starts loading in its constructor: it takes the picture kept in the entry, else reads
 * the local file, else asks the network cache for an image's address. Files are decoded on a pool
 * thread and the result is posted back to the UI thread, where it is stored in the entry and
 * painted. Pictures from an address are set on the widget alone, so a later strip asks the cache
 * for them again.
 */
#include "media/viewer/ThumbnailStrip.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

#include "components/MaterialIcon.h"
#include "core/gateway/NetworkImageCache.h"
#include "home/scanner/MediaDevices.h"
#include "media/viewer/MediaEntry.h"

namespace {

// Twice the thumbnail's edge, for screens of two device pixels a point.
const QSize kPictureBound(2 * ThumbnailStrip::edge, 2 * ThumbnailStrip::edge);

// A picture file read at about the thumbnail's size on a worker; a null image when it
// cannot be read.
void readPicture(const QString &path, QObject *context, Completion<QImage> done) {
    // The pool's function and the queued call both capture this pointer, so they share one
    // completion instead of copying it.
    auto answer = std::make_shared<Completion<QImage>>(context, std::move(done));
    QThreadPool::globalInstance()->start([path, answer] {
        QImageReader reader(path);
        // Applies the orientation stored in the file, so a photo taken sideways comes out upright.
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        const QImage::Format format = reader.imageFormat();
        // A 1-bit picture shrunk while it is read becomes a hatch of its two colours: it is
        // decoded into its colours and shrunk smoothly from them.
        const bool oneBit = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
        // Scaling during the read saves decoding the full picture. The result covers the bound
        // instead of fitting inside it: 4000x3000 becomes 128x96 for a bound of 96x96. When the
        // size is not known beforehand, the picture is read at its full size.
        if (size.isValid() && !oneBit) {
            reader.setScaledSize(size.scaled(kPictureBound, Qt::KeepAspectRatioByExpanding));
        }
        QImage picture = reader.read();
        if (oneBit && !picture.isNull()) {
            picture =
                picture.convertToFormat(QImage::Format_ARGB32)
                    .scaled(picture.size().scaled(kPictureBound, Qt::KeepAspectRatioByExpanding),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        // The application object lives in the UI thread, so the queued call runs the completion
        // there. A failed read travels the same way, as a null image.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answer, picture] { (*answer)(picture); },
            Qt::QueuedConnection);
    });
}

// One entry's square. The current entry gets the delete mark even when it is a video, and it gets
// no pen when it has edits; the entry must not be null, since the constructor reads it at once.
class Thumbnail final : public QWidget {
public:
    Thumbnail(MediaEntry *entry, bool current, std::function<void()> tap, QWidget *parent)
        : QWidget(parent), m_entry(entry), m_current(current), m_tap(std::move(tap)) {
        setFixedSize(ThumbnailStrip::edge, ThumbnailStrip::edge);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        const bool video = entry->item.kind == MediaKind::video;
        if (current) {
            layout->addWidget(new MaterialIcon(QStringLiteral("delete"), 22, Qt::white, this), 0,
                              Qt::AlignCenter);
        } else if (video) {
            layout->addWidget(new MaterialIcon(QStringLiteral("play_circle_filled"), 20,
                                               QColor(255, 255, 255, 178), this),
                              0, Qt::AlignCenter);
        }
        if (!current && entry->hasEdits()) {
            auto *pen = new MaterialIcon(QStringLiteral("edit"), 12, Qt::white, this);
            pen->adjustSize();
            // The pen is placed by hand in the bottom right corner, outside the layout. It needs
            // its final size first, and the square's fixed size must already be set: a pen 12 wide
            // lands at x = 48 - 2 - 12 = 34.
            pen->move(width() - 2 - pen->width(), height() - 2 - pen->height());
        }
        // Clicks must reach the thumbnail and not the icons on it, so this loop has to come after
        // the last icon is made.
        for (QWidget *mark : findChildren<QWidget *>()) {
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        load();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Inset by one so that the frame, two wide and centred on this edge, fits: the box runs
        // from 1 to 47 and the stroke from 0 to 48.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath clip;
        clip.addRoundedRect(box, 8, 8);
        p.setClipPath(clip);
        if (m_picture.isNull()) {
            p.fillRect(box, QColor(0, 0, 0, 66));
        } else {
            // Cropped to fill, from its middle.
            const QSize covered =
                m_picture.size().scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding);
            // A 128x96 picture is scaled to 61x46 and starts at x = 24 - 30.5 = -6.5, so the clip
            // cuts equal strips from its left and right.
            const QRectF target(box.center().x() - covered.width() / 2.0,
                                box.center().y() - covered.height() / 2.0, covered.width(),
                                covered.height());
            p.drawImage(target, m_picture);
        }
        if (m_current) {
            p.fillRect(box, QColor(0, 0, 0, 138));
        }
        // The clip ends at the box, so leaving it on would cut away the outer half of the frame.
        p.setClipping(false);
        p.setPen(QPen(m_current ? QColor(Qt::white) : QColor(Qt::transparent), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 8, 8);
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        // Letting go outside the square cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_tap();
        }
    }

private:
    void setPicture(const QImage &picture) {
        m_picture = picture;
        update();
    }

    void load() {
        if (m_entry->thumbnail) {
            setPicture(*m_entry->thumbnail);
            return;
        }
        // The entry may be gone by the time a picture arrives, so the callback holds it weakly.
        const QPointer<MediaEntry> entry(m_entry);
        const auto keep = [this, entry](const QImage &picture) {
            // A null picture is not stored, so a later strip tries the file again; this one shows
            // the plain box.
            if (entry && !picture.isNull()) {
                entry->thumbnail = picture;
            }
            setPicture(picture);
        };
        const MediaItem &item = m_entry->item;
        // A file that is named but no longer exists falls through to the address. A video without
        // a local file has no further source and keeps the plain box.
        if (item.file && !item.file->isEmpty() && QFileInfo::exists(*item.file)) {
            if (item.kind != MediaKind::video) {
                readPicture(*item.file, this, keep);
            } else if (MediaBackend *media = MediaDevices::backend()) {
                media->firstVideoFrame(this, *item.file, kPictureBound,
                                       [keep](const std::optional<QImage> &frame) {
                                           if (frame) {
                                               keep(*frame);
                                           }
                                       });
            }
        } else if (item.isImage() && item.url && !item.url->isEmpty()) {
            // A failed load keeps the plain box.
            NetworkImageCache &cache = NetworkImageCache::instance();
            // A picture already in the cache is set at once, before the first paint, without a
            // load.
            if (const auto hit = cache.cached(QUrl(*item.url))) {
                setPicture(*hit);
            } else {
                cache.load(QUrl(*item.url), this,
                           [this](const QImage &loaded) { setPicture(loaded); });
            }
        }
    }

    // Used only while the constructor runs; answers that come later go through the weak pointer
    // made in load().
    MediaEntry *m_entry;
    bool m_current;
    std::function<void()> m_tap;
    QImage m_picture;
};

}  // namespace

ThumbnailStrip::ThumbnailStrip(const QList<MediaEntry *> &entries, int current,
                               std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PictureViewThumbnails"));
    // The edge of 48 plus the margins of 7 above and below.
    setFixedHeight(62);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 7, 14, 7);
    layout->setSpacing(8);
    for (int index = 0; index < entries.size(); ++index) {
        // The index is captured by value, so each thumbnail reports its own. onTap must hold a
        // function, as it is called without a check.
        auto *thumb = new Thumbnail(
            entries.at(index), index == current, [onTap, index] { onTap(index); }, this);
        thumb->setObjectName(QStringLiteral("PictureViewThumb_") + QString::number(index));
        layout->addWidget(thumb);
        m_thumbs << thumb;
    }
    // Takes up the spare width, so a short row stays at the left.
    layout->addStretch(1);
}

void ThumbnailStrip::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 64));  // black at a quarter
}

QWidget *ThumbnailStrip::thumbnail(int index) const {
    return index >= 0 && index < m_thumbs.size() ? m_thumbs.at(index) : nullptr;
}
