/*
 * Lays out a row of controls around a multi-line text input and paints the rounded bar behind
 * them. The constructor builds the row and styles the input; paintEvent draws only the background,
 * as the child widgets paint on top of it.
 */
#include "components/ChatField.h"

#include <QHBoxLayout>
#include <QPainter>

#include "components/FormTextField.h"
#include "core/theme/AppFonts.h"

ChatField::ChatField(QWidget *leading, QList<QWidget *> actions, TextEditingController *caption,
                     QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ChatField"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(0);
    if (leading != nullptr) {
        // Bottom alignment keeps the controls at the foot of the bar as the caption grows.
        row->addWidget(leading, 0, Qt::AlignBottom);
    }
    FieldLook look;
    look.enabled = {FieldBorderStyle::Kind::Outline, Qt::transparent, 0, 0};
    look.focused = look.enabled;
    look.textFont = AppFonts::font(QStringLiteral("Manrope"), 14, 600);
    look.textColor = Qt::white;
    look.hint = QStringLiteral("Add a caption...");
    look.hintFont = look.textFont;
    look.hintColor = QColor(255, 255, 255, 128);
    look.padding = {10, 10, 10, 10};
    look.minLines = 1;
    look.maxLines = 6;
    m_input = new FormTextField(
        caption, look,
        {.textInputAction = TextInputAction::Newline, .type = KeyboardType::Multiline}, this);
    m_input->setObjectName(QStringLiteral("CaptionInput"));
    row->addWidget(m_input, 1, Qt::AlignBottom);
    for (QWidget *action : actions) {
        row->addSpacing(6);
        row->addWidget(action, 0, Qt::AlignBottom);
    }
}

void ChatField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 51), 1));
    painter.setBrush(QColor(0, 0, 0, 102));
    // Half a pixel in, the 1 pixel pen falls wholly inside the widget instead of being cut at its
    // edges.
    const QRectF bar = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Up to 48 high the ends are half circles: a bar of 40 gets a radius of 20, one of 100 stays
    // at 24.
    painter.drawRoundedRect(bar, qMin<qreal>(24, bar.height() / 2),
                            qMin<qreal>(24, bar.height() / 2));
}
