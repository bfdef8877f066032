/*
 * Builds the small widgets that report bodies are put together from: labels, icon tiles, stat
 * boxes, pills, list rows and bars. The larger pieces nest the smaller ones, and most of their
 * text goes through reportText, which sets size, weight and ink on a label. Colours are read from
 * the app globals when a piece is built; some pieces also register with ThemeNotifier to recolour
 * in place, while the others keep what they were built with. Many pieces store their raw inputs as
 * dynamic properties next to an object name, so the values can be read back without searching the
 * child labels.
 */
#include "reports/screens/ReportPieces.h"

#include <algorithm>

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/ThemePalette.h"
#include "components/TintedSvg.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"
#include "reports/screens/SectionCard.h"

namespace reportpieces {

// These have external linkage only because the header declares them extern first; a const at
// namespace scope is otherwise local to its source file. As plain char arrays they need no
// construction at start-up, and users wrap them in QString::fromLatin1.
const char kReportGreen[] = "#16A34A";
const char kReportOrange[] = "#FF8D28";
const char kReportRed[] = "#EC3B10";

namespace {

// Writes a colour as style sheet text, with the alpha as a whole number from 0 to 255: an opacity
// of 0.12 gives qRound(30.6), so 31. The alpha held in colour itself is ignored; a caller that
// wants it passes alphaF() as the opacity.
QString rgbaOf(const QColor &colour, qreal opacity) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(qRound(opacity * 255));
}

// A rounded square drawing a tinted asset or nothing.
class ReportAssetSquare final : public QWidget {
public:
    ReportAssetSquare(const QString &asset, int size, QColor tint, QColor background, int iconSize)
        : m_path(AppPaths::asset(asset)),
          m_tint(tint),
          m_background(background),
          m_iconSize(iconSize) {
        // The tile never resizes, so a row cannot stretch it out of square.
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        // In bands: the edges' spans of a whole square are enough for the raster engine to
        // hand the fill to its thread pool, and the UI thread waits for it. A band clips
        // the same fill, so the pixels are the same.
        constexpr int kBand = 24;
        // A tile 30 high takes two bands, from 0 and from 24; the second reaches past the bottom
        // edge, where the widget cuts it off.
        for (int top = 0; top < height(); top += kBand) {
            painter.setClipRect(QRect(0, top, width(), kBand));
            painter.fillPath(path, m_background);
        }
        // Without this the last band's clip would stay on. In a 30 pixel tile that band starts at
        // 24, while a 14 pixel picture spans 8 to 22 and would vanish.
        painter.setClipping(false);
        // A picture the installed assets lack draws the nearest icon of the icon font. The
        // picture is drawn once for the screen's pixel ratio, not on every paint.
        if (!m_drawn || m_drawnRatio != devicePixelRatioF()) {
            // Set even when no picture results, so a missing file is not looked up again on each
            // paint. Path, tint and size stay as constructed, which leaves the pixel ratio as the
            // one thing that can outdate the picture.
            m_drawn = true;
            m_drawnRatio = devicePixelRatioF();
            m_image = QFileInfo::exists(m_path)
                          ? tintedSvg(m_path, QSizeF(m_iconSize, m_iconSize), m_tint, m_drawnRatio)
                          : QImage();
        }
        const QImage &image = m_image;
        // Null covers both a missing file and a rendering that came back null; either way the tile
        // shows a glyph and not an empty square.
        if (image.isNull()) {
            painter.setPen(m_tint);
            painter.setFont(MaterialIcons::font(m_iconSize + 2));
            painter.drawText(QRectF(rect()), Qt::AlignCenter,
                             QString(MaterialIcons::codepoint(fallbackIcon())));
        } else {
            // The target is in logical pixels, so the picture keeps its iconSize on screen however
            // many device pixels it was rendered with.
            QRectF target(QPointF(), QSizeF(m_iconSize, m_iconSize));
            target.moveCenter(QRectF(rect()).center());
            painter.drawImage(target, image);
        }
    }

private:
    QImage m_image;
    qreal m_drawnRatio = 0;
    bool m_drawn = false;
    // Looks the icon up by file name without folder or last suffix, so a path ending in
    // "upiqr.svg" finds "qr_code". The match is case-sensitive, and a name not in the table gets
    // "description".
    QString fallbackIcon() const {
        static const QHash<QString, QString> icons{
            {QStringLiteral("calendaricn"), QStringLiteral("calendar_today")},
            {QStringLiteral("cashsale"), QStringLiteral("account_balance_wallet")},
            {QStringLiteral("upiqr"), QStringLiteral("qr_code")},
            {QStringLiteral("cardsvgicon"), QStringLiteral("receipt")},
            {QStringLiteral("netBanking"), QStringLiteral("swap_horiz")},
            {QStringLiteral("bookingCash"), QStringLiteral("schedule")},
            {QStringLiteral("stockimg"), QStringLiteral("storage")},
        };
        return icons.value(QFileInfo(m_path).completeBaseName(), QStringLiteral("description"));
    }

    QString m_path;
    QColor m_tint;
    QColor m_background;
    int m_iconSize;
};

// Makes an empty host whose layout callers fill through layout()->addWidget, which also makes the
// host the parent of what is added. Margins are zero so that the surrounding box alone decides the
// padding.
QWidget *pieceColumn(QWidget *parent = nullptr) {
    auto *host = new QWidget(parent);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    return host;
}

}  // namespace

// Reads the global afresh on each call. A QColor kept from it does not follow a later change of
// accent.
QColor primaryColour() {
    return HexColor(appPrimaryColor);
}

QString dimInk() {
    return appIsDark ? QStringLiteral("#A0A7AD") : QStringLiteral("#727272");
}

QString accentInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor;
}

QString textColour() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141B");
}

// The result is always a QLabel behind the QWidget pointer. _listSectionHeader and _emptyState
// cast it back with static_cast, so that must stay true.
QWidget *reportText(const QString &text, int size, int weight, const QString &colour,
                    const QString &name, bool wrap) {
    return reportText(new QLabel(), text, size, weight, colour, name, wrap);
}

QLabel *reportText(QLabel *label, const QString &text, int size, int weight, const QString &colour,
                   const QString &name, bool wrap) {
    label->setText(text);
    // With no name given, a label made by the caller keeps the object name it already has.
    if (!name.isEmpty()) {
        label->setObjectName(name);
    }
    label->setWordWrap(wrap);
    // Names and amounts are data: with the default format, text that looks like markup would be
    // interpreted and not shown as written.
    label->setTextFormat(Qt::PlainText);
    // Starts from the label's own font, so that the family and other traits survive and only size
    // and weight change.
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    // The ink through the palette, not a style sheet of its own: a sheet per label is
    // parsed and matched for each one, and a screen of report rows holds hundreds.
    // A colour given is the hue meant (a status, a muted caption); the theme decides how
    // light it is drawn so that it reads on the report's surfaces. The body is made anew
    // on a theme change.
    setInk(label,
           colour.isEmpty() ? textColour() : ThemePalette::readable(HexColor(colour)).name());
    // The theme's own ink changes with the theme; a colour given stays.
    if (colour.isEmpty()) {
        ThemeNotifier::follow(label, [label] { setInk(label, textColour()); });
    }
    return label;
}

// Works on a copy of the palette, so the other roles stay as they are. It has no visible effect on
// a label whose style sheet sets a colour, such as a pill, because the sheet wins over the
// palette.
void setInk(QWidget *text, const QString &colour) {
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, HexColor(colour));
    text->setPalette(palette);
}

QWidget *fill(QWidget *text) {
    // Takes what its row leaves and gives way first on a narrow window.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With the Ignored policy the layout also disregards the text's size hints, so the text can
    // shrink to nothing. Callers therefore add it with a stretch of 1, which is what gives it
    // width.
    text->setMinimumWidth(0);
    return text;
}

QWidget *assetSquare(const QString &asset, int size, const QColor &tint, const QColor &background,
                     int iconSize) {
    return new ReportAssetSquare(asset, size, tint, background, iconSize);
}

// The counterpart of assetSquare for the icon font. Here the glyph's colour may be shifted for
// contrast, while assetSquare uses its tint as given.
QWidget *iconSquare(const QString &icon, int size, const QColor &colour, const QColor &background,
                    int iconSize) {
    auto *box = new QFrame();
    box->setFixedSize(size, size);
    box->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 8px; }")
                           .arg(rgbaOf(background, background.alphaF())));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The glyph reads on its square as laid on any of the theme's surfaces.
    QList<QColor> grounds;
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
        // A translucent tile shows what lies beneath, so contrast has to be judged on the blend:
        // black at alpha 0.12 over white gives 0.88 in each channel. An opaque background gives
        // its own colour three times.
        const QColor under = ThemePalette::role(role);
        const qreal a = background.alphaF();
        grounds << QColor::fromRgbF(float(background.redF() * a + under.redF() * (1 - a)),
                                    float(background.greenF() * a + under.greenF() * (1 - a)),
                                    float(background.blueF() * a + under.blueF() * (1 - a)));
    }
    row->addWidget(new MaterialIcon(icon, iconSize, ThemePalette::readableOn(colour, grounds)), 0,
                   Qt::AlignCenter);
    return box;
}

// A framed stat with an optional tile in front, up to three lines of text and an optional trailing
// widget. The frame becomes the parent of options.trailing, so one widget cannot serve two calls.
QWidget *_tagStat(const QString &label, const QString &value, const TagStatOptions &options) {
    auto *box = new QFrame();
    box->setObjectName(QStringLiteral("tagStat"));
    box->setProperty("label", label);
    box->setProperty("value", value);
    QColor background = HexColor(options.color);
    // The selector names the object, so the border stays off the child labels; it has to match the
    // object name set above. In the dark theme a light background is thinned to at most 0.12, or
    // it would glare behind white text: the default #F7F8F9 has a grey value of 247, above 160, so
    // its opacity drops from 1 to 0.12. Darker backgrounds keep the opacity given.
    box->setStyleSheet(QStringLiteral("#tagStat { background: %1; border: 1px solid #E3E3E3;"
                                      " border-radius: 10px; }")
                           .arg(rgbaOf(background, appIsDark && qGray(background.rgb()) > 160
                                                       ? std::min(options.opacity, 0.12)
                                                       : options.opacity)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    const QColor tint =
        options.imagecolor.isEmpty() ? primaryColour() : QColor(HexColor(options.imagecolor));
    // The tile's ground is the glyph's own hue, made faint.
    QColor squareBackground = tint;
    squareBackground.setAlphaF(0.12);
    // An icon takes precedence over an asset; with neither, the texts start at the left margin.
    if (!options.icon.isEmpty()) {
        row->addWidget(iconSquare(options.icon, 30, tint, squareBackground, options.imgheight), 0,
                       Qt::AlignTop);
    } else if (!options.assetName.isEmpty()) {
        row->addWidget(assetSquare(options.assetName, 30, tint, squareBackground, 14), 0,
                       Qt::AlignTop);
    }
    QWidget *texts = pieceColumn();
    texts->layout()->addWidget(reportText(label, 12, 400, dimInk()));
    // The empty colour matters: it makes reportText use the theme's ink and follow theme changes,
    // whereas the caption above keeps the ink picked at build time.
    texts->layout()->addWidget(reportText(value, 15, 700, {}, QStringLiteral("tagStatValue")));
    if (!options.subtext.isEmpty()) {
        texts->layout()->addWidget(reportText(options.subtext, 11, 400, options.subtextcolor));
    }
    row->addWidget(texts, 1);
    if (options.trailing != nullptr) {
        row->addWidget(options.trailing, 0, Qt::AlignVCenter);
    }
    return box;
}

// A stat without frame or tile, for placing inside another card. An empty colour gives the value
// the theme's ink.
QWidget *_bigStat(const QString &label, const QString &value, const QString &colour, int textsize,
                  const QString &labelcolor) {
    QWidget *column = pieceColumn();
    column->setObjectName(QStringLiteral("bigStat"));
    column->setProperty("label", label);
    column->setProperty("value", value);
    column->layout()->addWidget(reportText(label, 12, 400, labelcolor));
    column->layout()->addWidget(reportText(value, textsize, 700, colour));
    return column;
}

QWidget *_miniStatBox(const QString &label, const QString &value, const QString &subtext,
                      const MiniBoxOptions &options) {
    auto *box = new QFrame();
    box->setObjectName(QStringLiteral("miniStatBox"));
    box->setProperty("label", label);
    box->setProperty("value", value);
    box->setProperty("subtext", subtext);
    // Kept as a lambda so that the same code styles the box now and again on each theme change.
    // Setting the whole sheet anew replaces the former background.
    const auto ground = [box] {
        box->setStyleSheet(
            QStringLiteral("#miniStatBox { background: %1; border: 1px solid #ECECEC;"
                           " border-radius: 10px; }")
                .arg(appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF")));
    };
    ground();
    ThemeNotifier::follow(box, ground);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);
    QColor tint = primaryColour();
    QColor light = tint;
    light.setAlphaF(0.12);
    // As in _tagStat, an icon wins over an image, and with neither there is no tile.
    if (!options.icon.isEmpty()) {
        column->addWidget(iconSquare(options.icon, 30, tint, light, 16));
    } else if (!options.image.isEmpty()) {
        column->addWidget(assetSquare(options.image, 30, tint, light, options.imgwidth));
    }
    column->addWidget(reportText(label, 12, 400, dimInk()));
    column->addWidget(reportText(value, 15, 700));
    column->addWidget(reportText(subtext, 11, 400, options.subtextcolor));
    return box;
}

// The "colour" property keeps the colour as passed in, even where the ink drawn is a darker shade,
// so it still tells which status colour was asked for.
QWidget *_pill(const QString &text, const QString &colour, const QString &name) {
    auto *label = new QLabel(text);
    label->setObjectName(name.isEmpty() ? QStringLiteral("pill") : name);
    label->setProperty("colour", colour);
    // Statuses come as the server wrote them ("partial"), not as translation keys.
    label->setProperty("serverText", true);
    label->setTextFormat(Qt::PlainText);
    // darker(150) divides the brightness by 1.5: the report green, with a value of 163, comes out
    // near 109. The background is mixed from the undarkened colour.
    const QColor base = HexColor(colour);
    // On its faint tint a status colour reads only a shade deeper in the light theme.
    const QString ink = appIsDark ? colour : base.darker(150).name();
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px;"
                                        " padding: 2px 8px; font-size: 11px; font-weight: 600; }")
                             .arg(ink, rgbaOf(base, 0.12)));
    // Maximum keeps the pill from growing beyond its text when a column or row has width to spare,
    // so the tint hugs the words.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QWidget *_greenPill(const QString &text) {
    return _pill(text, QString::fromLatin1(kReportGreen), QStringLiteral("greenPill"));
}

QWidget *_listSectionHeader(const QString &title, const QString &action) {
    auto *host = new QWidget();
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 4, 0, 4);
    // The title takes the spare width and gives way first, so a long title does not push the
    // action out of the row.
    row->addWidget(fill(reportText(title, 15, 700, {}, QStringLiteral("listHeader"))), 1);
    auto *link = static_cast<QLabel *>(reportText(action, 13, 600, accentInk()));
    // The accent's ink differs between the themes and this header outlives a redraw.
    ThemeNotifier::follow(link, [link] { setInk(link, accentInk()); });
    row->addWidget(link);
    return host;
}

QWidget *_emptyState(const QString &message) {
    auto *host = new QWidget();
    host->setObjectName(QStringLiteral("emptyState"));
    host->setProperty("message", message);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(8);
    column->addWidget(new MaterialIcon(QStringLiteral("bar_chart"), 40, QColor(0x9E, 0x9E, 0x9E)),
                      0, Qt::AlignHCenter);
    auto *text = reportText(message, 13, 400, QStringLiteral("#9E9E9E"), {}, true);
    // The label spans the column's full width, so the text has to be centred inside it; wrapped
    // lines are centred one by one.
    static_cast<QLabel *>(text)->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    return host;
}

QWidget *shareBar(double fraction, const QString &colour) {
    return new ReportShareBar(fraction, HexColor(colour));
}

// A label and its value on one line with a share bar beneath. The bar limits fraction to 0 to 1
// itself, so callers need not.
QWidget *_timeSlotRow(const QString &label, const QString &value, double fraction) {
    auto *host = new QWidget();
    host->setObjectName(QStringLiteral("timeSlotRow"));
    host->setProperty("label", label);
    host->setProperty("value", value);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    auto *row = new QHBoxLayout();
    row->addWidget(fill(reportText(label, 13, 400)), 1);
    row->addWidget(reportText(value, 13, 700));
    column->addLayout(row);
    column->addWidget(shareBar(fraction, appPrimaryColor));
    return host;
}

namespace {

// The common frame of the ranked, product and vendor rows: lead widget, texts, then an optional
// trailing widget, in a SectionCard. The card ends up owning all the widgets passed in. The texts
// get the stretch, which pushes trailing to the right edge.
QWidget *rowCard(QWidget *lead, const QString &name, const QString &sub, QWidget *trailing,
                 const QString &objectName) {
    auto *content = new QWidget();
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(lead, 0, Qt::AlignVCenter);
    QWidget *texts = pieceColumn();
    texts->layout()->addWidget(reportText(name, 14, 700, {}, QStringLiteral("rowName")));
    // An empty sub adds no label, so the name alone is centred against the lead; the "sub"
    // property is still set, to the empty string.
    if (!sub.isEmpty()) {
        texts->layout()->addWidget(
            reportText(sub, 12, 400, QStringLiteral("#727272"), QStringLiteral("rowSub")));
    }
    row->addWidget(texts, 1);
    if (trailing != nullptr) {
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    auto *card = new SectionCard(content, 10);
    card->setObjectName(objectName);
    card->setProperty("name", name);
    card->setProperty("sub", sub);
    return card;
}

// The radius of 16 is half the fixed side of 32, which turns the square into a circle; the two
// have to change together.
QWidget *circleText(const QString &text, const QColor &colour) {
    auto *label = new QLabel(text);
    label->setFixedSize(32, 32);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral(
            "QLabel { color: %1; background: %2; border-radius: 16px; font-weight: 700; }")
            .arg(colour.name(), rgbaOf(colour, 0.12)));
    return label;
}

}  // namespace

// The position is shown as passed, with no counting here. The "sub" property holds the whole
// caption, so a qty of "5" reads back as "Qty Sold: 5".
QWidget *_rankedProductRow(int position, const QString &name, const QString &amount,
                           const QString &qty) {
    QWidget *card = rowCard(circleText(QString::number(position), HexColor(accentInk())), name,
                            QStringLiteral("Qty Sold: ") + qty, reportText(amount, 14, 700),
                            QStringLiteral("rankedRow"));
    card->setProperty("amount", amount);
    return card;
}

QWidget *_productRow(const QString &name, const QString &sub, const QString &amount,
                     const QString &note) {
    // The first letter stands in for a picture: "milk" shows "M", and an empty name shows "?" so
    // the square is never blank.
    const QString initial = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    auto *square = new QLabel(initial);
    square->setFixedSize(34, 34);
    square->setAlignment(Qt::AlignCenter);
    square->setStyleSheet(
        QStringLiteral(
            "QLabel { color: %1; background: %2; border-radius: 8px; font-weight: 700; }")
            .arg(accentInk(), rgbaOf(HexColor(accentInk()), 0.12)));
    // Stays null when amount and note are both empty, and rowCard then adds no column, which
    // leaves the full width to the texts.
    QWidget *trailing = nullptr;
    if (!amount.isEmpty() || !note.isEmpty()) {
        trailing = pieceColumn();
        if (!amount.isEmpty()) {
            trailing->layout()->addWidget(reportText(amount, 14, 700));
        }
        if (!note.isEmpty()) {
            trailing->layout()->addWidget(
                reportText(note, 11, 500, QString::fromLatin1(kReportGreen)));
        }
    }
    QWidget *card = rowCard(square, name, sub, trailing, QStringLiteral("productRow"));
    card->setProperty("amount", amount);
    card->setProperty("note", note);
    return card;
}

// The pill's colour comes from green alone, not from the wording of status, so the caller has to
// keep the two in step.
QWidget *_vendorRow(const QString &name, const QString &bills, const QString &amount,
                    const QString &status, bool green) {
    QWidget *trailing = pieceColumn();
    trailing->layout()->addWidget(reportText(amount, 14, 700));
    trailing->layout()->addWidget(_pill(status,
                                        QString::fromLatin1(green ? kReportGreen : kReportOrange),
                                        QStringLiteral("vendorPill")));
    // An alpha of 30 out of 255 is about 0.12, the faintness the other tiles use; iconSquare
    // carries it through to the style sheet.
    QWidget *card = rowCard(
        iconSquare(
            QStringLiteral("person"), 32, primaryColour(),
            QColor(primaryColour().red(), primaryColour().green(), primaryColour().blue(), 30), 18),
        name, bills, trailing, QStringLiteral("vendorRow"));
    card->setProperty("amount", amount);
    return card;
}

// Equal stretches share the width left after the gap: 308 pixels give 150 each, if both widgets
// can be that narrow. A null second is replaced by a stretch, so a lone first widget does not
// spread over the whole row.
QWidget *halves(QWidget *first, QWidget *second) {
    auto *host = new QWidget();
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(first, 1);
    if (second != nullptr) {
        row->addWidget(second, 1);
    } else {
        row->addStretch(1);
    }
    return host;
}

}  // namespace reportpieces

// The fraction is clamped before it is stored, so 1.3 becomes 1 and -0.2 becomes 0. fraction()
// returns the clamped value, and painting can rely on the fill staying within the bar.
ReportShareBar::ReportShareBar(double fraction, const QColor &colour, QWidget *parent)
    : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0)), m_colour(colour) {
    setObjectName(QStringLiteral("shareBar"));
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The grey track is painted first over the full width and the fill on top of it from the left. The
// radius of 3 is half the height of 6, which makes the ends round.
void ReportShareBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xEB, 0xEB, 0xEB));
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    // At 0 only the track shows. Otherwise the fill's length is proportional: 0.25 of a bar 200
    // wide is 50.
    if (m_fraction > 0) {
        painter.setBrush(m_colour);
        painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 3, 3);
    }
}
