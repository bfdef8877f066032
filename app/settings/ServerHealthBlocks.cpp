/*
 * Builds the parts that the dashboard pages are assembled from, and paints the ring gauge itself.
 * Each builder in healthblocks returns a new widget without a parent, so the caller owns it until
 * a layout or another parent takes it over. Larger builders nest smaller ones: table rows hold
 * badges, and cards wrap a body made beforehand. Colours are copied into stylesheets, label
 * palettes and ring members while building, so a change of theme reaches existing widgets only
 * when they are built again.
 */
#include "settings/ServerHealthBlocks.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/container/AppGlobals.h"

using namespace serverhealth;

// Reads the global flag at the moment of the call and returns a plain copy, so a palette that is
// already held does not follow a later switch of theme.
HealthPalette HealthPalette::current() {
    if (appIsDark) {
        // The initialiser is positional: page background, card, surface, primary text, divider.
        // Reordering the fields of HealthPalette would silently swap colours here and in the light
        // set below.
        return {QColor("#1D262C"), QColor("#1A1D27"), QColor("#0F1117"), QColor("#D1D5DB"),
                QColor("#2A2D3A")};
    }
    return {QColor("#FFFFFF"), QColor("#F8FAFC"), QColor("#F1F5F9"), QColor("#111827"),
            QColor("#E5E7EB")};
}

RingPainter::RingPainter(double progress, QColor color, QColor trackColor, QWidget *parent)
    : QWidget(parent), m_progress(progress), m_color(color), m_trackColor(trackColor) {
    // paintEvent derives the radius from this size and the stroke width: (64 - 7) / 2 = 28.5.
    setFixedSize(64, 64);
}

void RingPainter::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the stroke lies outside the ellipse's outline, so the radius is reduced by that half.
    // The box then runs from 3.5 to 60.5 and the 7 pixel line just reaches the widget's edge
    // without being clipped.
    const double radius = (width() - strokeWidth) / 2.0;
    const QRectF box(width() / 2.0 - radius, height() / 2.0 - radius, 2 * radius, 2 * radius);
    QPen pen(m_trackColor, strokeWidth, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.drawEllipse(box);
    // Zero or a negative progress leaves the bare track.
    if (m_progress > 0) {
        pen.setColor(m_color);
        painter.setPen(pen);
        // Progress above 1 is drawn as one full turn, while progress() still returns the raw
        // value. A progress of 0.25 sweeps 90 degrees, which becomes a span of -1440; the minus
        // sign makes it run clockwise.
        const double sweep = std::min(m_progress, 1.0) * 360.0;
        // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree.
        painter.drawArc(box, 90 * 16, -static_cast<int>(sweep * 16));
    }
}

namespace healthblocks {
namespace {

QFont mono(int size, bool bold = false) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

// Colours the label through its palette and not through a stylesheet. QLabel draws its text with
// the WindowText role, so the other roles keep their inherited values.
QLabel *text(const QString &value, const QFont &font, const QColor &colour,
             QWidget *parent = nullptr) {
    auto *label = new QLabel(value, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Writes the colour in stylesheet form with the given opacity and ignores the colour's own alpha.
// Each arg call fills the lowest marker left, so the calls must stay in this order: QColor(0, 128,
// 255) with 0.15 gives rgba(0,128,255,0.15).
QString tint(const QColor &colour, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(alpha);
}

// Derives the whole look from one colour: the text at full strength, the background and the border
// as tints with the two opacities.
QWidget *pill(const QString &value, const QColor &colour, double fill, double border) {
    auto *label = new QLabel(value);
    label->setFont(mono(11, true));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %3;"
                                        "border-radius:8px;padding:1px 8px;}")
                             .arg(colour.name(), tint(colour, fill), tint(colour, border)));
    return label;
}

}  // namespace

// The parts appear in the order given, and the page takes ownership of them through the column's
// layout.
QWidget *healthPage(const QString &name, const HealthPalette &palette,
                    const std::vector<QWidget *> &parts) {
    auto *scroll = new QScrollArea();
    scroll->setObjectName(name);
    // Lets the body follow the viewport's width; otherwise it would stay at its own size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("HealthPageBody"));
    // The selector names the body, so the background is not passed down to the cards and labels
    // inside it.
    body->setStyleSheet(QStringLiteral("#HealthPageBody{background:%1;}").arg(palette.bg.name()));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    for (QWidget *part : parts) {
        column->addWidget(part);
    }
    // Takes up spare height at the bottom, so that a short page keeps its parts together at the
    // top.
    column->addStretch(1);
    // The body needs its layout before it is handed over, as QScrollArea requires; the scroll area
    // owns the body from here on.
    scroll->setWidget(body);
    return scroll;
}

QWidget *sectionLabel(const QString &value, const HealthPalette &) {
    QFont font = mono(11);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    return text(value.toUpper(), font, textSecondary);
}

// Both the caption and the body are optional: an empty caption adds no line at the top, and a null
// body leaves the frame with at most its caption.
QWidget *card(const QString &caption, const HealthPalette &palette, QWidget *body) {
    auto *frame = new QFrame();
    frame->setObjectName(QStringLiteral("HealthCard"));
    frame->setStyleSheet(QStringLiteral("#HealthCard{background:%1;border:1px solid %2;"
                                        "border-radius:12px;}")
                             .arg(palette.card.name(), palette.divider.name()));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    if (!caption.isEmpty()) {
        column->addWidget(text(caption.toUpper(), mono(11, true), textSecondary));
    }
    if (body != nullptr) {
        column->addWidget(body);
    }
    return frame;
}

QWidget *kpiCard(const QString &icon, const QString &value, const QString &label,
                 const QString &sub, const QColor &colour, const HealthPalette &palette,
                 const QString &name) {
    auto *frame = new QFrame();
    frame->setObjectName(QStringLiteral("HealthKpi"));
    // The bottom border must come after the general one, because the shorthand would otherwise
    // reset the coloured lower edge.
    frame->setStyleSheet(QStringLiteral("#HealthKpi{background:%1;border:1px solid %2;"
                                        "border-bottom:2px solid %3;border-radius:12px;}")
                             .arg(palette.card.name(), palette.divider.name(), colour.name()));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    QFont emoji;
    emoji.setFamilies({QStringLiteral("Noto Color Emoji")});
    emoji.setPixelSize(20);
    column->addWidget(text(icon, emoji, palette.textPrimary));
    QLabel *shown = text(value, mono(20, true), colour);
    shown->setObjectName(QStringLiteral("HealthKpiValue:") + name);
    column->addWidget(shown);
    column->addWidget(text(label, mono(12), palette.textPrimary));
    // Without a sub text no label is created, so a search for its object name finds nothing.
    if (!sub.isEmpty()) {
        QLabel *subText = text(sub, mono(11), textSecondary);
        subText->setObjectName(QStringLiteral("HealthKpiSub:") + name);
        column->addWidget(subText);
    }
    return frame;
}

QWidget *infoCardColored(const QString &title, const std::vector<ColoredRow> &rows,
                         const HealthPalette &palette) {
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto *line = new QHBoxLayout();
        line->addWidget(text(rows[i].label, mono(12), textSecondary));
        line->addStretch(1);
        QLabel *value = text(rows[i].value, mono(12, true), rows[i].colour);
        // The title is part of the name because rows on different cards share labels:
        // "HealthRow:SWAP/Used" and "HealthRow:RAM Usage/Used" stay distinct. It is used as passed
        // in, although the card shows it in capitals.
        value->setObjectName(QStringLiteral("HealthRow:") + title + QLatin1Char('/') +
                             rows[i].label);
        line->addWidget(value);
        // The labels get their parent only here, when the line joins the layout of the body.
        column->addLayout(line);
        // Dividers go between rows only, so three rows get two.
        if (i + 1 < rows.size()) {
            auto *divider = new QFrame();
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background:%1;").arg(palette.divider.name()));
            column->addWidget(divider);
        }
    }
    return card(title, palette, body);
}

QWidget *infoCard(const QString &title, const std::vector<std::pair<QString, QString>> &rows,
                  const HealthPalette &palette) {
    std::vector<ColoredRow> coloured;
    for (const auto &[label, value] : rows) {
        coloured.push_back({label, value, palette.textPrimary});
    }
    return infoCardColored(title, coloured, palette);
}

QWidget *statusBadge(const QString &value, bool good) {
    return pill(value, good ? accentGreen : accentRed, 0.15, 0.4);
}

QWidget *miniChipColored(const QString &value, const QColor &colour) {
    return pill(value, colour, 0.12, 0.3);
}

// Expects percent on a scale of 0 to 100; 62.5 becomes a progress of 0.625. The text inside is
// passed separately and is not checked against it.
QWidget *ringGaugeCard(const QString &label, const QString &valueText, const QColor &colour,
                       double percent, const HealthPalette &palette) {
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto *ring = new RingPainter(percent / 100.0, colour, palette.divider);
    ring->setObjectName(QStringLiteral("HealthRing:") + label);
    // The layout sits on the ring itself, which makes the value a child widget shown over the
    // painted circle.
    auto *inside = new QVBoxLayout(ring);
    inside->setContentsMargins(0, 0, 0, 0);
    QLabel *value = text(valueText, mono(11, true), colour);
    value->setObjectName(QStringLiteral("HealthRingValue:") + label);
    value->setAlignment(Qt::AlignCenter);
    inside->addWidget(value);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addWidget(text(label, mono(12), palette.textPrimary), 0, Qt::AlignHCenter);
    return card({}, palette, body);
}

// Every row is a layout of its own, so columns line up with tableRow only through the equal
// stretch factors, the zero margins and the same number of entries.
QWidget *tableHeader(const QStringList &titles, const HealthPalette &) {
    auto *row = new QWidget();
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    for (const QString &title : titles) {
        line->addWidget(text(title, mono(11), textSecondary), 1);
    }
    return row;
}

QWidget *tableRow(const std::vector<Cell> &cells, const HealthPalette &palette) {
    auto *row = new QWidget();
    row->setObjectName(QStringLiteral("HealthTableRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    for (const Cell &cell : cells) {
        // A widget takes precedence over the cell's text, colour and alignment. The stretch behind
        // it keeps a badge at its natural width on the left of its column.
        if (cell.widget != nullptr) {
            auto *holder = new QHBoxLayout();
            holder->addWidget(cell.widget);
            holder->addStretch(1);
            line->addLayout(holder, 1);
            continue;
        }
        // A cell built without a colour holds an invalid QColor, which selects the primary text
        // colour.
        QLabel *label =
            text(cell.text, mono(12), cell.colour.isValid() ? cell.colour : palette.textPrimary);
        label->setObjectName(QStringLiteral("HealthCell"));
        label->setMinimumWidth(10);
        // Ignoring the size hint stops a long text from widening its column and pushing the row
        // out of line with the header; the minimum width above keeps the cell from vanishing.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setAlignment(cell.right ? Qt::AlignRight | Qt::AlignVCenter
                                       : Qt::AlignLeft | Qt::AlignVCenter);
        line->addWidget(label, 1);
    }
    return row;
}

QWidget *buildServiceTable(const Json &services, const HealthPalette &palette) {
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(
        tableHeader({QStringLiteral("Service"), QStringLiteral("State"), QStringLiteral("Enabled"),
                     QStringLiteral("PID"), QStringLiteral("CPU%"), QStringLiteral("MEM%")},
                    palette));
    const QString dash = QStringLiteral("—");
    // A null figure becomes a bare dash, so the percent sign only follows a value that was
    // received.
    auto percent = [&dash](const Json &value) {
        return value.is_null() ? dash : asReceived(value, dash) + QLatin1Char('%');
    };
    for (const Json &entry : services) {
        // Whatever does not compare equal to JSON true counts as stopped, and likewise as not
        // enabled.
        const bool running = rules::valueAt(entry, "running") == Json(true);
        const bool enabled = rules::valueAt(entry, "enabled") == Json(true);
        // The cells follow the order of the six titles above. Empty braces fill the text and
        // colour places to reach a cell's widget, and the last two cells set the flag for right
        // alignment.
        column->addWidget(
            tableRow({{asReceived(rules::valueAt(entry, "name"), dash)},
                      {{},
                       {},
                       statusBadge(running ? QStringLiteral("Running") : QStringLiteral("Stopped"),
                                   running)},
                      {{},
                       {},
                       miniChipColored(enabled ? QStringLiteral("Yes") : QStringLiteral("No"),
                                       enabled ? accentBlue : accentYellow)},
                      {asReceived(rules::valueAt(entry, "pid"), dash)},
                      {percent(rules::valueAt(entry, "cpu")), {}, nullptr, true},
                      {percent(rules::valueAt(entry, "mem")), {}, nullptr, true}},
                     palette));
    }
    return card(QStringLiteral("MONITORED SERVICES"), palette, body);
}

}  // namespace healthblocks
