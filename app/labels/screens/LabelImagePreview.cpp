/*
 * Turns a stored label design and one set of values into a picture on a widget that keeps the
 * label's proportions. The constructor takes the proportions straight from the JSON and queues
 * render(), which ends either with a stored image or in fail(). Both ends ask for a repaint and
 * emit a signal, and paintEvent() chooses between message, ring and image by what has been stored
 * so far.
 */
#include "labels/screens/LabelImagePreview.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>

#include "engine/LogCategory.h"
#include "labels/LabelRenderer.h"

TANDIRO_LOGGING_CATEGORY(lcLabelImagePreview, "tandiro.labels.preview")

namespace {

double sideOf(const rules::Json &design, const char *key, double fallback) {
    if (!design.is_object()) {
        return fallback;
    }
    const auto it = design.find(key);
    return it != design.end() && it->is_number() ? it->get<double>() : fallback;
}

}  // namespace

LabelImagePreview::LabelImagePreview(rules::Json design, LabelData values, int dotsPerMm,
                                     QWidget *parent)
    : QWidget(parent), m_design(std::move(design)), m_data(std::move(values)), m_dpm(dotsPerMm) {
    setObjectName(QStringLiteral("LabelImagePreview"));
    const double w = sideOf(m_design, "W", 0);
    const double h = sideOf(m_design, "H", 0);
    // Both sides must be above zero, otherwise the ratio is 2. That keeps m_aspect positive, so
    // the division in heightForWidth() is never by zero.
    m_aspect = w > 0 && h > 0 ? w / h : 50.0 / 25.0;
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Run from the event loop, so the creator can connect to rendered() and failed() before either
    // is emitted.
    QTimer::singleShot(0, this, &LabelImagePreview::render);
}

void LabelImagePreview::render() {
    rules::ReadResult<LabelDesign> design = LabelDesign::fromJson(m_design);
    if (!design) {
        qCDebug(lcLabelImagePreview).noquote()
            << "Label preview not drawn:" << design.error().text();
        fail(QStringLiteral("This saved label design cannot be read."));
        return;
    }
    QStringList warnings;
    QImage image = LabelRenderer::render(design.value(), m_data, m_dpm, warnings);
    if (image.isNull()) {
        qCDebug(lcLabelImagePreview).noquote() << "Label preview not drawn:" << warnings;
        fail(QStringLiteral("This label design cannot be drawn."));
        return;
    }
    m_image = std::move(image);
    update();
    Q_EMIT rendered();
}

void LabelImagePreview::fail(const QString &why) {
    m_failure = why;
    setToolTip(why);
    update();
    Q_EMIT failed();
}

int LabelImagePreview::heightForWidth(int width) const {
    return qRound(width / m_aspect);
}

QSize LabelImagePreview::sizeHint() const {
    return {320, heightForWidth(320)};
}

void LabelImagePreview::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QRectF box(0, 0, width(), width() / m_aspect);
    // With aspect 2, a 300 by 100 widget first gets a 300 by 150 box; that is too tall, so the
    // height leads and the box becomes 200 by 100.
    if (box.height() > height()) {
        box = QRectF(0, 0, height() * m_aspect, height());
    }
    box.moveCenter(QRectF(rect()).center());
    painter.fillRect(box, Qt::white);
    painter.setPen(QColor(0xE0, 0xE0, 0xE0));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (!m_failure.isEmpty()) {
        QFont font = this->font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(QColor(0xEC, 0x3B, 0x10));
        painter.drawText(box.adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap, m_failure);
        return;
    }
    if (m_image.isNull()) {
        // The spinner's place: a ring segment in the middle of the box.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 3));
        const QRectF ring(box.center() - QPointF(12, 12), QSizeF(24, 24));
        // Qt counts arc angles in sixteenths of a degree: this starts at the top and runs 270
        // degrees counterclockwise, leaving the upper right quarter open.
        painter.drawArc(ring, 90 * 16, 270 * 16);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(box, m_image);
}
