/*
 * Builds a centred column with an icon, a message and an optional button that runs the callback it
 * was given.
 */
#include "media/camera/NoCameraView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"

NoCameraView::NoCameraView(std::function<void()> openGallery, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cameraNone"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(14);
    // This stretch and the equal one at the end share the spare height, which keeps the content in
    // the vertical middle.
    column->addStretch(1);
    column->addWidget(new MaterialIcon(QStringLiteral("videocam_off"), 56, Qt::white, this), 0,
                      Qt::AlignHCenter);
    auto *text = new QLabel(QStringLiteral("No camera found"), this);
    text->setObjectName(QStringLiteral("cameraNoneText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: white; font-size: 17px; font-weight: 600"));
    column->addWidget(text);
    // An empty std::function must not be connected, since calling it would throw, so the button
    // exists only with a callback.
    if (openGallery) {
        auto *gallery = new QPushButton(QStringLiteral("Choose from gallery"), this);
        gallery->setObjectName(QStringLiteral("cameraNoneGallery"));
        gallery->setCursor(Qt::PointingHandCursor);
        gallery->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: transparent; font-size: 14px;"
                           " border: 1px solid rgba(255, 255, 255, 150); border-radius: 20px;"
                           " padding: 9px 22px; }"
                           "QPushButton:hover { background: rgba(255, 255, 255, 30); }"));
        // With this view as the context object, the connection ends when the view is destroyed.
        connect(gallery, &QPushButton::clicked, this, std::move(openGallery));
        column->addWidget(gallery, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}
