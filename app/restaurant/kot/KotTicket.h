#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The kitchen order ticket as ESC/POS bytes, for 80 mm ("3 inch") or 58 mm paper.
namespace kot {

struct TicketLine {
    int qty = 0;
    QString label;
};

struct Ticket {
    QString guestLabel;
    QString tableName;
    QString kotNumber;  // empty: no "KOT No: " line
    QString note;       // blank: no "NOTE: " line
    QList<TicketLine> lines;
    QString paperSize;  // "3 inch" for 80 mm, anything else 58 mm
    QDateTime now;
};

// 48 characters for "3 inch", else 32.
int lineWidth(const QString &paperSize);
// The table and guest lines: one line with the name at the right margin when both fit,
// the name cut with "..." to end there when at least 8 columns are left, else two lines.
QStringList tableLines(const QString &tableName, const QString &guestLabel, int width);
// "2 x " and the label, cut with "..." so the line is at most width characters.
QString itemLine(int qty, const QString &label, int width);

// Texts from the server lose their control characters first; a line Latin-1 cannot hold
// prints as a picture of the text.
QByteArray buildTicket(const Ticket &ticket);

}  // namespace kot
