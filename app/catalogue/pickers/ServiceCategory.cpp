/*
 * Lets the user pick business categories as pills and save them. The chosen ones are held by the
 * shared provider and not by the page: a tap toggles a category there, the provider's changed
 * signal runs rebuild(), and that brings pills, body and footer into line. Start-up goes in a
 * fixed order: build the widgets, empty the old choice after the first frame, ask for the
 * categories, then choose the business's own once they are there.
 */
#include "catalogue/pickers/ServiceCategory.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/pickers/PickerLook.h"
#include "catalogue/pickers/PillFlowLayout.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/InvoiceButtonTheme.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/ThemeNotifier.h"
#include "state/AddBusinesProvider.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Util.h"

ServiceCategory::ServiceCategory(QWidget *parent)
    : QWidget(parent), m_state(appContainer().read(addBusinesProvider)) {
    setObjectName(QStringLiteral("ServiceCategory"));
    // The column's parent is the padded body, which becomes the parent of the parts below.
    QVBoxLayout *rows = pickerlook::pageFrame(this, QStringLiteral("Business Categories"), 12);
    QWidget *body = rows->parentWidget();

    m_search = pickerlook::searchBox(QStringLiteral("Search Category"), &m_clear, body);
    m_search->setObjectName(QStringLiteral("ServiceCategorySearch"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        rebuild();
    });
    connect(qobject_cast<QPushButton *>(m_clear), &QPushButton::clicked, this,
            [this] { m_search->clear(); });
    rows->addWidget(m_search->parentWidget());

    m_heading = pickerlook::label(QString(), 15, 600, pickerlook::text, body);
    m_heading->setObjectName(QStringLiteral("ServiceCategoryHeading"));
    rows->addWidget(m_heading);

    // The order in which pages are added fixes their indexes: 0 spinner, 1 pills, 2 nothing found.
    // rebuild() and bodyState() rely on these numbers.
    m_body = new QStackedWidget(body);
    m_body->addWidget(pickerlook::spinnerPage(m_body));
    m_pillsHost = new QWidget();
    auto *pillsColumn = new QVBoxLayout(m_pillsHost);
    pillsColumn->setContentsMargins(0, 0, 0, 0);
    auto *flowHost = new QWidget(m_pillsHost);
    m_pills = new PillFlowLayout(12, flowHost);
    pillsColumn->addWidget(flowHost);
    // Takes up the spare height, so that a few pills stay at the top.
    pillsColumn->addStretch(1);
    m_body->addWidget(pickerlook::scrollPage(m_pillsHost, m_body));
    auto *empty = new QWidget(m_body);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addSpacing(60);
    auto *none = new MaterialIcon(QStringLiteral("search_off"), 48, pickerlook::grey());
    none->followThemeColor(pickerlook::grey);
    emptyColumn->addWidget(none, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(
        pickerlook::label(QStringLiteral("No categories found"), 14, 400, pickerlook::grey, empty),
        0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_body->addWidget(empty);
    rows->addWidget(m_body, 1);

    m_footerHost = new QWidget(body);
    m_footer = new QVBoxLayout(m_footerHost);
    m_footer->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(m_footerHost);

    connect(m_state, &AddBusinesProvider::changed, this, &ServiceCategory::rebuild);
    // The pill styles are strings with the colours already written in, so a theme change has to
    // produce them anew.
    ThemeNotifier::follow(this, [this] { restylePills(); });
    rebuild();
    runAfterFirstFrame(this, [this] {
        // Runs before m_started is set: the toggles in here notify and so reach rebuild(), which
        // must not queue the preselection while the old choice is still being removed.
        emptyChosen();
        m_started = true;
        // All categories: answered at once when they are already loaded.
        m_state->Sub_Childcategory(QString(), this);
        rebuild();
    });
}

ServiceCategory::~ServiceCategory() {
    // The choice belongs to this opening only.
    if (m_state) {
        // Each toggle in emptyChosen() notifies, and without this the page would rebuild its
        // widgets while it is being destroyed.
        disconnect(m_state, nullptr, this, nullptr);
        emptyChosen();
    }
}

void ServiceCategory::emptyChosen() {
    // A copy, because each toggle takes an entry out of the provider's own list while this loop is
    // running.
    const QList<SubChild_CategoryModalDatum> chosen = m_state->selectedSubCategories();
    for (const SubChild_CategoryModalDatum &category : chosen) {
        m_state->toggleCategory(category);
    }
}

// An empty or blank search returns the whole list in its order. Otherwise " Sho " is cut to "sho"
// and finds "Shoes"; a category without a name can match no such search.
QList<SubChild_CategoryModalDatum> ServiceCategory::filterCategories(
    const QList<SubChild_CategoryModalDatum> &categories, const QString &search) {
    const QString query = search.trimmed().toLower();
    if (query.isEmpty()) {
        return categories;
    }
    QList<SubChild_CategoryModalDatum> out;
    for (const SubChild_CategoryModalDatum &category : categories) {
        if (category.name && category.name->toLower().contains(query)) {
            out << category;
        }
    }
    return out;
}

// Adds the business's mapped categories to the choice, once per page. When the business, its
// mappings or the categories are not there yet, it returns with m_preselected still false, so a
// later rebuild() can queue it again.
void ServiceCategory::_preSelectCategories() {
    // The toggles below notify before m_preselected is set, so a rebuild() they cause can queue
    // one more run; that run stops here.
    if (m_preselected || !m_state) {
        return;
    }
    const std::optional<MybusinessDatum> &business = m_state->selectedBusiness();
    const QList<SubChild_CategoryModalDatum> &categories = m_state->subCategories();
    if (!business || business->category_mappings.isEmpty() || categories.isEmpty()) {
        return;  // the next build tries again
    }
    QSet<qint64> mapped;
    for (const CategoryMapping &mapping : business->category_mappings) {
        if (mapping.type == 2 && mapping.category_id) {
            mapped.insert(*mapping.category_id);
        }
    }
    // What is chosen already must be left out, since toggling it would remove it. With type 2
    // mappings for 5 and 9 and a type 1 mapping for 7, and 9 already chosen, only 5 is toggled.
    QSet<qint64> chosen;
    for (const SubChild_CategoryModalDatum &category : m_state->selectedSubCategories()) {
        if (category.id) {
            chosen.insert(*category.id);
        }
    }
    // A copy: each toggle notifies, and the rebuild may read the list again.
    const QList<SubChild_CategoryModalDatum> walk = categories;
    for (const SubChild_CategoryModalDatum &category : walk) {
        if (category.id && mapped.contains(*category.id) && !chosen.contains(*category.id)) {
            // Recorded before the toggle, so a second entry with the same id does not switch the
            // category off again.
            chosen.insert(*category.id);
            m_state->toggleCategory(category);
        }
    }
    m_preselected = true;
}

void ServiceCategory::save() {
    if (!m_state) {
        return;
    }
    // Copied, so the list handed on below is the one that was checked here.
    const QList<SubChild_CategoryModalDatum> chosen = m_state->selectedSubCategories();
    if (chosen.isEmpty()) {
        Util::showSnackBar(this, QStringLiteral("Please Select Atleast One Category"));
        return;
    }
    const std::optional<MybusinessDatum> &business = m_state->selectedBusiness();
    // The id is an empty string when no business is selected or the selected one has no id.
    const QString id = business && business->id ? QString::number(*business->id) : QString();
    // The last but one argument closes the panel; it captures nothing of the page and looks up the
    // navigator only when it runs.
    m_state->BusinessAdd(
        this, id, PageName::BusinessCategory, [] { appContainer().read(panelNavProvider)->pop(); },
        chosen);
}

QString ServiceCategory::headingText() const {
    return m_heading->text();
}

QPushButton *ServiceCategory::pill(qint64 id) const {
    return m_pillById.value(id, nullptr);
}

QString ServiceCategory::bodyState() const {
    switch (m_body->currentIndex()) {
        case 0:
            return QStringLiteral("spinner");
        case 1:
            return QStringLiteral("pills");
        default:
            return QStringLiteral("empty");
    }
}

// Brings the whole page into line with the provider and the search text. It runs on each change
// signal and each edit of the search, so the steps it calls skip work whose input is the same as
// before.
void ServiceCategory::rebuild() {
    if (!m_state) {
        return;
    }
    const QList<SubChild_CategoryModalDatum> &categories = m_state->subCategories();
    // This tests the raw text while the heading tests the trimmed one: after typing only spaces
    // there is something to clear, yet all categories are still listed.
    m_clear->setVisible(!m_searchText.isEmpty());
    m_heading->setText(m_searchText.trimmed().isEmpty() ? QStringLiteral("All Categories")
                                                        : QStringLiteral("Search Results"));
    // Must come before the page is picked, because it refreshes m_shown, which the test for an
    // empty result reads.
    rebuildPills();
    if (categories.isEmpty() && m_state->subCategoriesLoading()) {
        m_body->setCurrentIndex(0);
    } else if (m_shown.isEmpty() && !m_searchText.trimmed().isEmpty()) {
        m_body->setCurrentIndex(2);
    } else {
        m_body->setCurrentIndex(1);
    }
    // Follows rebuildPills() because new pills come without a style, and runs even when the pills
    // were kept, since the choice may have changed.
    restylePills();
    rebuildFooter();
    // Only once this opening's start-up has emptied the choice.
    if (m_started && !categories.isEmpty() && !m_preselected && !m_preselectQueued) {
        m_preselectQueued = true;
        const QPointer<ServiceCategory> self(this);
        // Put off to the next turn of the event loop, so the toggles and their notifications do
        // not start a rebuild() inside this one. The queued flag keeps several rebuilds in the
        // meantime from posting several runs.
        QTimer::singleShot(0, this, [self] {
            if (self) {
                self->m_preselectQueued = false;
                self->_preSelectCategories();
            }
        });
    }
}

void ServiceCategory::rebuildPills() {
    const QList<SubChild_CategoryModalDatum> &all = m_state->subCategories();
    // The list's data address, its size and the search text tell whether the pills are still
    // right; the address is only compared, not read through. A tap changes the choice and not
    // these three, so the tapped pill survives its own click.
    if (m_pillsBuilt && m_pillsFrom == all.constData() && m_pillsCount == all.size() &&
        m_pillsSearch == m_searchText) {
        return;
    }
    m_pillsBuilt = true;
    m_pillsFrom = all.constData();
    m_pillsCount = all.size();
    m_pillsSearch = m_searchText;
    m_shown = filterCategories(all, m_searchText);
    m_pillById.clear();
    while (QLayoutItem *item = m_pills->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once so that old pills do not show beside the new ones, but deleted later,
            // since one of them may still be handling an event.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget *flowHost = m_pills->parentWidget();
    for (const SubChild_CategoryModalDatum &category : std::as_const(m_shown)) {
        auto *button = new QPushButton(category.name.value_or(QString()), flowHost);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(36);
        // The category is captured by value, because m_shown may have been replaced by the time of
        // the click.
        connect(button, &QPushButton::clicked, this, [this, category] {
            if (m_state) {
                m_state->toggleCategory(category);
            }
        });
        m_pills->addWidget(button);
        // A category without an id still gets a pill, but pill() cannot find it and restylePills()
        // passes it over.
        if (category.id) {
            m_pillById.insert(*category.id, button);
        }
    }
    // This layout's addItem() and takeAt() do not report a change of size, so the new height has
    // to be asked for here, also when no pill is left.
    m_pills->invalidate();
}

void ServiceCategory::restylePills() {
    QSet<qint64> chosen;
    for (const SubChild_CategoryModalDatum &category : m_state->selectedSubCategories()) {
        if (category.id) {
            chosen.insert(*category.id);
        }
    }
    QColor tint = pickerlook::primary();
    // An alpha of 0.2 is written as 33 in hex (0.2 * 255 = 51), which is why the tint goes through
    // HexArgb; css() would drop it.
    tint.setAlphaF(0.2);
    const QString on = QStringLiteral(
                           "QPushButton { background: %1; border: 1px solid %2; color: %2; "
                           "border-radius: 18px; padding: 6px 16px; font-size: 13px; }")
                           .arg(tint.name(QColor::HexArgb), pickerlook::css(pickerlook::primary()));
    const QString off = QStringLiteral(
        "QPushButton { background: #F3F4F6; border: 1px solid "
        "#D1D5DB; color: black; border-radius: 18px; "
        "padding: 6px 16px; font-size: 13px; }");
    for (const SubChild_CategoryModalDatum &category : std::as_const(m_shown)) {
        if (!category.id) {
            continue;
        }
        if (QPushButton *button = m_pillById.value(*category.id, nullptr)) {
            const bool isOn = chosen.contains(*category.id);
            // Records the state on the button itself, where it can be read without taking the
            // style sheet apart.
            button->setProperty("chosen", isOn);
            button->setStyleSheet(isOn ? on : off);
        }
    }
}

// Shows a spinner while the business is being saved and the save button otherwise, so there is no
// button to press twice. The count covers the whole choice, including categories the search hides:
// three chosen give "3 selected".
void ServiceCategory::rebuildFooter() {
    const bool saving = m_state->businessSaving();
    const qsizetype count = m_state->selectedSubCategories().size();
    const QString title = count == 0 ? QStringLiteral("Select Category")
                                     : QString::number(count) + QStringLiteral(" selected");
    const int kind = saving ? 0 : 1;
    // The button is replaced only when its kind or title changes; typing in the search leaves it
    // alone.
    if (kind == m_footerKind && title == m_footerTitle) {
        return;
    }
    m_footerKind = kind;
    m_footerTitle = title;
    // Later: the button being replaced may be the one whose tap got us here.
    while (QLayoutItem *item = m_footer->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (saving) {
        m_footer->addWidget(new Loading(36), 0, Qt::AlignHCenter);
        return;
    }
    InvoiceButtonThemeParams params;
    // A guarded pointer, since the callback is kept by the button and checks that the page is
    // still there before saving.
    const QPointer<ServiceCategory> self(this);
    params.onclick = [self] {
        if (self) {
            self->save();
        }
    };
    auto *button = new InvoiceButtonTheme(QStringLiteral("Save Category"), title, params);
    button->setObjectName(QStringLiteral("ServiceCategorySave"));
    m_footer->addWidget(button);
}

void ServiceCategory::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The colour is read at each paint, so a repaint after a theme change picks up the new one.
    painter.fillRect(rect(), pickerlook::background());
}
