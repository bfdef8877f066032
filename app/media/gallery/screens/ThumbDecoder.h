#pragma once

#include <QByteArray>
#include <QImage>

#include "core/async/Completion.h"

namespace ThumbDecoder {
// Decodes thumbnail bytes on the thread pool; done gets the picture (null when the bytes
// are not one) on the UI thread.
void decode(const QByteArray &bytes, Completion<QImage> done);
}  // namespace ThumbDecoder
