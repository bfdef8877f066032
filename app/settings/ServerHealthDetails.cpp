/*
 * Turns one JSON snapshot of the server's health into seven of the dashboard's pages. Each page
 * builder reads its own paths, puts a fallback where a value is missing, assembles cards from the
 * shared blocks and hands them to healthPage, which sets their order. Figures are read either as
 * text for display or as numbers that drive bars and colours. The builders keep no state between
 * calls, so every call yields a fresh page without a parent, and a refresh means building again.
 */
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/container/AppGlobals.h"
#include "settings/ServerHealthPages.h"

using namespace serverhealth;
using namespace healthblocks;

namespace healthpages {
namespace {

// The dash stands for missing text and the zero below for missing figures. Units are appended
// after the fallback, so an absent size reads "0 GB" and not a dash with a unit.
const QString kNoValue = QStringLiteral("—");
const QString kNoCount = QStringLiteral("0");

// Gives the text to display, whereas fieldNumber gives a value to calculate with.
QString field(const Json &entry, std::string_view key, const QString &fallback) {
    return asReceived(rules::valueAt(entry, key), fallback);
}
// A value that does not yield a number counts as 0, so the entry still gets its tile or bar, drawn
// empty.
double fieldNumber(const Json &entry, std::string_view key) {
    return number(rules::valueAt(entry, key)).value_or(0);
}

QLabel *label(const QString &text, const QColor &colour, int size, bool bold,
              const QString &name = {}) {
    auto *shown = new QLabel(text);
    QFont font(QStringLiteral("monospace"));
    font.setPixelSize(size);
    font.setBold(bold);
    shown->setFont(font);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, colour);
    shown->setPalette(palette);
    // The name is optional; only labels that must be found later by object name are given one.
    if (!name.isEmpty()) {
        shown->setObjectName(name);
    }
    return shown;
}

// Takes a fraction, not a percentage, so callers divide by 100 first.
QWidget *bar(double fraction, const QColor &colour, const QString &name) {
    auto *shown = new QProgressBar();
    shown->setObjectName(name);
    // QProgressBar works in integers. A range of 1000 gives steps of a tenth of a percent: 0.4275
    // is stored as 427, where a range of 100 would store 42.
    shown->setRange(0, 1000);
    // The clamp comes before the scaling, because QProgressBar ignores a value outside its range
    // and a figure above 100 percent would not show as a full bar.
    shown->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000));
    shown->setTextVisible(false);
    shown->setFixedHeight(4);
    // Qt reads the eight digits with alpha first, so the track is a faint black that works on
    // light and dark tiles alike.
    shown->setStyleSheet(
        QStringLiteral("QProgressBar{background:#33000000;border:none;border-radius:2px;}"
                       "QProgressBar::chunk{background:%1;border-radius:2px;}")
            .arg(colour.name()));
    // The stylesheet holds the colour only as text, so the property keeps it readable as a QColor.
    shown->setProperty("barColour", colour);
    return shown;
}

// A tile of a six-a-row grid: a caption, a figure in the colour and a thin bar.
QWidget *tile(const QString &caption, const QString &value, const QColor &colour, double fraction,
              const HealthPalette &palette) {
    // Border, figure and bar share one colour, so the tile shows its level in three places. The
    // fill is the surface colour, which sets the tile apart from the card around it.
    auto *frame = new QFrame();
    frame->setObjectName(QStringLiteral("HealthTile"));
    frame->setStyleSheet(QStringLiteral("#HealthTile{background:%1;border:1px solid %2;"
                                        "border-radius:8px;}")
                             .arg(palette.surface.name(), colour.name()));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 6, 8, 6);
    column->addWidget(
        label(caption, textSecondary, 11, false, QStringLiteral("HealthTileCaption")));
    column->addWidget(label(value, colour, 14, true, QStringLiteral("HealthTileValue")));
    column->addWidget(bar(fraction, colour, QStringLiteral("HealthTileBar")));
    return frame;
}

// Fills rows from left to right and takes ownership of the tiles. An empty list gives an empty
// holder, which a card can still wrap.
QWidget *grid(const std::vector<QWidget *> &tiles) {
    auto *holder = new QWidget();
    auto *cells = new QGridLayout(holder);
    cells->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // The quotient is the row and the remainder the column: the eighth tile, index 7, lands in
        // row 1, column 1.
        cells->addWidget(tiles[i], static_cast<int>(i / 6), static_cast<int>(i % 6));
    }
    return holder;
}

// Stacks widgets into a single one, since card and a box layout's addWidget each take just one.
QWidget *column(const std::vector<QWidget *> &parts) {
    auto *holder = new QWidget();
    auto *lines = new QVBoxLayout(holder);
    lines->setContentsMargins(0, 0, 0, 0);
    for (QWidget *part : parts) {
        lines->addWidget(part);
    }
    return holder;
}

}  // namespace

QWidget *buildCpuPage(const Json &data, const HealthPalette &palette) {
    QWidget *info =
        infoCard(QStringLiteral("CPU Info"),
                 {{"Model", asReceived(at(data, "cpu.model"), kNoValue)},
                  {"Logical Cores", asReceived(at(data, "cpu.cores"), kNoCount)},
                  {"Physical Cores", asReceived(at(data, "cpu.physicalCores"), kNoCount)},
                  {"Speed", asReceived(at(data, "cpu.speed_ghz"), kNoCount) + " GHz"}},
                 palette);
    std::vector<QWidget *> cores;
    // One tile per entry, in the order received. The load is a percentage, so it goes unchanged to
    // the text and the colour, and divided by 100 to the bar: 45 fills 0.45 of it.
    for (const Json &entry : listAt(data, "cpu.per_core")) {
        const double load = fieldNumber(entry, "load");
        // The fallback for the core's number is empty, so an entry without one is captioned with a
        // bare "C".
        cores.push_back(tile(QStringLiteral("C") + field(entry, "core", {}), whole(load) + "%",
                             loadColor(load), load / 100, palette));
    }
    // Captures the snapshot by reference, which is fine because the lambda is used only within
    // this call.
    auto percent = [&data](std::string_view path) {
        return asReceived(at(data, path), kNoCount) + "%";
    };
    // These rows have fixed colours that tell the kinds of load apart; unlike the tiles, they do
    // not change with the figure.
    QWidget *details = infoCardColored(QStringLiteral("LOAD DETAILS"),
                                       {{"Total", percent("cpu.usage.total_percent"), accentBlue},
                                        {"User", percent("cpu.usage.user"), accentBlue},
                                        {"System", percent("cpu.usage.system"), accentPurple},
                                        {"Idle", percent("cpu.usage.idle"), textSecondary}},
                                       palette);
    return healthPage(QStringLiteral("HealthPage:CPU"), palette,
                      {sectionLabel(QStringLiteral("CPU Detail"), palette), info,
                       card(QStringLiteral("ALL CORES"), palette, grid(cores)), details});
}

QWidget *buildMemoryPage(const Json &data, const HealthPalette &palette) {
    const QString gb = QStringLiteral(" GB");
    // RAM sizes arrive in megabytes and are converted for display, so they must be read as
    // numbers. Swap below stays in megabytes and is shown as received, except for its percentage.
    QWidget *ram = infoCard(
        QStringLiteral("RAM Usage"),
        {{"Total", megabytesAsGigabytes(number(at(data, "memory.total_mb")).value_or(0)) + gb},
         {"Used", megabytesAsGigabytes(number(at(data, "memory.used_mb")).value_or(0)) + gb}},
        palette);
    // One number feeds both the ring's arc and the text inside it, which keeps the two in step;
    // the text is merely rounded for display.
    const double usage = number(at(data, "memory.usage_percent")).value_or(0);
    QWidget *swap =
        infoCard(QStringLiteral("SWAP"),
                 {{"Total", asReceived(at(data, "swap.total_mb"), kNoCount) + " MB"},
                  {"Used", asReceived(at(data, "swap.used_mb"), kNoCount) + " MB"},
                  {"Usage %", whole(number(at(data, "swap.usage_percent")).value_or(0)) + "%"}},
                 palette);
    auto *sides = new QWidget();
    auto *line = new QHBoxLayout(sides);
    line->setContentsMargins(0, 0, 0, 0);
    // The top alignment keeps the RAM card at its natural height; without it the card would
    // stretch to match the taller column of ring and swap. Equal stretch factors share the width
    // between both sides.
    line->addWidget(ram, 1, Qt::AlignTop);
    line->addWidget(column({ringGaugeCard(QStringLiteral("Memory Used"), oneDecimal(usage) + "%",
                                          accentBlue, usage, palette),
                            swap}),
                    1);
    auto *layout = new QWidget();
    auto *rows = new QVBoxLayout(layout);
    rows->setContentsMargins(0, 0, 0, 0);
    // Five titles here and five cells in each row below; a new column has to be added to both.
    rows->addWidget(tableHeader({"Bank", "Type", "Size", "Speed", "Manufacturer"}, palette));
    // With no entries the card still appears, showing the header alone.
    for (const Json &entry : listAt(data, "memory.layout")) {
        rows->addWidget(tableRow({{field(entry, "bank", kNoValue)},
                                  {field(entry, "type", kNoValue)},
                                  {field(entry, "size_gb", kNoCount) + gb},
                                  {field(entry, "speed_mhz", kNoCount) + " MHz"},
                                  {field(entry, "manufacturer", kNoValue)}},
                                 palette));
    }
    return healthPage(QStringLiteral("HealthPage:Memory"), palette,
                      {sectionLabel(QStringLiteral("Memory Overview"), palette), sides,
                       sectionLabel(QStringLiteral("RAM Slots"), palette),
                       card(QStringLiteral("MEMORY LAYOUT"), palette, layout)});
}

QWidget *buildStoragePage(const Json &data, const HealthPalette &palette) {
    // Follows the global flag directly and not the palette passed in, so the two must describe the
    // same theme when the page is built.
    const QColor ink = appIsDark ? QColor(Qt::white) : QColor(Qt::black);
    std::vector<QWidget *> blocks;
    for (const Json &entry : listAt(data, "disk")) {
        // Truncated once, before any use, so that text, bar and colour agree: 89.9 is shown as
        // 89%, fills 0.89 of the bar and is coloured as 89.
        const double usage = std::trunc(fieldNumber(entry, "usage_percent"));
        auto *block = new QWidget();
        block->setObjectName(QStringLiteral("HealthDisk"));
        auto *lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        auto *top = new QHBoxLayout();
        // An entry without a mount point is shown as the root filesystem.
        top->addWidget(label(field(entry, "mount", QStringLiteral("/")), ink, 12, true));
        top->addStretch(1);
        // The unit is written once, after the total, and covers both sizes.
        QLabel *figures = label(whole(usage) + "% — " + field(entry, "used_gb", kNoCount) + " / " +
                                    field(entry, "total_gb", kNoCount) + " GB",
                                ink, 12, false, QStringLiteral("HealthDiskText"));
        // Lets the figures break onto a second line on a narrow page, where a long mount point
        // competes for the same row.
        figures->setWordWrap(true);
        top->addWidget(figures);
        lines->addLayout(top);
        lines->addWidget(bar(usage / 100, loadColor(usage), QStringLiteral("HealthDiskBar")));
        blocks.push_back(block);
    }
    return healthPage(QStringLiteral("HealthPage:Storage"), palette,
                      {sectionLabel(QStringLiteral("Disk Usage"), palette),
                       card(QStringLiteral("FILESYSTEMS"), palette, column(blocks))});
}

QWidget *buildNetworkPage(const Json &data, const HealthPalette &palette) {
    std::vector<QWidget *> blocks;
    for (const Json &entry : listAt(data, "network_interfaces")) {
        // Only the exact lower-case string "up" counts; any other state, or none, is shown as
        // DOWN.
        const bool up = rules::valueAt(entry, "operstate") == Json("up");
        auto *block = new QWidget();
        block->setObjectName(QStringLiteral("HealthInterface"));
        auto *lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        auto *top = new QHBoxLayout();
        top->addWidget(label(field(entry, "name", kNoValue), palette.textPrimary, 12, true));
        top->addStretch(1);
        QWidget *badge = statusBadge(up ? QStringLiteral("UP") : QStringLiteral("DOWN"), up);
        // Renaming the badge does not disturb its look, because its stylesheet selects by the
        // QLabel type and not by object name.
        badge->setObjectName(QStringLiteral("HealthInterfaceState"));
        top->addWidget(badge);
        lines->addLayout(top);
        auto *bottom = new QHBoxLayout();
        bottom->addWidget(
            label(QStringLiteral("IP ") + field(entry, "ip4", kNoValue), textSecondary, 11, false));
        bottom->addWidget(label(QStringLiteral("MAC ") + field(entry, "mac", kNoValue),
                                textSecondary, 11, false));
        lines->addLayout(bottom);
        // Every interface ends with a divider, the last one included, unlike the rows of an info
        // card, which have them only in between.
        auto *divider = new QFrame();
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background:%1;").arg(palette.divider.name()));
        lines->addWidget(divider);
        blocks.push_back(block);
    }
    return healthPage(QStringLiteral("HealthPage:Network"), palette,
                      {sectionLabel(QStringLiteral("Interfaces"), palette),
                       card(QStringLiteral("NETWORK INTERFACES"), palette, column(blocks))});
}

QWidget *buildThermalPage(const Json &data, const HealthPalette &palette) {
    std::vector<QWidget *> tiles;
    // Counts every entry, labelled or not, so a fallback caption gives the place in the list: a
    // third entry without a label becomes "Core 2".
    int position = 0;
    for (const Json &entry : listAt(data, "thermal.cpu.cores")) {
        const double temp = fieldNumber(entry, "temp");
        const QString caption =
            field(entry, "label", QStringLiteral("Core ") + QString::number(position));
        const QColor colour = tempColor(temp);
        // The bar treats 100 degrees as full: 67 fills 0.67 of it, and anything hotter is held at
        // the end by the clamp in bar.
        tiles.push_back(tile(caption, whole(temp) + "°C", colour, temp / 100, palette));
        ++position;
    }
    return healthPage(QStringLiteral("HealthPage:Thermal"), palette,
                      {sectionLabel(QStringLiteral("Thermal Overview"), palette),
                       card(QStringLiteral("PER-CORE TEMPERATURES"), palette, grid(tiles))});
}

QWidget *buildServicesPage(const Json &data, const HealthPalette &palette) {
    const Json &containers = listAt(data, "docker.containers");
    int running = 0;
    for (const Json &entry : containers) {
        // Only the exact state "running" is counted. All other states fall under Stopped below,
        // since that figure is the remainder: five containers with three running give two.
        if (rules::valueAt(entry, "state") == Json("running")) {
            ++running;
        }
    }
    // Converted to a signed int so that the subtraction below stays in one type with the running
    // count.
    const int total = static_cast<int>(containers.size());
    auto *kpis = new QWidget();
    auto *line = new QHBoxLayout(kpis);
    line->setContentsMargins(0, 0, 0, 0);
    // The empty braces leave out the sub text, so these three cards carry a figure and a label
    // only.
    line->addWidget(kpiCard(QStringLiteral("🐳"), QString::number(total),
                            QStringLiteral("Total Containers"), {}, accentPurple, palette,
                            QStringLiteral("containers")));
    line->addWidget(kpiCard(QStringLiteral("▶"), QString::number(running),
                            QStringLiteral("Running"), {}, accentGreen, palette,
                            QStringLiteral("containersRunning")));
    line->addWidget(kpiCard(QStringLiteral("⏹"), QString::number(total - running),
                            QStringLiteral("Stopped"), {}, accentRed, palette,
                            QStringLiteral("containersStopped")));
    return healthPage(QStringLiteral("HealthPage:Services"), palette,
                      {sectionLabel(QStringLiteral("Service Status"), palette),
                       buildServiceTable(listAt(data, "services"), palette),
                       sectionLabel(QStringLiteral("Docker"), palette), kpis});
}

QWidget *buildProcessesPage(const Json &data, const HealthPalette &palette) {
    auto *table = new QWidget();
    auto *rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(tableHeader({"PID", "Name", "User", "CPU%", "MEM%", "State"}, palette));
    // Rows keep the order in which they arrive; nothing is sorted here, so the ranking by CPU has
    // to come with the data.
    for (const Json &entry : listAt(data, "processes.top_cpu")) {
        // The same string, percent sign included, is displayed and passed to processCpuColor, so a
        // change to its format affects the colouring as well.
        const QString cpu = field(entry, "cpu", kNoCount) + "%";
        const QString state = field(entry, "state", kNoValue);
        // A missing process number leaves its cell blank, whereas the other text columns show a
        // dash. The CPU column is the one whose text colour depends on its value.
        rows->addWidget(tableRow({{field(entry, "pid", {}), textSecondary},
                                  {field(entry, "name", kNoValue), textSecondary},
                                  {field(entry, "user", kNoValue), textSecondary},
                                  {cpu, processCpuColor(cpu, palette.textPrimary)},
                                  {field(entry, "mem", kNoCount) + "%", textSecondary},
                                  {{}, {}, statusBadge(state, state == "S" || state == "R")}},
                                 palette));
    }
    // The card gets an empty caption because the section label above it already names the table.
    return healthPage(
        QStringLiteral("HealthPage:Processes"), palette,
        {sectionLabel(QStringLiteral("Top Processes by CPU"), palette), card({}, palette, table)});
}

}  // namespace healthpages
