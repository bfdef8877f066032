#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

#include "billview/figures/BillFigures.h"
#include "billview/receipt/EscPosBuilder.h"
#include "core/async/Completion.h"

class QObject;

// The sale receipt of a saved bill as the ESC/POS bytes a 58 mm or 80 mm thermal printer
// takes. Lines the printer's code table cannot show are drawn as pictures: every header
// line, and any other line holding a character beyond ASCII (Hindi names, addresses).
// The bytes go to whatever transport the caller picks; nothing here sends them.
class InvoiceReceipt {
public:
    struct Result {
        bool ok = false;
        QByteArray bytes;
        QString error;  // why the build was abandoned
    };

    // Fetches the logo at an address and hands over the picture, or none.
    using ImageFetch =
        std::function<void(const QString &address, std::function<void(std::optional<QImage>)>)>;

    struct Sources {
        BillViewSettings settings;
        QString paperSize;      // the saved paper size; empty reads the preference
        QString imageBase;      // prefix of relative picture paths; empty takes Urls::baseurl()
        ImageFetch fetchImage;  // empty: _fetchNetworkImageForPrint
    };

    // 80 mm unless the saved paper size reads as narrower paper (2 inch, 58 mm).
    static bool isThreeInch(const QString &savedPaperSize);
    // The saved paper size of the thermal printer, "3 inch" when none is saved.
    static QString savedPaperSize();

    static bool _hasNonLatin(const QString &text);
    // The text laid out in Noto Sans Devanagari (Roboto after it) on a white picture of
    // `width` pixels, as grey-scale; none for a blank text or when no picture can be made.
    static std::optional<QImage> _renderTextAsImage(const QString &text, int width,
                                                    Qt::Alignment alignment, int size, int margin);
    // A raster line of the text; false when no picture could be made.
    static bool _textImageBytes(EscPosBuilder &builder, const QString &text, bool is80);
    // A picture line for a text beyond ASCII, else a text line in the style.
    static void _safeText(EscPosBuilder &builder, const QString &text, bool is80,
                          const EscPosBuilder::Style &style);
    // "Scan & Pay (UPI)" and the bill's UPI code, when it has one.
    static void _upiQrBytes(EscPosBuilder &builder, const BillFigures &figures, bool is80);
    // One GET of the address (10 s), decoded; none on any failure.
    static void _fetchNetworkImageForPrint(const QString &address,
                                           std::function<void(std::optional<QImage>)> done);

    // The whole receipt of the reply's bill. `done` gets the result once the logo (when
    // one is printed) has arrived or failed; skipped when the context is gone.
    static void _buildInvoiceBytes(const BillDetailsModel &reply, const Sources &sources,
                                   Completion<Result> done);
    // The same, with the logo already at hand (none prints no logo).
    static Result buildWithLogo(const BillDetailsModel &reply, const Sources &sources,
                                const std::optional<QImage> &logo);
};
