#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "components/FormTextField.h"
#include "core/async/Completion.h"
#include "core/async/TimerSource.h"

class ChoiceListModel;
class ChoiceListView;
class QStackedWidget;

// How a search of the autocomplete field ended: a failure carries its error text;
// apply, when given, installs the search's suggestions and runs only while the search
// is still the latest.
struct AutoCompleteSearchEnd {
    QString error;
    std::function<void()> apply{};
};

// What a typed search hands back: its suggestions (none: keep the list the field
// holds) or its failure.
template <class T>
struct AutoCompleteResult {
    std::optional<QList<T>> suggestions{};
    QString error{};
};

// The settings of an autocomplete field, in text form (see AutoCompleteField<T>).
struct AutoCompleteFieldSetup {
    QString label;
    TextEditingController *controller = nullptr;  // stays the caller's
    std::function<void(const QString &, Completion<AutoCompleteSearchEnd>)> onSearch{};
    std::function<void(int index)> onSelected{};
    std::function<void(const QString &)> onChanged{};
    bool isLoading = false;
    std::optional<bool> enabled{};
    KeyboardType keyboardType = KeyboardType::Text;
    FormatterList inputFormatters{};
    FieldValidator validator{};
    std::function<void()> onEditingComplete{};
    std::optional<QMargins> contentPadding{};
    std::optional<int> height{};            // of the box; 40 when absent
    std::shared_ptr<TimerSource> timers{};  // the event loop's when absent
};

// A text field that suggests values while the user types: once the trimmed text has 3
// characters and typing has paused for 400 ms it runs the caller's search, and shows
// the suggestions the caller then sets in a panel under itself, inside its own layout.
// Only the latest search counts: one that ends after the text has moved on is dropped.
class AutoCompleteFieldBase : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutoCompleteFieldBase)
public:
    static constexpr int kMinChars = 3;
    static constexpr std::chrono::milliseconds kPause{400};
    static constexpr std::chrono::milliseconds kBlurHide{180};

    explicit AutoCompleteFieldBase(AutoCompleteFieldSetup setup, QWidget *parent = nullptr);
    ~AutoCompleteFieldBase() override;

    FormTextField *field() const { return m_field; }
    bool isSearching() const { return m_searching; }
    bool isShowingSuggestions() const { return m_showing; }
    bool spinnerShown() const;
    bool clearShown() const;
    QWidget *suggestionPanel() const { return m_panel; }
    ChoiceListView *suggestionRows() const { return m_rows; }
    // The validator's message; the field shows only its red outline.
    std::optional<QString> validationMessage() const { return m_message; }
    void setLoading(bool loading);
    void selectIndex(int index);
    void clearText();

protected:
    // The caller's new list, as labels.
    void setSuggestionLabels(const QStringList &labels);

private:
    void onTextChanged(const QString &text);
    void runSearch(const QString &text);
    void onFocusChange(bool focused);
    void refresh();
    bool focused() const;

    AutoCompleteFieldSetup m_setup;
    FormTextField *m_field = nullptr;
    QStackedWidget *m_end = nullptr;
    QWidget *m_panel = nullptr;
    ChoiceListModel *m_model = nullptr;
    ChoiceListView *m_rows = nullptr;
    std::shared_ptr<TimerSource> m_timers;
    TimerSource::Handle m_pause = 0;
    TimerSource::Handle m_blur = 0;
    quint64 m_searchSeq = 0;
    bool m_showing = false;
    bool m_searching = false;
    bool m_hasSuggestions = false;
    std::optional<QString> m_message;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The field for suggestions of type T. setSuggestions is the caller's rebuild with the
// list its search filled; a search may also hand its list back through its end.
template <class T>
class AutoCompleteField final : public AutoCompleteFieldBase {
public:
    struct Params {
        QString label{};
        TextEditingController *controller = nullptr;
        QList<T> suggestions{};
        std::function<QString(const T &)> itemLabel{};
        std::function<void(const QString &, Completion<AutoCompleteResult<T>>)> onSearch{};
        std::function<void(const T &)> onSelected{};
        std::function<void(const QString &)> onChanged{};
        bool isLoading = false;
        std::optional<bool> enabled{};
        KeyboardType keyboardType = KeyboardType::Text;
        FormatterList inputFormatters{};
        FieldValidator validator{};
        std::function<void()> onEditingComplete{};
        std::optional<QMargins> contentPadding{};
        std::optional<int> height{};
        std::shared_ptr<TimerSource> timers{};
    };

    explicit AutoCompleteField(Params p, QWidget *parent = nullptr)
        : AutoCompleteFieldBase(toSetup(p, this), parent), m_itemLabel(p.itemLabel) {
        m_onSelected = std::move(p.onSelected);
        setSuggestions(p.suggestions);
    }

    void setSuggestions(const QList<T> &suggestions) {
        m_items = suggestions;
        QStringList labels;
        for (const T &item : suggestions) {
            labels << (m_itemLabel ? m_itemLabel(item) : QString());
        }
        setSuggestionLabels(labels);
    }
    const QList<T> &suggestions() const { return m_items; }

private:
    static AutoCompleteFieldSetup toSetup(Params &p, AutoCompleteField *self) {
        AutoCompleteFieldSetup s;
        s.label = p.label;
        s.controller = p.controller;
        if (p.onSearch) {
            s.onSearch = [self, search = p.onSearch](const QString &text,
                                                     Completion<AutoCompleteSearchEnd> done) {
                search(text, Completion<AutoCompleteResult<T>>(
                                 [self, done](const AutoCompleteResult<T> &result) {
                                     AutoCompleteSearchEnd end{result.error, {}};
                                     if (result.suggestions) {
                                         end.apply = [self, list = *result.suggestions] {
                                             self->setSuggestions(list);
                                         };
                                     }
                                     done(end);
                                 }));
            };
        }
        s.onSelected = [self](int index) {
            if (self->m_onSelected && index >= 0 && index < self->m_items.size()) {
                self->m_onSelected(self->m_items.at(index));
            }
        };
        s.onChanged = p.onChanged;
        s.isLoading = p.isLoading;
        s.enabled = p.enabled;
        s.keyboardType = p.keyboardType;
        s.inputFormatters = p.inputFormatters;
        s.validator = p.validator;
        s.onEditingComplete = p.onEditingComplete;
        s.contentPadding = p.contentPadding;
        s.height = p.height;
        s.timers = p.timers;
        return s;
    }

    std::function<QString(const T &)> m_itemLabel;
    std::function<void(const T &)> m_onSelected;
    QList<T> m_items;
};
