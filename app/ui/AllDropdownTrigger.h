#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <concepts>
#include <functional>
#include <optional>
#include <typeinfo>

#include "components/ChoiceList.h"
#include "components/WindowOverlay.h"
#include "ui/AllDropdown.h"

class TextEditingController;
class TextElement;

// The settings of a selection trigger field with items of type T.
template <class T>
struct AllDropdownTriggerParams {
    QList<T> items{};
    std::function<QString(const T &)> itemLabel{};
    std::function<QString(const T &)> subtitleBuilder{};
    std::optional<T> selectedItem{};
    QList<T> selectedItems{};
    bool multiple = false;
    bool isCheckbox = false;
    std::function<void(const T &)> onSelected{};
    std::function<void(const QList<T> &)> onChanged{};
    QString title{};
    QString hint = QStringLiteral("Select");
    bool showLabel = false;
    QString heading{};
    QString searchHint = QStringLiteral("Search...");
    std::function<QList<QWidget *>()> actions{};  // made each time the page opens
    bool enabled = true;
    bool isLoading = false;
    qreal loadingHeight = 56;
};

// Where the inline list of a field goes in a window of height windowHeight.
struct InlineDropdownPlacement {
    bool upward = false;
    int maxHeight = 0;
    int anchorY = 0;  // the panel's top (downward) or bottom (upward), window coordinates
};

// The form field through which a screen lets the user choose: an outlined box showing
// the current choice and a chevron. On a window at least 450 wide a tap drops a list
// down from the field (a layer over the window), on a narrower one it opens the
// selection page. It holds no choice of its own: it shows what the caller sets and
// reports new choices through the callbacks.
class AllDropdownTrigger final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AllDropdownTrigger)
public:
    template <class T>
    explicit AllDropdownTrigger(AllDropdownTriggerParams<T> params, QWidget *parent = nullptr)
        : QWidget(parent) {
        init();
        setParams(std::move(params));
    }
    ~AllDropdownTrigger() override;

    // The caller's rebuild: new items, choice or flags, shown at once.
    template <class T>
    void setParams(AllDropdownTriggerParams<T> params);

    static InlineDropdownPlacement placeInline(const QRect &fieldInWindow, int windowHeight);

    QString displayLabel() const { return m_displayLabel; }
    bool hasSelection() const { return m_hasSelection; }
    int rememberedTabIndex() const { return m_tabIndex; }
    // Runs what a tap runs.
    void handleTap();
    // The open inline list, for tests: its layer, search box and rows.
    WindowOverlay *inlineList() const;
    QWidget *inlineSearch() const { return m_inlineSearch; }
    ChoiceListView *inlineRows() const { return m_inlineRows; }
    QWidget *box() const { return m_box; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The field's settings in text form.
    struct Erased {
        QStringList labels;
        QStringList subtitles;
        std::optional<QString> selectedLabel;
        QStringList selectedLabels;  // given choices of multiple choice, in order
        bool multiple = false;
        bool isCheckbox = false;
        QString title, hint, heading, searchHint;
        bool showLabel = false;
        bool enabled = true;
        bool isLoading = false;
        qreal loadingHeight = 56;
        std::function<void(int row)> pickOne;
        // Entries as DropdownChoiceIndices: items, then the given choices.
        std::function<void(const QList<int> &entries)> pickMany;
        std::function<void(QWidget *context, int tabIndex, Completion<QVariant> done)> openPage;
    };

    void init();
    void apply(Erased erased, bool singleChanged);
    void rebuild();
    void showInlineDropdown();
    void refreshInline();
    void toggleInline(int sourceRow);
    QString entryLabel(int entry) const;

    Erased m_e;
    QString m_displayLabel;
    bool m_hasSelection = false;
    int m_tabIndex = 0;
    bool m_pressed = false;
    QWidget *m_content = nullptr;
    QWidget *m_box = nullptr;
    QPointer<WindowOverlay> m_overlay;
    QPointer<QWidget> m_inlineSearch;
    QPointer<ChoiceListView> m_inlineRows;
    QPointer<QWidget> m_inlineEmpty;
    ChoiceListModel *m_inlineModel = nullptr;
    TextEditingController *m_inlineQuery = nullptr;
    QList<int> m_working;
    // The last single choice, of the item type it was given with: a caller may build
    // the field with one type and set it later with another.
    std::shared_ptr<void> m_lastSingle;
    const std::type_info *m_lastSingleType = nullptr;
    bool m_everSet = false;
};

template <class T>
void AllDropdownTrigger::setParams(AllDropdownTriggerParams<T> p) {
    Erased e;
    const auto label = [f = p.itemLabel](const T &item) { return f ? f(item) : QString(); };
    for (const T &item : p.items) {
        e.labels << label(item);
        if (p.subtitleBuilder) {
            e.subtitles << p.subtitleBuilder(item);
        }
    }
    if (p.selectedItem) {
        e.selectedLabel = label(*p.selectedItem);
    }
    for (const T &chosen : p.selectedItems) {
        e.selectedLabels << label(chosen);
    }
    e.multiple = p.multiple;
    e.isCheckbox = p.isCheckbox;
    e.title = p.title;
    e.hint = p.hint;
    e.heading = p.heading;
    e.searchHint = p.searchHint;
    e.showLabel = p.showLabel;
    e.enabled = p.enabled;
    e.isLoading = p.isLoading;
    e.loadingHeight = p.loadingHeight;
    const int count = int(p.items.size());
    e.pickOne = [items = p.items, onSelected = p.onSelected](int row) {
        if (onSelected && row >= 0 && row < items.size()) {
            onSelected(items.at(row));
        }
    };
    e.pickMany = [items = p.items, chosen = p.selectedItems, count,
                  onChanged = p.onChanged](const QList<int> &entries) {
        if (!onChanged) {
            return;
        }
        QList<T> out;
        for (int entry : entries) {
            out << (entry < count ? items.at(entry) : chosen.at(entry - count));
        }
        onChanged(out);
    };
    e.openPage = [p](QWidget *context, int tabIndex, Completion<QVariant> done) {
        // The page's own entries number the items, then its given choices, as ours do.
        AllDropdownSetup setup;
        setup.title = p.title;
        setup.searchHint = p.searchHint;
        for (const T &item : p.items) {
            setup.labels << (p.itemLabel ? p.itemLabel(item) : QString());
            if (p.subtitleBuilder) {
                setup.subtitles << p.subtitleBuilder(item);
            }
        }
        const int n = int(p.items.size());
        if (p.multiple) {
            for (int k = 0; k < p.selectedItems.size(); ++k) {
                setup.selectedEntries << n + k;
                setup.choiceLabels
                    << (p.itemLabel ? p.itemLabel(p.selectedItems.at(k)) : QString());
            }
            setup.multiple = true;
            setup.isCheckbox = p.isCheckbox;
        } else if (p.selectedItem) {
            // Single choice has no given list: the choice stands at the first extra entry.
            setup.choiceLabels << (p.itemLabel ? p.itemLabel(*p.selectedItem) : QString());
            setup.selectedItem = n;
        }
        if (p.actions) {
            setup.actions = p.actions();
        }
        setup.selectedTabIndex = tabIndex;
        AllDropdown::openSetup(context, std::move(setup), std::move(done));
    };
    bool singleChanged = !m_everSet;
    if (!p.multiple) {
        const std::optional<T> *previous =
            m_lastSingleType != nullptr && *m_lastSingleType == typeid(T)
                ? static_cast<const std::optional<T> *>(m_lastSingle.get())
                : nullptr;
        if (previous == nullptr) {
            singleChanged = true;
        } else if constexpr (std::equality_comparable<T>) {
            singleChanged = singleChanged || *previous != p.selectedItem;
        } else {
            singleChanged = singleChanged || previous->has_value() != p.selectedItem.has_value() ||
                            (p.selectedItem && label(**previous) != label(*p.selectedItem));
        }
        m_lastSingle = std::make_shared<std::optional<T>>(p.selectedItem);
        m_lastSingleType = &typeid(T);
    }
    m_everSet = true;
    apply(std::move(e), singleChanged);
}
