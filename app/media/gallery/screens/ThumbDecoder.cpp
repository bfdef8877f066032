/*
 * Copies the bytes into a pool task, then queues the decoded picture to the application object, so
 * done never runs inside decode().
 */
#include "media/gallery/screens/ThumbDecoder.h"

#include <QCoreApplication>
#include <QThreadPool>

void ThumbDecoder::decode(const QByteArray &bytes, Completion<QImage> done) {
    QThreadPool::globalInstance()->start([bytes, done = std::move(done)] {
        QImage image = QImage::fromData(bytes);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, image = std::move(image)] { done(image); },
            Qt::QueuedConnection);
    });
}
