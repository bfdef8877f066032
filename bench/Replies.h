#pragma once

#include <QByteArray>

// Server replies of a given number of rows, made from the rows of the test fixtures with
// their ids, names and codes varied, so that every byte has the shape the app reads.
namespace bench {

inline constexpr int kRows = 20000;

QByteArray stockReply(int rows);
QByteArray billListReply(int rows);
QByteArray productListReply(int rows);

// The same replies of kRows rows, made once, with the room behind their bytes that the
// gateway leaves for the parser.
const QByteArray &stockReply();
const QByteArray &billListReply();
const QByteArray &productListReply();

// The product name of row i, as the generated replies carry it.
QByteArray productName(int row);

}  // namespace bench
