#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// One label's values: "code", "name", "price" (already formatted), "extra" and "date".
using LabelData = QMap<QString, QString>;

// The element constructor's named arguments; what is left out takes the default of the
// type.
struct LabelElArgs {
    std::optional<double> x = std::nullopt;
    std::optional<double> w = std::nullopt;
    std::optional<double> h = std::nullopt;
    std::optional<QString> text = std::nullopt;
    std::optional<double> size = std::nullopt;
    std::optional<bool> bold = std::nullopt;
    std::optional<QString> align = std::nullopt;
    std::optional<QString> fmt = std::nullopt;
    std::optional<int> bars = std::nullopt;
    std::optional<bool> showText = std::nullopt;
};

// One element of a label design. Geometry is in millimetres from the label's top-left
// corner; `size` is in points, `bars` in printer dots.
class LabelEl {
public:
    using Args = LabelElArgs;

    LabelEl(const QString &type, double y, const Args &args = {});

    QString type;  // "text", "barcode", "line", "rect"; others are kept and not drawn
    double x = 2;
    double y = 2;
    double w = 46;
    double h = 4;
    QString text;
    double size = 9;
    bool bold = true;
    QString align;
    QString fmt;
    int bars = 2;
    bool showText = true;

    // Strict: `type` must be a text, the rest of the right kind or absent (null counts as
    // absent); `bars` is truncated to a whole number.
    static rules::ReadResult<LabelEl> fromJson(const rules::Json &json);
    // Twelve keys in their order; reals with a decimal point, `bars` whole.
    rules::Json toJson() const;
    // An independent copy, read back from the element's own JSON form.
    LabelEl copy() const;

    bool operator==(const LabelEl &) const = default;
};

// A label layout: its size in millimetres and its elements, drawn in list order.
class LabelDesign {
public:
    double width = 50;
    double height = 25;
    QList<LabelEl> elements;

    // Strict: `W` and `H` numbers and `elements` an array of element objects, all three
    // present.
    static rules::ReadResult<LabelDesign> fromJson(const rules::Json &json);
    rules::Json toJson() const;

    bool operator==(const LabelDesign &) const = default;
};

// The print settings of one label job.
struct LabelSettings {
    int dpm = 8;  // dots per millimetre: 8 at 203 dpi, 12 at 300 dpi
    double gap = 2;
    int darkness = 8;
    int rx = 0;
    int ry = 0;
    bool invert = false;
    bool rotate180 = false;
    QString lang = QStringLiteral("tspl");  // or "escpos"
    int copies = 1;

    bool operator==(const LabelSettings &) const = default;
};

// Print defaults of one label size.
struct SizeProfile {
    double gap = 2;
    int darkness = 8;
    int rx = 0;
    int ry = 0;

    // "50x30": the width and height as the number formatter writes them.
    static QString keyFor(double width, double height);
    // The profile of a size key, none for a size not in the table.
    static std::optional<SizeProfile> forKey(const QString &key);

    bool operator==(const SizeProfile &) const = default;
};

// The arguments the template table passes; the rest keep the element defaults.
struct LabelTemplateArgs {
    std::optional<double> x = std::nullopt;
    std::optional<double> w = std::nullopt;
    std::optional<double> h = std::nullopt;
    std::optional<QString> text = std::nullopt;
    std::optional<double> size = std::nullopt;
    std::optional<bool> bold = std::nullopt;
    std::optional<QString> align = std::nullopt;
    std::optional<int> bars = std::nullopt;
};

// A built-in starting design. Every call of elements() builds new elements, so a design
// made from a template never shares them.
class LabelTemplate {
public:
    using Args = LabelTemplateArgs;

    QString name;
    double width = 50;
    double height = 25;

    QList<LabelEl> elements() const;
    // A design of the template's size with fresh elements.
    LabelDesign design() const;

    // The table's element builder: `fmt` and `showText` keep their defaults.
    static LabelEl _t(const QString &type, double y, const Args &args = {});

    // Builds the elements; a plain function, so the table holds no state.
    QList<LabelEl> (*build)() = nullptr;
};

// The seventeen built-in templates. Their index is stored in saved settings, so the order
// never changes.
const QList<LabelTemplate> &kTemplates();

// Fills every {word} placeholder with the data's value for that word, in one left-to-right
// pass; placeholders without a value stay as written. Case-sensitive.
QString labelVars(const QString &text, const LabelData &data);
// Today's local date as "dd-MM-yyyy".
QString labelToday();
