/*
 * Shows a camera's frames letterboxed on black and writes the current one to a temporary JPEG on
 * request. Each new frame arrives through previewChanged, which enables the button and triggers a
 * repaint, and both painting and capturing read the frame back from the scanner. The route's close
 * call carries the result: a path after a capture, nothing after Back.
 */
#include "home/scanner/CameraCapturePage.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QUuid>
#include <QVBoxLayout>

#include "home/scanner/CameraCodeScanner.h"
#include "ui/NavRoute.h"

CameraCapturePage::CameraCapturePage(int quality, QWidget *parent)
    : QWidget(parent),
      m_quality(quality),
      m_camera(new CameraCodeScanner(CameraCodeScanner::Detection::noDuplicates, this)) {
    setObjectName(QStringLiteral("CameraCapturePage"));
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *column = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *back = new QPushButton(QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("cameraBack"));
    top->addWidget(back);
    top->addStretch(1);
    column->addLayout(top);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("cameraError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("QLabel{color:white;font-size:13px}"));
    m_error->hide();
    column->addStretch(1);
    column->addWidget(m_error);
    column->addStretch(1);
    m_capture = new QPushButton(QStringLiteral("Capture"), this);
    m_capture->setObjectName(QStringLiteral("cameraCapture"));
    m_capture->setEnabled(false);
    column->addWidget(m_capture, 0, Qt::AlignHCenter);

    connect(back, &QPushButton::clicked, this, [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    connect(m_capture, &QPushButton::clicked, this, &CameraCapturePage::capture);
    connect(m_camera, &CameraCodeScanner::previewChanged, this, [this] {
        m_capture->setEnabled(!m_camera->previewFrame().isNull());
        update();
    });
    // Started after the connections above, so that even a frame delivered during start reaches the
    // page.
    if (!m_camera->start()) {
        m_error->setText(QStringLiteral("No camera found"));
        m_error->show();
    }
}

CameraCapturePage::~CameraCapturePage() {
    // The scanner is a child and is deleted only in the base class destructor, so its feed is
    // ended here while the page is still whole.
    m_camera->stop();
}

QString CameraCapturePage::errorText() const {
    // isHidden tells whether the label itself was hidden, so the text is also returned before the
    // page is on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void CameraCapturePage::capture() {
    const QImage frame = m_camera->previewFrame();
    if (frame.isNull()) {
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("camera-") +
                                               QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                               QStringLiteral(".jpg"));
    if (!frame.save(path, "JPG", m_quality)) {
        m_error->setText(QStringLiteral("The picture could not be saved"));
        m_error->show();
        return;
    }
    // Reached only once the file is written; after a failed save the camera keeps running and the
    // user can try again.
    m_camera->stop();
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(path);
    }
}

void CameraCapturePage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage frame = m_camera->previewFrame();
    if (frame.isNull()) {
        return;
    }
    // A 1280x720 frame in a 400x600 page becomes 400x225, drawn from y = (600 - 225) / 2 = 187.
    const QSize shown = frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown);
    painter.drawImage(target, frame);
}
