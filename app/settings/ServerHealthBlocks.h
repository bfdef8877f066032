#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

#include "settings/ServerHealthValues.h"

// The dashboard's palette, from the global dark flag.
struct HealthPalette {
    QColor bg, card, surface, textPrimary, divider;
    static HealthPalette current();
};

// The full track and the progress arc of a ring gauge, from the top clockwise.
class RingPainter final : public QWidget {
public:
    RingPainter(double progress, QColor color, QColor trackColor, QWidget *parent = nullptr);
    double progress() const { return m_progress; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress;
    QColor m_color;
    QColor m_trackColor;
    static constexpr int strokeWidth = 7;
};

// The building blocks every page of the dashboard is made of. Value labels carry object
// names so the figures can be found.
namespace healthblocks {

// A page: a scrolling column of the given parts on the page colour.
QWidget *healthPage(const QString &name, const HealthPalette &palette,
                    const std::vector<QWidget *> &parts);
QWidget *sectionLabel(const QString &text, const HealthPalette &palette);
QWidget *kpiCard(const QString &icon, const QString &value, const QString &label,
                 const QString &sub, const QColor &colour, const HealthPalette &palette,
                 const QString &name);
QWidget *infoCard(const QString &title, const std::vector<std::pair<QString, QString>> &rows,
                  const HealthPalette &palette);
// Like infoCard, each row's value in its own colour.
struct ColoredRow {
    QString label, value;
    QColor colour;
};
QWidget *infoCardColored(const QString &title, const std::vector<ColoredRow> &rows,
                         const HealthPalette &palette);
QWidget *statusBadge(const QString &text, bool good);
QWidget *miniChipColored(const QString &text, const QColor &colour);
QWidget *ringGaugeCard(const QString &label, const QString &valueText, const QColor &colour,
                       double percent, const HealthPalette &palette);
QWidget *tableHeader(const QStringList &titles, const HealthPalette &palette);
// One row of cells; a cell widget may be given instead of text.
struct Cell {
    Cell(QString text_ = {}, QColor colour_ = {}, QWidget *widget_ = nullptr, bool right_ = false)
        : text(std::move(text_)), colour(colour_), widget(widget_), right(right_) {}
    QString text;
    QColor colour;
    QWidget *widget = nullptr;
    bool right = false;
};
QWidget *tableRow(const std::vector<Cell> &cells, const HealthPalette &palette);
QWidget *card(const QString &caption, const HealthPalette &palette, QWidget *body);
QWidget *buildServiceTable(const rules::Json &services, const HealthPalette &palette);

}  // namespace healthblocks
