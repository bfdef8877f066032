/*
 * Lets the user mark part of a picture and has that part written to a new file. open() pushes the
 * page as a modal route and turns the route's result into the caller's answer. The selection is
 * held in picture pixels; toImage() maps a drag to it and placeBand() maps it back to the screen,
 * both by way of pictureRect(), so a resize only moves the band. crop() does its work on a worker
 * and closes the route from the UI thread.
 */
#include "media/viewer/ImageCropper.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRubberBand>
#include <QThreadPool>

#include <memory>

#include "media/editor/EditorFlatten.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"

namespace {

constexpr int kButtonsHeight = 64;

QPushButton *barButton(const QString &text, const QString &name, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; font-size: 16px; font-weight: 600; border: none;"
        " padding: 10px 18px; background: transparent; }"));
    return button;
}

}  // namespace

void ImageCropper::open(QWidget *context, const QString &file,
                        Completion<std::optional<QString>> done) {
    Navigator *navigator = Navigator::of(context);
    if (navigator == nullptr) {
        done(std::nullopt);
        return;
    }
    navigator->pushModal(
        QStringLiteral("image_cropper"),
        {.placement = ModalOptions::Placement::Fill, .barrierColor = Qt::black},
        [file](QWidget *parent) { return new ImageCropper(file, parent); },
        Completion<QVariant>([done](const QVariant &result) {
            // An empty string still counts as a result and is passed on, so a failed copy differs
            // from a closed page.
            if (result.typeId() == QMetaType::QString) {
                done(result.toString());
            } else {
                done(std::nullopt);
            }
        }));
}

ImageCropper::ImageCropper(const QString &file, QWidget *parent)
    : QWidget(parent), m_file(file), m_band(new QRubberBand(QRubberBand::Rectangle, this)) {
    setObjectName(QStringLiteral("ImageCropper"));
    setCursor(Qt::CrossCursor);
    // A picture the page could show is small enough to read here; the copy is written on a
    // worker.
    QImageReader reader(file);
    // Turns the picture by its stored orientation, so the selection is in the turned picture's
    // pixels, not the file's raw ones.
    reader.setAutoTransform(true);
    m_image = reader.read();
    // An unreadable picture gives an empty selection, which hides the band and stops crop().
    m_selection = m_image.rect();

    m_buttons = new QWidget(this);
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(12, 0, 12, 0);
    auto *cancel = barButton(QStringLiteral("Cancel"), QStringLiteral("CropCancel"), m_buttons);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    auto *reset = barButton(QStringLiteral("Reset"), QStringLiteral("CropReset"), m_buttons);
    connect(reset, &QPushButton::clicked, this, [this] {
        m_selection = m_image.rect();
        placeBand();
    });
    auto *cropButton = barButton(QStringLiteral("Crop"), QStringLiteral("CropDone"), m_buttons);
    connect(cropButton, &QPushButton::clicked, this, [this] { crop(); });
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(reset);
    row->addStretch(1);
    row->addWidget(cropButton);
    cropButton->setEnabled(!m_image.isNull());
    m_band->show();
}

QRectF ImageCropper::pictureRect() const {
    if (m_image.isNull()) {
        return {};
    }
    // Leaves a margin of 16 around the picture, above the button row. In an 832x696 page the room
    // is 800x600; a 1600x1000 picture gets min(0.5, 0.6) = 0.5 and an 800x500 box at (16, 66).
    const QSizeF room(width() - 32, height() - kButtonsHeight - 32);
    const qreal s = qMin(room.width() / m_image.width(), room.height() / m_image.height());
    const QSizeF box(m_image.width() * s, m_image.height() * s);
    return {QPointF((width() - box.width()) / 2, 16 + (room.height() - box.height()) / 2), box};
}

QPoint ImageCropper::toImage(const QPointF &point) const {
    const QRectF picture = pictureRect();
    if (picture.isEmpty()) {
        return {};
    }
    // The inverse of the shown scale: with a 1600-wide picture shown 800 wide, a point 200 right
    // of its left edge maps to 400. Points outside the picture are bounded to its edges, so a drag
    // may run past it.
    const qreal s = m_image.width() / picture.width();
    const QPointF inside = point - picture.topLeft();
    return {qBound(0, int(std::lround(inside.x() * s)), m_image.width()),
            qBound(0, int(std::lround(inside.y() * s)), m_image.height())};
}

void ImageCropper::placeBand() {
    const QRectF picture = pictureRect();
    if (picture.isEmpty() || m_selection.isEmpty()) {
        m_band->hide();
        return;
    }
    const qreal s = picture.width() / m_image.width();
    const QRectF shown(picture.topLeft() + QPointF(m_selection.topLeft()) * s,
                       QSizeF(m_selection.size()) * s);
    m_band->setGeometry(shown.toAlignedRect());
    m_band->show();
    // paintEvent() dims around the band's geometry, so the whole page is repainted when it moves.
    update();
}

void ImageCropper::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_buttons->setGeometry(0, height() - kButtonsHeight, width(), kButtonsHeight);
    placeBand();
}

void ImageCropper::mousePressEvent(QMouseEvent *event) {
    // The band lets mouse events through, so a press on it starts a new area too.
    if (event->button() != Qt::LeftButton || m_cropping ||
        !pictureRect().contains(event->position())) {
        return;
    }
    m_dragging = true;
    m_anchor = toImage(event->position());
}

void ImageCropper::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging) {
        return;
    }
    // normalized() allows a drag in any direction.
    const QRect area = QRect(m_anchor, toImage(event->position())).normalized();
    // An empty area is skipped, so the last usable selection stays.
    if (area.width() >= 1 && area.height() >= 1) {
        m_selection = area;
        placeBand();
    }
}

void ImageCropper::mouseReleaseEvent(QMouseEvent *) {
    m_dragging = false;
}

void ImageCropper::crop() {
    if (m_cropping || m_image.isNull() || m_selection.isEmpty()) {
        return;
    }
    // Blocks a second copy and new drags until the result is back.
    m_cropping = true;
    auto self = std::make_shared<QPointer<ImageCropper>>(this);
    // The worker gets its own copy of the path and area and never reads the page; the handle is
    // looked into back on the UI thread, where the page may be gone.
    QThreadPool::globalInstance()->start([self, file = m_file, area = m_selection] {
        const std::optional<QString> copy = EditorFlatten::cropToCopy(file, area);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, copy] {
                if (ImageCropper *cropper = self->data()) {
                    cropper->m_cropping = false;
                    if (NavRoute *route = NavRoute::of(cropper)) {
                        route->close(QVariant(copy.value_or(QString())));
                    }
                }
            },
            Qt::QueuedConnection);
    });
}

void ImageCropper::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRectF picture = pictureRect();
    if (picture.isEmpty()) {
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Could not read the picture"));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(picture, m_image);
    // What is cut away is dimmed.
    const QRect kept = m_band->geometry();
    QRegion outside(picture.toAlignedRect());
    // The band's own geometry is cut out, so the dimming lines up with its rounded edges.
    outside -= QRegion(kept);
    p.setClipRegion(outside);
    p.fillRect(picture, QColor(0, 0, 0, 140));
}
