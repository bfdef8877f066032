/*
 * Filters a list of texts and paints the remaining rows by hand, in a compact or a roomy style.
 * The model keeps the full source lists plus m_shown, the source indices that pass the filter. The
 * view and its delegate work with shown rows, while rowTapped reports source rows, and sourceRow
 * translates between the two. For each row the delegate asks the model for label, subtitle, chosen
 * state and the text to mark. The chosen state is held in the model as labels, apart from Qt's own
 * selection, so a tap by itself marks nothing; setChosenLabels does.
 */
#include "components/ChoiceList.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/MaterialIcons.h"

ChoiceListModel::ChoiceListModel(QObject *parent) : QAbstractListModel(parent) {}

// Drops the filter and its highlight, so all rows show again; a query still in use has to be
// applied once more with filter(). m_chosen is left alone: choices are keyed by label and carry
// over to equal labels in the new source.
void ChoiceListModel::setSource(const QStringList &labels, const QStringList &subtitles) {
    // m_shown holds indices into m_labels, so both change within one reset, which also makes views
    // give up the indexes they hold for the old rows.
    beginResetModel();
    m_labels = labels;
    m_subtitles = subtitles;
    m_lowerLabels.clear();
    m_lowerSubtitles.clear();
    // Lowercased once here, so that filter() has only the query to convert on each call.
    for (const QString &l : labels) {
        m_lowerLabels << l.toLower();
    }
    for (const QString &s : subtitles) {
        m_lowerSubtitles << s.toLower();
    }
    m_shown.clear();
    for (int i = 0; i < labels.size(); ++i) {
        m_shown.push_back(i);
    }
    m_highlight.clear();
    endResetModel();
}

// With the labels Bern, Basel and Berlin, the query " BER " becomes "ber" and m_shown becomes {0,
// 2}, so shown row 1 is then source row 2.
void ChoiceListModel::filter(const QString &query, const QString &highlight) {
    const QString q = query.trimmed().toLower();
    beginResetModel();
    m_shown.clear();
    for (int i = 0; i < m_labels.size(); ++i) {
        // The size check allows for an empty subtitle list, since at() needs an index in range.
        if (q.isEmpty() || m_lowerLabels.at(i).contains(q) ||
            (i < m_lowerSubtitles.size() && m_lowerSubtitles.at(i).contains(q))) {
            m_shown.push_back(i);
        }
    }
    // Kept as given, neither trimmed nor lowercased; drawLabel ignores case when it looks for it.
    m_highlight = highlight;
    endResetModel();
}

// Repeated labels raise the count, but isChosen only asks whether a label occurs, so two source
// rows with the same text are chosen together. The set of rows stays the same, so reporting the
// one changed role is enough and no reset is needed.
void ChoiceListModel::setChosenLabels(const QStringList &labels) {
    m_chosen.clear();
    for (const QString &l : labels) {
        ++m_chosen[l];
    }
    // With no rows shown, the last index would be row -1, which is no range to report.
    if (!m_shown.empty()) {
        Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1), {SelectedRole});
    }
}

// Gives -1 for a row out of range, including the row -1 of an invalid index; data() and the click
// handler rely on this.
int ChoiceListModel::sourceRow(int shownRow) const {
    return shownRow >= 0 && shownRow < int(m_shown.size()) ? m_shown[std::size_t(shownRow)] : -1;
}

bool ChoiceListModel::isChosen(int source) const {
    return m_chosen.contains(m_labels.value(source));
}

// The list is flat: only the root has rows, so a valid parent answers 0.
int ChoiceListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ChoiceListModel::data(const QModelIndex &index, int role) const {
    const int source = sourceRow(index.row());
    if (source < 0) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case LabelRole:
            return m_labels.at(source);
        case SubtitleRole:
            // value() gives an empty string where there is no subtitle, and the delegate then lays
            // out the label alone.
            return m_subtitles.value(source);
        case SelectedRole:
            return isChosen(source);
        case SourceRole:
            return source;
        case QueryRole:
            return m_highlight;
        default:
            return {};
    }
}

namespace {

// Evaluated at each paint, so a row takes on a changed palette with its next repaint.
QColor choiceInk() {
    return appIsDark ? QColor(Qt::white) : QColor(Qt::black);
}

// Draws the rows: label (with its first match marked), subtitle, checkbox or check.
class ChoiceRowDelegate final : public QStyledItemDelegate {
public:
    ChoiceRowDelegate(const ChoiceRowLook &look, QObject *parent)
        : QStyledItemDelegate(parent), m_look(look) {}

    // Has to agree with the layout in paint(). A compact row is 40 high, or 54 with a subtitle. A
    // roomy one adds 24 of padding to the label's font height, and 2 more between label and
    // subtitle. Compact rows get no divider, whatever dividerInset says.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const bool subtitle = !index.data(ChoiceListModel::SubtitleRole).toString().isEmpty();
        int h = m_look.compact ? 40 : 24 + QFontMetrics(labelFont(false)).height();
        if (subtitle) {
            h += (m_look.compact ? 14 : 2 + QFontMetrics(subtitleFont()).height());
        }
        if (!m_look.compact && m_look.dividerInset >= 0) {
            h += 2;  // the dotted divider under the row
        }
        return {option.rect.width(), h};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const QString label = index.data(ChoiceListModel::LabelRole).toString();
        const QString subtitle = index.data(ChoiceListModel::SubtitleRole).toString();
        const bool selected = index.data(ChoiceListModel::SelectedRole).toBool();
        const QString query = index.data(ChoiceListModel::QueryRole).toString();
        const QColor primary = HexColor(appPrimaryColor);
        // The view paints its rows with one painter; without save and restore, the font, pen and
        // brush set here would carry over into the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QRect row = option.rect;
        const bool divider = !m_look.compact && m_look.dividerInset >= 0;
        // Leaves the bottom 2 pixels to the divider, so the tint ends above it and the contents
        // are centred without it.
        if (divider) {
            row.setBottom(row.bottom() - 2);
        }
        if (selected) {
            QColor tint = primary;
            tint.setAlphaF(m_look.compact ? 0.12f : 0.08f);
            painter->fillRect(row, tint);
        }
        const int padX = 16;
        // left and right bound the text, and a mark moves one of them inwards. A roomy checkbox
        // starts the text at 16 + 18 + 10 = 44 from the row's edge; a compact one takes 18 + 8 =
        // 26 off the right side.
        int left = row.left() + padX;
        int right = row.right() - padX;
        const int box = 18;
        if (m_look.showCheckbox && !m_look.compact) {
            drawCheckbox(painter, QRect(left, row.center().y() - box / 2, box, box), selected);
            left += box + 4 + 6;
        } else if (m_look.showCheckbox) {
            drawCheckbox(painter, QRect(right - box, row.center().y() - box / 2, box, box),
                         selected);
            right -= box + 8;
        } else if (selected) {
            // Without checkboxes only a chosen row carries a mark, so its text gets less width
            // than that of an unchosen row.
            const int icon = m_look.compact ? 18 : 20;
            painter->setFont(MaterialIcons::font(icon));
            painter->setPen(m_look.compact ? choiceInk() : primary);
            painter->drawText(
                QRect(right - icon, row.center().y() - icon / 2, icon, icon), Qt::AlignCenter,
                QString(MaterialIcons::codepoint(m_look.compact ? QStringLiteral("check")
                                                                : QStringLiteral("check_circle"))));
            right -= icon + 8;
        }
        const QFont lf = labelFont(selected && !m_look.compact);
        const QFontMetrics lm(lf);
        const QFont sf = subtitleFont();
        const QFontMetrics sm(sf);
        // Label and subtitle are centred as one block; a label alone sits in the middle.
        const int textH = lm.height() + (subtitle.isEmpty() ? 0 : 2 + sm.height());
        int y = row.center().y() - textH / 2;
        const QColor labelColor = selected && !m_look.compact ? primary : choiceInk();
        drawLabel(painter, QRect(left, y, right - left, lm.height()), label, query, lf, labelColor,
                  primary);
        if (!subtitle.isEmpty()) {
            y += lm.height() + 2;
            painter->setFont(sf);
            painter->setPen(HexColor(QStringLiteral("#676767")));
            painter->drawText(QRect(left, y, right - left, sm.height()),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              sm.elidedText(subtitle, Qt::ElideRight, right - left));
        }
        if (divider) {
            QPen pen(appIsDark ? HexColor(QStringLiteral("#676767"))
                               : HexColor(QStringLiteral("#BDBDBD")),
                     1.5);
            pen.setCapStyle(Qt::RoundCap);
            painter->setPen(pen);
            const qreal ly = option.rect.bottom() - 0.5;
            // Dashes 5 long start 8 apart: with an inset of 6 they cover 6 to 11, 14 to 19 and so
            // on. The last one is cut at the row's right edge.
            for (qreal x = option.rect.left() + m_look.dividerInset; x < option.rect.right();
                 x += 8) {
                painter->drawLine(QPointF(x, ly),
                                  QPointF(qMin(x + 5, qreal(option.rect.right())), ly));
            }
        }
        painter->restore();
    }

private:
    QFont labelFont(bool bold) const {
        return AppFonts::font(QStringLiteral("Manrope"), 14, bold ? 600 : 400);
    }
    QFont subtitleFont() const { return AppFonts::font(QStringLiteral("Manrope"), 12); }

    static void drawCheckbox(QPainter *painter, const QRect &box, bool checked) {
        const QColor primary = HexColor(appPrimaryColor);
        if (checked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(primary);
            painter->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 2, 2);
            QPen mark(Qt::white, 2);
            painter->setPen(mark);
            painter->setBrush(Qt::NoBrush);
            const QRectF r = QRectF(box).adjusted(4, 4, -4, -4);
            painter->drawPolyline(QPolygonF{QPointF(r.left(), r.center().y()),
                                            QPointF(r.left() + r.width() * 0.4, r.bottom()),
                                            QPointF(r.right(), r.top())});
        } else {
            QColor edge = choiceInk();
            edge.setAlphaF(appIsDark ? 0.7f : 0.54f);
            painter->setPen(QPen(edge, 2));
            painter->setBrush(Qt::NoBrush);
            // A pen 2 wide reaches 1 to each side of its path, so the inset of 1 keeps the outline
            // within the box.
            painter->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 2, 2);
        }
    }

    // The label in up to three runs: before the first match, the match, after it.
    static void drawLabel(QPainter *painter, const QRect &rect, const QString &label,
                          const QString &query, const QFont &font, const QColor &color,
                          const QColor &highlight) {
        const QFontMetrics fm(font);
        const QString shown = fm.elidedText(label, Qt::ElideRight, rect.width());
        const int at = query.isEmpty() ? -1 : label.toLower().indexOf(query.toLower());
        // An elided label is drawn plain, because the match position counts in the full label and
        // the match itself may have been cut off.
        if (at < 0 || shown != label) {
            painter->setFont(font);
            painter->setPen(color);
            painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
            return;
        }
        // For the label "Grand Hotel" and the query "hot", the match is at 6 and the runs are
        // "Grand ", "Hot" and "el"; the label keeps its own capitals.
        const QString before = label.left(at);
        const QString match = label.mid(at, query.size());
        const QString after = label.mid(at + query.size());
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        const QFontMetrics bm(bold);
        int x = rect.left();
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRect(x, rect.top(), fm.horizontalAdvance(before), rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, before);
        x += fm.horizontalAdvance(before);
        // The match is drawn bold, so its width has to come from the bold metrics, or the rest of
        // the label would start at the wrong place.
        const int mw = bm.horizontalAdvance(match);
        QColor back = highlight;
        back.setAlphaF(0.1f);
        painter->fillRect(QRect(x, rect.top(), mw, rect.height()), back);
        painter->setFont(bold);
        painter->setPen(highlight);
        painter->drawText(QRect(x, rect.top(), mw, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          match);
        x += mw;
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRect(x, rect.top(), rect.right() - x, rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, after);
    }

    ChoiceRowLook m_look;
};

}  // namespace

// The view does not take ownership of the model, which has to outlive it, as m_model is a plain
// pointer. The delegate is a child of the view and goes with it.
ChoiceListView::ChoiceListView(ChoiceListModel *model, const ChoiceRowLook &look, QWidget *parent)
    : QListView(parent), m_model(model) {
    setObjectName(QStringLiteral("ChoiceListView"));
    setModel(model);
    setItemDelegate(new ChoiceRowDelegate(look, this));
    setFrameShape(QFrame::NoFrame);
    // Qt's selection stays off because the chosen look comes from SelectedRole alone.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The shown row is translated at once, since a later filter() can give the same row number to
    // another entry.
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        const int source = m_model->sourceRow(index.row());
        if (source >= 0) {
            Q_EMIT rowTapped(source);
        }
    });
}

// Stops measuring once cap is reached, so a long list costs no more than the rows that fit. With
// rows of 40 and a cap of 100, three rows add up to 120 and the result is 100; two rows give 80.
int ChoiceListView::contentHeight(int cap) const {
    int h = 0;
    for (int i = 0; i < m_model->rowCount() && h < cap; ++i) {
        h += sizeHintForRow(i);
    }
    return qMin(h, cap);
}
