/*
 * Shows a local picture fitted into the page, with strokes and texts edited over it. load() takes
 * the picture from the entry or decodes it on a worker and brings it back to the UI thread;
 * updateCanvas() then records the laid-out size in the entry, rescales the edits and places the
 * text overlays. Mouse input writes strokes straight into the entry, and paintEvent() draws them
 * from there. The entry can go away before the page does, so it is held by QPointer and checked
 * before use.
 */
#include "media/viewer/EditableImagePage.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QThreadPool>
#include <QVariantAnimation>

#include <memory>

#include "engine/LogCategory.h"
#include "media/editor/EditorRules.h"
#include "media/editor/StrokesPainter.h"
#include "media/editor/TextPainter.h"
#include "media/viewer/MediaEntry.h"
#include "media/viewer/TextOverlayItem.h"

TANDIRO_LOGGING_CATEGORY(lcEditablePage, "tandiro.media.page")

namespace {

struct Decoded {
    QImage image;
    QString error;
};

// Touches no page state, so it can run on a worker. The auto transform applies the stored
// orientation before any size is measured.
Decoded decodeFirstFrame(const QString &path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    Decoded decoded;
    decoded.image = reader.read();
    if (decoded.image.isNull()) {
        decoded.error = reader.errorString();
    }
    return decoded;
}

}  // namespace

EditableImagePage::EditableImagePage(MediaEntry *entry, EditorInputs inputs, QWidget *parent)
    : QWidget(parent),
      m_entry(entry),
      m_inputs(std::move(inputs)),
      m_spin(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("EditableImagePage"));
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    load();
    refreshTexts();
}

MediaEntry *EditableImagePage::entry() const {
    return m_entry.data();
}

// Ends a stroke under way but keeps the points already recorded in the entry. The overlays are
// rebuilt because their callbacks and mouse transparency are set when they are made.
void EditableImagePage::setInputs(EditorInputs inputs) {
    m_inputs = std::move(inputs);
    m_stroking = false;
    setCursor(drawing() ? Qt::CrossCursor : Qt::ArrowCursor);
    refreshTexts();
}

void EditableImagePage::refreshTexts() {
    // Later: the change may have come from one of these overlays' own events.
    for (TextOverlayItem *old : std::as_const(m_texts)) {
        // Hidden at once, since deletion waits for the event loop and the old overlay would
        // otherwise show beside the new one.
        old->hide();
        old->deleteLater();
    }
    m_texts.clear();
    if (!m_entry) {
        return;
    }
    // Each overlay is tied to an index in texts, so call this again after a text is added or
    // removed.
    for (int i = 0; i < m_entry->texts.size(); ++i) {
        auto *overlay = new TextOverlayItem(m_entry, i,
                                            {.onTap = m_inputs.onEditText,
                                             .onLongPress = m_inputs.onDeleteText,
                                             .onMoved = [this] { placeTexts(); },
                                             .onDone = m_inputs.onChanged},
                                            this);
        // While drawing, and in view-only mode, the texts take no touches.
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents,
                              !m_inputs.editable || m_inputs.tool == EditorTool::draw);
        m_texts << overlay;
    }
    placeTexts();
}

void EditableImagePage::placeTexts() {
    const QRectF picture = pictureRect();
    for (TextOverlayItem *overlay : std::as_const(m_texts)) {
        // The index check covers a list that became shorter before the overlays were rebuilt.
        if (!m_entry || !m_entry->canvasSize || picture.isEmpty() ||
            overlay->index() >= m_entry->texts.size()) {
            overlay->hide();
            continue;
        }
        // Held by reference, so the clamped position is written back to the entry.
        TextItem &item = m_entry->texts[overlay->index()];
        // A text laid out on a smaller picture is kept inside this one.
        item.position = EditorRules::clampTextPosition(item.position, *m_entry->canvasSize);
        const QRectF box = TextPainter::boxRect(item, m_entry->canvasSize->width());
        overlay->setGeometry(box.translated(picture.topLeft()).toAlignedRect());
        overlay->show();
        overlay->raise();
        overlay->update();
    }
}

QRectF EditableImagePage::pictureRect() const {
    if (m_image.isNull() || m_image.width() == 0 || m_image.height() == 0) {
        return {};
    }
    // The smaller ratio fits the whole picture: on an 800x600 page a 1600x800 picture gets
    // min(0.5, 0.75) = 0.5 and an 800x400 box at (0, 100).
    const qreal s = std::min(width() / qreal(m_image.width()), height() / qreal(m_image.height()));
    const QSizeF box(m_image.width() * s, m_image.height() * s);
    return QRectF(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
}

void EditableImagePage::load() {
    if (!m_entry || !m_entry->item.file) {
        return;
    }
    const QString path = *m_entry->item.file;
    // Noted before decoding, so showEvent() does not start the same file again.
    m_loadedPath = path;
    // The kept picture is used without comparing paths, so whoever changes the entry's file must
    // also clear decodedImage, as resetImageCache() does.
    if (m_entry->decodedImage) {
        m_image = *m_entry->decodedImage;
        updateCanvas();
        update();
        return;
    }
    m_spin->start();
    // The handle is made, used and dropped on the UI thread; the worker only carries it.
    auto page = std::make_shared<QPointer<EditableImagePage>>(this);
    QThreadPool::globalInstance()->start([page = std::move(page), path]() mutable {
        Decoded decoded = decodeFirstFrame(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [page = std::move(page), path, decoded = std::move(decoded)] {
                EditableImagePage *self = page->data();
                if (self == nullptr) {
                    return;  // the page went away; the picture is dropped with this call
                }
                // A result for an earlier file must not be stored as the new file's picture. With
                // the entry gone, load() returns at once.
                if (!self->m_entry || self->m_entry->item.file != path) {
                    self->load();  // the entry's file changed meanwhile
                    return;
                }
                if (decoded.image.isNull()) {
                    qCDebug(lcEditablePage) << "Editable image decode error: " << decoded.error;
                    return;
                }
                self->m_entry->decodedImage = decoded.image;
                // Set before updateCanvas(), which measures the picture through m_image.
                self->m_image = decoded.image;
                self->m_spin->stop();
                self->updateCanvas();
                self->update();
            },
            Qt::QueuedConnection);
    });
}

// One factor serves both axes because the picture keeps its shape. From a canvas 400 wide to one
// 600 wide it is 1.5: a stroke of width 8 becomes 12 and a point (100, 50) becomes (150, 75).
// Without an earlier size, as on the first layout or after a crop, nothing is rescaled.
void EditableImagePage::updateCanvas() {
    if (m_entry && !m_image.isNull()) {
        const QSizeF canvas = pictureRect().size();
        const std::optional<QSizeF> before = m_entry->canvasSize;
        if (before && before->width() > 0 && canvas.width() > 0 && *before != canvas) {
            // The edits are in canvas units: when the window resizes they follow the picture.
            const qreal factor = canvas.width() / before->width();
            for (Stroke &stroke : m_entry->strokes) {
                stroke.width *= factor;
                for (QPointF &point : stroke.points) {
                    point *= factor;
                }
            }
            for (TextItem &text : m_entry->texts) {
                text.position *= factor;
            }
        }
        m_entry->canvasSize = canvas;
        placeTexts();
    }
}

void EditableImagePage::mousePressEvent(QMouseEvent *event) {
    const QRectF picture = pictureRect();
    // Unused presses go to the base class, which ignores them, so a parent widget can take them.
    if (!drawing() || !m_entry || event->button() != Qt::LeftButton ||
        !picture.contains(event->position())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_stroking = true;
    // Points are kept relative to the picture's corner, in canvas units, so the page's margins do
    // not enter the entry.
    EditorRules::beginStroke(m_entry->strokes, event->position() - picture.topLeft(),
                             m_inputs.color, m_inputs.strokeWidth);
    update();
    if (m_inputs.onChanged) {
        m_inputs.onChanged();
    }
}

void EditableImagePage::mouseMoveEvent(QMouseEvent *event) {
    if (!m_stroking || !m_entry || !m_entry->canvasSize) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    EditorRules::extendStroke(m_entry->strokes, event->position() - pictureRect().topLeft(),
                              *m_entry->canvasSize);
    update();
}

void EditableImagePage::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_stroking) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_stroking = false;
    if (m_inputs.onChanged) {
        m_inputs.onChanged();
    }
}

void EditableImagePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateCanvas();
}

void EditableImagePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_entry && m_entry->item.file && *m_entry->item.file != m_loadedPath) {
        load();
    }
}

void EditableImagePage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        const QRectF ring(width() / 2.0 - 18, height() / 2.0 - 18, 36, 36);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign
        // turns the ring clockwise; 270 * 16 is three quarters of a circle.
        const int start = int(m_spin->currentValue().toDouble() * 16);
        painter.drawArc(ring, -start, 270 * 16);
        return;
    }
    const QRectF box = pictureRect();
    // In device pixels: an 800x400 box at ratio 2 needs 1600x800, and setting the ratio on the
    // pixmap draws it at 800x400 again.
    const QSize pixels = (box.size() * devicePixelRatioF()).toSize();
    if (m_scaled.size() != pixels) {
        // Scaled once per size, not on every frame of a swipe.
        m_scaled = QPixmap::fromImage(
            m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(devicePixelRatioF());
    }
    painter.drawPixmap(box.topLeft(), m_scaled);
    if (m_entry && !m_entry->strokes.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Clipped in page coordinates before the translate, so thick strokes do not spill onto the
        // black margins.
        painter.setClipRect(box);
        painter.translate(box.topLeft());
        StrokesPainter::paint(painter, m_entry->strokes);
    }
}
