/*
 * Paints a bordered, rounded background in the current theme's colours, read anew at each paint,
 * beneath whatever children it is given.
 */
#pragma once

#include <QPainter>
#include <QWidget>

#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"

// The rounded card the account pages (linked devices' rights, storage) group rows in.
class SettingsCard final : public QWidget {
public:
    explicit SettingsCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(
            QPen(HexColor(appIsDark ? QStringLiteral("#2A343B") : QStringLiteral("#E6E8EB")), 1));
        painter.setBrush(appIsDark ? HexColor(QStringLiteral("#0B141B")) : QColor(Qt::white));
        // Insetting by half a pixel centres the 1 px outline inside the widget's edge pixels, so
        // none of it is cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};
