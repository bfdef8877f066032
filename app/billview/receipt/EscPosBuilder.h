#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The ESC/POS stream of one thermal print job, for 58 mm or 80 mm paper. Text is sent in
// Latin-1 under the matching code table, chosen at the start of the stream; styles are
// sent only where they change. Every text loses its control characters first, so nothing
// a server sends can run as a printer command.
class EscPosBuilder {
public:
    enum class Paper { Mm58, Mm80 };
    enum class Align : quint8 { Left = 0, Center = 1, Right = 2 };
    enum class Font : quint8 { A = 0, B = 1 };

    struct Style {
        Align align = Align::Left;
        bool bold = false;
        Font font = Font::A;
    };

    // A column of a row: its width in twelfths of the line.
    struct Column {
        QString text;
        int width = 12;
        Align align = Align::Left;
        bool bold = false;
    };

    // With reset, the stream opens with the printer's reset (ESC @) before the code table.
    explicit EscPosBuilder(Paper paper, bool reset = false);

    Paper paper() const { return m_paper; }
    int printableDots() const { return m_paper == Paper::Mm80 ? 576 : 384; }
    int charsPerLine(Font font) const;
    // Whole characters of the font a column of `width` twelfths holds.
    int columnCapacity(int width, Font font) const;

    // One line of text and a line feed; a text of several lines (a typed note) prints each
    // of its lines as a line of its own.
    void text(const QString &line, const Style &style);
    // Columns at their absolute positions; a text longer than its column goes on in the
    // same column on the lines below.
    void row(const QList<Column> &columns, Font font);
    // A line of "-" as long as the line holds in font A.
    void rule();
    void feed(int lines);
    // The picture in 24-dot double-density columns (ESC *), centred.
    void columnImage(const QImage &picture);
    // The picture as one raster bit image (GS v 0), centred; one wider than the head is
    // scaled down to its width.
    void rasterImage(const QImage &picture);
    // Line feeds to clear the tear bar, then a partial cut.
    void cut();

    const QByteArray &bytes() const { return m_bytes; }

    // The text as it goes to the printer: control characters (0x00 to 0x1F, 0x7F) removed
    // and a few typographic characters replaced by plain ones.
    static QString cleanText(const QString &text);
    // The text cut at its line breaks (CR LF, LF, CR, U+2028, U+2029); one part without any.
    static QStringList textLines(const QString &text);
    // True when the cleaned text has a Latin-1 byte for every character.
    static bool isLatin1(const QString &text);

private:
    void setAlign(Align align);
    void setBold(bool bold);
    void setFont(Font font);
    void appendEncoded(const QString &text);

    Paper m_paper;
    QByteArray m_bytes;
    Align m_align = Align::Left;
    bool m_bold = false;
    Font m_font = Font::A;
};
