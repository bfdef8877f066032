#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "core/async/Completion.h"
#include "models/SearchImageModel.h"

class FormTextField;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class TextEditingController;

// The sheet in which the user picks product pictures from a web search: a search field,
// a grid of hits and a choice limited to the places left under the five-picture limit.
// Hits already taken into the form are marked and cannot be chosen again.
class WebImageSearchBottomSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebImageSearchBottomSheet)

public:
    // Runs one search; answers an empty list when it failed.
    using Search = std::function<void(const QString &query, QObject *context,
                                      Completion<QList<SearchImageDatum>> done)>;
    struct Params {
        QString initialQuery;
        Search search;
        int maxSelectable = 5;
        int alreadyPresent = 0;
        QSet<QString> alreadyAdded;
        // Called once with the chosen hits, in the order chosen, when the user adds them.
        std::function<void(const QList<SearchImageDatum> &)> onAdd;
    };

    static constexpr int kPauseMs = 600;

    explicit WebImageSearchBottomSheet(Params params, QWidget *parent = nullptr);
    ~WebImageSearchBottomSheet() override;

    // image_url when the hit has one (also an empty one), else thumbnail, else "".
    static QString addressOf(const SearchImageDatum &result);

    void _onQueryChanged(const QString &text);
    void _onSearchTriggered();
    void _runSearch(const QString &query);
    bool _isAlreadyAdded(const SearchImageDatum &result) const;
    void _toggleSelection(const SearchImageDatum &result);
    void addSelected();

    const QList<SearchImageDatum> &results() const { return m_results; }
    QStringList selectedAddresses() const { return m_selectionOrder; }
    bool loading() const { return m_loading; }
    TextEditingController *searchController() const { return m_searchController; }
    QString gridMessage() const;

private:
    void refresh();
    void rebuildGrid();
    QWidget *cellFor(const SearchImageDatum &result);
    void close();

    Params m_params;
    TextEditingController *m_searchController;
    FormTextField *m_field = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_searchIcon = nullptr;
    QTimer *m_timer;
    quint64 m_requestNumber = 0;
    QString m_lastQuery;
    QList<SearchImageDatum> m_results;
    bool m_loading = false;
    QHash<QString, SearchImageDatum> m_selection;
    QStringList m_selectionOrder;
    QStackedWidget *m_gridArea = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_gridHost = nullptr;
    QGridLayout *m_grid = nullptr;
    QLabel *m_selectedCount = nullptr;
    QPushButton *m_add = nullptr;
};
