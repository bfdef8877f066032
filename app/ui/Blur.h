#pragma once

#include <QImage>

namespace Blur {

// A close approximation of a Gaussian blur (three box passes each way).
QImage gaussian(const QImage &source, qreal sigma);

}  // namespace Blur
