/*
 * Splits an ESC/POS byte stream into commands and builds three views of it: the stream without
 * picture dots, a readable listing and the raster pictures as images. commands() does the parsing,
 * and the other functions walk its result and read sizes from the header bytes with word(). The
 * pieces keep the order of the stream and leave no byte out, so joined together they give the
 * stream again.
 */
#include "billview/support/EscPosDump.h"

#include <QStringList>

namespace escpostest {

namespace {

// Two bytes, low byte first: 2C 01 gives 300. Past the end of the stream the value is 0, so a
// cut-off header counts as an empty picture.
int word(const QByteArray &bytes, qsizetype at) {
    return at + 1 < bytes.size() ? quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8) : 0;
}

}  // namespace

QList<Command> commands(const QByteArray &s) {
    QList<Command> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const quint8 c = quint8(s[i]);
        // At least one byte is taken per round, so the loop ends on unknown input too. A control
        // byte without a branch of its own becomes a Text piece of one byte.
        qsizetype length = 1;
        Command::Kind kind = Command::Text;
        if (c == 0x0A) {
            kind = Command::LineFeed;
        } else if (c == 0x1B && i + 1 < s.size()) {
            kind = Command::Esc;
            switch (s[i + 1]) {
                case '2':
                case '@':
                    length = 2;
                    break;
                case '$':
                    length = 4;
                    break;
                case 'p':
                    length = 5;
                    break;
                case '*':
                    kind = Command::ColumnImage;
                    // Five header bytes, then three bytes for each column: n=2 makes 5 + 6 = 11
                    // bytes.
                    length = 5 + 3 * qsizetype(word(s, i + 3));
                    break;
                default:
                    length = 3;
            }
        } else if (c == 0x1D && i + 1 < s.size()) {
            kind = Command::Gs;
            if (s[i + 1] == 'v') {
                kind = Command::Raster;
                // Eight header bytes, then width in bytes times height: w=70 h=44 makes 8 + 3080 =
                // 3088 bytes.
                length = 8 + qsizetype(word(s, i + 4)) * word(s, i + 6);
            } else {
                length = 3;
            }
        } else if (c >= 0x20) {
            while (i + length < s.size() && quint8(s[i + length]) >= 0x20) {
                ++length;
            }
        }
        out.append({s.mid(i, length), kind});
        // mid() stops at the end of the stream, so a command cut short is kept with the bytes it
        // has.
        i += length;
    }
    return out;
}

QByteArray maskPictures(const QByteArray &stream) {
    QByteArray out;
    for (const Command &command : commands(stream)) {
        if (command.kind == Command::Raster) {
            QByteArray header = command.bytes.left(8);
            header[6] = 0;
            header[7] = 0;
            out += header;
        } else if (command.kind == Command::ColumnImage) {
            // The column count stays in the header although the dots are gone. Parsing the masked
            // stream again would therefore take the bytes that follow for dots.
            out += command.bytes.left(5);
        } else {
            out += command.bytes;
        }
    }
    return out;
}

QString dump(const QByteArray &stream) {
    QStringList lines;
    for (const Command &command : commands(stream)) {
        const QByteArray &b = command.bytes;
        switch (command.kind) {
            case Command::Text:
                lines << QStringLiteral("TEXT |") + QString::fromLatin1(b) + QLatin1Char('|');
                break;
            case Command::LineFeed:
                lines << QStringLiteral("LF");
                break;
            case Command::ColumnImage:
                lines << QStringLiteral("ESC * %1 n=%2").arg(quint8(b[2])).arg(word(b, 3));
                break;
            case Command::Raster:
                lines << QStringLiteral("GS v 0 w=%1 h=%2").arg(word(b, 4)).arg(word(b, 6));
                break;
            case Command::Esc:
            case Command::Gs: {
                QString line = QLatin1String(command.kind == Command::Esc ? "ESC " : "GS ") +
                               QChar::fromLatin1(b.size() > 1 ? b[1] : '?');
                // The position is one number of two bytes, not two arguments: 1B 24 2C 01 prints
                // as "ESC $ 300".
                if (b.size() > 1 && b[1] == '$') {
                    line += QStringLiteral(" %1").arg(word(b, 2));
                } else {
                    for (qsizetype k = 2; k < b.size(); ++k) {
                        line += QStringLiteral(" %1").arg(quint8(b[k]));
                    }
                }
                lines << line;
                break;
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QList<QImage> rasterImages(const QByteArray &stream) {
    QList<QImage> out;
    for (const Command &command : commands(stream)) {
        if (command.kind != Command::Raster) {
            continue;
        }
        const QByteArray &b = command.bytes;
        const int rowBytes = word(b, 4);
        const int height = word(b, 6);
        QImage picture(rowBytes * 8, height, QImage::Format_Grayscale8);
        picture.fill(255);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < rowBytes * 8; ++x) {
                const quint8 byte = quint8(b[8 + y * rowBytes + x / 8]);
                // The leftmost dot is the highest bit, and a set bit prints black. For x = 9 that
                // is byte 1 of the row, mask 0x40.
                if (byte & (0x80 >> (x % 8))) {
                    picture.scanLine(y)[x] = 0;
                }
            }
        }
        out.append(picture);
    }
    return out;
}

}  // namespace escpostest
