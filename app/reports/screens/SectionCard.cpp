#include "reports/screens/SectionCard.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/container/AppGlobals.h"
#include "core/theme/ThemeNotifier.h"

SectionCard::SectionCard(QWidget *child, int padding, QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding + 1, padding + 1, padding + 1, padding + 1);
    column->setSpacing(0);
    if (child != nullptr) {
        column->addWidget(child);
    }
    ThemeNotifier::follow(this, [this] { update(); });
}

void SectionCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter.setPen(QPen(QColor(0x85, 0x85, 0x97, 110), 1));
    painter.setBrush(appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
    painter.drawPath(path);
}
