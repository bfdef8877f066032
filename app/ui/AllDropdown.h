#pragma once

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/Completion.h"

class ChoiceListModel;
class ChoiceListView;
class QStackedLayout;
class TextEditingController;
class TextElement;

// What the selection page closes with, by position: an entry below the item count is
// an item, one at or above it the given choice of that index less the count (a choice
// that is not among the items still goes back as it came).
struct DropdownChoiceIndices {
    QList<int> entries;
    int tabIndex = 0;
};
Q_DECLARE_METATYPE(DropdownChoiceIndices)

// The chosen items and the tab index the page closed with.
template <class T>
struct DropdownResult {
    QList<T> items;
    int tabIndex = 0;
};

// The page's parameters in text form: items and choices as labels.
struct AllDropdownSetup {
    QString title;
    QStringList labels;
    QStringList subtitles;  // empty without a subtitle builder
    QString searchHint = QStringLiteral("Search...");
    std::optional<int> selectedItem;  // an entry as in DropdownChoiceIndices
    QStringList choiceLabels;         // labels of the given choices, in their order
    QList<int> selectedEntries;       // the given choices of multiple choice, in order
    bool multiple = false;
    bool isCheckbox = false;
    std::function<void(int entry)> onSelected;  // single choice, before the page closes
    QList<QWidget *> actions;                   // taken over; single choice only
    int tabCount = 0;                           // accepted, never shown
    std::optional<int> selectedTabIndex;
};

// The full-window page that picks one item, or several, out of a searchable list.
// Opened on the window navigator; it closes with a DropdownChoiceIndices, or with
// nothing from its back button (narrow windows) or its close button (wider ones,
// where the header has no back button of its own).
class AllDropdown final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AllDropdown)
public:
    explicit AllDropdown(AllDropdownSetup setup, QWidget *parent = nullptr);

    // Pushes the page for items of any type; done gets the result, or nothing.
    template <class T>
    struct Options {
        QString title{};
        QList<T> items{};
        std::function<QString(const T &)> itemLabel{};
        QString searchHint = QStringLiteral("Search...");
        std::optional<T> selectedItem{};
        QList<T> selectedItems{};
        bool multiple = false;
        bool isCheckbox = false;
        std::function<void(const T &)> onSelected{};
        std::function<QString(const T &)> subtitleBuilder{};
        QList<QWidget *> actions{};
        int tabItemCount = 0;
        std::optional<int> selectedTabIndex{};
    };
    template <class T>
    static void open(QWidget *context, Options<T> options,
                     Completion<std::optional<DropdownResult<T>>> done = {});
    // The same in text form; done gets the route's value.
    static void openSetup(QWidget *context, AllDropdownSetup setup, Completion<QVariant> done);

    // For tests and the gallery.
    ChoiceListView *list() const { return m_list; }
    QWidget *searchBox() const { return m_search; }
    TextEditingController *searchController() const { return m_query; }
    QWidget *emptyState() const { return m_empty; }
    QString emptyMessage() const;
    QWidget *doneButton() const { return m_done; }
    QWidget *backButton() const { return m_back; }
    QWidget *closeButton() const { return m_close; }
    void tapRow(int shownRow);
    void done();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onSearchChanged(const QString &text);
    void handleTileTap(int sourceRow);
    void refreshChosen();
    void updateWidth();
    void close(const QVariant &result);
    QString labelOf(int entry) const;

    AllDropdownSetup m_setup;
    QList<int> m_pending;
    std::optional<int> m_single;
    int m_tabIndex = 0;
    TextEditingController *m_query;
    ChoiceListModel *m_model;
    ChoiceListView *m_list = nullptr;
    QWidget *m_search = nullptr;
    QWidget *m_empty = nullptr;
    TextElement *m_emptyText = nullptr;
    QStackedLayout *m_body = nullptr;
    QWidget *m_back = nullptr;
    QWidget *m_close = nullptr;
    QWidget *m_done = nullptr;
    QPointer<QWidget> m_watchedWindow;
    bool m_closed = false;
};

template <class T>
void AllDropdown::open(QWidget *context, Options<T> o,
                       Completion<std::optional<DropdownResult<T>>> done) {
    AllDropdownSetup setup;
    setup.title = o.title;
    setup.searchHint = o.searchHint;
    for (const T &item : o.items) {
        setup.labels << (o.itemLabel ? o.itemLabel(item) : QString());
        if (o.subtitleBuilder) {
            setup.subtitles << o.subtitleBuilder(item);
        }
    }
    // The given choices travel beside the items, so the page returns them unchanged.
    QList<T> extra;
    const int count = int(o.items.size());
    if (o.selectedItem) {
        extra << *o.selectedItem;
        setup.choiceLabels << (o.itemLabel ? o.itemLabel(*o.selectedItem) : QString());
        setup.selectedItem = count;
    }
    for (const T &chosen : o.selectedItems) {
        setup.selectedEntries << count + int(extra.size());
        extra << chosen;
        setup.choiceLabels << (o.itemLabel ? o.itemLabel(chosen) : QString());
    }
    setup.multiple = o.multiple;
    setup.isCheckbox = o.isCheckbox;
    setup.actions = o.actions;
    setup.tabCount = o.tabItemCount;
    setup.selectedTabIndex = o.selectedTabIndex;
    auto itemAt = [items = o.items, extra, count](int entry) -> const T & {
        return entry < count ? items.at(entry) : extra.at(entry - count);
    };
    if (o.onSelected) {
        setup.onSelected = [itemAt, onSelected = o.onSelected](int entry) {
            onSelected(itemAt(entry));
        };
    }
    openSetup(context, std::move(setup), [itemAt, done](const QVariant &value) {
        if (!value.canConvert<DropdownChoiceIndices>()) {
            done(std::nullopt);
            return;
        }
        const auto indices = value.value<DropdownChoiceIndices>();
        DropdownResult<T> result;
        result.tabIndex = indices.tabIndex;
        for (int entry : indices.entries) {
            result.items << itemAt(entry);
        }
        done(result);
    });
}
