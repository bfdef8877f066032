/*
 * Lets the user choose one saved printer for a role and hands the choice back as an optional
 * printer. install() registers show() with the role resolver; show() opens the sheet, whose
 * constructor builds one tile per list entry. A tile knows only its position in the list and
 * closes the surrounding route with it. The result callback in show() turns that position back
 * into a printer from its own copy of the list, so tiles and callback must work from the same list
 * in the same order.
 */
#include "printerscreens/RolePrinterPickerSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"

namespace {

const QColor kPickerGrey(0x75, 0x75, 0x75);
const QColor kPickerBorderGrey(0xE0, 0xE0, 0xE0);

// A function rather than a constant, so that the style callbacks and followThemeColor can read the
// accent afresh when the theme changes.
QColor pickerAccent() {
    return ThemePalette::accentInk();
}

QString pickerIconName(PrinterIcon icon) {
    switch (icon) {
        case PrinterIcon::Bluetooth:
            return QStringLiteral("bluetooth");
        case PrinterIcon::Usb:
            return QStringLiteral("usb");
        // Leaves the switch for the return below it, which also gives a value outside the enum an
        // icon.
        case PrinterIcon::Wifi:
            break;
    }
    return QStringLiteral("wifi");
}

// One printer: type icon, name, subtitle and a check-circle or a chevron.
class PrinterTile final : public QFrame {
public:
    // The index is the printer's position in the list given to the sheet; it is the only thing a
    // tap reports.
    PrinterTile(const SavedPrinter &printer, bool current, int index, QWidget *parent)
        : QFrame(parent), m_index(index) {
        // The style below selects the tile by this name, so the two must change together or the
        // border is lost.
        setObjectName(QStringLiteral("printerTile"));
        setProperty("current", current);
        setCursor(Qt::PointingHandCursor);
        const QColor accent = pickerAccent();
        // The callback captures the flag by value because it can run again after the constructor
        // has returned. A current tile gets a 2px accent border, another one a 1px grey border.
        ThemePalette::followStyle(this, [current] {
            return QStringLiteral(
                       "#printerTile { border: %1px solid %2; border-radius: 12px; }"
                       "QLabel { background: transparent; border: none; }")
                .arg(current ? 2 : 1)
                .arg((current ? pickerAccent() : kPickerBorderGrey).name());
        });
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        auto *icon = new MaterialIcon(pickerIconName(printerIcon(printer)), 24, accent, this);
        icon->setObjectName(QStringLiteral("typeIcon"));
        icon->followThemeColor(pickerAccent);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(printer.name, this);
        name->setObjectName(QStringLiteral("printerName"));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        texts->addWidget(name);
        auto *subtitle = new QLabel(printerSubtitle(printer), this);
        subtitle->setObjectName(QStringLiteral("printerSubtitle"));
        QFont small = subtitle->font();
        small.setPixelSize(12);
        subtitle->setFont(small);
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(kPickerGrey.name()));
        texts->addWidget(subtitle);
        // The stretch gives the texts the spare width, which keeps the trailing icon at the right
        // edge.
        row->addLayout(texts, 1);
        auto *trailing = new MaterialIcon(
            current ? QStringLiteral("check_circle") : QStringLiteral("chevron_right"), 22,
            current ? accent : kPickerGrey, this);
        trailing->setObjectName(QStringLiteral("trailingIcon"));
        // Only the accent colour depends on the theme; the chevron keeps its fixed grey.
        if (current) {
            trailing->followThemeColor(pickerAccent);
        }
        row->addWidget(trailing);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Qt delivers the release to the pressed tile even when the pointer has left it, so the
        // bounds check lets the user cancel by dragging off.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            if (NavRoute *route = NavRoute::of(this)) {
                route->close(m_index);
            }
        }
    }

private:
    int m_index;
};

}  // namespace

RolePrinterPickerSheet::RolePrinterPickerSheet(const std::optional<QString> &currentId,
                                               const QList<SavedPrinter> &printers,
                                               const QString &label, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rolePrinterPicker"));
    // Written on the sheet's surface, which follows the theme.
    ThemePalette::followStyle(this, [] {
        return QStringLiteral("QLabel { color: %1; }")
            .arg(appIsDark ? QStringLiteral("white") : QStringLiteral("#212121"));
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 20);
    layout->setSpacing(10);

    auto *handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);

    auto *title = new QLabel(rolePickerTitle(label), this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    // A style set on the label itself wins over the QLabel rule of the sheet, so the title shows
    // the accent instead of the plain text colour.
    ThemePalette::followStyle(
        title, [] { return QStringLiteral("color: %1;").arg(pickerAccent().name()); });
    layout->addWidget(title);

    auto *note = new QLabel(QStringLiteral("Will always print from this printer."), this);
    note->setObjectName(QStringLiteral("note"));
    QFont noteFont = note->font();
    noteFont.setPixelSize(12);
    note->setFont(noteFont);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(kPickerGrey.name()));
    layout->addWidget(note);

    for (int i = 0; i < printers.size(); ++i) {
        // An empty currentId equals no printer's id, so without a current printer no tile is
        // marked.
        layout->addWidget(new PrinterTile(printers[i], printers[i].id == currentId, i, this));
    }
    layout->addStretch(1);
}

void RolePrinterPickerSheet::show(QObject *context, const std::optional<QString> &currentId,
                                  const QList<SavedPrinter> &printers, const QString &label,
                                  Completion<std::optional<SavedPrinter>> chosen) {
    // Both callbacks hold copies of the list, since the caller's references may be gone by the
    // time a tile is tapped.
    Util::showAdaptiveSheet(
        qobject_cast<QWidget *>(context),
        [currentId, printers, label](QWidget *parent) -> QWidget * {
            return new RolePrinterPickerSheet(currentId, printers, label, parent);
        },
        [printers, chosen](const QVariant &result) {
            // A result that is no number, such as the empty one of a sheet closed without a
            // choice, leaves ok false and answers none. With three printers, 2 gives the third,
            // while 3 or -1 gives none. The completion is called either way.
            bool ok = false;
            const int index = result.toInt(&ok);
            chosen(ok && result.isValid() && index >= 0 && index < printers.size()
                       ? std::optional<SavedPrinter>(printers[index])
                       : std::nullopt);
        });
}

void RolePrinterPickerSheet::install() {
    RolePrinterResolver::setPicker(&RolePrinterPickerSheet::show);
}
