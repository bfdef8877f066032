/*
 * Turns one health reply into the dashboard's overview page. Each value is looked up by its dotted
 * path and becomes either a number or a text, with a default for what is absent, before it goes to
 * the card, gauge and table builders. The finished widgets are then handed to healthPage in a
 * fixed order. The code only builds and keeps no state, so showing a newer reply takes another
 * call.
 */
#include "settings/ServerHealthPages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace serverhealth;
using namespace healthblocks;

namespace healthpages {
namespace {

const QString dash = QStringLiteral("—");

// Accepts number text as well as real numbers, because number() parses strings. A missing key, a
// boolean or unreadable text gives the fallback, so the caller cannot tell a missing value from a
// real 0; where that matters, number() is called directly, as for the temperature.
double num(const Json &data, std::string_view path, double fallback = 0) {
    return number(at(data, path)).value_or(fallback);
}
// Keeps the form the server sent: 12 stays "12" and 12.0 stays "12.0", with no rounding. The
// fallback replaces null or missing values only, so an empty string in the reply is shown as
// empty.
QString received(const Json &data, std::string_view path, const QString &fallback) {
    return asReceived(at(data, path), fallback);
}

// Each part gets stretch 1, so the parts share the width evenly. The layout makes them children of
// the holder, which then deletes them with itself.
QWidget *row(const std::vector<QWidget *> &parts) {
    auto *holder = new QWidget();
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    for (QWidget *part : parts) {
        line->addWidget(part, 1);
    }
    return holder;
}

}  // namespace

// hasReply changes only the health score, its status, colour and gauge. The other cards rely on
// their defaults, so without a reply the CPU card reads "0.0%" and the host shows a dash.
QWidget *buildOverviewPage(const Json &data, bool hasReply, const HealthPalette &palette) {
    // Kept optional instead of going through num(): a default of 0 would print as a real reading
    // and be coloured green, while an empty value gives the dash and grey.
    const std::optional<double> temp = number(at(data, "cpu_temperature.main"));
    const QString boot = received(data, "os.boot_time", {});
    // Without any reply there is no health to report: showing 100 would read as good news.
    const QString health = hasReply ? whole(num(data, "availability.health_score", 100)) : dash;
    const QString healthSub = hasReply
                                  ? received(data, "availability.status", QStringLiteral("HEALTHY"))
                                  : QStringLiteral("NO DATA");
    // The colour follows the status text, not the score: a score of 40 sent with "GOOD" is still
    // green.
    const QColor healthColour = hasReply ? healthStatusColor(healthSub) : textSecondary;
    const QString sep = QStringLiteral("% · Sys ");
    // The order here fixes each card's place in the grid below.
    std::vector<QWidget *> kpis{
        kpiCard(QStringLiteral("⚡"), oneDecimal(num(data, "cpu.usage.total_percent")) + "%",
                QStringLiteral("CPU Usage"),
                QStringLiteral("User ") + oneDecimal(num(data, "cpu.usage.user")) + sep +
                    oneDecimal(num(data, "cpu.usage.system")) + "%",
                accentBlue, palette, QStringLiteral("cpu")),
        kpiCard(QStringLiteral("🧠"), oneDecimal(num(data, "memory.usage_percent")) + "%",
                QStringLiteral("Memory"),
                oneDecimal(num(data, "memory.used_mb") / 1024) + " GB / " +
                    oneDecimal(num(data, "memory.total_mb") / 1024) + " GB",
                accentGreen, palette, QStringLiteral("memory")),
        kpiCard(QStringLiteral("💚"), health, QStringLiteral("Health Score"), healthSub,
                healthColour, palette, QStringLiteral("health")),
        kpiCard(QStringLiteral("🕐"), received(data, "os.uptime_days", QStringLiteral("0")),
                QStringLiteral("Uptime (days)"), QStringLiteral("Since ") + boot.left(10),
                accentBlue, palette, QStringLiteral("uptime")),
        kpiCard(QStringLiteral("🌡️"), temp ? doubleText(*temp) + "°C" : dash,
                QStringLiteral("CPU Temp"), QStringLiteral("Main Sensor"), tempColor(temp), palette,
                QStringLiteral("cpuTemp")),
        kpiCard(QStringLiteral("🎮"), QStringLiteral("N/A"), QStringLiteral("GPU Temp"),
                QStringLiteral("No GPU sensor"), textSecondary, palette, QStringLiteral("gpu")),
        kpiCard(QStringLiteral("💠"), QStringLiteral("N/A"), QStringLiteral("Chipset Temp"),
                QStringLiteral("PCH / Chipset"), textSecondary, palette, QStringLiteral("chipset")),
        kpiCard(QStringLiteral("🔌"), QStringLiteral("N/A"), QStringLiteral("Socket Temp"),
                QStringLiteral("CPU Socket"), textSecondary, palette, QStringLiteral("socket")),
    };
    auto *grid = new QWidget();
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    // Two cards to a row, filled left to right: index 5 lands in row 2, column 1, counting from 0.
    for (std::size_t i = 0; i < kpis.size(); ++i) {
        cells->addWidget(kpis[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    const QString os = received(data, "os.distro", {}) + " " + received(data, "os.release", {}) +
                       " (" + received(data, "os.codename", {}) + ")";
    QWidget *system = infoCard(QStringLiteral("System"),
                               {{"Host", received(data, "system.hostname", dash)},
                                {"Model", received(data, "system.model", dash)},
                                {"OS", os},
                                {"Kernel", received(data, "os.kernel", dash)},
                                {"Arch", received(data, "os.arch", dash)},
                                {"IP", received(data, "system.ip_address", dash)}},
                               palette);
    // The gauge needs a number even when its text is the dash, so no reply means 0 here. The
    // default of 100 must match the one used for the health text, or ring and text would disagree.
    const double healthScore = hasReply ? num(data, "availability.health_score", 100) : 0;
    // Text and value are passed separately: 42.37 is printed as "42.4%", while the gauge receives
    // the unrounded 42.37.
    QWidget *gauges =
        row({ringGaugeCard(QStringLiteral("CPU"),
                           oneDecimal(num(data, "cpu.usage.total_percent")) + "%", accentBlue,
                           num(data, "cpu.usage.total_percent"), palette),
             ringGaugeCard(QStringLiteral("Memory"),
                           oneDecimal(num(data, "memory.usage_percent")) + "%", accentBlue,
                           num(data, "memory.usage_percent"), palette),
             ringGaugeCard(QStringLiteral("Health"), health, healthColour, healthScore, palette)});
    // A text, not a number, because received() returns its fallback unchanged. A missing swap size
    // therefore reads "0 MB", whereas a sent 512.0 reads "512.0 MB".
    const QString zero = QStringLiteral("0");
    const QString mb = QStringLiteral(" MB");
    QWidget *resources1 =
        row({infoCard(QStringLiteral("Swap"),
                      {{"Used", received(data, "swap.used_mb", zero) + mb},
                       {"Free", received(data, "swap.free_mb", zero) + mb},
                       {"Total", received(data, "swap.total_mb", zero) + mb},
                       {"Usage", received(data, "swap.usage_percent", zero) + "%"}},
                      palette),
             infoCard(QStringLiteral("Processes"),
                      {{"Total", received(data, "processes.total", zero)},
                       {"Running", received(data, "processes.running", zero)},
                       {"Sleeping", received(data, "processes.sleeping", zero)},
                       {"Blocked", received(data, "processes.blocked", zero)}},
                      palette)});
    // The reply has no battery or session keys, so nothing is claimed for them.
    QWidget *resources2 =
        row({infoCard(QStringLiteral("Disk I/O"),
                      {{"Read Ops", grouped(static_cast<qint64>(num(data, "disk_io.read_ops")))},
                       {"Write Ops", grouped(static_cast<qint64>(num(data, "disk_io.write_ops")))}},
                      palette),
             infoCard(QStringLiteral("BATTERY / USERS"), {{"Battery", dash}, {"Logged In", dash}},
                      palette)});
    // Each label comes just before the content it heads. The service list needs no check, since
    // listAt gives an empty list when the key is missing or holds something else.
    return healthPage(QStringLiteral("HealthPage:Overview"), palette,
                      {sectionLabel(QStringLiteral("Overview"), palette), grid,
                       sectionLabel(QStringLiteral("System Overview"), palette), system,
                       sectionLabel(QStringLiteral("Gauges"), palette), gauges,
                       sectionLabel(QStringLiteral("Services"), palette),
                       buildServiceTable(listAt(data, "services"), palette),
                       sectionLabel(QStringLiteral("Resources"), palette), resources1, resources2});
}

}  // namespace healthpages
