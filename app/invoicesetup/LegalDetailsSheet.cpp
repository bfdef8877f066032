/*
 * Builds the sheet where legal registrations are edited and turns its rows into one request to the
 * business state. The list of rows is the single source for the widgets: choosing a type, adding a
 * row or removing one changes the list first, then rebuild() recreates the row widgets from it.
 * Typed numbers live in text controllers owned by the sheet, so they survive that. Saving checks
 * the rows in order and sends them together. When the reply is good, the rows go into a result
 * slot shared with the opener and the route closes, which lets the opener's completion read them.
 */
#include "invoicesetup/LegalDetailsSheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include "components/HeadingTextFormField.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/TextEditingController.h"
#include "components/UpperCaseTextFormatter.h"
#include "core/base/Notices.h"
#include "core/container/ProviderContainer.h"
#include "invoicesetup/LicenseNumberCheck.h"
#include "invoicesetup/SetupInks.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"

namespace {

// A type without an id gives an empty string. The constructor skips its id test for rows with an
// empty id, so two missing ids don't count as a match there.
QString legalTypeId(const LicenseTypeDatum &type) {
    return type.id ? QString::number(*type.id) : QString();
}

}  // namespace

LegalDetailsSheet::LegalDetailsSheet(const QList<LegalRowMap> &rows,
                                     const QList<LicenseTypeDatum> &types, bool typesLoaded,
                                     QWidget *parent)
    : QWidget(parent), m_types(types), m_typesLoaded(typesLoaded) {
    setObjectName(QStringLiteral("legalSheet"));
    SetupInks::sheetLook(this);
    // Pairs each stored row with the first type that has the same id or, ignoring case, the same
    // name. A stored id "3" matches the type whose id is 3 even if the label has since changed.
    for (const LegalRowMap &initial : rows) {
        const QString label = initial.label.toLower();
        Row row;
        for (const LicenseTypeDatum &type : m_types) {
            if ((!initial.id.isEmpty() && initial.id == legalTypeId(type)) ||
                type.name.value_or(QString()).toLower() == label) {
                row.license = type;
                break;
            }
        }
        if (!row.license) {
            row.unmatched = initial;
        }
        // The sheet is the controller's parent, not the field that shows it, because rebuild()
        // discards the fields while the text must stay.
        row.value = new TextEditingController(initial.value, this);
        _rows.append(row);
    }
    // The row list is never left empty: _canAddMore() and rebuild() call back() on it without a
    // check. _removeRow() keeps the same rule.
    if (_rows.isEmpty()) {
        _rows.append(Row{std::nullopt, std::nullopt, new TextEditingController(QString(), this)});
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(12);
    auto *handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Other Legal Details"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setContentsMargins(0, 0, 40, 0);
    column->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(host);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(host);
    column->addWidget(scroll, 1);

    m_add = new QPushButton(QStringLiteral("Add legal detail"), this);
    m_add->setObjectName(QStringLiteral("addLegal"));
    m_add->setFlat(true);
    connect(m_add, &QPushButton::clicked, this, [this] { _addRow(); });
    column->addWidget(m_add, 0, Qt::AlignLeft);
    auto *save =
        new MyButton(QStringLiteral("#1E88E5"), QStringLiteral("Save"), QStringLiteral("#FFFFFF"),
                     MyButton::Params{.onclick = [this] { _save(); }}, this);
    save->setObjectName(QStringLiteral("saveLegal"));
    column->addWidget(save);
    // Must come after m_rowsLayout and m_add are set, since rebuild() fills the one and updates
    // the other.
    rebuild();
}

LegalDetailsSheet::~LegalDetailsSheet() = default;

void LegalDetailsSheet::showLegalDetailsSheet(QWidget *context, const QList<LegalRowMap> &rows,
                                              const QList<LicenseTypeDatum> &types,
                                              bool typesLoaded,
                                              Completion<std::optional<QList<LegalRowMap>>> done) {
    // The closures passed to the route share ownership of this slot, while the sheet gets only a
    // raw pointer to it through its "resultSlot" property. The completion reads the slot only when
    // the route closes with a valid value, as _save() does with true; otherwise the caller gets
    // nullopt.
    auto result = std::make_shared<std::optional<QList<LegalRowMap>>>();
    NavRoute *route = Util::showAdaptiveSheet(
        context,
        [rows, types, typesLoaded, result](QWidget *parent) {
            auto *sheet = new LegalDetailsSheet(rows, types, typesLoaded, parent);
            sheet->setProperty("resultSlot",
                               QVariant::fromValue(static_cast<void *>(result.get())));
            return sheet;
        },
        [done, result](const QVariant &value) { done(value.isValid() ? *result : std::nullopt); });
    // With no route there is no sheet to close, so the caller is answered here.
    if (route == nullptr) {
        done(std::nullopt);
    }
}

// Leaves out types held by other rows but keeps the row's own, so its current choice stays in its
// list. With types 1, 2 and 3, row 0 on type 1 and row 1 on type 2, row 0 is offered 1 and 3.
// Types without an id can't be tracked as taken and are always offered.
QList<LicenseTypeDatum> LegalDetailsSheet::_availableFor(int row) const {
    QSet<qint64> taken;
    for (int i = 0; i < _rows.size(); ++i) {
        if (i != row && _rows[i].license && _rows[i].license->id) {
            taken.insert(*_rows[i].license->id);
        }
    }
    QList<LicenseTypeDatum> available;
    for (const LicenseTypeDatum &type : m_types) {
        if (!type.id || !taken.contains(*type.id)) {
            available.append(type);
        }
    }
    return available;
}

// The last row must have a type and a non-blank number, and a type must still be free. With three
// types and three typed rows, 3 < 3 fails and no row can be added. Unmatched rows use up no type,
// so they aren't counted.
bool LegalDetailsSheet::_canAddMore() const {
    const Row &last = _rows.back();
    qsizetype typed = 0;
    for (const Row &row : _rows) {
        typed += row.license ? 1 : 0;
    }
    return last.license && !last.value->text().trimmed().isEmpty() && typed < m_types.size();
}

void LegalDetailsSheet::_addRow() {
    if (!_canAddMore()) {
        return;
    }
    _rows.append(Row{std::nullopt, std::nullopt, new TextEditingController(QString(), this)});
    rebuild();
}

void LegalDetailsSheet::_removeRow(int index) {
    if (index < 0 || index >= _rows.size()) {
        return;
    }
    // The only remaining row is blanked instead of removed, which keeps the list non-empty.
    if (_rows.size() == 1) {
        _rows[0].license.reset();
        _rows[0].unmatched.reset();
        _rows[0].value->clear();
    } else {
        // The controller belongs to the sheet, so dropping the row alone would leave it alive
        // until the sheet goes.
        _rows.takeAt(index).value->deleteLater();
    }
    rebuild();
}

// The row index must be valid, as it isn't checked here. The number is cleared because it was
// entered for the previous type, and the rebuild also refreshes what the other rows may choose.
void LegalDetailsSheet::chooseType(int row, const LicenseTypeDatum &type) {
    _rows[row].license = type;
    _rows[row].unmatched.reset();
    _rows[row].value->clear();
    rebuild();
}

void LegalDetailsSheet::refuse(const QString &text) {
    Notice notice;
    notice.kind = Notice::Kind::SnackBar;
    notice.text = text;
    notice.context = this;
    presentNotice(notice);
}

// Stops at the first row that fails, before anything is sent. Two lists are built side by side:
// entries for the request, and returned for the opener.
void LegalDetailsSheet::_save() {
    if (!m_typesLoaded) {
        // Without the types every row would read as unknown; a save could only lose them.
        refuse(QStringLiteral("Licence types are not loaded yet. Try again in a moment."));
        return;
    }
    QList<LegalRowMap> returned;
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const Row &row : _rows) {
        const QString number = row.value->text().trimmed();
        // An unmatched row has no type to check its number against, so it skips the checks below
        // and keeps its stored id and label.
        if (row.unmatched) {
            bool ok = false;
            const qint64 id = row.unmatched->id.toLongLong(&ok);
            returned.append({row.unmatched->id, row.unmatched->label, number});
            if (ok) {
                entries.push_back(
                    {{"license_type_id", id}, {"license_number", number.toStdString()}});
            }
            continue;
        }
        // A row with neither type nor number is an untouched blank and is passed over; a number
        // without a type is refused next.
        if (!row.license && number.isEmpty()) {
            continue;
        }
        if (!row.license) {
            refuse(QStringLiteral("Please select a license type"));
            return;
        }
        const QString name = row.license->name.value_or(QString());
        if (number.isEmpty()) {
            refuse(QStringLiteral("Please enter value for ") + name);
            return;
        }
        if (const std::optional<QString> error =
                LicenseNumberCheck::validate(row.license, number)) {
            refuse(*error);
            return;
        }
        returned.append({legalTypeId(*row.license), name, number});
        entries.push_back({{"license_type_id", row.license->id.value_or(0)},
                           {"license_number", number.toStdString()}});
    }
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    const QString businessId = state->selectedBusinessId();
    // The reply may arrive after the sheet is destroyed, so the callback holds a guarded pointer
    // and gives up if it has become null.
    const QPointer<LegalDetailsSheet> self(this);
    state->licensesUpsert(businessId, this, entries, [self, returned](bool saved) {
        if (!saved || !self) {
            return;
        }
        // The slot has to be filled before the route closes, because closing leads to the
        // completion that reads it. On a failed save the sheet stays open with its rows as typed.
        auto *slot = static_cast<std::optional<QList<LegalRowMap>> *>(
            self->property("resultSlot").value<void *>());
        if (slot != nullptr) {
            *slot = returned;
        }
        if (NavRoute *route = NavRoute::of(self)) {
            route->close(true);
        }
    });
}

void LegalDetailsSheet::rebuild() {
    // Deleting a layout item doesn't delete its widget, so both are handled. The widget is hidden
    // at once because deleteLater() leaves it in place until the event loop runs.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < _rows.size(); ++i) {
        const Row &row = _rows[i];
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("legalRow"));
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        auto *fields = new QVBoxLayout;
        auto *choice = new QComboBox(box);
        choice->setObjectName(QStringLiteral("licenseChoice"));
        choice->setPlaceholderText(QStringLiteral("Select License"));
        const QList<LicenseTypeDatum> available = _availableFor(i);
        // An index of -1 selects nothing and shows the placeholder text. An unmatched row puts its
        // stored label first, at index 0, and selects it.
        int current = -1;
        if (row.unmatched) {
            choice->addItem(row.unmatched->label);
            current = 0;
        }
        for (const LicenseTypeDatum &type : available) {
            if (row.license && type.id == row.license->id) {
                current = choice->count();
            }
            choice->addItem(type.name.value_or(QString()),
                            QVariant::fromValue(type.id.value_or(0)));
        }
        choice->setCurrentIndex(current);
        connect(choice, &QComboBox::activated, this, [this, i, available, choice](int index) {
            // The extra label of an unmatched row shifts the types by one: index 2 there means
            // available[1], and index 0 is the label itself, which changes nothing.
            const int offset = _rows[i].unmatched ? 1 : 0;
            if (index - offset >= 0 && index - offset < available.size()) {
                // Queued so that the combo box finishes handling its signal before rebuild() hides
                // and discards it. The type is captured by value because the list belongs to this
                // connection.
                QMetaObject::invokeMethod(
                    this, [this, i, type = available[index - offset]] { chooseType(i, type); },
                    Qt::QueuedConnection);
            }
            Q_UNUSED(choice);
        });
        fields->addWidget(choice);
        HeadingTextFormField::Params params;
        const QString hint =
            row.license && row.license->placeholder && !row.license->placeholder->isEmpty()
                ? *row.license->placeholder
                : QStringLiteral("Enter value");
        params.headingtext = hint;
        // The number can't be typed until a type is chosen, except in an unmatched row, whose
        // stored number stays editable.
        params.enabled = row.license.has_value() || row.unmatched.has_value();
        params.inputFormatters = {std::make_shared<UpperCaseTextFormatter>()};
        const std::optional<LicenseTypeDatum> type = row.license;
        params.validator = [type](const QString &text) {
            return LicenseNumberCheck::validate(type, text);
        };
        auto *field = new HeadingTextFormField(row.value, hint, params, box);
        field->setObjectName(QStringLiteral("licenseNumber"));
        fields->addWidget(field);
        line->addLayout(fields, 1);
        auto *remove = new QPushButton(box);
        remove->setObjectName(QStringLiteral("removeLegal"));
        remove->setFixedSize(36, 36);
        remove->setStyleSheet(QStringLiteral(
            "QPushButton { background: #FDECEA; border: none; border-radius: 8px; }"));
        auto *icon =
            new MaterialIcon(QStringLiteral("delete"), 20, QColor(0xE5, 0x39, 0x35), remove);
        // Lets clicks on the icon reach the button beneath. The offset of 8 centres it: (36 - 20)
        // / 2.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->move(8, 8);
        // Queued for the same reason as the type choice, since removal discards this button. The
        // captured index stays right because each change to the rows rebuilds the buttons.
        connect(remove, &QPushButton::clicked, this, [this, i] {
            QMetaObject::invokeMethod(
                this, [this, i] { _removeRow(i); }, Qt::QueuedConnection);
        });
        line->addWidget(remove, 0, Qt::AlignTop);
        m_rowsLayout->addWidget(box);
    }
    m_rowsLayout->addStretch(1);
    // Controllers outlive a rebuild, so earlier connections to the sheet are dropped first;
    // otherwise they would pile up, and former last rows would still trigger updates. Only the
    // last row's text affects whether a row can be added.
    for (const Row &row : _rows) {
        disconnect(row.value, &TextEditingController::changed, this, nullptr);
    }
    connect(_rows.back().value, &TextEditingController::changed, this,
            [this] { updateAddAction(); });
    updateAddAction();
}

// Runs after each rebuild and on each change to the last row's text, so the button's state and
// colour follow _canAddMore().
void LegalDetailsSheet::updateAddAction() {
    const bool active = _canAddMore();
    m_add->setEnabled(active);
    m_add->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; }").arg(SetupInks::action(active)));
}
