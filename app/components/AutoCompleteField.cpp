/*
 * Runs a text field that searches as the user types and opens a suggestion panel below it. Typed
 * text goes through onTextChanged, which restarts a pause timer; when that fires, runSearch calls
 * the caller's search, and its end may install a new list before the panel opens. The searching,
 * loading, showing and has-suggestions flags are the shared state, and refresh turns them into
 * what is seen, so code that changes one must call it afterwards. Timers and search ends can come
 * late, so they are cancelled or checked against the current state.
 */
#include "components/AutoCompleteField.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "components/ChoiceList.h"
#include "components/FieldEditor.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcAutocomplete, "tandiro.components.autocomplete")

namespace {

// The line and dot that join the field to its suggestion panel.
class SuggestionConnector final : public QWidget {
public:
    explicit SuggestionConnector(QWidget *parent) : QWidget(parent) { setFixedHeight(18); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = HexColor(appPrimaryColor);
        p.fillRect(QRectF(0, height() / 2.0 - 1, width(), 2), accent);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QRectF(16, 0, 18, 18));
    }
};

}  // namespace

AutoCompleteFieldBase::AutoCompleteFieldBase(AutoCompleteFieldSetup setup, QWidget *parent)
    : QWidget(parent),
      m_setup(std::move(setup)),
      m_timers(m_setup.timers ? m_setup.timers
                              : std::shared_ptr<TimerSource>(TimerSource::makeSystem())) {
    setObjectName(QStringLiteral("AutoCompleteField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QString ink = appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    const QColor edge = colorWithOpacity(ink, 0.6);
    FieldLook look;
    look.enabled = {FieldBorderStyle::Kind::Outline, edge, 1, 6};
    look.focused = look.enabled;
    look.disabled = look.enabled;
    look.error = {FieldBorderStyle::Kind::Outline, colorWithOpacity("#FF0000", 0.6), 1, 6};
    look.focusedError = look.error;
    look.textFont = AppFonts::font(QStringLiteral("Manrope"), 14);
    look.textColor = HexColor(ink);
    look.hint = m_setup.label;
    look.hintFont = AppFonts::font(QStringLiteral("Manrope"), 12);
    look.hintColor = HexColor(QStringLiteral("#676767"));
    look.label = m_setup.label;
    look.labelFont = AppFonts::font(QStringLiteral("Manrope"), 12);
    look.labelColor = HexColor(QStringLiteral("#676767"));
    look.padding = m_setup.contentPadding.value_or(QMargins(8, 10, 8, 10));
    look.fixedHeight = m_setup.height.value_or(40);
    look.errorColor = Qt::transparent;

    // The page order matters: refresh, spinnerShown and clearShown rely on index 0 for nothing, 1
    // for the spinner and 2 for the clear button. The fixed size keeps the text from shifting when
    // the page changes.
    m_end = new QStackedWidget();
    m_end->setFixedSize(30, 26);
    m_end->addWidget(new QWidget());  // nothing
    auto *spinnerBox = new QWidget();
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(8, 8, 8, 8);
    spinnerLayout->addWidget(new Loading(14, 2, spinnerBox), 0, Qt::AlignCenter);
    m_end->addWidget(spinnerBox);
    m_end->addWidget(new Tappable(new MaterialIcon(QStringLiteral("close"), 20, HexColor(ink)),
                                  [this] { clearText(); }));
    m_end->widget(2)->setObjectName(QStringLiteral("AutoCompleteClear"));

    FieldBehaviour behaviour;
    // A failed check shows only as the red outline: the message stays unshown.
    if (m_setup.validator) {
        // The result is an empty string rather than nullopt, which still marks the field as
        // failed; the real text goes to m_message for validationMessage.
        behaviour.validator = [this](const QString &text) -> std::optional<QString> {
            m_message = m_setup.validator(text);
            return m_message ? std::optional<QString>(QString()) : std::nullopt;
        };
    }
    behaviour.onChanged = [this](const QString &text) { onTextChanged(text); };
    behaviour.inputFormatters = m_setup.inputFormatters;
    behaviour.enabled = m_setup.enabled.value_or(true);
    behaviour.type = m_setup.keyboardType;
    behaviour.suffixIcon = m_end;
    behaviour.suffixIconMinimum = QSize(30, 26);
    m_field = new FormTextField(m_setup.controller, look, std::move(behaviour), this);
    column->addWidget(m_field);
    ThemeNotifier::follow(m_field, [field = m_field] {
        const QString themeInk = appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
        FieldLook colours = field->look();
        colours.enabled.color = colorWithOpacity(themeInk, 0.6);
        colours.focused.color = colours.enabled.color;
        colours.disabled.color = colours.enabled.color;
        colours.textColor = HexColor(themeInk);
        field->setColours(colours);
    });
    connect(m_field, &FormTextField::focusChanged, this, &AutoCompleteFieldBase::onFocusChange);
    connect(m_field, &FormTextField::submitted, this, [this] {
        if (m_setup.onEditingComplete) {
            m_setup.onEditingComplete();
        }
    });
    // Text set from code bypasses onTextChanged, so the clear button follows the controller
    // directly.
    if (m_setup.controller) {
        connect(m_setup.controller, &TextEditingController::changed, this, [this] { refresh(); });
    }

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("AutoCompleteSuggestions"));
    m_panel->setMaximumHeight(250);
    auto *panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(0, 0, 0, 4);
    panelColumn->setSpacing(4);
    auto *connector = new SuggestionConnector(m_panel);
    ThemeNotifier::follow(connector, [connector] { connector->update(); });
    panelColumn->addWidget(connector);
    m_model = new ChoiceListModel(m_panel);
    m_rows = new ChoiceListView(m_model, {.compact = true, .showCheckbox = false}, m_panel);
    panelColumn->addWidget(m_rows);
    connect(m_rows, &ChoiceListView::rowTapped, this, &AutoCompleteFieldBase::selectIndex);
    column->addWidget(m_panel);
    m_panel->hide();
    refresh();
}

// A search may still end after the field is destroyed; its callback shares m_alive and stops
// there. The timer callbacks hold a bare this, and the timer source may be shared and outlive the
// field, so both are cancelled.
AutoCompleteFieldBase::~AutoCompleteFieldBase() {
    *m_alive = false;
    m_timers->cancel(m_pause);
    m_timers->cancel(m_blur);
}

bool AutoCompleteFieldBase::focused() const {
    return m_field->hasFocusInside();
}

bool AutoCompleteFieldBase::spinnerShown() const {
    return m_end->currentIndex() == 1;
}

bool AutoCompleteFieldBase::clearShown() const {
    return m_end->currentIndex() == 2;
}

void AutoCompleteFieldBase::setLoading(bool loading) {
    m_setup.isLoading = loading;
    refresh();
}

void AutoCompleteFieldBase::setSuggestionLabels(const QStringList &labels) {
    m_model->setSource(labels, {});
    m_hasSuggestions = !labels.isEmpty();
    const QString t = m_setup.controller ? m_setup.controller->text().trimmed() : QString();
    // A list that arrives while the field is unfocused or has under 3 trimmed characters is stored
    // but not shown.
    m_showing = m_hasSuggestions && t.size() >= kMinChars && focused();
    refresh();
}

void AutoCompleteFieldBase::onTextChanged(const QString &text) {
    m_timers->cancel(m_pause);
    m_pause = 0;
    if (m_setup.onChanged) {
        m_setup.onChanged(text);
    }
    const QString t = text.trimmed();
    // " ab " trims to 2 characters, so it stops here; the earlier timer is already cancelled, and
    // a search under way will find its text changed.
    if (t.size() < kMinChars) {
        m_searching = false;
        m_showing = false;
        refresh();
        return;
    }
    // Set before the pause, so the spinner covers the 400 ms wait too, while the old suggestions
    // are hidden.
    m_searching = true;
    m_showing = false;
    refresh();
    m_pause = m_timers->schedule(kPause, [this, t] {
        // Zeroed before the search: finish takes a non-zero handle as newer typing, so a search
        // that ends at once would otherwise be dropped.
        m_pause = 0;
        runSearch(t);
    });
}

void AutoCompleteFieldBase::runSearch(const QString &text) {
    const quint64 seq = ++m_searchSeq;
    auto alive = m_alive;
    const auto finish = [this, alive, seq, text](const AutoCompleteSearchEnd &end) {
        if (!*alive) {
            return;  // the field has gone
        }
        if (!end.error.isEmpty()) {
            qCDebug(lcAutocomplete).noquote() << "Autocomplete search error: " + end.error;
        }
        // After "lon" is searched, typing "lond" and going back to "lon" leaves the text equal, so
        // the pause handle and the sequence number are compared as well.
        const QString now = m_setup.controller ? m_setup.controller->text().trimmed() : QString();
        // A newer search, or typing since, makes this one stale.
        if (seq != m_searchSeq || m_pause != 0 || now != text) {
            return;
        }
        // Goes before m_showing is worked out, since installing the list updates m_hasSuggestions.
        if (end.apply) {
            end.apply();
        }
        m_searching = false;
        m_showing = m_hasSuggestions && focused();
        refresh();
    };
    if (!m_setup.onSearch) {
        finish({});
        return;
    }
    m_setup.onSearch(text, Completion<AutoCompleteSearchEnd>(finish));
}

void AutoCompleteFieldBase::onFocusChange(bool hasFocus) {
    if (hasFocus) {
        // Focus back within 180 ms keeps an open panel open.
        m_timers->cancel(m_blur);
        m_blur = 0;
        return;
    }
    // Later, so that a tap on a suggestion lands first.
    m_blur = m_timers->schedule(kBlurHide, [this] {
        m_blur = 0;
        m_showing = false;
        refresh();
    });
}

// Puts the label in the field with the cursor at its end, closes the panel and drops focus;
// onSelected comes last, so the caller finds the field already updated.
void AutoCompleteFieldBase::selectIndex(int index) {
    const QString label = m_model->label(index);
    qCDebug(lcAutocomplete).noquote() << "AUTOCOMPLETE selected: " + label;
    if (m_setup.controller) {
        m_setup.controller->setValue(TextEditingValue::withCursor(label, int(label.size())));
    }
    m_showing = false;
    m_field->editor()->clearFocus();
    refresh();
    if (m_setup.onSelected) {
        m_setup.onSelected(index);
    }
}

void AutoCompleteFieldBase::clearText() {
    // No onTextChanged follows the clear, so what it would reset is reset here, including a
    // pending search that would otherwise run with the old text.
    m_timers->cancel(m_pause);
    m_pause = 0;
    m_searching = false;
    m_showing = false;
    if (m_setup.controller) {
        m_setup.controller->clear();  // the controller's change calls no onChanged
    }
    refresh();
}

// The spinner wins over the clear button, and the clear button over nothing. The text is untrimmed
// here, so a single space already offers the clear button.
void AutoCompleteFieldBase::refresh() {
    const bool hasText = m_setup.controller && !m_setup.controller->text().isEmpty();
    m_end->setCurrentIndex(m_searching || m_setup.isLoading ? 1 : (hasText ? 2 : 0));
    m_panel->setVisible(m_showing && m_hasSuggestions);
    if (m_panel->isVisibleTo(this)) {
        // Rows needing 300 are held at 220; with the connector's 18, the 4 of spacing and the 4 of
        // bottom margin that makes 246, within the panel's 250.
        m_rows->setFixedHeight(qMin(250 - 30, m_rows->contentHeight(250)));
    }
}
