/*
 * Cuts a printer byte stream into typed pieces and builds the test checks on them. pieces() is the
 * one parser: tsplLines(), dump(), pictures() and compare() call it directly, while renderTspl()
 * and tsplTexts() work on the text lines that tsplLines() filters out. checkGolden() sits on top,
 * reading a stored stream and handing it to compare(). decodeBarcode() stands apart and takes an
 * image, such as the one renderTspl() draws. Nothing is shared between calls except compiled
 * patterns, so each call parses its stream anew.
 */
#include "labels/support/LabelStreamDump.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <bit>

namespace labelstream {

namespace {

int darkBits(const QByteArray &pixels, bool blackIsOne) {
    int ones = 0;
    for (const char c : pixels) {
        // std::popcount takes unsigned types only, and char may be signed, hence the cast.
        ones += std::popcount(quint8(c));
    }
    // When black is a cleared bit, the dark count is what the ones leave over: the byte 0xf0 has 4
    // ones, so 8 - 4 = 4 dark bits.
    return blackIsOne ? ones : int(pixels.size()) * 8 - ones;
}

QString pieceText(const Piece &piece) {
    switch (piece.kind) {
        case Piece::Line:
            return QString::fromLatin1(piece.bytes);
        case Piece::Pixels:
            return QStringLiteral("PIXELS %1x%2 zero-bits=%3")
                .arg(piece.bytesPerRow)
                .arg(piece.rows)
                .arg(darkBits(piece.bytes, false));
        case Piece::Command:
            break;
    }
    if (piece.bytes == QByteArray("\x1b@")) {
        return QStringLiteral("ESC @");
    }
    if (piece.bytes == QByteArray("\n")) {
        return QStringLiteral("LF");
    }
    // pieces() makes this command only with its full eight bytes, so at(3) to at(7) stay in range.
    // Sizes are low byte first: 0x32 0x00 is 50.
    if (piece.bytes.startsWith("\x1dv0")) {
        const auto at = [&](int i) { return int(quint8(piece.bytes[i])); };
        return QStringLiteral("GS v 0 m=%1 w=%2 h=%3")
            .arg(at(3))
            .arg(at(4) + 256 * at(5))
            .arg(at(6) + 256 * at(7));
    }
    return QStringLiteral("BYTES ") + QString::fromLatin1(piece.bytes.toHex(' '));
}

}  // namespace

// Walks the stream once, with i at the start of the next piece. Binary commands and BITMAP are
// tried first because the last branch takes anything as a text line. Pixel data is skipped by its
// announced size, since picture bytes may look like a line end or a command.
QList<Piece> pieces(const QByteArray &s) {
    QList<Piece> out;
    qsizetype i = 0;
    while (i < s.size()) {
        // mid() shortens its result at the end of the stream, so these comparisons need no length
        // test of their own.
        if (s.mid(i, 2) == "\x1b@") {
            out.append({Piece::Command, s.mid(i, 2)});
            i += 2;
        } else if (s.mid(i, 3) == "\x1dv0" && i + 8 <= s.size()) {
            const QByteArray head = s.mid(i, 8);
            // Bytes 4 and 5 give the bytes per row, 6 and 7 the rows: 0x32 0x00 and 0xc8 0x00 mean
            // 50 × 200, so 10000 pixel bytes follow the head.
            const int width = quint8(head[4]) + 256 * quint8(head[5]);
            const int rows = quint8(head[6]) + 256 * quint8(head[7]);
            out.append({Piece::Command, head});
            // The product is widened before multiplying, as 65535 × 65535 is too big for an int.
            // If the stream ends early, bytes is shorter than bytesPerRow * rows while both counts
            // keep the announced values.
            out.append({Piece::Pixels, s.mid(i + 8, qsizetype(width) * rows), width, rows});
            i += 8 + qsizetype(width) * rows;
        } else if (s[i] == '\n') {
            out.append({Piece::Command, QByteArray("\n")});
            ++i;
        } else if (s.mid(i, 7) == "BITMAP ") {
            // BITMAP x,y,width,rows,mode, then the pixels and a line end.
            qsizetype at = i + 7;
            QList<int> numbers;
            // Stops just behind the fifth comma, where the pixels begin. For "BITMAP
            // 0,0,50,200,0," that is 20 bytes on, and the Line piece keeps the closing comma.
            while (numbers.size() < 5 && at < s.size()) {
                const qsizetype comma = s.indexOf(',', at);
                if (comma < 0) {
                    break;
                }
                numbers.append(s.mid(at, comma - at).toInt());
                at = comma + 1;
            }
            out.append({Piece::Line, s.mid(i, at - i)});
            // value() gives 0 for a number that was not found, so a header cut short yields an
            // empty picture instead of an index out of range.
            const int width = numbers.value(2);
            const int rows = numbers.value(3);
            out.append({Piece::Pixels, s.mid(at, qsizetype(width) * rows), width, rows});
            i = at + qsizetype(width) * rows;
            // Left in place, this line end would be read as an empty Line piece.
            if (s.mid(i, 2) == "\r\n") {
                i += 2;
            }
        } else {
            // A line without CR LF runs to the end of the stream. The line end is not stored, so
            // "PRINT 1,1" gives the same piece with or without it.
            const qsizetype end = s.indexOf("\r\n", i);
            const qsizetype stop = end < 0 ? s.size() : end;
            out.append({Piece::Line, s.mid(i, stop - i)});
            i = end < 0 ? s.size() : end + 2;
        }
    }
    return out;
}

QStringList tsplLines(const QByteArray &stream) {
    QStringList lines;
    for (const Piece &piece : pieces(stream)) {
        if (piece.kind == Piece::Line) {
            // Latin-1 turns each byte into one character, so no byte is lost or merged.
            lines.append(QString::fromLatin1(piece.bytes));
        }
    }
    return lines;
}

QString dump(const QByteArray &stream) {
    QStringList lines;
    for (const Piece &piece : pieces(stream)) {
        lines.append(pieceText(piece));
    }
    return lines.join(QLatin1Char('\n'));
}

QList<QImage> pictures(const QByteArray &stream, bool blackIsOne) {
    QList<QImage> out;
    for (const Piece &piece : pieces(stream)) {
        if (piece.kind != Piece::Pixels) {
            continue;
        }
        // The width counts whole bytes, so pad bits show up as pixels: 51 bytes a row give 408
        // columns.
        QImage image(piece.bytesPerRow * 8, piece.rows, QImage::Format_RGB32);
        for (int row = 0; row < piece.rows; ++row) {
            for (int column = 0; column < image.width(); ++column) {
                const quint8 byte = quint8(piece.bytes[row * piece.bytesPerRow + column / 8]);
                // The leftmost pixel is the highest bit. Column 10 is in byte 1 under the mask
                // 0x80 >> 2 = 0x20.
                const bool one = byte & (0x80 >> (column % 8));
                image.setPixel(column, row,
                               one == blackIsOne ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        }
        out.append(image);
    }
    return out;
}

namespace {

ZXing::BarcodeFormat tsplFormat(const QString &type) {
    if (type == QLatin1String("39")) {
        return ZXing::BarcodeFormat::Code39;
    }
    if (type == QLatin1String("EAN13")) {
        return ZXing::BarcodeFormat::EAN13;
    }
    if (type == QLatin1String("EAN8")) {
        return ZXing::BarcodeFormat::EAN8;
    }
    if (type == QLatin1String("UPCA")) {
        return ZXing::BarcodeFormat::UPCA;
    }
    if (type == QLatin1String("I2OF5")) {
        return ZXing::BarcodeFormat::ITF;
    }
    // "128" ends up here, as does any type name not listed above.
    return ZXing::BarcodeFormat::Code128;
}

// Two overloads let decodeBarcode() compile whether Result::text() gives a std::string or a
// std::wstring; the attribute keeps the one not called from raising a warning.
[[maybe_unused]] QString zxingText(const std::string &text) {
    return QString::fromStdString(text);
}
[[maybe_unused]] QString zxingText(const std::wstring &text) {
    return QString::fromStdWString(text);
}

}  // namespace

TsplPicture renderTspl(const QByteArray &stream, int dpm) {
    static const QRegularExpression size(QStringLiteral("^SIZE ([0-9.]+) mm,([0-9.]+) mm$"));
    // Captures 1 to 4 are x, y, type and height, 7 the narrow width and 9 the content. Fields 5, 6
    // and 8 must be present but don't affect the drawing.
    static const QRegularExpression barcode(
        QStringLiteral("^BARCODE (\\d+),(\\d+),\"([^\"]*)\",(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),"
                       "\"(.*)\"$"));
    static const QRegularExpression bar(QStringLiteral("^BAR (\\d+),(\\d+),(\\d+),(\\d+)$"));
    TsplPicture picture;
    QImage &image = picture.image;
    for (const QString &line : tsplLines(stream)) {
        const QRegularExpressionMatch sized = size.match(line);
        const QRegularExpressionMatch barred = bar.match(line);
        const QRegularExpressionMatch m = barcode.match(line);
        if (sized.hasMatch()) {
            // 50 mm at 8 dots a millimetre gives 400 pixels. A SIZE line must come before BAR and
            // BARCODE, which are skipped while the image is null. The fill is needed because a new
            // QImage has undefined pixels.
            image = QImage(qRound(sized.captured(1).toDouble() * dpm),
                           qRound(sized.captured(2).toDouble() * dpm), QImage::Format_RGB32);
            image.fill(Qt::white);
        } else if (barred.hasMatch() && !image.isNull()) {
            const QRegularExpressionMatch &b = barred;
            for (int y = 0; y < b.captured(4).toInt(); ++y) {
                for (int x = 0; x < b.captured(3).toInt(); ++x) {
                    const QPoint at(b.captured(1).toInt() + x, b.captured(2).toInt() + y);
                    if (image.rect().contains(at)) {
                        image.setPixel(at, qRgb(0, 0, 0));
                    }
                }
            }
        } else if (m.hasMatch() && !image.isNull()) {
            const int x0 = m.captured(1).toInt();
            const int y0 = m.captured(2).toInt();
            const int height = m.captured(4).toInt();
            const int narrow = m.captured(7).toInt();
            ZXing::BitMatrix bits;
            try {
                // With no margin and a requested size of 1 × 1 the writer gives one column a
                // module, so bits.width() is the module count and column 0 is the first bar.
                bits = ZXing::MultiFormatWriter(tsplFormat(m.captured(3)))
                           .setMargin(0)
                           .encode(m.captured(9).toStdString(), 1, 1);
            } catch (const std::exception &) {
                // Content the type can't encode adds no entry to barcodes, so a caller sees it in
                // the count.
                continue;
            }
            // Both ends start beyond the opposite edge so that min and max settle on real columns.
            // With x0 16, 46 modules and narrow 3 they start at 154 and 15, and end at 16 and 153
            // when the outer modules are dark.
            TsplBarcode drawn{x0 + bits.width() * narrow, x0 - 1, narrow};
            for (int module = 0; module < bits.width(); ++module) {
                if (!bits.get(module, 0)) {
                    continue;
                }
                for (int dot = 0; dot < narrow; ++dot) {
                    const int x = x0 + module * narrow + dot;
                    // Updated before the clipping below, so a barcode running off the label still
                    // reports its true columns.
                    drawn.left = std::min(drawn.left, x);
                    drawn.right = std::max(drawn.right, x);
                    for (int y = y0; y < y0 + height; ++y) {
                        if (image.rect().contains(x, y)) {
                            image.setPixel(x, y, qRgb(0, 0, 0));
                        }
                    }
                }
            }
            picture.barcodes.append(drawn);
        }
    }
    return picture;
}

QStringList tsplTexts(const QByteArray &stream) {
    static const QRegularExpression text(
        QStringLiteral("^TEXT \\d+,\\d+,\"[^\"]*\",\\d+,\\d+,\\d+,\"(.*)\"$"));
    QStringList texts;
    for (const QString &line : tsplLines(stream)) {
        const QRegularExpressionMatch m = text.match(line);
        // Only a repeat directly after its twin is dropped: A, A, B, A gives A, B, A.
        if (m.hasMatch() && (texts.isEmpty() || texts.last() != m.captured(1))) {
            texts.append(m.captured(1));
        }
    }
    return texts;
}

QString decodeBarcode(const QImage &image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view points into grey's pixels, so grey must outlive it. The row stride is passed
    // because QImage pads its rows to four bytes.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? zxingText(result.text()) : QString();
}

QString compare(const QByteArray &expected, const QByteArray &actual, double tolerance) {
    const QList<Piece> want = pieces(expected);
    const QList<Piece> got = pieces(actual);
    QString problem;
    if (want.size() != got.size()) {
        problem = QStringLiteral("%1 pieces expected, %2 found").arg(want.size()).arg(got.size());
    }
    // Ends at the first problem. Unequal counts have already set one, which keeps got[i] in range.
    for (qsizetype i = 0; problem.isEmpty() && i < want.size(); ++i) {
        const Piece &a = want[i];
        const Piece &b = got[i];
        if (a.kind != b.kind) {
            problem = QStringLiteral("piece %1 is of another kind").arg(i);
        } else if (a.kind != Piece::Pixels) {
            if (a.bytes != b.bytes) {
                // The two-argument arg() fills both places in one pass, so a "%3" inside the first
                // text is not replaced by the second.
                problem = QStringLiteral("piece %1: expected \"%2\", found \"%3\"")
                              .arg(i)
                              .arg(pieceText(a), pieceText(b));
            }
        } else if (a.bytesPerRow != b.bytesPerRow || a.rows != b.rows ||
                   a.bytes.size() != b.bytes.size()) {
            problem = QStringLiteral("piece %1: picture of another size").arg(i);
        } else {
            // XOR leaves a one for each differing bit. In a 50 × 200 picture, 80000 bits, the
            // default tolerance lets 160 differ and fails at 161. Equal byte counts were checked
            // above, so both arrays can be read with one index.
            qsizetype differing = 0;
            for (qsizetype at = 0; at < a.bytes.size(); ++at) {
                differing += std::popcount(quint8(a.bytes[at] ^ b.bytes[at]));
            }
            const double share = a.bytes.isEmpty() ? 0 : double(differing) / (a.bytes.size() * 8);
            if (share > tolerance) {
                problem =
                    QStringLiteral("piece %1: %2 bits of the picture differ").arg(i).arg(differing);
            }
        }
    }
    if (problem.isEmpty()) {
        return {};
    }
    return problem + QStringLiteral("\n--- expected:\n") + dump(expected) +
           QStringLiteral("\n--- actual:\n") + dump(actual);
}

QString checkGolden(const QString &name, const QByteArray &actual) {
    const QString path =
        qEnvironmentVariable("TANDIRO_FIXTURES") + QStringLiteral("/labels/") + name;
    if (qEnvironmentVariableIsSet("TANDIRO_UPDATE_GOLDEN")) {
        // The file closes at the end of this block, so the read below finds the full bytes. An
        // update run still goes through the comparison.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(actual) != actual.size()) {
            return QStringLiteral("could not write ") + path;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("no golden file ") + path;
    }
    const QString problem = compare(file.readAll(), actual);
    if (!problem.isEmpty()) {
        const QString kept = QDir::current().absoluteFilePath(name);
        QFile keep(kept);
        if (keep.open(QIODevice::WriteOnly)) {
            keep.write(actual);
        }
        return name + QStringLiteral(" differs: ") + problem +
               QStringLiteral("\n(actual bytes kept in ") + kept + QLatin1Char(')');
    }
    return {};
}

}  // namespace labelstream
