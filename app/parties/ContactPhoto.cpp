/*
 * Draws a contact row by hand: a rounded box, a round avatar with an initial, and a name above a
 * number. The constructor works out the texts and the avatar colour once, and paintEvent lays them
 * out. An optional button is a real child widget, and the text gives way to it. A left click
 * released on the row runs the onclick function.
 */
#include "parties/ContactPhoto.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "core/container/AppGlobals.h"
#include "core/text/TextHelpers.h"
#include "core/theme/AppFonts.h"

namespace {

constexpr int kContactAvatar = 40;

}  // namespace

// An empty number is shown as ten zeros, while the initial and the colour use it as given. The
// name "Shop" gives "S"; without a name the initial is the whole number, cut to fit the circle
// when painted. A given button becomes this row's child and is deleted with it.
ContactPhoto::ContactPhoto(const QString &partyName, const QString &contactNumber,
                           std::optional<bool> isSelected, QWidget *button,
                           std::function<void()> onclick, ContactPhotoBox boxStyle, QWidget *parent)
    : QWidget(parent),
      m_partyName(partyName),
      m_number(contactNumber.isEmpty() ? QStringLiteral("0000000000") : contactNumber),
      m_initial(partyName.isEmpty() ? contactNumber : partyName.left(1)),
      m_avatar(avatarColorFor(contactNumber)),
      m_onclick(std::move(onclick)),
      m_box(boxStyle) {
    Q_UNUSED(isSelected)  // kept by callers; the row looks the same either way
    setObjectName(QStringLiteral("ContactPhoto"));
    setMinimumHeight(kContactAvatar + 16);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kContactAvatar + 24, 8, 10, 8);
    row->addStretch(1);
    if (button != nullptr) {
        button->setParent(this);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

QColor ContactPhoto::avatarColorFor(const QString &contactNumber) {
    // A number that cannot be read as an integer takes the colour for 0.
    return QColor(
        UserColorExtension::userColor(StringToIntClean::toCleanInt(contactNumber).value_or(0)));
}

void ContactPhoto::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves in by half the border so that the stroke, which straddles the outline, is not cut off
    // at the edges.
    const QRectF frame = QRectF(rect()).adjusted(m_box.borderWidth / 2, m_box.borderWidth / 2,
                                                 -m_box.borderWidth / 2, -m_box.borderWidth / 2);
    p.setBrush(m_box.background);
    p.setPen(m_box.borderWidth > 0 ? QPen(m_box.border, m_box.borderWidth) : Qt::NoPen);
    p.drawRoundedRect(frame, m_box.radius, m_box.radius);

    const QRectF avatar(12, (height() - kContactAvatar) / 2.0, kContactAvatar, kContactAvatar);
    p.setPen(Qt::NoPen);
    p.setBrush(m_avatar);
    p.drawEllipse(avatar);
    p.setPen(Qt::white);
    p.setFont(AppFonts::font(QStringLiteral("Manrope"), 16, QFont::DemiBold));
    p.drawText(avatar, Qt::AlignCenter,
               p.fontMetrics().elidedText(m_initial, Qt::ElideRight, kContactAvatar - 4));

    const qreal left = avatar.right() + 12;
    // childrenRect() is empty without a visible button. In a row 300 wide the text then runs from
    // 64 to 290; a button at 250 ends it at 242.
    const qreal right = childrenRect().isEmpty() ? width() - 10 : childrenRect().left() - 8;
    const QColor ink = appIsDark ? QColor(Qt::white) : QColor(0x1D, 0x26, 0x2C);
    p.setPen(ink);
    const QFont nameFont = AppFonts::font(QStringLiteral("Manrope"), 15, QFont::DemiBold);
    p.setFont(nameFont);
    const QFontMetricsF nameMetrics(nameFont);
    const qreal top = height() / 2.0 - nameMetrics.height();
    p.drawText(QRectF(left, top, right - left, nameMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(m_partyName, Qt::ElideRight, right - left));
    QColor faint = ink;
    faint.setAlphaF(0.6f);
    p.setPen(faint);
    p.setFont(AppFonts::font(QStringLiteral("Manrope"), 12));
    p.drawText(QRectF(left, height() / 2.0 + 2, right - left, nameMetrics.height()),
               Qt::AlignLeft | Qt::AlignTop, m_number);
}

void ContactPhoto::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_onclick) {
        // The copy keeps the function alive while it runs, even if it deletes this row and
        // m_onclick with it.
        const auto tap = m_onclick;
        tap();
    }
}
