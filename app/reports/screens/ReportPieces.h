#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

// The small pieces every report body is drawn from.
namespace reportpieces {

extern const char kReportGreen[];   // "#16A34A"
extern const char kReportOrange[];  // "#FF8D28"
extern const char kReportRed[];     // "#EC3B10"

QColor primaryColour();
QString textColour();
// The accent as ink on the page: the accent is black in the dark, so white there.
QString accentInk();
// Secondary ink for captions on the page and its cards.
QString dimInk();

// A label in the given pixel size, weight and colour; one line unless wrap.
QWidget *reportText(const QString &text, int size, int weight = 400, const QString &colour = {},
                    const QString &name = {}, bool wrap = false);
// The same on a label made by the caller (one of another kind); returns label.
QLabel *reportText(QLabel *label, const QString &text, int size, int weight, const QString &colour,
                   const QString &name, bool wrap = false);

// Sets the colour a text (a label) is drawn in.
void setInk(QWidget *text, const QString &colour);

// text made to take what its row leaves and to give way first; returns text.
QWidget *fill(QWidget *text);

// A square tile of an asset tinted in a colour, or of a material icon.
QWidget *assetSquare(const QString &asset, int size, const QColor &tint, const QColor &background,
                     int iconSize = 14);
QWidget *iconSquare(const QString &icon, int size, const QColor &colour, const QColor &background,
                    int iconSize = 14);

struct TagStatOptions {
    QString assetName{};
    QString icon{};
    QString imagecolor{};
    int imgheight = 14;
    QString color = QStringLiteral("#F7F8F9");
    qreal opacity = 1;
    QString subtext{};
    QString subtextcolor = QStringLiteral("#000000");
    QWidget *trailing = nullptr;
};
QWidget *_tagStat(const QString &label, const QString &value, const TagStatOptions &options = {});

QWidget *_bigStat(const QString &label, const QString &value, const QString &colour,
                  int textsize = 17, const QString &labelcolor = QStringLiteral("#727272"));

struct MiniBoxOptions {
    QString icon{};
    QString image{};
    int imgwidth = 18;
    QString subtextcolor = QStringLiteral("#A8A8A8");
};
QWidget *_miniStatBox(const QString &label, const QString &value, const QString &subtext,
                      const MiniBoxOptions &options = {});

QWidget *_pill(const QString &text, const QString &colour, const QString &name = {});
QWidget *_greenPill(const QString &text);

QWidget *_listSectionHeader(const QString &title, const QString &action);
QWidget *_emptyState(const QString &message);

// A bar filled to fraction (0 to 1), 6 high.
QWidget *shareBar(double fraction, const QString &colour);
QWidget *_timeSlotRow(const QString &label, const QString &value, double fraction);

QWidget *_rankedProductRow(int position, const QString &name, const QString &amount,
                           const QString &qty);
QWidget *_productRow(const QString &name, const QString &sub, const QString &amount,
                     const QString &note);
QWidget *_vendorRow(const QString &name, const QString &bills, const QString &amount,
                    const QString &status, bool green);

// Two widgets side by side, each half the width with 8 between; second may be null.
QWidget *halves(QWidget *first, QWidget *second);

}  // namespace reportpieces

// A bar's fill, as drawn.
class ReportShareBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportShareBar)
public:
    ReportShareBar(double fraction, const QColor &colour, QWidget *parent = nullptr);
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction;
    QColor m_colour;
};
