/*
 * Builds one kitchen ticket from top to bottom: heading and date, table and guest, items, an
 * optional note, footer, then feed and cut. The order of the builder calls is the order on the
 * paper. Names, labels and notes from the server are cleaned first, then fitted to the paper width
 * where a line has a fixed layout, and then go through ticketLine, which picks text or picture
 * line by line.
 */
#include "restaurant/kot/KotTicket.h"

#include <QLocale>

#include "billview/receipt/EscPosBuilder.h"
#include "billview/receipt/InvoiceReceipt.h"

namespace kot {

namespace {

using Style = EscPosBuilder::Style;
using Align = EscPosBuilder::Align;

// The three dots count towards room: "Paneer Tikka" in 10 columns keeps 7 characters and becomes
// "Paneer ...".
QString cutTo(const QString &text, qsizetype room) {
    if (text.size() <= room) {
        return text;
    }
    return text.left(std::max<qsizetype>(0, room - 3)) + QStringLiteral("...");
}

// A line the code table holds goes as text; any other as a picture, and when no picture
// can be made, as the Latin-1 part of it rather than as question marks.
void ticketLine(EscPosBuilder &builder, const QString &line, const Style &style, bool is80) {
    if (EscPosBuilder::isLatin1(line)) {
        builder.text(line, style);
        return;
    }
    if (InvoiceReceipt::_textImageBytes(builder, line, is80)) {
        return;
    }
    QString kept;
    for (const QChar c : EscPosBuilder::cleanText(line)) {
        if (c.unicode() < 0x100) {
            kept += c;
        }
    }
    builder.text(kept, style);
}

}  // namespace

int lineWidth(const QString &paperSize) {
    return paperSize == QLatin1String("3 inch") ? 48 : 32;
}

// "T1" and "Guest - A" make parts of 9 and 15 characters, so 32 columns leave 8 spaces between
// them. Once that test fails the name is longer than room, so a shared line then ends in dots.
QStringList tableLines(const QString &tableName, const QString &guestLabel, int width) {
    const QString t = QStringLiteral("Table: ") + tableName;
    const QString n = QStringLiteral("Name: ") + guestLabel;
    if (t.size() + n.size() + 1 <= width) {
        return {t + QString(width - t.size() - n.size(), QLatin1Char(' ')) + n};
    }
    const qsizetype room = width - t.size() - 1;
    if (room < 8) {
        return {t, n};
    }
    return {t + QLatin1Char(' ') + cutTo(n, room)};
}

// The quantity stays whole and the label gives way: "12 x " takes 5 of 32 columns and leaves 27.
QString itemLine(int qty, const QString &label, int width) {
    const QString q = QString::number(qty) + QStringLiteral(" x ");
    return q + cutTo(label, width - q.size());
}

QByteArray buildTicket(const Ticket &ticket) {
    const bool is80 = ticket.paperSize == QLatin1String("3 inch");
    const int w = lineWidth(ticket.paperSize);
    EscPosBuilder b(is80 ? EscPosBuilder::Paper::Mm80 : EscPosBuilder::Paper::Mm58, true);
    const Style plain{};
    const Style bold{Align::Left, true, EscPosBuilder::Font::A};
    // The C locale keeps the digits and the AM/PM mark the same whatever language the system runs
    // in.
    const QLocale c = QLocale::c();

    b.text(QStringLiteral("KOT"), bold);
    b.text(QStringLiteral("Date: ") + c.toString(ticket.now, QStringLiteral("dd/MM/yyyy")) +
               QLatin1Char(' ') + c.toString(ticket.now, QStringLiteral("hh:mm AP")),
           plain);
    const QString number = EscPosBuilder::cleanText(ticket.kotNumber);
    if (!number.isEmpty()) {
        ticketLine(b, QStringLiteral("KOT No: ") + number, bold, is80);
    }
    b.rule();
    for (const QString &line : tableLines(EscPosBuilder::cleanText(ticket.tableName),
                                          EscPosBuilder::cleanText(ticket.guestLabel), w)) {
        ticketLine(b, line, bold, is80);
    }
    b.rule();
    b.text(QStringLiteral("Items"), bold);
    b.rule();
    for (const TicketLine &line : ticket.lines) {
        ticketLine(b, itemLine(line.qty, EscPosBuilder::cleanText(line.label), w), plain, is80);
    }
    b.rule();
    // Each line of the note as it was typed, blank ones left out.
    QStringList note;
    // The note is split before it is cleaned, because a line break is itself a control character
    // that cleaning takes out.
    for (const QString &line : EscPosBuilder::textLines(ticket.note)) {
        const QString clean = EscPosBuilder::cleanText(line).trimmed();
        if (!clean.isEmpty()) {
            note << clean;
        }
    }
    if (!note.isEmpty()) {
        ticketLine(b, QStringLiteral("NOTE: ") + note.first(), bold, is80);
        for (qsizetype i = 1; i < note.size(); ++i) {
            ticketLine(b, note.at(i), bold, is80);
        }
        b.rule();
    }
    b.text(QStringLiteral("Powered by Tandiro"),
           Style{Align::Center, false, EscPosBuilder::Font::A});
    // The paper moves on before the cut because the cutter sits beyond the print head.
    b.feed(2);
    b.cut();
    return b.bytes();
}

}  // namespace kot
