/*
 * Holds the built-in label layouts as functions that return element lists in millimetres, and a
 * table that pairs each function with a display name and a label size. Short helpers turn
 * positional numbers into LabelEl values through LabelTemplate::_t, which fills in whatever a
 * helper leaves out. The table stores only the functions, so elements() and design() build a fresh
 * list on every call. Placeholders such as {name} and {price} stay as plain text here;
 * stickers::labelData makes the values that go under those names.
 */
#include "labels/LabelDesign.h"

namespace {

// The table's shorthand: text, barcode, line and rect as (x, y, w × h) in millimetres.
LabelEl tplText(double x, double y, double w, double h, const char *text, double size, bool bold,
                const char *align) {
    // The content is decoded as UTF-8 so that a layout may hold any character, while the alignment
    // is a plain ASCII keyword. No bar setting is passed, so _t gives a text its default.
    return LabelTemplate::_t(QStringLiteral("text"), y,
                             {.x = x,
                              .w = w,
                              .h = h,
                              .text = QString::fromUtf8(text),
                              .size = size,
                              .bold = bold,
                              .align = QString::fromLatin1(align)});
}

// The content is fixed to {code}, so a layout chooses only the place, the size and the bars value.
// Size, weight and alignment come from the defaults in _t.
LabelEl tplBarcode(double x, double y, double w, double h, int bars) {
    return LabelTemplate::_t(
        QStringLiteral("barcode"), y,
        {.x = x, .w = w, .h = h, .text = QStringLiteral("{code}"), .bars = bars});
}

// For a horizontal rule w is the length and h the thickness: (3, 9, 64, 0.4) runs from x 3 to x 67
// and is 0.4 mm thick.
LabelEl tplLine(double x, double y, double w, double h) {
    return LabelTemplate::_t(QStringLiteral("line"), y, {.x = x, .w = w, .h = h});
}

// Frames are sized to leave equal margins: 0.8 + 68.4 ends at 69.2, which leaves 0.8 mm on a label
// 70 mm wide.
LabelEl tplRect(double x, double y, double w, double h) {
    return LabelTemplate::_t(QStringLiteral("rect"), y, {.x = x, .w = w, .h = h});
}

// Names for the bold argument, so that a row of the layouts below does not end in a bare true or
// false.
constexpr bool kBold = true;
constexpr bool kRegular = false;

// Texts span x 3 to 67 and the barcode 5 to 65, so both are centred on the 70 mm width. The date
// ends at y 48, inside the frame's lower edge at 49.2.
QList<LabelEl> tplProduct70x50() {
    return {tplRect(0.8, 0.8, 68.4, 48.4),
            tplText(3, 2.5, 64, 5, "{extra}", 11, kBold, "center"),
            tplLine(3, 9, 64, 0.4),
            tplText(3, 10.5, 64, 7, "{name}", 16, kBold, "center"),
            tplText(3, 18.5, 64, 10, "{price}", 28, kBold, "center"),
            tplBarcode(5, 30, 60, 14, 3),
            tplText(3, 45, 64, 3, "Date: {date}", 7, kRegular, "center")};
}

// The same rows as the 70x50 layout with every width 5 mm larger. A vertical change made in one
// has to be repeated in the other to keep them alike.
QList<LabelEl> tplProduct75x50() {
    return {tplRect(0.8, 0.8, 73.4, 48.4),
            tplText(3, 2.5, 69, 5, "{extra}", 11, kBold, "center"),
            tplLine(3, 9, 69, 0.4),
            tplText(3, 10.5, 69, 7, "{name}", 16, kBold, "center"),
            tplText(3, 18.5, 69, 10, "{price}", 28, kBold, "center"),
            tplBarcode(5, 30, 65, 14, 3),
            tplText(3, 45, 69, 3, "Date: {date}", 7, kRegular, "center")};
}

// The barcode takes y 3 to 31, and the name and price follow below it without a frame, the price
// ending at 48 of 50 mm.
QList<LabelEl> tplBigBarcode75x50() {
    return {tplBarcode(4, 3, 67, 28, 3), tplText(3, 33, 69, 6, "{name}", 14, kBold, "center"),
            tplText(3, 40, 69, 8, "{price}", 22, kBold, "center")};
}

QList<LabelEl> tplNamePriceBarcode75x50() {
    // Price and date share a row: the price box ends at x 43 and the date box starts at 45, so
    // widening either one makes them meet. Both end above the barcode at y 27.
    return {tplText(3, 2, 69, 4, "{extra}", 9, kRegular, "center"),
            tplLine(3, 7, 69, 0.3),
            tplText(3, 8.5, 69, 6, "{name}", 14, kBold, "left"),
            tplText(3, 15.5, 40, 9, "{price}", 24, kBold, "left"),
            tplText(45, 20, 27, 3, "{date}", 8, kRegular, "right"),
            tplBarcode(5, 27, 65, 20, 3)};
}

// Three rules divide the label into heading, barcode and footer. The closing line has no
// placeholder, so it reads the same for every product.
QList<LabelEl> tplProduct100x150() {
    return {tplRect(1, 1, 98, 148),
            tplText(4, 5, 92, 9, "{extra}", 20, kBold, "center"),
            tplLine(4, 17, 92, 0.5),
            tplText(4, 21, 92, 12, "{name}", 26, kBold, "center"),
            tplText(4, 38, 92, 22, "{price}", 54, kBold, "center"),
            tplLine(4, 65, 92, 0.5),
            tplBarcode(8, 70, 84, 50, 4),
            tplLine(4, 125, 92, 0.5),
            tplText(4, 130, 92, 6, "Date: {date}", 11, kRegular, "center"),
            tplText(4, 139, 92, 5, "Thank you!", 9, kRegular, "center")};
}

// The generic values take on shipping roles here: {extra} follows FROM:, {name} stands under TO:
// and {price} follows COD:. The barcode fills y 46 to 98, between its caption and the rule at 102.
QList<LabelEl> tplShipping100x150() {
    return {tplRect(1, 1, 98, 148),
            tplText(4, 4, 92, 5, "FROM: {extra}", 10, kRegular, "left"),
            tplLine(4, 12, 92, 0.5),
            tplText(4, 15, 20, 5, "TO:", 11, kBold, "left"),
            tplText(4, 21, 92, 11, "{name}", 26, kBold, "left"),
            tplLine(4, 37, 92, 0.5),
            tplText(4, 40, 92, 4, "ORDER / AWB", 9, kRegular, "left"),
            tplBarcode(6, 46, 88, 52, 4),
            tplLine(4, 102, 92, 0.5),
            tplText(4, 106, 92, 14, "COD: {price}", 34, kBold, "center"),
            tplLine(4, 124, 92, 0.5),
            tplText(4, 128, 92, 5, "Date: {date}", 10, kRegular, "left"),
            tplText(4, 137, 92, 5, "Handle with care", 10, kRegular, "center")};
}

QList<LabelEl> tplBigBarcode100x150() {
    return {tplBarcode(5, 10, 90, 80, 5), tplText(4, 98, 92, 12, "{name}", 28, kBold, "center"),
            tplText(4, 116, 92, 20, "{price}", 48, kBold, "center")};
}

// The frame ends at 99 mm both ways. The barcode ends at y 86, which leaves 4 mm before the date.
QList<LabelEl> tplProduct100x100() {
    return {tplRect(1, 1, 98, 98),
            tplText(4, 4, 92, 7, "{extra}", 16, kBold, "center"),
            tplLine(4, 14, 92, 0.5),
            tplText(4, 17, 92, 10, "{name}", 22, kBold, "center"),
            tplText(4, 31, 92, 16, "{price}", 40, kBold, "center"),
            tplBarcode(8, 53, 84, 33, 4),
            tplText(4, 90, 92, 5, "Date: {date}", 9, kRegular, "center")};
}

// The 100x150 shipping layout packed into 100 mm of height: the handling note is gone and the date
// stands alone at the lower right, ending at y 97.
QList<LabelEl> tplShipping100x100() {
    return {tplRect(1, 1, 98, 98),
            tplText(4, 4, 92, 5, "FROM: {extra}", 10, kRegular, "left"),
            tplLine(4, 11, 92, 0.4),
            tplText(4, 13, 20, 5, "TO:", 10, kBold, "left"),
            tplText(4, 18, 92, 9, "{name}", 22, kBold, "left"),
            tplLine(4, 32, 92, 0.4),
            tplText(4, 34, 92, 4, "ORDER / AWB", 9, kRegular, "left"),
            tplBarcode(6, 40, 88, 34, 4),
            tplLine(4, 77, 92, 0.4),
            tplText(4, 80, 92, 10, "COD: {price}", 28, kBold, "center"),
            tplText(4, 93, 92, 4, "{date}", 8, kRegular, "right")};
}

QList<LabelEl> tplBigBarcode100x100() {
    return {tplBarcode(5, 8, 90, 56, 5), tplText(4, 68, 92, 9, "{name}", 24, kBold, "center"),
            tplText(4, 80, 92, 12, "{price}", 32, kBold, "center")};
}

// Also the fallback design of stickers::buildDesign, which finds it by the start of its name in
// the table and not by this function.
QList<LabelEl> tplSimple50x25() {
    return {tplText(2, 1.5, 46, 4, "{name}", 8, kBold, "center"), tplBarcode(2, 6, 46, 11, 2),
            tplText(2, 18.5, 46, 5, "{price}", 11, kBold, "center")};
}

QList<LabelEl> tplPriceTag50x30() {
    return {tplText(2, 1.5, 46, 4, "{extra}", 7, kRegular, "left"),
            tplText(2, 5.5, 46, 4.5, "{name}", 9, kBold, "left"),
            tplText(2, 10.5, 46, 8, "{price}", 18, kBold, "left"), tplBarcode(2, 19.5, 46, 8.5, 2)};
}

QList<LabelEl> tplBarcodeOnly38x25() {
    return {tplBarcode(2, 2.5, 34, 20, 2)};
}

QList<LabelEl> tplShelf60x40() {
    return {tplRect(0.8, 0.8, 58.4, 38.4), tplText(2, 3, 56, 5, "{name}", 12, kBold, "center"),
            tplLine(2, 9.5, 56, 0.4), tplText(2, 11, 56, 10, "{price}", 24, kBold, "center"),
            tplBarcode(4, 24, 52, 13, 2)};
}

// The bottom row is split at x 24, with the price to the left of it and the date to the right, so
// neither box can grow without covering the other.
QList<LabelEl> tplShopHeader50x25() {
    return {tplText(2, 1, 46, 3.5, "{extra}", 7, kBold, "center"),
            tplLine(2, 4.8, 46, 0.3),
            tplText(2, 5.5, 46, 3, "{name}", 7, kRegular, "center"),
            tplBarcode(2, 9, 46, 9, 2),
            tplText(2, 19, 22, 4, "{price}", 9, kBold, "left"),
            tplText(24, 20.5, 24, 3, "{date}", 7, kRegular, "right")};
}

QList<LabelEl> tplAddress100x50() {
    return {tplText(3, 3, 10, 4, "TO:", 8, kBold, "left"),
            tplText(3, 7, 94, 6, "{name}", 14, kBold, "left"),
            tplText(3, 15, 94, 6, "{extra}", 10, kRegular, "left"), tplLine(3, 26, 94, 0.4),
            tplBarcode(3, 28, 94, 18, 3)};
}

// An empty list is a valid layout: the table still gives the blank label its 50 x 25 mm size.
QList<LabelEl> tplBlank() {
    return {};
}

}  // namespace

// Fills the gaps a helper leaves: x 2, size 9, bold, left-aligned and bars 2. A rule or frame
// therefore carries text settings too. Width, height and text have no fallback here and pass
// through as given.
LabelEl LabelTemplate::_t(const QString &type, double y, const Args &args) {
    return LabelEl(type, y,
                   {.x = args.x.value_or(2),
                    .w = args.w,
                    .h = args.h,
                    .text = args.text,
                    .size = args.size.value_or(9),
                    .bold = args.bold.value_or(true),
                    .align = args.align.value_or(QStringLiteral("left")),
                    .bars = args.bars.value_or(2)});
}

// A template without a build function counts as an empty layout instead of being called.
QList<LabelEl> LabelTemplate::elements() const {
    return build ? build() : QList<LabelEl>();
}

// The result is a separate object, so callers such as stickers::buildDesign may hand it on to be
// rescaled without altering the table.
LabelDesign LabelTemplate::design() const {
    LabelDesign design;
    design.width = width;
    design.height = height;
    design.elements = elements();
    return design;
}

// The list is created on the first call and lives until the program ends, so references and
// pointers to its rows stay valid.
const QList<LabelTemplate> &kTemplates() {
    // Order and names matter: stickers::buildDesign takes the first row whose name starts with
    // "Simple product", or the very first row when none does. The width and height of a row must
    // agree with the coordinates in its function, since nothing here checks them.
    static const QList<LabelTemplate> templates = {
        {QStringLiteral("★ Product label 70x50"), 70, 50, tplProduct70x50},
        {QStringLiteral("★ Product label 75x50"), 75, 50, tplProduct75x50},
        {QStringLiteral("★ Big barcode 75x50"), 75, 50, tplBigBarcode75x50},
        {QStringLiteral("★ Name + price + barcode 75x50"), 75, 50, tplNamePriceBarcode75x50},
        {QStringLiteral("★ Product label 100x150"), 100, 150, tplProduct100x150},
        {QStringLiteral("★ Shipping / Dispatch 100x150"), 100, 150, tplShipping100x150},
        {QStringLiteral("★ Big barcode 100x150"), 100, 150, tplBigBarcode100x150},
        {QStringLiteral("★ Product label 100x100"), 100, 100, tplProduct100x100},
        {QStringLiteral("★ Shipping / Dispatch 100x100"), 100, 100, tplShipping100x100},
        {QStringLiteral("★ Big barcode 100x100"), 100, 100, tplBigBarcode100x100},
        {QStringLiteral("Simple product 50x25"), 50, 25, tplSimple50x25},
        {QStringLiteral("Price tag 50x30 (big price)"), 50, 30, tplPriceTag50x30},
        {QStringLiteral("Barcode only 38x25"), 38, 25, tplBarcodeOnly38x25},
        {QStringLiteral("Shelf label border 60x40"), 60, 40, tplShelf60x40},
        {QStringLiteral("Shop header + date 50x25"), 50, 25, tplShopHeader50x25},
        {QStringLiteral("Address label 100x50"), 100, 50, tplAddress100x50},
        {QStringLiteral("Blank (design yourself)"), 50, 25, tplBlank},
    };
    return templates;
}
