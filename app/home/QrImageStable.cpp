/*
 * Turns the text of a sign-in code into an image once, when it is set, and afterwards only paints
 * the result. Decoding leaves one of three states behind, and painting picks its branch from that
 * state alone, so a new text must be decoded before the repaint is asked for. The side length
 * affects only the widget's size and the scaling while painting, never the decoded image.
 */
#include "home/QrImageStable.h"

#include <QByteArray>
#include <QPainter>

#include "core/theme/AppFonts.h"
#include "core/theme/MaterialIcons.h"

QrImageStable::QrImageStable(const QString &code, int side, QWidget *parent)
    : QWidget(parent), m_code(code), m_side(side) {
    setObjectName(QStringLiteral("QrImageStable"));
    setFixedSize(side, side);
    decode();
}

void QrImageStable::setCode(const QString &code) {
    if (code == m_code) {
        return;
    }
    m_code = code;
    decode();
    update();
}

void QrImageStable::setSide(int side) {
    if (side == m_side) {
        return;
    }
    m_side = side;
    setFixedSize(side, side);
    update();
}

void QrImageStable::decode() {
    // The base64 alphabet has no comma, so the first one can only end a head:
    // "data:image/png;base64,iVBO" leaves "iVBO".
    const qsizetype comma = m_code.indexOf(QLatin1Char(','));
    const QString body = comma >= 0 ? m_code.mid(comma + 1) : m_code;
    // Without the abort flag Qt skips characters outside the alphabet and returns bytes for almost
    // any text. Trimming comes first because a trailing line break would then count as an error.
    const auto bytes = QByteArray::fromBase64Encoding(
        body.trimmed().toLatin1(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes || bytes.decoded.isEmpty()) {
        m_picture = QImage();
        m_shown = Shown::invalidText;
        return;
    }
    // A code picture is a few kilobytes; reading it here costs less than a thread hop.
    m_picture = QImage::fromData(bytes.decoded);
    m_shown = m_picture.isNull() ? Shown::brokenPicture : Shown::picture;
}

void QrImageStable::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF area(rect());
    switch (m_shown) {
        case Shown::picture: {
            // Fitted inside, centred; whole pixels per module keep the code readable.
            const QSizeF fitted = QSizeF(m_picture.size()).scaled(area.size(), Qt::KeepAspectRatio);
            // A 300 x 150 picture in a 180 square becomes 180 x 90, starting 45 below the top.
            const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2),
                                fitted);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(target, m_picture);
            break;
        }
        case Shown::invalidText:
            painter.setPen(QColor(0xD3, 0x2F, 0x2F));
            painter.setFont(AppFonts::font(QStringLiteral("Poppins"), 14, 500));
            painter.drawText(area, Qt::AlignCenter, QStringLiteral("Invalid QR Code"));
            break;
        case Shown::brokenPicture:
            painter.setPen(QColor(0xD3, 0x2F, 0x2F));
            painter.setFont(MaterialIcons::font(40));
            painter.drawText(area, Qt::AlignCenter,
                             QString(MaterialIcons::codepoint(QStringLiteral("error"))));
            break;
    }
}
