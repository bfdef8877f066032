#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <memory>
#include <optional>

#include "billview/figures/BillFigures.h"

class QPagedPaintDevice;
class QTextDocument;

// The bill as pages: the page a shop prints through the print dialog, and the richer file
// it shares (logo, UPI QR code). Both are laid out as one column of text blocks and tables
// that continues on further pages, so nothing of a long bill is lost, and every text is
// drawn in the given faces, so Hindi names stay text in the PDF.
//
// Figures come from BillFigures only: the item rows add up to the Subtotal row, and NET
// TOTAL and Balance Due are the bill's stored figures, the same as on the receipt.
class BillPdfDocument {
public:
    enum class Layout {
        PrintPage,  // A4 or A5 for the print dialog
        ShareFile,  // A4 with the logo and the UPI QR code
    };

    struct Faces {
        QFont regular;
        QFont bold;
    };

    struct Images {
        std::optional<QImage> logo;
        std::optional<QImage> qr;
    };

    static constexpr qreal kMarginPoints = 24;

    // The faces the app ships: Roboto for Latin text, Noto Sans Devanagari for Hindi and
    // the rupee sign (the shipped Devanagari face has no Latin letters). None when the
    // Devanagari face is not installed.
    static std::optional<Faces> loadFaces();

    // A5 when the saved page size reads exactly "A5", A4 in every other case.
    static QPageSize printPageSize(const QString &savedPageSize);
    // The page size preference of the printer settings; empty when none is saved.
    static QString savedPageSize();
    // Portrait, 24 point margins on every side.
    static QPageLayout pageLayout(const QPageSize &size);

    // The resolution the layout's lengths are given in: the primary screen's, read on the
    // UI thread.
    static qreal layoutDpi();

    // The settings with their switches read now, on the UI thread, for figures that a
    // worker reads: it must not call back into the app's state.
    static BillViewSettings workerSettings(const BillViewSettings &settings);

    // The pages of the bill for a device whose page layout is already set; the document
    // is laid out for that device. A `dpi` of 0 takes layoutDpi(); a worker passes the
    // figure read on the UI thread.
    static std::unique_ptr<QTextDocument> build(Layout layout, const BillFigures &figures,
                                                const Faces &faces, const Images &images,
                                                QPagedPaintDevice *device, qreal dpi = 0);
    // Paints every page of a document built for the device.
    static bool paint(QTextDocument &document, QPagedPaintDevice *device);
    // The whole PDF on a page of the given size; empty when it could not be made.
    static QByteArray pdfBytes(Layout layout, const BillFigures &figures, const Faces &faces,
                               const Images &images, const QPageSize &size, const QString &title,
                               qreal dpi = 0);
};
