#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Reading ESC/POS streams back in tests.
namespace escpostest {

// One command of a stream: its bytes, and for pictures where the dots start.
struct Command {
    QByteArray bytes;
    enum Kind { Text, LineFeed, Esc, Gs, Raster, ColumnImage } kind = Text;
};

QList<Command> commands(const QByteArray &stream);
// The stream with the dots of every picture left out and raster heights set to 0, so
// that the rest compares byte for byte whatever the font renderer drew.
QByteArray maskPictures(const QByteArray &stream);
// One line per command: "ESC a 1", "TEXT |Subtotal|", "GS v 0 w=70 h=44".
QString dump(const QByteArray &stream);
// The raster pictures of a stream, in order.
QList<QImage> rasterImages(const QByteArray &stream);

}  // namespace escpostest
