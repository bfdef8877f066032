/*
 * Draws a rounded promotional card and reports taps on its button. The constructor builds the
 * label and the button and keeps the callback inside the click connection, so the card has no
 * state of its own. The gradient is painted in paintEvent, beneath the two child widgets. The
 * website factory supplies fixed texts to the same constructor.
 */
#include "businessprofile/EnterCard.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

EnterCard::EnterCard(const QString &lead, const QString &phrase, const QString &tail,
                     const QString &buttonLabel, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("EnterCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // The label is rich text, so the three parts are escaped and only the bold tags act as markup:
    // "A & B" goes in as "A &amp;amp; B". Unescaped, a "<" in a text could be read as a tag.
    auto *text = new QLabel(lead.toHtmlEscaped() + QStringLiteral(" <b>") + phrase.toHtmlEscaped() +
                                QStringLiteral("</b> ") + tail.toHtmlEscaped(),
                            this);
    text->setObjectName(QStringLiteral("enterCardText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 16px; color: #1D262C;"));
    column->addWidget(text);
    auto *button = new QPushButton(buttonLabel + QStringLiteral("  →"), this);
    button->setObjectName(QStringLiteral("enterCardButton"));
    button->setFixedHeight(40);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                       "border-radius: 8px; padding: 0 16px; font-weight: 600; }")
            .arg(palette().color(QPalette::Highlight).name()));
    // The callback moves into the lambda and lives as long as the connection, which ends with the
    // card. Calling an empty std::function would throw, hence the test before the call.
    connect(button, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) {
            onTap();
        }
    });
    column->addWidget(button, 0, Qt::AlignLeft);
}

// The caller owns the card when parent is null.
EnterCard *EnterCard::website(QWidget *parent) {
    return new EnterCard(
        QStringLiteral("Get a"), QStringLiteral("Professional Looking Website"),
        QStringLiteral("for Your Business Today."), QStringLiteral("GO DIGITAL NOW"), [] {},
        parent);
}

void EnterCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(rect().topLeft(), rect().bottomRight());
    ground.setColorAt(0, QColor(0xE3, 0xF2, 0xFD));
    ground.setColorAt(1, QColor(0xBB, 0xDE, 0xFB));
    // Pixels outside the rounded box are not painted here, so the parent's background shows at the
    // corners.
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(box, ground);
}
