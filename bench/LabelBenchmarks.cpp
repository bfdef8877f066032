/*
 * Times two ways of drawing the same run of labels. The first sends each label through the
 * renderer and the TSPL packer; the second paints fixed shapes, texts and bars with QPainter and
 * packs nothing. Both take their texts from the same data function and load the fonts before the
 * timed loop, so font loading stays out of the figures.
 */
#include <QFont>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "Benchmarks.h"
#include "core/theme/AppFonts.h"
#include "labels/LabelCommands.h"
#include "labels/LabelRenderer.h"

// A sticker run: 100 labels of the 70 × 50 product template, each drawn at 203 dpi and
// packed into a TSPL bitmap job, against the same QPainter drawing done by hand.

namespace bench {

namespace {

constexpr int kBenchLabels = 100;
constexpr int kBenchDpm = 8;

// The number added to the code has five digits for the whole run, so each code has 13: label 0
// gives 8901234510000 and label 99 gives 8901234510099. The litres cycle through 1, 2 and 3.
LabelData benchLabelData(int i) {
    return {{QStringLiteral("code"), QStringLiteral("89012345%1").arg(10000 + i)},
            {QStringLiteral("name"), QStringLiteral("Steel water bottle %1 L").arg(i % 3 + 1)},
            {QStringLiteral("price"), QStringLiteral("₹ %1.00").arg(100 + i)},
            {QStringLiteral("extra"), QStringLiteral("Tandiro store")},
            {QStringLiteral("date"), QStringLiteral("05-03-2026")}};
}

void loadBenchFaces() {
    // A function static, so the faces are loaded once even when both benchmarks run. The folder
    // macro must be a string literal, since it is joined to the path at compile time.
    static const bool loaded = [] {
        AppFonts::loadFaces(QStringLiteral(TANDIRO_BIN_DIR "/data/assets/fonts"));
        return true;
    }();
    (void)loaded;
}

void labelsToBytes(benchmark::State &state) {
    loadBenchFaces();
    const LabelDesign design = kTemplates()[0].design();
    const LabelSettings settings;
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (int i = 0; i < kBenchLabels; ++i) {
            QStringList warnings;
            const QImage image =
                LabelRenderer::render(design, benchLabelData(i), settings.dpm, warnings);
            // Summing the job sizes uses every image and job, and gives the check below something
            // to test: the total is 0 only if all the jobs are empty.
            bytes += LabelCommands::tspl(image, design, settings, 1).size();
        }
        if (bytes == 0) {
            state.SkipWithError("no label was drawn");
            return;
        }
        benchmark::DoNotOptimize(bytes);
    }
}

QFont benchFont(double pixels, bool bold) {
    QFont font;
    font.setFamilies(
        {AppFonts::family(QStringLiteral("Noto Sans")), QStringLiteral("Noto Sans Devanagari")});
    // The size is in pixels but is set as points. The two agree only because the image drawn on is
    // set to about 72 dots per inch.
    font.setPointSizeF(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

// The template's shapes, texts and bars at places worked out once: what any drawing of
// these labels has to pay.
void bareLabelDrawing(benchmark::State &state) {
    loadBenchFaces();
    const double k = kBenchDpm;
    // Asked for a size of 1 by 1 without margin, the writer gives one column per module, starting
    // at the first bar. The bars are encoded once, from label 0's code, and painted on every
    // label.
    const ZXing::BitMatrix bars = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128)
                                      .setMargin(0)
                                      .encode(std::string("8901234510000"), 1, 1);
    // Points to pixels: a point is 0.3528 mm and there are 8 dots per mm, so 7 points become about
    // 19.8 pixels and 28 points about 79.
    const QFont small = benchFont(7 * 0.3528 * k, false);
    const QFont extra = benchFont(11 * 0.3528 * k, true);
    const QFont name = benchFont(16 * 0.3528 * k, true);
    const QFont price = benchFont(28 * 0.3528 * k, true);
    const QFont readable = benchFont(21, false);
    for (auto _ : state) {
        for (int i = 0; i < kBenchLabels; ++i) {
            const LabelData data = benchLabelData(i);
            // The 70 × 50 mm label at 8 dots per mm is 560 × 400 pixels.
            QImage image(560, 400, QImage::Format_RGB32);
            // 2835 dots per metre is 72 dots per inch, which makes one point one pixel for the
            // fonts above. It has to be set before the painter starts on the image.
            image.setDotsPerMeterX(2835);
            image.setDotsPerMeterY(2835);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setPen(Qt::black);
            painter.fillRect(QRectF(6.4, 6.4, 547.2, 2), Qt::black);
            painter.fillRect(QRectF(6.4, 391.6, 547.2, 2), Qt::black);
            painter.fillRect(QRectF(6.4, 6.4, 2, 387.2), Qt::black);
            painter.fillRect(QRectF(551.6, 6.4, 2, 387.2), Qt::black);
            painter.fillRect(QRectF(24, 72, 512, 3.2), Qt::black);
            painter.setFont(extra);
            painter.drawText(QPointF(200, 45), data.value(QStringLiteral("extra")));
            painter.setFont(name);
            painter.drawText(QPointF(110, 120), data.value(QStringLiteral("name")));
            painter.setFont(price);
            painter.drawText(QPointF(170, 200), data.value(QStringLiteral("price")));
            for (int x = 0; x < bars.width(); ++x) {
                if (bars.get(x, 0)) {
                    // Each module is 3 pixels wide, so module 10 starts at x = 110 + 30 = 140.
                    painter.fillRect(QRectF(110 + 3 * x, 240, 3, 87), Qt::black);
                }
            }
            painter.setFont(readable);
            painter.drawText(QPointF(230, 350), data.value(QStringLiteral("code")));
            painter.setFont(small);
            painter.drawText(QPointF(220, 380), data.value(QStringLiteral("date")));
            // Painting is ended before the pixels are read.
            painter.end();
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}

}  // namespace

void registerLabelBenchmarks() {
    benchmark::RegisterBenchmark("labels/render_to_tspl_100", labelsToBytes)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("labels/bare_drawing_100", bareLabelDrawing)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
