#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "components/FormTextField.h"

class QListView;
class TextElement;
class WindowOverlay;
class OfferedRowsModel;

// One offered record as the panel draws it.
struct OfferedRow {
    QString initial;
    QString color;  // a colour text; empty for the primary colour
    QString label;
};

// The settings of a DropdownTextfield in text form (see DropdownTextfield<T>).
struct DropdownTextfieldSetup {
    TextEditingController *controller = nullptr;  // stays the caller's
    QString heading;
    QString hint;
    FormatterList inputFormatters{};
    QWidget *suffix = nullptr;  // taken over
    std::function<void(const QString &)> onChanged{};
    FieldValidator validator{};
};

// A labelled number field offering the records whose search text holds what was typed,
// each with a coloured initial, in a panel over what follows; choosing one writes its
// value into the field. It validates itself and shows its own error line.
class DropdownTextfieldBase : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropdownTextfieldBase)
public:
    DropdownTextfieldBase(DropdownTextfieldSetup setup, QWidget *parent = nullptr);
    ~DropdownTextfieldBase() override;

    // Runs the validator on the current text and shows its message; true without one.
    bool validate();
    std::optional<QString> errorMessage() const { return m_error; }
    bool errorLineShown() const;
    FormTextField *field() const { return m_field; }
    // The offered records, as shown; the panel shows while focused and non-empty.
    QList<int> offered() const { return m_offered; }
    bool panelShown() const;
    QListView *panelRows() const { return m_rows; }
    void choose(int index);

protected:
    // The caller's records as search texts and rows; chosen(i) gives record i's value.
    void setRecords(QStringList searchTexts, QList<OfferedRow> rows,
                    std::function<std::optional<QString>(int)> selectedText);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTyped(const QString &text);
    void runValidator(const QString &text);
    void refreshOffer();
    void showPanel(bool show);

    DropdownTextfieldSetup m_setup;
    FormTextField *m_field;
    TextElement *m_errorLine = nullptr;
    QStringList m_search;
    QList<OfferedRow> m_rowsData;
    std::function<std::optional<QString>(int)> m_selectedText;
    QList<int> m_offered;
    int m_highlight = 0;
    std::optional<QString> m_error;
    QPointer<WindowOverlay> m_overlay;
    QListView *m_rows = nullptr;
    OfferedRowsModel *m_model = nullptr;
};

template <class T>
class DropdownTextfield final : public DropdownTextfieldBase {
public:
    struct Params {
        TextEditingController *controller = nullptr;
        QList<T> options{};
        std::function<QString(const T &)> searchText{};
        std::function<QString(const T &)> optionLabel{};
        std::function<std::optional<QString>(const T &)> selectedText{};
        QString heading{};
        QString hint{};
        FormatterList inputFormatters{};
        QWidget *suffix = nullptr;
        std::function<void(const QString &)> onChanged{};
        FieldValidator validator{};
        // The record's `name` and `id` fields; absent when the record has none.
        std::function<std::optional<QString>(const T &)> name{};
        std::function<std::optional<QString>(const T &)> id{};
    };

    explicit DropdownTextfield(Params p, QWidget *parent = nullptr)
        : DropdownTextfieldBase({p.controller, p.heading, p.hint, p.inputFormatters, p.suffix,
                                 p.onChanged, p.validator},
                                parent) {
        setOptions(p);
    }

    void setOptions(const Params &p) {
        QStringList search;
        QList<OfferedRow> rows;
        for (const T &o : p.options) {
            search << (p.searchText ? p.searchText(o) : QString());
            rows << rowOf(p, o);
        }
        setRecords(search, rows, [options = p.options, f = p.selectedText](int i) {
            return f ? f(options.at(i)) : std::optional<QString>();
        });
    }

    static OfferedRow rowOf(const Params &p, const T &o);
};

// The initial and disc colour of one record: its name and id when it has them, else
// the first letter of its row text on the primary colour.
OfferedRow offeredRowOf(const std::optional<QString> &name, const std::optional<QString> &id,
                        const QString &label);

template <class T>
OfferedRow DropdownTextfield<T>::rowOf(const Params &p, const T &o) {
    const QString label = p.optionLabel ? p.optionLabel(o) : QString();
    return offeredRowOf(p.name ? p.name(o) : std::nullopt, p.id ? p.id(o) : std::nullopt, label);
}

// A plain bordered drop-down over fixed texts.
class CustomDropdown final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomDropdown)
public:
    CustomDropdown(std::optional<QString> value, const QStringList &items,
                   std::function<void(const QString &)> onChanged, const QString &hint,
                   QWidget *parent = nullptr);

    QString shownText() const;
    bool showsHint() const { return !m_value.has_value(); }
    void choose(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::optional<QString> m_value;
    QStringList m_items;
    std::function<void(const QString &)> m_onChanged;
    QString m_hint;
    class QComboBox *m_combo;
    QWidget *m_chevron = nullptr;
};
