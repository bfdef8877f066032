/*
 * Turns left-button presses into a tap or a long press and paints the shutter from state its owner
 * sets. A press starts a single-shot timer; if it fires before the release, the gesture is a long
 * press, otherwise it may be a tap. Recording state and press scale come in through the setters,
 * and an animation drives the change of shape.
 */
#include "media/camera/ShutterButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

ShutterButton::ShutterButton(QWidget *parent)
    : QWidget(parent), m_shape(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("cameraShutter"));
    setFixedSize(92, 92);
    setCursor(Qt::PointingHandCursor);
    m_hold.setSingleShot(true);
    m_hold.setInterval(longPressMs);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_holding = true;
        Q_EMIT longPressStarted();
    });
    m_shape->setDuration(200);
    connect(m_shape, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_morph = value.toReal();
        update();
    });
}

void ShutterButton::setRecording(bool recording, qreal progress) {
    m_progress = progress;
    // Progress updates arrive with the same flag, so only a real change restarts the animation. It
    // starts from the current shape, so a reversal halfway does not jump.
    if (recording != m_recording) {
        m_recording = recording;
        m_shape->stop();
        m_shape->setStartValue(m_morph);
        m_shape->setEndValue(recording ? 1.0 : 0.0);
        m_shape->start();
    }
    update();
}

void ShutterButton::setPressScale(qreal scale) {
    m_scale = scale;
    update();
}

void ShutterButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_holding = false;
        m_hold.start();
    }
}

void ShutterButton::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        return;
    }
    m_pressed = false;
    m_hold.stop();
    // A long press ends wherever the pointer is released, while a tap counts only inside the
    // button.
    if (m_holding) {
        m_holding = false;
        Q_EMIT longPressEnded();
    } else if (rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
    }
}

void ShutterButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(m_scale, m_scale);
    const QRectF ring(-45, -45, 90, 90);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring.adjusted(1.5, 1.5, -1.5, -1.5));
    if (m_recording && m_progress > 0) {
        p.setPen(QPen(QColor(0xE5, 0x39, 0x35), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc thus starts at the top and runs clockwise: progress 0.25 gives -1440, a quarter
        // turn.
        p.drawArc(ring.adjusted(1.5, 1.5, -1.5, -1.5), 90 * 16, -int(360 * 16 * m_progress));
    }
    // From the white disc of 72 to the red square of 28 with corners of 6.
    const qreal edge = 72 + (28 - 72) * m_morph;
    // Halfway, the edge is 50 and the radius 25 + (6 - 25) × 0.5 = 15.5.
    const qreal radius = edge / 2 + (6 - edge / 2) * m_morph;
    const QColor fill = m_morph < 0.5 ? QColor(Qt::white) : QColor(0xE5, 0x39, 0x35);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(-edge / 2, -edge / 2, edge, edge), radius, radius);
}
