/*
 * Builds a sheet of three tappable tiles and hands the chosen printer type back through the route
 * that shows it. The constructor lays out the handle, title and hint, then walks a small table and
 * makes one tile per entry through _printerTypeTile. A tap travels from the tile's mouse release
 * to the stored callback, which closes the enclosing NavRoute with the type as its result. The
 * sheet stores no choice itself, so whoever opened the route has to read that result.
 */
#include "billview/view/ChoosePrinterTypeSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "ui/NavRoute.h"

namespace {

const QColor kTypeSheetGrey(0x75, 0x75, 0x75);

class PrinterTypeTile final : public QFrame {
public:
    PrinterTypeTile(std::function<void()> onTap, QWidget *parent)
        : QFrame(parent), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("printerTypeTile"));
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(
            QStringLiteral("#printerTypeTile { border: 1px solid #E0E0E0; "
                           "border-radius: 12px; } QLabel { border: none; }"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The left button must be released inside the tile, so pressing and then dragging off it
        // cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

ChoosePrinterTypeSheet::ChoosePrinterTypeSheet(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("choosePrinterType"));
    // The sheet's frame paints nothing itself.
    setAttribute(Qt::WA_StyledBackground);
    // The style is passed as a function so that appIsDark is read whenever the style is built, not
    // just once here.
    ThemePalette::followStyle(this, [] {
        return QStringLiteral("#choosePrinterType { background: %1; } QLabel { color: %2; }")
            .arg(appIsDark ? QStringLiteral("#1E1E1E") : QStringLiteral("white"),
                 appIsDark ? QStringLiteral("white") : QStringLiteral("#212121"));
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(10);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Select Printer"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setPixelSize(18);
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *line =
        new QLabel(QStringLiteral("Choose how you want to print. We'll remember this."), this);
    // A label's own style sheet wins over the sheet's QLabel rule, so this line stays grey in both
    // themes.
    line->setStyleSheet(QStringLiteral("color: %1;").arg(kTypeSheetGrey.name()));
    line->setWordWrap(true);
    column->addWidget(line);

    // The type column is the value the route closes with, so changing one of these strings changes
    // the result of the sheet.
    const struct {
        const char *icon;
        const char *label;
        const char *type;
    } kinds[] = {{"wifi", "WiFi / Network Printer", "wifi"},
                 {"usb", "USB Thermal Printer", "usb"},
                 {"print", "Regular Printer (PDF)", "regular"}};
    for (const auto &kind : kinds) {
        // The callback outlives this loop and the local table, so it captures its own QString and
        // not a reference to the entry.
        const QString type = QString::fromLatin1(kind.type);
        QWidget *tile = _printerTypeTile(
            QString::fromLatin1(kind.icon),
            [this, type] {
                // The route is looked up at tap time; when the sheet sits in none, the tap does
                // nothing.
                if (NavRoute *route = NavRoute::of(this)) {
                    route->close(type);
                }
            },
            QString::fromLatin1(kind.label), this);
        tile->setProperty("type", type);
        column->addWidget(tile);
    }
    column->addStretch(1);
}

ChoosePrinterTypeSheet::~ChoosePrinterTypeSheet() = default;

// Icon, text and chevron are children of the tile and go with it. Only the leading icon follows
// the accent colour; the chevron keeps its fixed grey. The text takes the stretch, which pushes
// the chevron to the right edge.
QWidget *ChoosePrinterTypeSheet::_printerTypeTile(const QString &icon, std::function<void()> onTap,
                                                  const QString &label, QWidget *parent) {
    auto *tile = new PrinterTypeTile(std::move(onTap), parent);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *glyph = new MaterialIcon(icon, 24, ThemePalette::accentInk(), tile);
    glyph->followThemeColor(ThemePalette::accentInk);
    row->addWidget(glyph);
    auto *text = new QLabel(label, tile);
    text->setObjectName(QStringLiteral("tileLabel"));
    QFont semi = text->font();
    semi.setWeight(QFont::DemiBold);
    text->setFont(semi);
    row->addWidget(text, 1);
    row->addWidget(new MaterialIcon(QStringLiteral("chevron_right"), 22, kTypeSheetGrey, tile));
    return tile;
}
