/*
 * Decodes pictures on one low-priority thread and hands the results back to the thread this object
 * lives in. Live frames pass through offer, startFrame and frameDone, with at most one being
 * decoded and one waiting. Picture files skip that limit and simply queue on the same worker.
 */
#include "home/scanner/FrameDecoder.h"

#include <QImageReader>
#include <QPointer>

#include "home/scanner/CodeDecoder.h"

FrameDecoder::FrameDecoder(QObject *parent) : QObject(parent), m_worker(new QObject) {
    qRegisterMetaType<BarcodeCapture>();
    m_thread.setObjectName(QStringLiteral("code decoder"));
    // The worker has no parent because Qt refuses to move an object that has one; it serves only
    // as the target that makes the lambdas run on the thread.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
}

FrameDecoder::~FrameDecoder() {
    m_thread.quit();
    // Blocks until a decode in progress ends, since a QThread must not be destroyed while it runs.
    m_thread.wait();
}

void FrameDecoder::offer(const QImage &frame) {
    if (frame.isNull()) {
        return;
    }
    if (m_busy) {
        // The newest frame replaces the waiting one: three offers during one decode leave the
        // third waiting and count two drops.
        if (m_waiting) {
            ++m_dropped;
        }
        m_waiting = frame;
        return;
    }
    startFrame(frame);
}

void FrameDecoder::startFrame(const QImage &frame) {
    m_busy = true;
    const QPointer<FrameDecoder> self(this);
    // Copied so that the worker does not read the member while the owner changes it.
    const QStringList formats = m_formats;
    QMetaObject::invokeMethod(
        m_worker,
        [self, frame, formats] {
            const BarcodeCapture capture = CodeDecoder::decode(frame, formats);
            if (self) {
                QMetaObject::invokeMethod(
                    self, [self, capture] { self->frameDone(capture); }, Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
}

void FrameDecoder::frameDone(const BarcodeCapture &capture) {
    m_busy = false;
    if (m_waiting) {
        const QImage next = *m_waiting;
        m_waiting.reset();
        // The next decode starts before the result is announced, so the worker is not idle while
        // receivers handle it.
        startFrame(next);
    }
    Q_EMIT frameDecoded(capture);
}

void FrameDecoder::analyzeFile(const QString &path,
                               std::function<void(bool, const BarcodeCapture &)> done) {
    const QPointer<FrameDecoder> self(this);
    const QStringList formats = m_formats;
    QMetaObject::invokeMethod(
        m_worker,
        [self, path, formats, done = std::move(done)] {
            QImageReader reader(path);
            // Applies the orientation stored in the file, so size and corners refer to the upright
            // picture.
            reader.setAutoTransform(true);
            const QImage picture = reader.read();
            const bool readable = !picture.isNull();
            const BarcodeCapture capture =
                readable ? CodeDecoder::decode(picture, formats) : BarcodeCapture{};
            if (self) {
                QMetaObject::invokeMethod(
                    self,
                    [self, done, readable, capture] {
                        if (done) {
                            done(readable, capture);
                        }
                    },
                    Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
}
