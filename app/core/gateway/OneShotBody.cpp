/*
 * Presents a list of byte blocks and devices as one continuous read-only stream. Parts are given
 * their offsets as they are added, and reading copies from whichever part holds the current
 * position. Seeking elsewhere works only until the first byte has been read, so the content cannot
 * be sent again from the start.
 */
#include "core/gateway/OneShotBody.h"

#include <algorithm>
#include <cstring>

OneShotBody::OneShotBody(QObject *parent) : QIODevice(parent) {}

OneShotBody::~OneShotBody() = default;

void OneShotBody::addBytes(const QByteArray &bytes) {
    if (bytes.isEmpty()) {
        return;
    }
    Part part;
    part.bytes = bytes;
    part.size = bytes.size();
    // Parts lie end to end: after a 100-byte header, a 50-byte file starts at 100 and m_size
    // becomes 150.
    part.at = m_size;
    m_size += part.size;
    m_parts.push_back(std::move(part));
}

void OneShotBody::addDevice(std::unique_ptr<QIODevice> device, qint64 size) {
    if (!device || size <= 0) {
        return;
    }
    Part part;
    part.device = std::move(device);
    part.size = size;
    part.at = m_size;
    m_size += part.size;
    m_parts.push_back(std::move(part));
}

bool OneShotBody::openForSending() {
    // Unbuffered stops QIODevice from reading ahead, so m_at and m_started follow what the reader
    // has really taken.
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool OneShotBody::seek(qint64 pos) {
    if (pos == m_at) {
        return QIODevice::seek(pos);
    }
    if (m_started || pos < 0 || pos > m_size || !moveTo(pos)) {
        return false;
    }
    return QIODevice::seek(pos);
}

bool OneShotBody::moveTo(qint64 pos) {
    for (Part &part : m_parts) {
        if (part.device && pos >= part.at && pos < part.at + part.size &&
            !part.device->seek(pos - part.at)) {
            return false;
        }
    }
    m_at = pos;
    return true;
}

qint64 OneShotBody::readData(char *data, qint64 maxSize) {
    qint64 done = 0;
    for (Part &part : m_parts) {
        if (done >= maxSize) {
            break;
        }
        const qint64 end = part.at + part.size;
        // The second test matters after a short device read: m_at is then still inside that part,
        // and the later ones must be passed over.
        if (m_at >= end || m_at < part.at) {
            continue;
        }
        // With m_at at 90, a part ending at 100 and room for 64 bytes, 10 come from this part and
        // the loop seeks the other 54 in the next.
        const qint64 want = std::min(maxSize - done, end - m_at);
        qint64 got = 0;
        if (part.device) {
            if (part.device->pos() != m_at - part.at && !part.device->seek(m_at - part.at)) {
                // Bytes already copied are handed over first; the next call resumes at this part
                // and returns -1 if it still fails.
                return done > 0 ? done : -1;
            }
            got = part.device->read(data + done, want);
            if (got <= 0) {
                // A file that shrank while it was sent: the body can no longer be whole.
                return done > 0 ? done : -1;
            }
        } else {
            std::memcpy(data + done, part.bytes.constData() + (m_at - part.at), size_t(want));
            got = want;
        }
        done += got;
        m_at += got;
    }
    if (done > 0) {
        m_started = true;
    }
    return done;
}
