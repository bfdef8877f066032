/*
 * Encodes text, column rows and pictures into ESC/POS bytes, held in one growing buffer.
 * Alignment, bold and font are remembered and a command goes out only when one changes, so writing
 * such a command past the setters would leave the memory out of step with the printer. Text is
 * cleaned before it is measured or encoded, and pictures are turned to 8-bit grey before their
 * dots are read.
 */
#include "billview/receipt/EscPosBuilder.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr char kLf = 0x0A;
// The code table whose upper half is Latin-1's printable range (WPC1252).
constexpr char kLatin1CodeTable = 16;

// A pixel prints as a dot when darker than the middle grey.
bool escPosDot(const QImage &grey, int x, int y) {
    // Positions past the right or bottom edge count as white, which pads the last band and the
    // last byte of a row. One byte is read per pixel, so the picture must be 8-bit grey.
    return x < grey.width() && y < grey.height() && grey.constScanLine(y)[x] < 128;
}

QImage escPosGrey(const QImage &picture) {
    return picture.convertToFormat(QImage::Format_Grayscale8);
}

void escPosAppendWord(QByteArray &out, int value) {
    // Low byte first: 576 is 0x0240 and goes out as 0x40, 0x02.
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

}  // namespace

EscPosBuilder::EscPosBuilder(Paper paper, bool reset) : m_paper(paper) {
    // The remembered style starts as left, not bold, font A. Without the reset the printer must
    // already stand at these, as no command is sent for them.
    if (reset) {
        m_bytes.append(kEsc).append('@');
    }
    // Printers start in CP437; the text below is Latin-1.
    m_bytes.append(kEsc).append('t').append(kLatin1CodeTable);
}

int EscPosBuilder::charsPerLine(Font font) const {
    // Font A is 12 dots wide and font B 9: 576 dots give 48 or 64 characters, 384 give 32 or 42.
    if (m_paper == Paper::Mm80) {
        return font == Font::A ? 48 : 64;
    }
    return font == Font::A ? 32 : 42;
}

int EscPosBuilder::columnCapacity(int width, Font font) const {
    // The column's share of the line, less one character of gap before the next column.
    return std::max(1, charsPerLine(font) * width / 12 - 1);
}

QStringList EscPosBuilder::textLines(const QString &text) {
    // CR LF comes first in the pattern so that it counts as one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}]"));
    return text.split(breaks);
}

QString EscPosBuilder::cleanText(const QString &text) {
    QString out;
    out.reserve(text.size());
    // One character can become three (the rupee sign turns into "Rs."), so lengths must be taken
    // from the result.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F) {
            continue;
        }
        switch (u) {
            case u'\u2018':
            case u'\u2019':
            case u'\u201A':
            case u'\u2032':
                out += QLatin1Char('\'');
                break;
            case u'\u201C':
            case u'\u201D':
            case u'\u201E':
            case u'\u2033':
                out += QLatin1Char('"');
                break;
            case u'\u2013':
            case u'\u2014':
            case u'\u2212':
                out += QLatin1Char('-');
                break;
            case u'\u2022':
                out += QLatin1Char('*');
                break;
            case u'\u2026':
                out += QStringLiteral("...");
                break;
            case u'\u20B9':
                out += QStringLiteral("Rs.");
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool EscPosBuilder::isLatin1(const QString &text) {
    const QString clean = cleanText(text);
    return std::all_of(clean.begin(), clean.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

void EscPosBuilder::appendEncoded(const QString &text) {
    // Callers send pictures for what Latin-1 cannot hold; "?" is the last resort.
    m_bytes.append(cleanText(text).toLatin1());
}

void EscPosBuilder::setAlign(Align align) {
    if (align != m_align) {
        m_align = align;
        m_bytes.append(kEsc).append('a').append(char(align));
    }
}

void EscPosBuilder::setBold(bool bold) {
    if (bold != m_bold) {
        m_bold = bold;
        m_bytes.append(kEsc).append('E').append(char(bold ? 1 : 0));
    }
}

void EscPosBuilder::setFont(Font font) {
    if (font != m_font) {
        m_font = font;
        m_bytes.append(kEsc).append('M').append(char(font));
    }
}

void EscPosBuilder::text(const QString &line, const Style &style) {
    setAlign(style.align);
    setBold(style.bold);
    setFont(style.font);
    // cleanText drops control characters: the breaks are taken first, or the lines glue.
    for (const QString &part : textLines(line)) {
        appendEncoded(part);
        m_bytes.append(kLf);
    }
}

void EscPosBuilder::row(const QList<Column> &columns, Font font) {
    setAlign(Align::Left);
    setFont(font);
    // Each column's text cut into pieces of its capacity, and where it starts.
    struct Placed {
        QList<QString> pieces;
        int position = 0;
        int capacity = 0;
        Align align = Align::Left;
        bool bold = false;
    };
    QList<Placed> placed;
    int start = 0;
    int lines = 1;
    for (const Column &column : columns) {
        Placed p;
        p.capacity = columnCapacity(column.width, font);
        // A column starting at 5 twelfths on 80 mm begins at dot 5 * 576 / 12 - 1 = 239.
        p.position = start == 0 ? 0 : start * printableDots() / 12 - 1;
        p.align = column.align;
        p.bold = column.bold;
        const QString clean = cleanText(column.text);
        // An empty text gives no pieces, yet lines stays at least 1, so a row of blanks still
        // feeds one line.
        for (qsizetype at = 0; at < clean.size(); at += p.capacity) {
            p.pieces.append(clean.mid(at, p.capacity));
        }
        lines = std::max(lines, int(p.pieces.size()));
        placed.append(p);
        start += column.width;
    }
    for (int line = 0; line < lines; ++line) {
        for (const Placed &p : placed) {
            if (line >= p.pieces.size()) {
                continue;
            }
            const QString &piece = p.pieces[line];
            setBold(p.bold);
            m_bytes.append(kEsc).append('$');
            escPosAppendWord(m_bytes, p.position);
            if (p.align == Align::Right) {
                // Room for 7 and a text of 5 give two spaces; pieces are cut to the capacity, so
                // the count cannot go below zero.
                m_bytes.append(QByteArray(p.capacity - piece.size(), ' '));
            }
            appendEncoded(piece);
        }
        m_bytes.append(kLf);
    }
}

void EscPosBuilder::rule() {
    text(QString(charsPerLine(Font::A), QLatin1Char('-')), Style{});
}

void EscPosBuilder::feed(int lines) {
    m_bytes.append(kEsc).append('d').append(char(std::clamp(lines, 0, 255)));
}

void EscPosBuilder::columnImage(const QImage &picture) {
    const QImage grey = escPosGrey(picture);
    // Unlike in rasterImage, a picture wider than the head is cut at the right, not scaled.
    const int width = std::min(grey.width(), printableDots());
    if (width <= 0 || grey.height() <= 0) {
        return;
    }
    setAlign(Align::Center);
    // Line spacing 0 joins the bands without white gaps; ESC 2 at the end restores the default for
    // the text that follows.
    m_bytes.append(kEsc).append('3').append(char(0));
    // A height of 100 takes five bands, the last with 4 real rows and 20 white ones.
    for (int top = 0; top < grey.height(); top += 24) {
        m_bytes.append(kEsc).append('*').append(char(33));
        escPosAppendWord(m_bytes, width);
        for (int x = 0; x < width; ++x) {
            for (int band = 0; band < 3; ++band) {
                char bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    if (escPosDot(grey, x, top + band * 8 + bit)) {
                        bits = char(bits | (0x80 >> bit));
                    }
                }
                m_bytes.append(bits);
            }
        }
        m_bytes.append(kLf);
    }
    m_bytes.append(kEsc).append('2');
}

void EscPosBuilder::rasterImage(const QImage &picture) {
    QImage grey = escPosGrey(picture);
    if (grey.width() <= 0 || grey.height() <= 0) {
        return;
    }
    // Wider than the head, the printer would cut the right edge and centre nothing: the
    // picture is drawn down to the head's width.
    if (grey.width() > printableDots()) {
        // On 80 mm a 1152 x 200 picture becomes 576 x 100. Smooth scaling can return another pixel
        // format, so the result is made grey again.
        grey = escPosGrey(grey.scaledToWidth(printableDots(), Qt::SmoothTransformation));
    }
    setAlign(Align::Center);
    // Rounded up to whole bytes: 150 dots take 19 bytes, and the 2 spare bits stay white.
    const int rowBytes = (grey.width() + 7) / 8;
    m_bytes.append(kGs).append('v').append('0').append(char(0));
    escPosAppendWord(m_bytes, rowBytes);
    escPosAppendWord(m_bytes, grey.height());
    for (int y = 0; y < grey.height(); ++y) {
        for (int byte = 0; byte < rowBytes; ++byte) {
            char bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (escPosDot(grey, byte * 8 + bit, y)) {
                    bits = char(bits | (0x80 >> bit));
                }
            }
            m_bytes.append(bits);
        }
    }
}

void EscPosBuilder::cut() {
    // The blade sits beyond the print head, so without these feeds the cut would go through the
    // last printed lines.
    m_bytes.append(QByteArray(5, kLf));
    m_bytes.append(kGs).append('V').append(char(49));
}
