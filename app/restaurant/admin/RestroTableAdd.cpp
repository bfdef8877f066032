/*
 * Shows the restaurant provider's tables as a list and edits them through sheets. _loadTables asks
 * the provider for the list, the provider's changed signal leads to rebuild, and rebuild picks one
 * of three stacked pages: spinner, rows or no data. Edit and delete taps open sheets that work on
 * their own copy of the table; once the provider reports success they close and force a reload.
 * The screen keeps no list of its own, only two loading flags, so each redraw reads the provider.
 * Labels for new tables are counted on from the last table's name.
 */
#include "restaurant/admin/RestroTableAdd.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Nodata.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "components/WheelPull.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/Util.h"

namespace {

RestaurantProvider *tableAdminRestaurant() {
    return appContainer().read(restaurantProvider);
}

// Read afresh at each call, so a sheet left open acts on the business selected when its button is
// pressed, not when it was opened.
QString tableAdminBusinessId() {
    return appContainer().read(addBusinesProvider)->selectedBusinessId();
}

// name, else code, else empty
QString tableAdminName(const RestrotableDatum &table) {
    if (table.table_name && !table.table_name->isEmpty()) {
        return *table.table_name;
    }
    return table.table_code.value_or(QString());
}

// ASCII digits only, where QChar::isDigit would also accept other scripts' digits;
// tableAdminNextNumber adds one to the character code and carries at '9', which holds just for
// this range.
bool tableAdminIsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool tableAdminIsLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A run of digits plus one, written without leading zeros; any length.
QString tableAdminNextNumber(const QString &digits) {
    QString value = digits;
    // Leading zeros go first, so the width isn't kept: "007" becomes "7" and then "8". The last
    // digit stays even if it is zero, so "000" gives "1".
    while (value.size() > 1 && value.front() == QLatin1Char('0')) {
        value.remove(0, 1);
    }
    // Adds one from the right on the characters themselves, so a run too long for an integer type
    // can't overflow. A 9 turns into 0 and carries left: "129" becomes "130", and "99" leaves the
    // loop as "00" to get its 1 in front.
    for (qsizetype i = value.size() - 1; i >= 0; --i) {
        if (value[i] != QLatin1Char('9')) {
            value[i] = QChar(value[i].unicode() + 1);
            return value;
        }
        value[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + value;
}

// The label after s by the counting rules; empty when s ends in neither digits nor letters.
QString tableAdminSuccessor(const QString &s) {
    // Digits at the end take precedence; a letter run is looked for only when there are none.
    // "Table - B9" counts on to "Table - B10".
    qsizetype start = s.size();
    while (start > 0 && tableAdminIsDigit(s[start - 1])) {
        --start;
    }
    if (start < s.size()) {
        return s.left(start) + tableAdminNextNumber(s.mid(start));
    }
    // The run reaches back to the first character that is no letter from A to Z, so a whole word
    // counts as one run: "Patio" becomes "PATIP".
    while (start > 0 && tableAdminIsLetter(s[start - 1])) {
        --start;
    }
    if (start < s.size()) {
        const QString run = s.mid(start);
        // One capital is enough to write the whole successor in capitals: "Ab" gives "AC", while
        // "ab" gives "ac".
        const bool capitals = run != run.toLower();
        const QString next = RestroTableAdd::_nextAlphaLabel(run);
        return s.left(start) + (capitals ? next : next.toLower());
    }
    return QString();
}

// The card behind a sheet's content.
void tableAdminCard(QWidget *sheet) {
    sheet->setAutoFillBackground(true);
    // Plain labels write in the theme's ink on its ground.
    ThemePalette::follow(sheet, QColor(Qt::white), QColor(0x1D, 0x26, 0x2C));
}

const char *const kTableAdminSheetStyle =
    "QLineEdit { border: 1px solid #D0D0D8; border-radius: 8px; padding: 8px; }";

}  // namespace

// Counts like spreadsheet columns, with Z carrying into the letter on its left: "AZZ" turns its
// two Zs into A and raises the first letter, "BAA". Expects only letters from A to Z in either
// case; an empty run gives "A".
QString RestroTableAdd::_nextAlphaLabel(const QString &run) {
    QString letters = run.toUpper();
    for (qsizetype i = letters.size() - 1; i >= 0; --i) {
        if (letters[i] < QLatin1Char('Z')) {
            letters[i] = QChar(letters[i].unicode() + 1);
            return letters;
        }
        letters[i] = QLatin1Char('A');
    }
    return QLatin1Char('A') + letters;
}

// Proposes from the last table in list order, not from the highest label. With "Table - C" last
// the result is "Table - D", or "Table - E" if another table already has D.
QString RestroTableAdd::_nextTableLabel(const QList<RestrotableDatum> &tables) {
    const QString first = QStringLiteral("Table - A");
    if (tables.isEmpty()) {
        return first;
    }
    QSet<QString> taken;
    taken.reserve(tables.size());
    for (const RestrotableDatum &table : tables) {
        // Names are compared trimmed, as the sheet saves them trimmed too, but by exact case:
        // "table - b" does not block "Table - B".
        taken.insert(tableAdminName(table).trimmed());
    }
    const QString last = tableAdminName(tables.last()).trimmed();
    QString label;
    if (last.isEmpty()) {
        label = first;
    } else {
        label = tableAdminSuccessor(last);
        if (label.isEmpty()) {
            const qsizetype n = tables.size();
            // The number of tables picks the letter when the last name can't be counted on: with 3
            // tables, the last called "Bar (2)", 65 + 3 is 'D' and the label "Table - D".
            label = n < 26 ? QStringLiteral("Table - ") + QChar(char16_t(65 + n))
                           : QStringLiteral("Table - ") +
                                 _nextAlphaLabel(QString(QChar(char16_t(65 + n % 26))));
        }
    }
    // Past 26 tables the letters come round again: count on past labels in use.
    for (qsizetype guard = 0; taken.contains(label) && guard <= tables.size(); ++guard) {
        // Ends on a free label: successors don't repeat, at most tables.size() labels are taken,
        // and the loop may take one step more than that.
        label = tableAdminSuccessor(label);
    }
    return label;
}

// The stack and the row layout must exist before the connections and the first rebuild at the end,
// because rebuild uses both without a check.
RestroTableAdd::RestroTableAdd(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RestroTableAdd"));
    setAutoFillBackground(true);
    // Plain labels write in the theme's ink on its ground.
    ThemePalette::follow(this, QColor(Qt::white), QColor(0x1D, 0x26, 0x2C));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // On the dark header the black accent would not show.
    const auto plusInk = [] {
        return appIsDark ? QColor(Qt::white) : HexColor::hexToColor(appPrimaryColor);
    };
    auto *plus = new MaterialIcon(QStringLiteral("add"), 26, plusInk());
    plus->followThemeColor(plusInk);
    auto *add = new Tappable(
        plus, [this] { _showAddTableSheet(); }, nullptr, QMargins(8, 8, 8, 8));
    add->setObjectName(QStringLiteral("addTable"));
    add->setCursor(Qt::PointingHandCursor);
    add->setToolTip(QStringLiteral("Add table"));
    column->addWidget(new CustomAppBar(
        new CustomBackButton(),
        {.title = QStringLiteral("Table"), .title_center = false, .actions = {add}}, this));

    // The order of adding fixes the indices rebuild switches to: 0 the spinner, 1 the list, 2 the
    // no-data page.
    m_body = new QStackedWidget(this);
    m_body->addWidget(new Loading(60, m_body));
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("tableList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget(scroll);
    m_rows = new QVBoxLayout(host);
    m_rows->setContentsMargins(16, 8, 16, 16);
    m_rows->setSpacing(10);
    // This stretch stays the last item of the layout: it pushes the rows to the top, and rebuild
    // clears and inserts in front of it.
    m_rows->addStretch(1);
    scroll->setWidget(host);
    // A pull passes true, since without it a list that already has tables would not be fetched
    // again.
    WheelPull::attach(scroll, [this] { _loadTables(true); });
    m_body->addWidget(scroll);
    m_body->addWidget(new Nodata({}, m_body));
    column->addWidget(m_body, 1);

    connect(tableAdminRestaurant(), &RestaurantProvider::changed, this, &RestroTableAdd::rebuild);
    // The rows fix their colours when they are built, so a theme change needs new rows.
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    rebuild();
    runAfterFirstFrame(this, [this] { _loadTables(); });
}

void RestroTableAdd::_loadTables(bool force) {
    const QString businessId = tableAdminBusinessId();
    // Leaves before the loading flag is set; otherwise the spinner would wait for an answer to a
    // request that was never made.
    if (businessId.isEmpty()) {
        return;
    }
    m_isLoadingTables = true;
    rebuild();
    // The answer can come after the screen is gone; the guarded pointer then reads null and
    // nothing is touched.
    const QPointer<RestroTableAdd> self(this);
    const auto finished = [self] {
        if (self) {
            self->m_isLoadingTables = false;
            // Set whatever the outcome, so a failed first load ends the spinner as well, and an
            // empty list shows the no-data page.
            self->m_hasLoadedTables = true;
            self->rebuild();
        }
    };
    if (force || tableAdminRestaurant()->tables().isEmpty()) {
        tableAdminRestaurant()->RestroTableList(businessId, this, false,
                                                Completion<bool>([finished](bool) { finished(); }));
    } else {
        finished();
    }
}

void RestroTableAdd::rebuild() {
    const QList<RestrotableDatum> &tables = tableAdminRestaurant()->tables();
    // The spinner covers only the first load. On a later reload the tables known so far stay in
    // view.
    if (m_isLoadingTables && !m_hasLoadedTables) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (tables.isEmpty()) {
        m_body->setCurrentIndex(2);
        return;
    }
    // Takes items from the front until only the stretch is left. takeAt gives up the item without
    // deleting its widget, so both have to be deleted here.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < tables.size(); ++i) {
        m_rows->insertWidget(int(i), _buildTableRow(tables[i]));
    }
    m_body->setCurrentIndex(1);
}

QWidget *RestroTableAdd::_buildTableRow(const RestrotableDatum &table) {
    auto *row = new QFrame();
    const QString name = tableAdminName(table);
    row->setObjectName(QStringLiteral("tableRow:") +
                       (name.isEmpty() ? QStringLiteral("Table") : name));
    row->setStyleSheet(
        QStringLiteral("QFrame#%1 { border: 1px solid #E4E4EA; border-radius: 10px; }")
            .arg(row->objectName().replace(QLatin1Char(':'), QLatin1Char('_'))));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 8, 10);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *title = new QLabel(name.isEmpty() ? QStringLiteral("Table") : name, row);
    title->setObjectName(QStringLiteral("tableName"));
    title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: %1;")
                             .arg(ThemePalette::ink().name()));
    texts->addWidget(title);
    auto *seatsLine = new QHBoxLayout();
    seatsLine->setSpacing(4);
    seatsLine->addWidget(
        new MaterialIcon(QStringLiteral("person"), 14, QColor(0x85, 0x85, 0x97), row));
    auto *seats =
        new QLabel(QString::number(table.capacity.value_or(0)) + QStringLiteral(" seats"), row);
    seats->setObjectName(QStringLiteral("tableSeats"));
    seats->setStyleSheet(QStringLiteral("color: #858597;"));
    seatsLine->addWidget(seats);
    seatsLine->addStretch(1);
    texts->addLayout(seatsLine);
    line->addLayout(texts, 1);
    // The taps need their own copy: table refers into the provider's list, which may change while
    // this row is still on screen.
    const RestrotableDatum copy = table;
    auto *edit = new Tappable(
        new MaterialIcon(QStringLiteral("edit"), 20,
                         appIsDark ? QColor(Qt::white) : HexColor::hexToColor(appPrimaryColor)),
        [this, copy] { _showEditTableSheet(copy); }, row, QMargins(6, 6, 6, 6));
    edit->setObjectName(QStringLiteral("editTable"));
    edit->setCursor(Qt::PointingHandCursor);
    line->addWidget(edit);
    auto *remove = new Tappable(
        new MaterialIcon(QStringLiteral("delete"), 20, QColor(0xE5, 0x39, 0x35)),
        [this, copy] { _showDeleteTableSheet(copy); }, row, QMargins(6, 6, 6, 6));
    remove->setObjectName(QStringLiteral("deleteTable"));
    remove->setCursor(Qt::PointingHandCursor);
    line->addWidget(remove);
    return row;
}

void RestroTableAdd::_showAddTableSheet() {
    showTableSheet(std::nullopt);
}

void RestroTableAdd::_showEditTableSheet(const RestrotableDatum &table) {
    showTableSheet(table);
}

// A table given means edit, none means add. The builder gets the table by value and the screen as
// a guarded pointer, because the sheet's handlers run after this call has returned and possibly
// after the screen is gone.
void RestroTableAdd::showTableSheet(const std::optional<RestrotableDatum> &table) {
    const QPointer<RestroTableAdd> self(this);
    Util::showAdaptiveSheet(this, [self, table](QWidget *parent) -> QWidget * {
        auto *sheet = new QWidget(parent);
        sheet->setObjectName(QStringLiteral("tableSheet"));
        tableAdminCard(sheet);
        sheet->setStyleSheet(QString::fromLatin1(kTableAdminSheetStyle));
        auto *column = new QVBoxLayout(sheet);
        column->setContentsMargins(20, 16, 20, 20);
        column->setSpacing(10);
        auto *title = new QLabel(
            table ? QStringLiteral("Edit Table Details") : QStringLiteral("Add New Table"), sheet);
        title->setObjectName(QStringLiteral("sheetTitle"));
        ThemePalette::followStyle(title, [] {
            return QStringLiteral("font-weight: 600; font-size: 16px; color: %1;")
                .arg(ThemePalette::ink().name());
        });
        column->addWidget(title);
        column->addWidget(new QLabel(QStringLiteral("Table Name"), sheet));
        auto *name = new QLineEdit(sheet);
        name->setObjectName(QStringLiteral("tableNameField"));
        column->addWidget(name);
        column->addWidget(new QLabel(QStringLiteral("Seating Capacity"), sheet));
        auto *capacity = new QLineEdit(sheet);
        capacity->setObjectName(QStringLiteral("tableCapacityField"));
        // Digits only: a capacity cannot be typed wrong.
        capacity->setValidator(new QIntValidator(0, 100000, capacity));
        column->addWidget(capacity);
        if (table) {
            name->setText(tableAdminName(*table));
            capacity->setText(QString::number(table->capacity.value_or(0)));
        } else {
            name->setText(_nextTableLabel(tableAdminRestaurant()->tables()));
            capacity->setText(QStringLiteral("4"));
        }
        auto *save = new QPushButton(QStringLiteral("Save"), sheet);
        save->setObjectName(QStringLiteral("saveTable"));
        save->setCursor(Qt::PointingHandCursor);
        save->setMinimumHeight(44);
        ThemePalette::followStyle(save, [] {
            return QStringLiteral(
                       "QPushButton { background: %1; color: white; border: none;"
                       " border-radius: 10px; font-weight: 600; }")
                .arg(appPrimaryColor);
        });
        auto *spinner = new Loading(32, sheet);
        column->addSpacing(6);
        column->addWidget(save);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        // Swaps the button for the spinner while the provider saves, so a second press can't send
        // the table twice. It runs once by hand because a save may already be under way when the
        // sheet opens.
        const auto showBusy = [save, spinner] {
            const bool busy = tableAdminRestaurant()->isSavingTable();
            save->setVisible(!busy);
            spinner->setVisible(busy);
        };
        showBusy();
        // Bound to the sheet, so the raw button and spinner pointers are not used once it is
        // destroyed.
        QObject::connect(tableAdminRestaurant(), &RestaurantProvider::changed, sheet, showBusy);
        QObject::connect(save, &QPushButton::clicked, sheet, [self, sheet, table, name, capacity] {
            if (!self) {
                return;
            }
            QString label = name->text().trimmed();
            bool read = false;
            const int typed = capacity->text().trimmed().toInt(&read);
            int seats = 0;
            QString id;
            if (table) {
                if (label.isEmpty()) {
                    Util::showSnackBar(sheet, QStringLiteral("Please enter a table name"));
                    return;
                }
                // An empty field, which can still be submitted, leaves read false: an edit then
                // keeps the table's present capacity, and a new table gets 4 seats, the same as
                // the prefilled value.
                seats = read ? typed : int(table->capacity.value_or(0));
                id = table->id ? QString::number(*table->id) : QString();
            } else {
                if (label.isEmpty()) {
                    label = _nextTableLabel(tableAdminRestaurant()->tables());
                }
                seats = read ? typed : 4;
            }
            const QPointer<QWidget> open(sheet);
            tableAdminRestaurant()->RestroTableCreate(
                tableAdminBusinessId(), QString::number(seats), sheet, label, label, id,
                Completion<bool>([self, open](bool ok) {
                    if (!ok || !self) {
                        // On failure the sheet stays open with what was typed, ready for another
                        // try.
                        return;
                    }
                    if (open) {
                        if (NavRoute *route = NavRoute::of(open)) {
                            route->close(true);
                        }
                    }
                    // Forced, because a list that isn't empty would otherwise be kept as it stands
                    // and the change would not be fetched.
                    self->_loadTables(true);
                }));
        });
        return sheet;
    });
}

void RestroTableAdd::_showDeleteTableSheet(const RestrotableDatum &table) {
    const QPointer<RestroTableAdd> self(this);
    Util::showAdaptiveSheet(this, [self, table](QWidget *parent) -> QWidget * {
        auto *sheet = new QWidget(parent);
        sheet->setObjectName(QStringLiteral("deleteTableSheet"));
        tableAdminCard(sheet);
        auto *column = new QVBoxLayout(sheet);
        column->setContentsMargins(20, 16, 20, 20);
        column->setSpacing(12);
        auto *title = new QLabel(QStringLiteral("Delete Table"), sheet);
        ThemePalette::followStyle(title, [] {
            return QStringLiteral("font-weight: 600; font-size: 16px; color: %1;")
                .arg(ThemePalette::ink().name());
        });
        column->addWidget(title, 0, Qt::AlignHCenter);
        const QString name = tableAdminName(table);
        auto *question = new QLabel(QStringLiteral("Are you sure you want to delete \"") +
                                        (name.isEmpty() ? QStringLiteral("this table") : name) +
                                        QStringLiteral("\"?"),
                                    sheet);
        question->setObjectName(QStringLiteral("deleteQuestion"));
        question->setWordWrap(true);
        question->setAlignment(Qt::AlignCenter);
        question->setStyleSheet(QStringLiteral("color: #858597;"));
        column->addWidget(question);
        auto *buttons = new QHBoxLayout();
        buttons->setSpacing(12);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
        cancel->setObjectName(QStringLiteral("cancelDelete"));
        cancel->setMinimumHeight(42);
        ThemePalette::followStyle(cancel, [] {
            return QStringLiteral(
                       "QPushButton { background: white; color: %1; border: "
                       "1px solid %1; border-radius: 21px; }")
                .arg(appPrimaryColor);
        });
        auto *remove = new QPushButton(QStringLiteral("Delete"), sheet);
        remove->setObjectName(QStringLiteral("confirmDelete"));
        remove->setMinimumHeight(42);
        remove->setStyleSheet(
            QStringLiteral("QPushButton { background: #EC3B10; color: white; "
                           "border: none; border-radius: 21px; }"));
        auto *spinner = new Loading(32, sheet);
        buttons->addWidget(cancel, 1);
        buttons->addWidget(remove, 1);
        // Takes the place of the Delete button, which is hidden while the spinner shows; a hidden
        // widget takes no room in the layout, so Cancel keeps its half.
        buttons->addWidget(spinner, 1, Qt::AlignCenter);
        column->addLayout(buttons);
        const auto showBusy = [remove, spinner] {
            const bool busy = tableAdminRestaurant()->isDeletingTable();
            remove->setVisible(!busy);
            spinner->setVisible(busy);
        };
        showBusy();
        QObject::connect(tableAdminRestaurant(), &RestaurantProvider::changed, sheet, showBusy);
        QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] {
            if (NavRoute *route = NavRoute::of(sheet)) {
                route->close();
            }
        });
        QObject::connect(remove, &QPushButton::clicked, sheet, [self, sheet, table] {
            // Cancel stays usable during the request, so the sheet may be gone when the answer
            // arrives.
            const QPointer<QWidget> open(sheet);
            tableAdminRestaurant()->RestroDeleteTable(
                tableAdminBusinessId(), sheet, table.id ? QString::number(*table.id) : QString(),
                Completion<bool>([self, open](bool ok) {
                    if (!ok || !self) {
                        return;
                    }
                    if (open) {
                        if (NavRoute *route = NavRoute::of(open)) {
                            route->close(true);
                        }
                    }
                    self->_loadTables(true);
                }));
        });
        return sheet;
    });
}
