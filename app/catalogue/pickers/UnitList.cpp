/*
 * Lists the units with check boxes and saves which of them the business uses. Unlike the list
 * itself, which comes from the shared provider, the selection belongs to the page: m_selected
 * answers whether an id is chosen and m_selectedOrder keeps the order of choosing, so the two must
 * change together. Changes from the provider and the search go through rebuild(), while taps go
 * through the toggles; both end in refreshChecks(). Done sends the ordered ids and closes the page
 * with the chosen units.
 */
#include "catalogue/pickers/UnitList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "catalogue/pickers/PickerLook.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/base/Notices.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/NavRouter.h"

UnitList::UnitList(QWidget *parent)
    : QWidget(parent), m_state(appContainer().read(addBusinesProvider)) {
    setObjectName(QStringLiteral("UnitList"));
    QVBoxLayout *rows = pickerlook::pageFrame(this, QStringLiteral("Unit List"), 10);
    QWidget *body = rows->parentWidget();

    m_search = pickerlook::searchBox(QStringLiteral("Search unit"), &m_clear, body);
    m_search->setObjectName(QStringLiteral("UnitListSearch"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        rebuild();
    });
    connect(qobject_cast<QPushButton *>(m_clear), &QPushButton::clicked, this,
            [this] { m_search->clear(); });
    rows->addWidget(m_search->parentWidget());

    m_selectRow = new QWidget(body);
    auto *selectLine = new QHBoxLayout(m_selectRow);
    selectLine->setContentsMargins(4, 0, 4, 0);
    m_selectAll = new QCheckBox(QStringLiteral("Select all"), m_selectRow);
    m_selectAll->setObjectName(QStringLiteral("UnitListSelectAll"));
    ThemePalette::followStyle(m_selectAll, pickerlook::checkStyle);
    // clicked comes from the user only, while refreshChecks() sets the box by code without raising
    // it, so the two do not call each other in a loop. Passing m_shown limits the action to the
    // units the search leaves visible.
    connect(m_selectAll, &QCheckBox::clicked, this, [this](bool on) { _toggleAll(m_shown, on); });
    selectLine->addWidget(m_selectAll);
    selectLine->addStretch(1);
    m_count = pickerlook::label(QString(), 13, 500, pickerlook::grey, m_selectRow);
    m_count->setObjectName(QStringLiteral("UnitListCount"));
    selectLine->addWidget(m_count);
    rows->addWidget(m_selectRow);

    // Pages are addressed by the order they are added in: 0 spinner, 1 units, 2 the message for an
    // empty list.
    m_body = new QStackedWidget(body);
    m_body->addWidget(pickerlook::spinnerPage(m_body));
    m_rowsHost = new QWidget();
    m_rowsHost->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // This stretch stays the last item of the column; rebuildRows() inserts the rows before it and
    // leaves it in place when clearing.
    m_rows->addStretch(1);
    QScrollArea *scroll = pickerlook::scrollPage(m_rowsHost, m_body);
    m_scrollViewport = scroll->viewport();
    // The viewport and the empty page below send their events through eventFilter(), so a wheel
    // turn can reload the list from either.
    m_scrollViewport->installEventFilter(this);
    m_body->addWidget(scroll);
    auto *empty = new QWidget(m_body);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    m_empty = pickerlook::label(QString(), 14, 400, pickerlook::grey, empty);
    m_empty->setObjectName(QStringLiteral("UnitListEmpty"));
    m_emptyGap = new QWidget(empty);
    emptyColumn->addWidget(m_emptyGap);
    emptyColumn->addWidget(m_empty, 0, Qt::AlignHCenter | Qt::AlignTop);
    emptyColumn->addStretch(1);
    empty->installEventFilter(this);
    m_body->addWidget(empty);
    rows->addWidget(m_body, 1);

    m_done = new QPushButton(QStringLiteral("Done"), body);
    m_done->setObjectName(QStringLiteral("UnitListDone"));
    m_done->setMinimumHeight(48);
    m_done->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(m_done, pickerlook::primaryButtonStyle);
    connect(m_done, &QPushButton::clicked, this, &UnitList::_onDone);
    rows->addWidget(m_done);

    connect(m_state, &AddBusinesProvider::changed, this, &UnitList::rebuild);
    rebuild();
    runAfterFirstFrame(this, [this] {
        // Units that are already loaded are used at once; otherwise the mapped ones are selected
        // when the request completes, whatever its result.
        if (!m_state->allUnits().isEmpty()) {
            selectMapped();
            return;
        }
        const QPointer<UnitList> self(this);
        m_state->getunit_list(this, Completion<bool>(this, [self](bool) {
                                  if (self) {
                                      self->selectMapped();
                                  }
                              }));
    });
}

UnitList::~UnitList() = default;

// Starts the selection afresh from the units that carry a mapping_id, in list order, and drops
// anything ticked before. An id that occurs twice is taken once, which keeps the set and the
// ordered list the same length.
void UnitList::selectMapped() {
    m_selectedOrder.clear();
    m_selected.clear();
    for (const UniListDatum &unit : m_state->allUnits()) {
        if (unit.id && unit.mapping_id && !m_selected.contains(*unit.id)) {
            m_selected.insert(*unit.id);
            m_selectedOrder << *unit.id;
        }
    }
    rebuild();
}

// A unit matches by name or by code, ignoring case, so "kg" finds a unit with the code "KG". A
// missing name or code counts as empty text, and a blank search returns all units.
QList<UniListDatum> UnitList::filterUnits(const QList<UniListDatum> &units, const QString &search) {
    const QString query = search.trimmed().toLower();
    if (query.isEmpty()) {
        return units;
    }
    QList<UniListDatum> out;
    for (const UniListDatum &unit : units) {
        if (unit.unit_name.value_or(QString()).toLower().contains(query) ||
            unit.unit_code.value_or(QString()).toLower().contains(query)) {
            out << unit;
        }
    }
    return out;
}

QList<UniListDatum> UnitList::_filter() const {
    return filterUnits(m_state->allUnits(), m_searchText);
}

void UnitList::_toggle(const UniListDatum &unit, bool on) {
    if (!unit.id) {
        return;
    }
    // The set decides whether anything changes: an id enters the ordered list only when it is new
    // to the set and leaves it only when remove() found it, so repeated calls add no duplicates.
    if (on && !m_selected.contains(*unit.id)) {
        m_selected.insert(*unit.id);
        m_selectedOrder << *unit.id;
    } else if (!on && m_selected.remove(*unit.id)) {
        m_selectedOrder.removeOne(*unit.id);
    }
    refreshChecks();
}

void UnitList::_toggleAll(const QList<UniListDatum> &visible, bool on) {
    // One pass over the visible units and one over the selection, however many change.
    QSet<qint64> dropped;
    for (const UniListDatum &unit : visible) {
        if (!unit.id) {
            continue;
        }
        if (on && !m_selected.contains(*unit.id)) {
            m_selected.insert(*unit.id);
            // Newly ticked units go to the end in the order shown; those chosen earlier keep their
            // place.
            m_selectedOrder << *unit.id;
        } else if (!on && m_selected.remove(*unit.id)) {
            dropped.insert(*unit.id);
        }
    }
    // With the order 1, 2, 3, 4 and only 2 and 3 visible, clearing leaves 1, 4: units hidden by
    // the search stay selected.
    if (!dropped.isEmpty()) {
        m_selectedOrder.removeIf([&dropped](qint64 id) { return dropped.contains(id); });
    }
    refreshChecks();
}

void UnitList::_onDone() {
    // A save already under way is not started a second time.
    if (!m_state || m_state->unitMapSaving()) {
        return;
    }
    const QString businessId = m_state->selectedBusinessId();
    if (businessId.isEmpty()) {
        presentNotice({Notice::Kind::Toast, QStringLiteral("No business selected"), {}, this});
        return;
    }
    const QPointer<UnitList> self(this);
    // Sends the ids in the order they were chosen; an empty selection is sent as well. On failure
    // the page stays open with its selection, so the user can try again.
    m_state->setUnitMap(businessId, this, m_selectedOrder, Completion<bool>(this, [self](bool ok) {
                            if (!self || !ok || !self->m_state) {
                                return;
                            }
                            // The result follows the order of the provider's list, not the order
                            // of choosing, and holds whole units instead of ids.
                            QList<UniListDatum> chosen;
                            for (const UniListDatum &unit : self->m_state->allUnits()) {
                                if (unit.id && self->m_selected.contains(*unit.id)) {
                                    chosen << unit;
                                }
                            }
                            NavRouter::pop(self, false, QVariant::fromValue(chosen));
                        }));
}

QCheckBox *UnitList::unitBox(qint64 id) const {
    return m_boxes.value(id, nullptr);
}

// For the empty page the answer is the message on show, so it tells an empty list from a search
// without matches.
QString UnitList::bodyState() const {
    switch (m_body->currentIndex()) {
        case 0:
            return QStringLiteral("spinner");
        case 1:
            return QStringLiteral("units");
        default:
            return m_empty->text();
    }
}

void UnitList::rebuild() {
    if (!m_state) {
        return;
    }
    m_clear->setVisible(!m_searchText.isEmpty());
    // Comes first because m_shown, which it refreshes, decides the page and the visibility of the
    // select row below.
    rebuildRows();
    const bool saving = m_state->unitMapSaving();
    m_done->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Done"));
    m_done->setEnabled(!saving);
    // Rows win over the loading state, so a reload keeps the present list on screen; the spinner
    // appears only when there is nothing to show.
    if (!m_shown.isEmpty()) {
        m_body->setCurrentIndex(1);
    } else if (m_state->unitListLoading()) {
        m_body->setCurrentIndex(0);
    } else {
        m_empty->setText(m_searchText.isEmpty() ? QStringLiteral("No units found")
                                                : QStringLiteral("No matching units"));
        // A quarter of the window below the top of the list.
        m_emptyGap->setFixedHeight(window() != nullptr ? window()->height() / 4 : 0);
        m_body->setCurrentIndex(2);
    }
    m_selectRow->setVisible(!m_shown.isEmpty());
    refreshChecks();
}

void UnitList::rebuildRows() {
    const QList<UniListDatum> &all = m_state->allUnits();
    // The rows are kept as long as the list's data address, its size and the search text are the
    // same; the address serves for comparison only. Changes such as the saving state then cost no
    // new widgets.
    if (m_rowsBuilt && m_rowsFrom == all.constData() && m_rowsCount == all.size() &&
        m_rowsSearch == m_searchText) {
        return;
    }
    m_rowsBuilt = true;
    m_rowsFrom = all.constData();
    m_rowsCount = all.size();
    m_rowsSearch = m_searchText;
    m_shown = _filter();
    m_boxes.clear();
    // Stops at one item, the stretch at the end.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // The old row disappears now but is deleted later, as an event of its own may still be
            // running.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    int at = 0;
    for (const UniListDatum &unit : std::as_const(m_shown)) {
        auto *line = new QFrame(m_rowsHost);
        line->setObjectName(QStringLiteral("UnitListRow"));
        ThemePalette::followStyle(line, [] {
            return QStringLiteral(
                       "#UnitListRow { border: none; border-bottom: 1px solid %1; "
                       "background: transparent; }")
                .arg(pickerlook::css(pickerlook::line()));
        });
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(4, 10, 4, 10);
        auto *box = new QCheckBox(unit.unit_name.value_or(QString()), line);
        ThemePalette::followStyle(box, pickerlook::checkStyle);
        // The lambda holds its own copy of the unit, so it does not depend on m_shown staying as
        // it is.
        connect(box, &QCheckBox::clicked, this, [this, unit](bool on) { _toggle(unit, on); });
        layout->addWidget(box, 1);
        const QString code = unit.unit_code.value_or(QString());
        if (!code.isEmpty()) {
            layout->addWidget(pickerlook::label(code, 12, 400, pickerlook::grey, line));
        }
        // Only units with an id can be looked up again, by refreshChecks() or unitBox().
        if (unit.id) {
            m_boxes.insert(*unit.id, box);
        }
        // The index counts up from 0, so the rows keep the order of m_shown and push the stretch
        // down.
        m_rows->insertWidget(at++, line);
    }
}

// Makes the boxes, "Select all" and the count agree with m_selected. "Select all" speaks for the
// visible units and the count for all chosen ones: with five chosen and a search showing two of
// them, it is ticked beside "5 selected".
void UnitList::refreshChecks() {
    // Starts false for an empty list, where the loop would otherwise leave it true. A visible unit
    // without an id also makes it false.
    bool all = !m_shown.isEmpty();
    for (const UniListDatum &unit : std::as_const(m_shown)) {
        const bool on = unit.id && m_selected.contains(*unit.id);
        all = all && on;
        if (unit.id) {
            if (QCheckBox *box = m_boxes.value(*unit.id, nullptr)) {
                box->setChecked(on);
            }
        }
    }
    m_selectAll->setChecked(all);
    m_count->setText(QString::number(m_selected.size()) + QStringLiteral(" selected"));
}

bool UnitList::eventFilter(QObject *watched, QEvent *event) {
    // A wheel turned up at the top of the list is the desktop's pull to refresh.
    if (event->type() == QEvent::Wheel && m_state) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const auto *scroll = qobject_cast<QScrollArea *>(m_body->widget(1));
        // The only other watched widget is the empty page, which has nothing to scroll and so
        // counts as being at the top.
        const bool atTop = watched != m_scrollViewport || scroll->verticalScrollBar()->value() == 0;
        // A positive delta is a turn away from the user. One turn can send several wheel events,
        // and the loading test keeps those that follow from starting further requests.
        if (wheel->angleDelta().y() > 0 && atTop && !m_state->unitListLoading()) {
            // Asked for without a completion, so selectMapped() does not run and the user's ticks
            // outlive the reload; the new list arrives through the changed signal.
            m_state->getunit_list(this);
        }
    }
    // The event is passed on even after a reload was started, so ordinary scrolling goes on as
    // usual.
    return QWidget::eventFilter(watched, event);
}

void UnitList::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), pickerlook::background());
}
