/*
 * Holds the designer's number helpers, the text field that replaces itself and the canvas that
 * previews and drags elements. The canvas keeps no label state of its own: it reads the screen's
 * _design, _preview and _sel, and a mouse press stores _sel and _dragOffset there. Moves then
 * write the element's position and call _refresh(), which renders again and repaints the canvas.
 * boxFor() is the one place that fits the label into the widget, so painting, hit tests and layout
 * height agree.
 */
#include "labels/screens/LabelDesignerParts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "labels/screens/LabelDesignerScreen.h"

namespace {

constexpr int kCanvasPadding = 12;
constexpr double kElementLimitMm = 300;

}  // namespace

// Text such as "nan" or "inf" converts successfully, so the result may not be finite and callers
// test for that.
double labelFieldNumber(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

double labelTenth(double value) {
    return std::round(value * 10) / 10;
}

// Infinity and NaN become 0; 350 becomes 300 and -350 becomes -300.
double labelElementValue(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    return std::clamp(value, -kElementLimitMm, kElementLimitMm);
}

LabelFieldSlot::LabelFieldSlot(const QString &caption, bool numeric, QWidget *parent)
    : QWidget(parent), m_numeric(numeric) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(2);
    auto *label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("caption"));
    QFont small = label->font();
    small.setPixelSize(12);
    label->setFont(small);
    ThemePalette::followStyle(label,
                              [] { return QStringLiteral("color: %1;").arg(appPrimaryColor); });
    m_column->addWidget(label);
    setObjectName(caption);
}

// An identity that holds the value keeps half-typed text: going from "2" to "2." leaves the value
// 2, so the identity and the field stay, while "2.5" changes both.
void LabelFieldSlot::sync(const QString &identity, const QString &text) {
    if (m_editor && identity == m_identity) {
        return;
    }
    // Read before hide(), which takes the focus away.
    const bool hadFocus = m_editor && m_editor->hasFocus();
    if (m_editor) {
        m_editor->hide();
        // Deferred because sync() can run inside this editor's own textEdited signal.
        m_editor->deleteLater();
    }
    m_identity = identity;
    m_editor = new QLineEdit(text, this);
    m_editor->setObjectName(QStringLiteral("field"));
    m_editor->setProperty("identity", identity);
    if (m_numeric) {
        m_editor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    ThemePalette::followStyle(m_editor, [] {
        return QStringLiteral(
                   "QLineEdit { border: 1px solid %1; border-radius: 10px; padding: 6px; }"
                   "QLineEdit:focus { border: 2px solid %1; }")
            .arg(appPrimaryColor);
    });
    m_column->addWidget(m_editor);
    // textEdited fires for typing but not for text set by code, so filling the field does not echo
    // back.
    connect(m_editor, &QLineEdit::textEdited, this, &LabelFieldSlot::edited);
    if (hadFocus) {
        m_editor->setFocus();
        m_editor->end(false);
    }
}

LabelPreviewCanvas::LabelPreviewCanvas(LabelDesignerScreen *screen, QWidget *parent)
    : QWidget(parent), m_screen(screen) {
    setObjectName(QStringLiteral("labelPreview"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(false);
}

// A 480 pixel width leaves 456 inside the padding. A 75 x 50 label would be 304 high there; in a
// 720 pixel window the limit is 300, so the box becomes 450 x 300 with its left edge at 15.
QRectF LabelPreviewCanvas::boxFor(int width) const {
    const LabelDesign &design = m_screen->_design;
    // At least 1, so that scale() does not divide by zero.
    const double inner = std::max(1, width - 2 * kCanvasPadding);
    const double ratio = design.width > 0 && design.height > 0 && std::isfinite(design.width) &&
                                 std::isfinite(design.height)
                             ? std::clamp(design.height / design.width, 0.05, 4.0)
                             : 0.5;
    // A tall label fits in about half the window, narrower and centred, so the preview
    // and the fields below it stay in view together.
    const QWidget *top = window();
    // 720 stands in while the canvas has no window around it.
    const int windowHeight = top != nullptr && top != this ? top->height() : 720;
    const double most = std::max(80.0, windowHeight * 0.45 - 2 * kCanvasPadding);
    double high = std::lround(inner * ratio);
    double wide = inner;
    if (high > most) {
        high = std::round(most);
        wide = std::max(1.0, high / ratio);
    }
    return {kCanvasPadding + (inner - wide) / 2, double(kCanvasPadding), wide, high};
}

int LabelPreviewCanvas::heightForWidth(int width) const {
    return int(boxFor(width).height()) + 2 * kCanvasPadding;
}

QSize LabelPreviewCanvas::sizeHint() const {
    return {480, heightForWidth(480)};
}

QRectF LabelPreviewCanvas::labelBox() const {
    return boxFor(width());
}

double LabelPreviewCanvas::scale() const {
    return m_screen->_design.width / labelBox().width();
}

void LabelPreviewCanvas::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xEE, 0xEE, 0xEE));
    painter.drawRoundedRect(rect(), 12, 12);
    const QRectF box = labelBox();
    if (m_screen->_preview.isNull()) {
        painter.setPen(QColor(0x9E, 0x9E, 0x9E));
        painter.drawText(rect(), Qt::AlignCenter,
                         m_screen->_loaded ? QStringLiteral("No preview") : QStringLiteral("…"));
        return;
    }
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawRect(box.translated(0, 2));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(box, m_screen->_preview);
    const LabelDesign &design = m_screen->_design;
    const int sel = m_screen->_sel;
    if (sel >= 0 && sel < design.elements.size() && design.width > 0 && design.height > 0) {
        // The selection box.
        const LabelEl &el = design.elements.at(sel);
        const double sx = box.width() / design.width;
        const double sy = box.height() / design.height;
        QPen pen(HexColor::hexToColor(appPrimaryColor));
        pen.setWidthF(1.4);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A flat line still gets a box 0.8 mm high.
        painter.drawRect(QRectF(QPointF(box.left() + el.x * sx, box.top() + el.y * sy),
                                QPointF(box.left() + (el.x + el.w) * sx,
                                        box.top() + (el.y + std::max(el.h, 0.8)) * sy)));
    }
}

void LabelPreviewCanvas::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || m_screen->_preview.isNull()) {
        return;
    }
    const QRectF box = labelBox();
    const double k = scale();
    const QPointF p = (event->position() - box.topLeft()) * k;
    const QList<LabelEl> &elements = m_screen->_design.elements;
    // Last to first, so that of overlapping elements the later one in the list is picked.
    for (int i = int(elements.size()) - 1; i >= 0; --i) {
        const LabelEl &el = elements.at(i);
        // The band starts 0.5 mm above and is at least 1.5 mm deep: a 0.4 mm line at y 10 answers
        // from 9.5 to 11.5.
        if (p.x() >= el.x && p.x() <= el.x + el.w && p.y() >= el.y - 0.5 &&
            p.y() <= el.y + std::max(el.h, 1.5)) {
            m_screen->_sel = i;
            // Keeps the grabbed spot under the pointer during the drag.
            m_screen->_dragOffset = p - QPointF(el.x, el.y);
            m_screen->rebuild();
            return;
        }
    }
    // A press on empty space keeps the selection but starts no drag.
    m_screen->_dragOffset.reset();
}

void LabelPreviewCanvas::mouseMoveEvent(QMouseEvent *event) {
    const int sel = m_screen->_sel;
    if (!m_screen->_dragOffset || sel < 0 || sel >= m_screen->_design.elements.size()) {
        return;
    }
    const QRectF box = labelBox();
    const double k = scale();
    const QPointF q = event->position() - box.topLeft();
    LabelEl &el = m_screen->_design.elements[sel];
    // With an offset of 2 and the pointer at 20.04 mm, x becomes 18.0.
    el.x = labelElementValue(labelTenth(q.x() * k - m_screen->_dragOffset->x()));
    el.y = labelElementValue(labelTenth(q.y() * k - m_screen->_dragOffset->y()));
    m_screen->_refresh();
}

void LabelPreviewCanvas::mouseReleaseEvent(QMouseEvent *) {
    m_screen->_dragOffset.reset();
}
