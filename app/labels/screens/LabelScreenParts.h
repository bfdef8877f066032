#pragma once

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QString>

#include <functional>

#include "models/LabelPrinterListModel.h"

// Small pieces the label settings screens share.
namespace labelscreens {

inline const QString kGreen = QStringLiteral("#2E7D32");
inline const QString kGreenTint = QStringLiteral("#E8F5E9");
inline const QString kGrey = QStringLiteral("#757575");

// A frame that runs an action on a left click inside it.
class TapFrame : public QFrame {
public:
    explicit TapFrame(QWidget *parent = nullptr) : QFrame(parent) {}
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (onTap && event->button() == Qt::LeftButton &&
            rect().contains(event->position().toPoint())) {
            onTap();
        }
    }
};

inline QLabel *badge(QWidget *parent) {
    auto *label = new QLabel(QStringLiteral("Default"), parent);
    label->setObjectName(QStringLiteral("defaultBadge"));
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: "
                                        "8px; padding: 2px 8px; font-size: 11px; }")
                             .arg(kGreen));
    return label;
}

// "50x25 mm", "- mm" without a size.
inline QString sizeText(const Setting &setting) {
    const QString size = setting.size.value_or(QString());
    return (size.isEmpty() ? QStringLiteral("-") : size) + QStringLiteral(" mm");
}

}  // namespace labelscreens
