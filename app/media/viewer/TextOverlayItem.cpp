/*
 * Shows one text of a picture and turns mouse, wheel and touchpad input over it into edits of the
 * entry's text at m_index. A press records the starting point, moves work from that record, and
 * the release decides between a finished drag and a tap, while a timer started by the press may
 * claim the gesture as a long press first. The entry is held weakly and its list can shrink, so
 * the handlers check both before they touch the text. New values are written to the entry before a
 * callback runs.
 */
#include "media/viewer/TextOverlayItem.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include "media/editor/EditorRules.h"
#include "media/editor/TextPainter.h"
#include "media/viewer/MediaEntry.h"

TextOverlayItem::TextOverlayItem(MediaEntry *entry, int index, Callbacks callbacks, QWidget *parent)
    : QWidget(parent), m_entry(entry), m_index(index), m_callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("EditorText_%1").arg(index));
    setCursor(Qt::OpenHandCursor);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(longPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // With the press cleared, the release that follows a long press is neither a tap nor the
        // end of a drag.
        m_pressed = false;
        if (m_callbacks.onLongPress) {
            // The function is copied to the stack because deleting the widget would destroy
            // m_callbacks while the call is still running.
            const auto deleteText = m_callbacks.onLongPress;  // may delete this widget
            deleteText(m_index);
        }
    });
}

void TextOverlayItem::paintEvent(QPaintEvent *) {
    if (!m_entry || m_index >= m_entry->texts.size() || !m_entry->canvasSize) {
        return;
    }
    const TextItem &item = m_entry->texts.at(m_index);
    const qreal canvasWidth = m_entry->canvasSize->width();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The widget covers the box; the painter works in canvas units.
    painter.translate(-TextPainter::boxRect(item, canvasWidth).topLeft());
    TextPainter::paint(painter, item, canvasWidth);
}

void TextOverlayItem::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_entry || m_index >= m_entry->texts.size()) {
        return;
    }
    m_pressed = true;
    m_moved = false;
    m_pressGlobal = event->globalPosition();
    m_startPosition = m_entry->texts.at(m_index).position;
    m_longPress.start();
}

void TextOverlayItem::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed || !m_entry || m_index >= m_entry->texts.size() || !m_entry->canvasSize) {
        return;
    }
    // Global coordinates stay steady when the widget itself moves under the pointer. The whole
    // distance is added to the starting position, so clamping at an edge leaves no lasting offset.
    const QPointF delta = event->globalPosition() - m_pressGlobal;
    // An offset of (2, 1) counts 3 and is still a tap, (2, 2) counts 4 and starts the drag. Once
    // started, smaller offsets count too, so the text can be brought back to its start.
    if (!m_moved && delta.manhattanLength() < 4) {
        return;
    }
    m_moved = true;
    m_longPress.stop();
    m_entry->texts[m_index].position =
        EditorRules::clampTextPosition(m_startPosition + delta, *m_entry->canvasSize);
    if (m_callbacks.onMoved) {
        m_callbacks.onMoved();
    }
}

void TextOverlayItem::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        return;
    }
    m_pressed = false;
    m_longPress.stop();
    if (m_moved) {
        if (m_callbacks.onDone) {
            m_callbacks.onDone();
        }
        return;
    }
    if (m_callbacks.onTap && rect().contains(event->position().toPoint())) {
        const auto edit = m_callbacks.onTap;  // opens the text input over the viewer
        edit(m_index);
    }
}

void TextOverlayItem::rescale(qreal gestureScale) {
    if (!m_entry || m_index >= m_entry->texts.size()) {
        return;
    }
    TextItem &item = m_entry->texts[m_index];
    item.scale = EditorRules::pinchTextScale(item.scale, gestureScale);
    if (m_callbacks.onMoved) {
        m_callbacks.onMoved();
    }
}

void TextOverlayItem::wheelEvent(QWheelEvent *event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // One notch up is a pinch that doubles, one down one that closes.
    const qreal notches = event->angleDelta().y() / 120.0;
    // Two notches down would give -1, which is raised to 0; half a notch up gives 1.5.
    rescale(qMax(0.0, 1 + notches));
    // The wheel has no release, so each Ctrl+wheel event counts as a finished gesture.
    if (m_callbacks.onDone) {
        m_callbacks.onDone();
    }
    event->accept();
}

bool TextOverlayItem::event(QEvent *event) {
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::BeginNativeGesture) {
            m_pinch = 1;
        } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // Zoom values are increments: two steps of 0.1 make 1.1 and then 1.21.
            m_pinch *= 1 + gesture->value();
            rescale(m_pinch);
        } else if (gesture->gestureType() == Qt::EndNativeGesture && m_callbacks.onDone) {
            m_callbacks.onDone();
        }
        return true;
    }
    return QWidget::event(event);
}
