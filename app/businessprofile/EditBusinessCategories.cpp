/*
 * Lets the user narrow a business down in three dependent steps: chips for super categories, then
 * a dropdown of categories, then one of sub categories. The lists and the choices live in the
 * shared AddBusinesProvider, not in the page; user actions write there, and its changed signal
 * queues one rebuild that reads everything back. A change at one level empties the levels below
 * before they are loaded again. The chips are redrawn on every rebuild, while the dropdowns are
 * replaced only when the ids on offer differ from those they were built for.
 */
#include "businessprofile/EditBusinessCategories.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/ORV_Dropdown.h"
#include "components/WindowOverlay.h"
#include "core/container/AppGlobals.h"
#include "core/theme/ThemeNotifier.h"
#include "state/AddBusinesProvider.h"

namespace {

AddBusinesProvider *categoryState() {
    return appContainer().read(addBusinesProvider);
}

QLabel *categoryHeading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    return label;
}

// Gives one id per entry, with -1 for a missing one, so two lists compare equal only if they have
// the same length and order. The rebuild methods use this to tell whether a dropdown still fits
// its list.
template <class Datum>
QList<qint64> idsOf(const QList<Datum> &list) {
    QList<qint64> ids;
    for (const Datum &entry : list) {
        ids << entry.id.value_or(-1);
    }
    return ids;
}

// Entries without an id are left out: ids 3, none and 7 give "3,7". The result is empty when no
// entry has an id, which toggleSuperCategory treats as nothing chosen.
template <class Datum>
QString joinedIds(const QList<Datum> &list) {
    QStringList ids;
    for (const Datum &entry : list) {
        if (entry.id) {
            ids << QString::number(*entry.id);
        }
    }
    return ids.join(QLatin1Char(','));
}

// The positions in `offered` of the entries of `chosen`, matched by id.
template <class Datum>
QList<int> positionsOf(const QList<Datum> &offered, const QList<Datum> &chosen) {
    // The result follows the order of the chosen entries, and those no longer offered drop out.
    // With 5, 8 and 9 offered and 9, 4 and 5 chosen, it is 2, 0. If an id is offered twice, the
    // later position wins.
    QHash<qint64, int> at;
    for (int i = 0; i < offered.size(); ++i) {
        at.insert(offered[i].id.value_or(-1), i);
    }
    QList<int> positions;
    for (const Datum &entry : chosen) {
        if (const auto it = at.constFind(entry.id.value_or(-1)); it != at.constEnd()) {
            positions << *it;
        }
    }
    return positions;
}

// Widgets are hidden at once but deleted later, because a rebuild may come while one of them is
// still handling an event. A caller that keeps a pointer to a widget in the box has to reset or
// replace it.
void clearBox(QVBoxLayout *box) {
    while (QLayoutItem *item = box->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

}  // namespace

EditBusinessCategories::EditBusinessCategories(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EditBusinessCategories"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(10);
    auto *intro = new QLabel(
        QStringLiteral("Categories describe what your business is and the products and services "
                       "your business offers. please add at least one category for customers to "
                       "find your business."),
        content);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #797C7B; font-size: 12px;"));
    column->addWidget(intro);

    column->addWidget(categoryHeading(QStringLiteral("Are you ?"), content));
    auto *chips = new QScrollArea(content);
    chips->setObjectName(QStringLiteral("superCategoryChips"));
    chips->setFrameShape(QFrame::NoFrame);
    chips->setFixedHeight(50 + 12);
    chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setWidgetResizable(true);
    auto *chipLine = new QWidget(chips);
    m_chipRow = new QHBoxLayout(chipLine);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(10);
    chips->setWidget(chipLine);
    column->addWidget(chips);

    column->addWidget(categoryHeading(QStringLiteral("Categories"), content));
    auto *categoryHolder = new QWidget(content);
    m_categoryBox = new QVBoxLayout(categoryHolder);
    m_categoryBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(categoryHolder);

    column->addWidget(categoryHeading(QStringLiteral("Sub Categories"), content));
    auto *subHolder = new QWidget(content);
    m_subBox = new QVBoxLayout(subHolder);
    m_subBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(subHolder);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Changes made anywhere in the shared state arrive here, including those this page makes
    // itself; a theme change takes the same route because the chips' colours are written into
    // their styles.
    connect(categoryState(), &AddBusinesProvider::changed, this,
            &EditBusinessCategories::scheduleRebuild);
    ThemeNotifier::follow(this, [this] { scheduleRebuild(); });
    // Nothing is loaded yet, so this first pass shows the chip spinner until getdata has its
    // answer.
    rebuild();
}

void EditBusinessCategories::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The lists are read on the first show only; coming back to the page keeps the choices made.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &EditBusinessCategories::getdata);
    }
}

void EditBusinessCategories::getdata() {
    AddBusinesProvider *state = categoryState();
    // No chip is selected once the list is read again, so nothing below stands.
    state->clearChildCategories();
    state->clearSubCategories();
    state->setSelectedChildCategories({});
    // The answer may come after the page is gone, so the callback checks before it touches a
    // member.
    QPointer<EditBusinessCategories> self(this);
    state->super_categories(this, [self](bool) {
        if (self) {
            // Set whatever the result flag says, so a failed read also ends the wait for the first
            // list; rebuildChips shows the spinner until then.
            self->m_loaded = true;
            categoryState()->setSelectedSubCategories({});
            categoryState()->setSelectedChildCategories({});
        }
    });
}

void EditBusinessCategories::toggleSuperCategory(int index) {
    AddBusinesProvider *state = categoryState();
    const auto &supers = state->superCategories();
    // The index was captured when the chip was built, and the shared list may have changed since.
    if (index < 0 || index >= supers.size()) {
        return;
    }
    state->setSuperCategorySelected(index, !supers[index].isSelected);
    QList<SuperCategoryDatum> selected;
    // The list is read again after the change, so the selection includes the flag just switched.
    for (const SuperCategoryDatum &super : state->superCategories()) {
        if (super.isSelected) {
            selected << super;
        }
    }
    const QString ids = joinedIds(selected);
    // Categories and sub categories hang on the set of super categories, so each toggle discards
    // the chosen categories and the loaded sub categories, even when other chips stay selected.
    state->setSelectedChildCategories({});
    state->clearSubCategories();
    // With the last chip switched off there is nothing to ask for, and the category list is
    // emptied instead of requested.
    if (ids.isEmpty()) {
        state->clearChildCategories();
    } else {
        state->child_categories(ids, this);
    }
}

// Folds a burst of changes into one rebuild. A single toggle calls several setters on the state,
// and each may report a change; the first queues the work and the rest find the flag set. Waiting
// for the event loop also lets the handler that caused the change finish before its widgets are
// replaced.
void EditBusinessCategories::scheduleRebuild() {
    if (m_rebuildQueued) {
        return;
    }
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so a change reported during the rebuild queues another one.
        m_rebuildQueued = false;
        rebuild();
    });
}

void EditBusinessCategories::rebuild() {
    rebuildChips();
    rebuildCategoryDropdown();
    rebuildSubDropdown();
}

void EditBusinessCategories::rebuildChips() {
    while (QLayoutItem *item = m_chipRow->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    AddBusinesProvider *state = categoryState();
    QWidget *line = m_chipRow->parentWidget();
    // m_loaded covers the time before the first answer, when an empty list would otherwise look
    // like a result.
    if (state->superCategoriesLoading() || !m_loaded) {
        m_chipRow->addWidget(new Loading(40, line));
        m_chipRow->addStretch(1);
        return;
    }
    const QColor primary = palette().color(QPalette::Highlight);
    const auto &supers = state->superCategories();
    for (int i = 0; i < supers.size(); ++i) {
        const SuperCategoryDatum &super = supers[i];
        const QString name = super.name.value_or(QString());
        auto *chip = new QPushButton(line);
        chip->setObjectName(QStringLiteral("superCategory%1").arg(i));
        chip->setCheckable(true);
        chip->setChecked(super.isSelected);
        chip->setFixedSize(100, 50);
        QFont font = chip->font();
        // The same 14 pixels as in the style below, so that the text is measured at the size it is
        // drawn.
        font.setPixelSize(14);
        // A long name is cut to the chip; "&" would read as a shortcut mark.
        chip->setText(QFontMetrics(font)
                          .elidedText(name, Qt::ElideRight, 100 - 12)
                          .replace(QLatin1Char('&'), QStringLiteral("&&")));
        chip->setToolTip(name);
        chip->setAccessibleName(name);
        QColor fill = primary;
        fill.setAlphaF(0.3);
        // The fill is written with its alpha channel, because name() alone would drop the 0.3 and
        // paint the chip solid.
        chip->setStyleSheet(
            super.isSelected
                ? QStringLiteral("QPushButton { border: 1px solid %1; color: %1; background: %2; "
                                 "border-radius: 10px; font-size: 14px; }")
                      .arg(primary.name(), fill.name(QColor::HexArgb))
                : QStringLiteral("QPushButton { border: 1px solid #676767; color: %1; "
                                 "background: rgba(255, 255, 255, 26); border-radius: 10px; "
                                 "font-size: 14px; }")
                      .arg(appIsDark ? QStringLiteral("white") : QStringLiteral("black")));
        connect(chip, &QPushButton::clicked, this, [this, i] { toggleSuperCategory(i); });
        m_chipRow->addWidget(chip);
    }
    m_chipRow->addStretch(1);
}

void EditBusinessCategories::rebuildCategoryDropdown() {
    AddBusinesProvider *state = categoryState();
    // A copy, which the callbacks below capture too: the dropdown works with positions, and these
    // must keep pointing into the list it was built from even after the state holds another.
    const QList<ChildCategoryDatum> offered = state->childCategories();
    // Choosing an entry changes the state and so leads back here; with the same ids on offer the
    // dropdown stays, along with whatever the user is doing in it.
    if (m_categoryIds == idsOf(offered) && m_categoryDropdown != nullptr) {
        return;
    }
    m_categoryIds = idsOf(offered);
    clearBox(m_categoryBox);
    QList<int> positions;
    // The dropdown's items are the positions 0 to n - 1, and names and entries are looked up
    // through them.
    for (int i = 0; i < offered.size(); ++i) {
        positions << i;
    }
    ORV_Dropdown<int>::Params params;
    params.items = positions;
    // Takes the choice back from the state, so a replaced dropdown still shows the chosen
    // categories that are on offer.
    params.initialItems = positionsOf(offered, state->selectedChildCategories());
    params.hintText = QStringLiteral("Select Business Category");
    params.text = [offered](int i) { return offered[i].name.value_or(QString()); };
    params.onListChanged = [offered](const QList<int> &chosen) {
        QList<ChildCategoryDatum> picked;
        for (int i : chosen) {
            picked << offered[i];
        }
        AddBusinesProvider *business = categoryState();
        business->setSelectedChildCategories(picked);
        // The loaded list belongs to the earlier choice: emptied, it is read again for
        // this one, and the chosen sub categories of categories still chosen stay.
        QSet<qint64> parents;
        for (const ChildCategoryDatum &category : picked) {
            parents.insert(category.id.value_or(-1));
        }
        QList<SubChild_CategoryModalDatum> kept;
        for (const SubChild_CategoryModalDatum &sub : business->selectedSubCategories()) {
            // With categories 3 and 7 chosen and 7 now dropped, sub categories under 3 are kept
            // and those under 7 go. One without a parent id cannot be placed and goes too.
            if (sub.sub_category_id && parents.contains(*sub.sub_category_id)) {
                kept << sub;
            }
        }
        // The kept entries were collected before this call and are set after it, so they hold
        // whatever the clearing does to the selection.
        business->clearSubCategories();
        // With no category left there is nothing to request, and the sub category list stays
        // empty.
        if (!picked.isEmpty()) {
            business->setSelectedSubCategories(kept);
            business->Sub_Childcategory(joinedIds(picked));
        }
    };
    // A returned text is the message to show; nullopt accepts the choice.
    params.listValidator = [](const QList<int> &chosen) -> std::optional<QString> {
        if (chosen.isEmpty()) {
            return QStringLiteral("Please select at least one category");
        }
        return std::nullopt;
    };
    auto *dropdown =
        ORV_Dropdown<int>::multiSelect(std::move(params), m_categoryBox->parentWidget());
    dropdown->setObjectName(QStringLiteral("categoryDropdown"));
    m_categoryDropdown = dropdown;
    m_categoryBox->addWidget(dropdown);
}

// The box holds either a spinner or a dropdown, and m_subSpinner and m_subDropdown tell which, so
// both must be kept in line with each clearBox call.
void EditBusinessCategories::rebuildSubDropdown() {
    AddBusinesProvider *state = categoryState();
    if (state->subCategoriesLoading()) {
        // Further changes during the same load find the spinner in place and leave it alone.
        if (m_subSpinner == nullptr) {
            clearBox(m_subBox);
            // The dropdown has just been given up for deletion. Forgetting it and its ids makes
            // the end of the load build a new one, even when the same ids come back.
            m_subDropdown = nullptr;
            m_subIds.reset();
            m_subSpinner = new Loading(40, m_subBox->parentWidget());
            m_subBox->addWidget(m_subSpinner, 0, Qt::AlignLeft);
        }
        return;
    }
    const QList<SubChild_CategoryModalDatum> offered = state->subCategories();
    if (m_subIds == idsOf(offered) && m_subDropdown != nullptr) {
        return;
    }
    m_subIds = idsOf(offered);
    clearBox(m_subBox);
    // The spinner went with the box's contents; a pointer left here would make the next load
    // believe one is still showing.
    m_subSpinner = nullptr;
    QList<int> positions;
    for (int i = 0; i < offered.size(); ++i) {
        positions << i;
    }
    ORV_Dropdown<int>::Params params;
    params.items = positions;
    // This is where sub categories kept through a change of category reappear as chosen, provided
    // the new list still offers them.
    params.initialItems = positionsOf(offered, state->selectedSubCategories());
    params.hintText = QStringLiteral("Select Sub Category");
    params.text = [offered](int i) { return offered[i].name.value_or(QString()); };
    // Nothing depends on the sub categories, so storing the choice is enough. The change it
    // reports leaves the ids on offer alone, and the dropdown stays.
    params.onListChanged = [offered](const QList<int> &chosen) {
        QList<SubChild_CategoryModalDatum> picked;
        for (int i : chosen) {
            picked << offered[i];
        }
        categoryState()->setSelectedSubCategories(picked);
    };
    params.listValidator = [](const QList<int> &chosen) -> std::optional<QString> {
        if (chosen.isEmpty()) {
            return QStringLiteral("Please select at least one sub category");
        }
        return std::nullopt;
    };
    auto *dropdown = ORV_Dropdown<int>::multiSelect(std::move(params), m_subBox->parentWidget());
    dropdown->setObjectName(QStringLiteral("subCategoryDropdown"));
    m_subDropdown = dropdown;
    m_subBox->addWidget(dropdown);
}
