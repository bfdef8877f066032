#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <functional>
#include <optional>

#include "home/scanner/DetectedCode.h"

// Decodes pictures on a thread of its own, so a full-size camera frame never holds up the
// window. Camera frames go newest first: while one is being decoded, a newer frame replaces
// the one waiting, and older frames are dropped rather than queued.
class FrameDecoder final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameDecoder)
public:
    explicit FrameDecoder(QObject *parent = nullptr);
    ~FrameDecoder() override;

    // zxing's format names; empty reads every format.
    void setFormats(const QStringList &formats) { m_formats = formats; }

    // A camera frame: decoded now when the thread is idle, else kept as the next one.
    void offer(const QImage &frame);
    // A picture file: read and decoded on the thread, after the frame in hand. `done` gets
    // false when the file is no readable picture. Runs on this object's thread.
    void analyzeFile(const QString &path, std::function<void(bool, const BarcodeCapture &)> done);

    bool busy() const { return m_busy; }
    int droppedFrames() const { return m_dropped; }

Q_SIGNALS:
    // The codes of one camera frame (an empty list when it held none).
    void frameDecoded(const BarcodeCapture &capture);

private:
    void startFrame(const QImage &frame);
    void frameDone(const BarcodeCapture &capture);

    QThread m_thread;
    QObject *m_worker;
    QStringList m_formats;
    bool m_busy = false;
    std::optional<QImage> m_waiting;
    int m_dropped = 0;
};
