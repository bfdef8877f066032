#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStringList>

#include <vector>

// The rows of a choice list, held as texts and told apart by their labels. Only the
// rows that pass the filter are listed; a few hundred entries stay cheap, since a row
// is painted by the delegate and never made into a widget of its own.
class ChoiceListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceListModel)
public:
    enum Role { LabelRole = Qt::UserRole + 1, SubtitleRole, SelectedRole, SourceRole, QueryRole };

    explicit ChoiceListModel(QObject *parent = nullptr);

    // subtitles is empty, or as long as labels.
    void setSource(const QStringList &labels, const QStringList &subtitles);
    // Keeps, in source order, the rows whose label or subtitle holds query (trimmed,
    // any case); an empty query keeps all. highlight is what the rows mark.
    void filter(const QString &query, const QString &highlight);
    // The labels counted as chosen; a row is chosen when its label is among them.
    void setChosenLabels(const QStringList &labels);

    int sourceRow(int shownRow) const;
    int shownCount() const { return int(m_shown.size()); }
    QString label(int sourceRow) const { return m_labels.value(sourceRow); }
    bool isChosen(int sourceRow) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QStringList m_labels;
    QStringList m_subtitles;
    QStringList m_lowerLabels;
    QStringList m_lowerSubtitles;
    std::vector<int> m_shown;
    QHash<QString, int> m_chosen;  // label -> how many entries carry it
    QString m_highlight;
};

// How the rows are drawn.
struct ChoiceRowLook {
    bool compact = false;       // the inline list's dense rows
    bool showCheckbox = false;  // a checkbox in front (page) or at the end (compact)
    int dividerInset = 6;       // left inset of the dotted divider; negative: none
};

// A list of choice rows; a tap anywhere on a row, its checkbox included, reports it.
class ChoiceListView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceListView)
public:
    ChoiceListView(ChoiceListModel *model, const ChoiceRowLook &look, QWidget *parent = nullptr);

    ChoiceListModel *choices() const { return m_model; }
    // The area of a shown row, for tests and the panel's own height.
    QRect rowRect(int shownRow) const { return visualRect(m_model->index(shownRow)); }
    // The rows' height, counted no further than cap.
    int contentHeight(int cap) const;

Q_SIGNALS:
    void rowTapped(int sourceRow);

private:
    ChoiceListModel *m_model;
};
