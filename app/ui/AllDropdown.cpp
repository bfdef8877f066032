/*
 * Shows a searchable list as a page and closes its route with the positions of the chosen rows.
 * Taps arrive as source rows: in single choice the first one reports and closes the page, in
 * multiple choice it toggles an entry in a pending list that "Done" hands back. Choices given by
 * the caller are entries above the item count, so rows and choices are matched by label, not by
 * number. Typing filters the shared model and switches the body between the list and an empty
 * state. Every way out goes through close(), which lets only one result through.
 */
#include "ui/AllDropdown.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "components/ChoiceList.h"
#include "components/CustomBackButton.h"
#include "components/HeadingTextFormField.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/WindowWatch.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/Responsive.h"

namespace {

QString pageInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
}

// The accent in the light palette; the dark one's accent is black, so white there.
QColor accentInk() {
    return appIsDark ? QColor(Qt::white) : HexColor(appPrimaryColor);
}

}  // namespace

// The initialisers after m_setup read from it rather than from the moved-from parameter, so
// m_setup has to stay declared before them in the class.
AllDropdown::AllDropdown(AllDropdownSetup setup, QWidget *parent)
    : QWidget(parent),
      m_setup(std::move(setup)),
      m_pending(m_setup.selectedEntries),
      m_single(m_setup.selectedItem),
      m_tabIndex(m_setup.selectedTabIndex.value_or(0)),
      m_query(new TextEditingController(QString(), this)),
      m_model(new ChoiceListModel(this)) {
    setObjectName(QStringLiteral("AllDropdown"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: back control (narrow), title, actions or "Done", close control (wider).
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("AllDropdownHeader"));
    header->setFixedHeight(56);
    auto *bar = new QHBoxLayout(header);
    bar->setContentsMargins(8, 0, 12, 0);
    bar->setSpacing(8);
    // Closing with an empty QVariant means "no choice": it does not convert to
    // DropdownChoiceIndices, so open() reports nullopt.
    m_back = new CustomBackButton({.onTap = [this] { close({}); }, .showOnWide = true}, header);
    bar->addWidget(m_back);
    auto *title = new Regular(
        m_setup.title, 14,
        {.color = accentInk().name(), .fontWeight = 600, .lines = 1, .start = true}, header);
    title->followThemeColor(accentInk);
    bar->addWidget(title, 1);
    // The page owns the action widgets it was given. Multiple choice has no place for them beside
    // "Done", so they are deleted here instead of leaking.
    if (m_setup.multiple) {
        for (QWidget *unused : m_setup.actions) {
            delete unused;
        }
        auto *label = new Regular(QStringLiteral("Done"), 14,
                                  {.color = accentInk().name(), .fontWeight = 600}, nullptr);
        label->followThemeColor(accentInk);
        m_done = new Tappable(
            label, [this] { done(); }, header, QMargins(8, 8, 8, 8));
        m_done->setObjectName(QStringLiteral("AllDropdownDone"));
        bar->addWidget(m_done);
    } else {
        for (QWidget *action : m_setup.actions) {
            action->setParent(header);
            bar->addWidget(action);
        }
    }
    // By now the widgets are either deleted or children of the header, so the list is emptied to
    // keep no stale pointers.
    m_setup.actions.clear();
    m_close =
        new Tappable((new MaterialIcon(QStringLiteral("close"), 24, {}))->followThemeColor([] {
            return HexColor(pageInk());
        }),
                     [this] { close({}); }, header, QMargins(4, 4, 4, 4));
    m_close->setObjectName(QStringLiteral("AllDropdownClose"));
    m_close->setToolTip(QStringLiteral("Close"));
    bar->addWidget(m_close);
    column->addWidget(header);

    auto *searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(10, 0, 10, 0);
    m_search = new HeadingTextFormField(
        m_query, m_setup.searchHint,
        {.onChanged = [this](const QString &text) { onSearchChanged(text); }}, this);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    m_body = new QStackedLayout();
    m_model->setSource(m_setup.labels, m_setup.subtitles);
    auto *listBox = new QWidget(this);
    auto *listColumn = new QVBoxLayout(listBox);
    listColumn->setContentsMargins(0, 8, 0, 8);
    // Multiple choice shows checkboxes whatever isCheckbox says; the flag only matters for single
    // choice.
    const bool checkbox = m_setup.multiple || m_setup.isCheckbox;
    m_list = new ChoiceListView(m_model, {.compact = false, .showCheckbox = checkbox}, listBox);
    listColumn->addWidget(m_list);
    connect(m_list, &ChoiceListView::rowTapped, this, &AllDropdown::handleTileTap);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("AllDropdownEmpty"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        new MaterialIcon(QStringLiteral("search_off"), 48, colorWithOpacity("#676767", 0.4)), 0,
        Qt::AlignHCenter);
    emptyColumn->addSpacing(12);
    m_emptyText = new Regular(QString(), 14, {.color = QStringLiteral("#676767")}, m_empty);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    // The list must be added first: onSearchChanged returns to it by index 0.
    m_body->addWidget(listBox);
    m_body->addWidget(m_empty);
    column->addLayout(m_body, 1);

    // These calls come last because they need the finished model, body and empty-state label. The
    // empty search gives the list its first filter and picks the right body, even for a page
    // without items.
    refreshChosen();
    onSearchChanged(QString());
    updateWidth();
}

// Without a navigator the page is never built, so the action widgets are deleted here in its place
// and done is still completed, with no value.
void AllDropdown::openSetup(QWidget *context, AllDropdownSetup setup, Completion<QVariant> done) {
    Navigator *navigator = Navigator::of(context);
    if (navigator == nullptr) {
        for (QWidget *unused : setup.actions) {
            delete unused;
        }
        PendingResult(std::move(done)).complete();
        return;
    }
    // The builder moves the setup out of its capture, so it can make the page only once; a second
    // call would find a moved-from setup.
    navigator->pushPage(
        QString(),
        [setup = std::move(setup)](QWidget *parent) mutable -> QWidget * {
            return new AllDropdown(std::move(setup), parent);
        },
        std::move(done));
}

// Resolves an entry to its text. With 5 labels, entry 2 is the third item and entry 6 is
// choiceLabels[1]. An index out of range gives an empty string, since value() is used instead of
// at().
QString AllDropdown::labelOf(int entry) const {
    const int count = int(m_setup.labels.size());
    return entry < count ? m_setup.labels.value(entry) : m_setup.choiceLabels.value(entry - count);
}

QString AllDropdown::emptyMessage() const {
    return m_emptyText->text();
}

// Filters the model, then picks the body. When nothing matches, the message label is replaced by a
// new one, worded by whether anything was typed; the untrimmed text is quoted.
void AllDropdown::onSearchChanged(const QString &text) {
    m_model->filter(text, text.trimmed());
    if (m_model->shownCount() == 0) {
        const QString raw = m_query->text();
        m_emptyText->deleteLater();
        auto *emptyColumn = static_cast<QVBoxLayout *>(m_empty->layout());
        m_emptyText = new Regular(raw.isEmpty() ? QStringLiteral("No items available")
                                                : QStringLiteral("No results for \"%1\"").arg(raw),
                                  14, {.color = QStringLiteral("#676767")}, m_empty);
        // Position 3 follows the stretch, the icon and the spacing, and keeps the message above
        // the closing stretch. A change to the order of that column has to change this number too.
        emptyColumn->insertWidget(3, m_emptyText);
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentIndex(0);
    }
}

// Hands the model labels, not positions, so a choice the caller passed in marks the matching row
// although its entry number lies above the item count.
void AllDropdown::refreshChosen() {
    QStringList chosen;
    if (m_setup.multiple) {
        for (int entry : m_pending) {
            chosen << labelOf(entry);
        }
    } else if (m_single) {
        chosen << labelOf(*m_single);
    }
    m_model->setChosenLabels(chosen);
}

// Takes a row as counted in the filtered list and maps it back to the source row; a negative
// mapping is ignored.
void AllDropdown::tapRow(int shownRow) {
    const int source = m_model->sourceRow(shownRow);
    if (source >= 0) {
        handleTileTap(source);
    }
}

void AllDropdown::handleTileTap(int sourceRow) {
    if (m_closed) {
        return;
    }
    if (m_setup.multiple) {
        // Compared by label because a given choice and its row have different numbers. With 5
        // items and row 2 given as chosen, the pending entry is 5: tapping row 2 removes 5, and
        // tapping it again appends 2. One tap removes the first match only.
        const QString label = m_setup.labels.value(sourceRow);
        for (int i = 0; i < m_pending.size(); ++i) {
            if (labelOf(m_pending.at(i)) == label) {
                m_pending.removeAt(i);
                refreshChosen();
                return;
            }
        }
        m_pending.append(sourceRow);
        refreshChosen();
        return;
    }
    // The mark is moved and onSelected runs while the page is still open; only then does the route
    // close with this one entry.
    m_single = sourceRow;
    refreshChosen();
    if (m_setup.onSelected) {
        m_setup.onSelected(sourceRow);
    }
    close(QVariant::fromValue(DropdownChoiceIndices{{sourceRow}, m_tabIndex}));
}

// Has an effect in multiple choice only. Entries go back in pending order: given choices first,
// later taps after them.
void AllDropdown::done() {
    if (m_setup.multiple) {
        // Nothing chosen is a choice too: it clears what was chosen before.
        close(QVariant::fromValue(DropdownChoiceIndices{m_pending, m_tabIndex}));
    }
}

// The flag is set before the route closes, so a second tap or a nested call cannot send another
// result. Without a route it stays unset and the page remains usable.
void AllDropdown::close(const QVariant &result) {
    if (m_closed) {
        return;
    }
    if (NavRoute *route = NavRoute::of(this)) {
        m_closed = true;
        route->close(result);
    }
}

// Exactly one of the two leaving controls is visible at a time, back on a narrow window and close
// on a wider one.
void AllDropdown::updateWidth() {
    const bool narrow = Responsive::isMobile(this);
    m_back->setVisible(narrow);
    m_close->setVisible(!narrow);
}

// The width is checked again here because the constructor's check may come before the page sits in
// its final window. From now on, resizes of the watched window are handled in eventFilter.
void AllDropdown::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    watchWindow(this, m_watchedWindow);
    updateWidth();
}

// Only observes the resize: the base class decides the return value, so the window still gets its
// event.
bool AllDropdown::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        updateWidth();
    }
    return QWidget::eventFilter(watched, event);
}

void AllDropdown::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
