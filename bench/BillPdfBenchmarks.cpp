/*
 * Times two ways of making an A4 PDF in memory. One reads a stored reply into a bill, works out
 * its figures once and lays them out anew on each pass; the other drives QPdfWriter and QPainter
 * directly. Both take their fonts from one set loaded on first use, and a run without fonts, or
 * the first one without its bill, is skipped with an error.
 */
#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include "Benchmarks.h"
#include "billview/figures/BillFigures.h"
#include "billview/pdf/BillPdfDocument.h"
#include "core/theme/AppFonts.h"
#include "models/rules/ReadReply.h"

// The shared PDF of a 60-line bill, against 60 lines of text drawn into a PDF by hand:
// what any file of that bill has to pay.

namespace bench {

namespace {

std::optional<BillPdfDocument::Faces> billPdfFaces() {
    // The load runs once for the process and its outcome is kept, so a failed load stays nullopt
    // for both benchmarks.
    static const std::optional<BillPdfDocument::Faces> faces = [] {
        AppFonts::loadFaces(QStringLiteral(TANDIRO_BIN_DIR "/data/assets/fonts"));
        return BillPdfDocument::loadFaces();
    }();
    return faces;
}

std::optional<Bill> longBill() {
    QFile file(QStringLiteral(TANDIRO_FIXTURES_DIR "/receipt/bill_long.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // An unreadable file, a reply that does not parse and a reply without a bill all end as
    // nullopt, which the caller reports as one error.
    const auto reply = rules::readReply<BillDetailsModel>(file.readAll());
    return reply ? BillFigures::billOf(reply.value()) : std::nullopt;
}

void longBillShareFile(benchmark::State &state) {
    const std::optional<BillPdfDocument::Faces> faces = billPdfFaces();
    const std::optional<Bill> bill = longBill();
    if (!faces || !bill) {
        state.SkipWithError("no faces or no long bill");
        return;
    }
    BillViewSettings settings;
    // Every switch but the GST details reads as off, whatever the second argument says.
    settings.isPermissionIdOn = [](qint64 id, bool) {
        return id == BillFigures::kSwitchGstDetails;
    };
    // Built before the loop, so the timing covers the making of the PDF and not the figures.
    const BillFigures figures(bill, settings);
    for (auto _ : state) {
        const QByteArray bytes =
            BillPdfDocument::pdfBytes(BillPdfDocument::Layout::ShareFile, figures, *faces, {},
                                      QPageSize(QPageSize::A4), QStringLiteral("bench"));
        if (bytes.isEmpty()) {
            state.SkipWithError("no PDF was made");
            return;
        }
        benchmark::DoNotOptimize(bytes.constData());
    }
}

void barePdfLines(benchmark::State &state) {
    const std::optional<BillPdfDocument::Faces> faces = billPdfFaces();
    if (!faces) {
        state.SkipWithError("no faces");
        return;
    }
    QFont font = faces->regular;
    font.setPointSizeF(10);
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(300);
            writer.setPageLayout(BillPdfDocument::pageLayout(QPageSize(QPageSize::A4)));
            // The painter must end before the writer, and the writer before the buffer is used:
            // the inner scope closes both, and only then is the document in bytes complete.
            QPainter painter(&writer);
            painter.setFont(font);
            const qreal step = writer.height() / 40.0;
            for (int i = 0; i < 60; ++i) {
                if (i == 40) {
                    writer.newPage();
                }
                painter.drawText(QPointF(0, step * (i % 40 + 1)),
                                 QStringLiteral("Item %1   2 Pcs   100.00   200.00").arg(i + 1));
            }
        }
        benchmark::DoNotOptimize(bytes.constData());
    }
}

}  // namespace

void registerBillPdfBenchmarks() {
    benchmark::RegisterBenchmark("billpdf/long_bill_share_file", longBillShareFile)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("billpdf/bare_pdf_60_lines", barePdfLines)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
