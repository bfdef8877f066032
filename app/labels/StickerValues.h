#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include "labels/LabelDesign.h"
#include "models/LabelPrinterListModel.h"
#include "models/StockListModel.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"

// What a barcode sticker of a product holds and how it is laid out: the code it carries,
// its price and name, the gap and the design taken from a saved label setting, and the
// product edit that gives a product its code. Pure; the sticker screens read these and the
// tests table them. Times and random numbers come from the caller.
namespace stickers {

// The product's key on the sticker screens: its stock id, else its product id, else 0.
qint64 itemKey(const StockListDatum &row);

// The sale price text the server sent (CustomsalePrice, else sale_price), and read as a
// number: 0 when absent or not a number.
std::optional<QString> salePriceText(const StockListDatum &row);
Decimal salePrice(const StockListDatum &row);
// The nearest whole number, an exact half away from zero: "100" for 99.5.
QString wholeRupees(const Decimal &amount);
// "₹100": the price a selection card shows.
QString cardPrice(const StockListDatum &row);
// "₹ 100" when shown and above 0, else empty: the price a sticker prints.
QString labelPrice(const StockListDatum &row, bool shown);

// The address of a product picture below the server's base: the name percent-encoded;
// none for an empty name or one that holds "/", a backslash or "..".
std::optional<QString> pictureAddress(const QString &base, const QString &name);

// The row's barcode as text (a number by its digits), trimmed; empty when it has none.
QString storedBarcode(const StockListDatum &row);
// A stored code the printer carries unchanged: printable ASCII, no double quote.
bool printsAsStored(const QString &code);
// "SKU-7" → "7": one leading "SKU-" or "sku-" dropped, only ASCII letters and digits
// kept, upper case, at most 20 characters.
QString cleanCode(const QString &source);
// A short made code: prefix from the SKU (else HSN, else the key) of 4 to 6 letters and
// digits, the time's last six digits, then random (10 to 99).
QString generateShortBarcode(const StockListDatum &row, qint64 nowMs, int random);
// The selection's raw made code: a base (HSN, else the stock id), "_", the time, "_",
// random (100 to 999).
QString madeCode(const StockListDatum &row, qint64 nowMs, int random);

// The code the selection gives a product as it opens: a stored barcode as it stands;
// otherwise the printed form of its SKU or of a made code, so that the code saved as the
// product's barcode is the one its stickers carry.
QString selectionCode(const StockListDatum &row, qint64 nowMs, int random3, int random2);
// The printed form of madeCode: its letters and digits, the base cut so that the time and
// random digits stay within 20.
QString printedMadeCode(const StockListDatum &row, qint64 nowMs, int random);
// code when taken does not hold it, else code with its last characters replaced by the
// smallest counter (1, 2, …) that makes it one taken does not hold, still 20 at most.
QString uniqueCode(const QString &code, const QSet<QString> &taken);
// The codes a selection gives its products, by itemKey: each selectionCode (random(a, b)
// drawn in [a, b) for it), a code still to be saved made unique against the catalogue's
// stored barcodes and the codes given before it, so no two products are saved under one
// code.
QHash<qint64, QString> selectionCodes(const QList<StockRow> &selected,
                                      const QList<StockRow> &catalogue, qint64 nowMs,
                                      const std::function<int(int, int)> &random);
// Whether the selection saves code as the product's barcode.
bool needsSave(const StockListDatum &row, const QString &code);

// The value a sticker's barcode carries: a stored barcode as it stands when printable,
// else the cleaned code of the selection, the barcode or the SKU; none when that leaves
// nothing (the screen then uses a made code of its own).
std::optional<QString> barcodeValue(const StockListDatum &row, const QString &stickerCode);

// One sticker's values: "code", "name", "price", "extra" (the business name upper-cased
// when shown) and "date".
LabelData labelData(const StockListDatum &row, const QString &code, bool showPrice,
                    bool showBusinessName, const std::optional<QString> &businessName,
                    const QString &today);

// The gap between stickers: the override, else the setting's own above 0, else its size's
// profile, else 2 mm.
double effectiveGap(std::optional<double> override, const Setting *setting);
// One step of the gap buttons: within 0.5 and 10.0, to one decimal.
double stepGap(double current, double delta);

// The setting's design for the screen, boxes dropped; none when it has no design object
// with an element list.
std::optional<rules::Json> designMap(const Setting &setting);
// Moves elements inside a label of W × H mm with 3 mm free at the bottom; elements that
// start outside it go.
void clampToLabel(LabelDesign &design);
// The design stickers print with: the saved one without boxes, clamped; else (nothing
// readable) the "Simple product" template, not clamped, with fellBack set.
LabelDesign buildDesign(const Setting &setting, bool *fellBack);

// Makes room for a value a switch shows that the design has no text for: the business
// name ("{extra}") as a band at the top, the price ("{price}") as a band at the bottom,
// the design's own elements drawn smaller between them, all above the 3 mm kept free at
// the bottom. A design that has a text for a value keeps its own place for it. True when
// the design changed.
bool addSwitchedValues(LabelDesign &design, bool businessName, bool price);

// How a run's stickers go to the printer.
enum class Stream { NativeTspl, EscposRaster };
Stream streamFor(const Setting &setting);
// The print settings of a sticker run: the printer block's values, the gap given,
// upside down.
LabelSettings runSettings(const Setting &setting, double gap);

// The product edit that saves code as the row's barcode, every other field as the row
// holds it: 23 fields in their order.
rules::Json savePayload(const StockListDatum &row, const QString &shopId, const QString &code,
                        const QDate &today);

}  // namespace stickers
