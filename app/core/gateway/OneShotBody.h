#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <memory>

// The body of a write, given to Qt Network as its upload device. Qt sends a request again
// by itself when a kept-alive connection closes while the request waits for its reply;
// for a write that arrived, that is a second bill or payment. This device refuses to be
// rewound once any of its bytes went out, so Qt ends the request with ContentReSendError
// instead of sending it twice. A rewind before the first byte (nothing can have reached
// the server) is allowed.
class OneShotBody final : public QIODevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OneShotBody)
public:
    explicit OneShotBody(QObject *parent = nullptr);
    ~OneShotBody() override;

    // Parts are read in the order added. A file is read as the body is sent; the body
    // takes it over.
    void addBytes(const QByteArray &bytes);
    void addDevice(std::unique_ptr<QIODevice> device, qint64 size);
    // Opens the body for reading; call once every part is added.
    bool openForSending();

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;
    // True once a byte was read: the request may have reached the server.
    bool started() const { return m_started; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Part {
        QByteArray bytes;
        std::unique_ptr<QIODevice> device;
        qint64 size = 0;
        qint64 at = 0;  // where the part starts in the body
    };
    bool moveTo(qint64 pos);

    std::vector<Part> m_parts;
    qint64 m_size = 0;
    qint64 m_at = 0;
    bool m_started = false;
};
