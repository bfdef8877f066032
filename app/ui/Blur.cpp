/*
 * Approximates a Gaussian blur by averaging pixels in a sliding box, in three rounds of a
 * horizontal and a vertical pass. Each pass writes into the image while reading from a copy of the
 * current line, and a running sum keeps the cost per pixel independent of the radius.
 */
#include "ui/Blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Blur {

namespace {
// One box pass of the given radius along rows (or columns when vertical).
void boxPass(QImage &image, int radius, bool vertical) {
    const int w = image.width();
    const int h = image.height();
    const int lines = vertical ? w : h;
    const int length = vertical ? h : w;
    const int window = 2 * radius + 1;
    std::vector<QRgb> line(length);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> QRgb & {
            return vertical ? reinterpret_cast<QRgb *>(image.scanLine(i))[l]
                            : reinterpret_cast<QRgb *>(image.scanLine(l))[i];
        };
        for (int i = 0; i < length; ++i) {
            line[i] = at(i);
        }
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](QRgb px, int sign) {
            sum[0] += sign * qAlpha(px);
            sum[1] += sign * qRed(px);
            sum[2] += sign * qGreen(px);
            sum[3] += sign * qBlue(px);
        };
        // Edges repeat the outermost pixel.
        auto clampAt = [&](int i) { return line[std::clamp(i, 0, length - 1)]; };
        // The first window is centred on pixel 0, so its left half repeats the edge pixel.
        for (int i = -radius; i <= radius; ++i) {
            add(clampAt(i), 1);
        }
        for (int i = 0; i < length; ++i) {
            at(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            // Slides the window by one: with radius 2, going from pixel 5 to 6 drops pixel 3 and
            // takes in pixel 8.
            add(clampAt(i - radius), -1);
            add(clampAt(i + radius + 1), 1);
        }
    }
}
}  // namespace

QImage gaussian(const QImage &source, qreal sigma) {
    if (source.isNull() || sigma <= 0) {
        return source;
    }
    // Box width for three passes that together match sigma.
    const int radius =
        std::max(1, int(std::lround((std::sqrt(12 * sigma * sigma / 3 + 1) - 1) / 2)));
    // Premultiplied colour keeps transparent pixels from bleeding their hidden colour into the
    // average. boxPass also needs this 32-bit layout for its QRgb casts.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // For sigma 4 the radius is 3.53 rounded to 4, a box of 9 pixels. The lower limit of 1 matters
    // for a small sigma, as radius 0 would change nothing.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, radius, false);
        boxPass(image, radius, true);
    }
    return image;
}

}  // namespace Blur
