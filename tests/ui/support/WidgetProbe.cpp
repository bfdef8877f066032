/*
 * Answers questions about a window by filtering its child widgets on visibility and by rendering a
 * widget into an image.
 */
#include "ui/support/WidgetProbe.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace WidgetProbe {

QStringList visibleTexts(const QWidget *root, const QString &objectName) {
    QStringList texts;
    const auto labels = root->findChildren<QLabel *>(objectName);
    for (const QLabel *label : labels) {
        if (label->isVisibleTo(root) && label->isVisible()) {
            texts << label->text();
        }
    }
    return texts;
}

QWidget *visibleChild(const QWidget *root, const QString &objectName) {
    const auto widgets = root->findChildren<QWidget *>(objectName);
    for (QWidget *widget : widgets) {
        if (widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

QColor pixel(QWidget *widget, QPoint at) {
    const QImage image = widget->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    // The grabbed image is in device pixels while `at` is in widget coordinates: at a ratio of 2,
    // (10, 5) reads pixel (20, 10).
    return image.pixelColor(QPoint(qRound(at.x() * dpr), qRound(at.y() * dpr)));
}

}  // namespace WidgetProbe
