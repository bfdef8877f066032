/*
 * Shows the menu as a row of category chips above a searchable list of dishes, and lets chips be
 * tapped, edited or carried to a new place. Restaurant provider changes rebuild the chips,
 * business provider changes filter the dishes anew, and the selected chip and the search text
 * together decide which dishes appear. An event filter on the chips tells a tap from a long press.
 * A drop reorders the screen's own copy of the labels and sends the new id order to the provider.
 * Adding and editing open the category sheet.
 */
#include "restaurant/admin/FoodCategoryAdd.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/DotsLoadingIndicator.h"
#include "components/MaterialIcon.h"
#include "components/Nodata.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "components/WheelPull.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "models/rules/Converters.h"
#include "restaurant/admin/ChooseFoodCategory.h"
#include "restaurant/admin/DishList.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"

namespace {

RestaurantProvider *menuAdminRestaurant() {
    return appContainer().read(restaurantProvider);
}

AddBusinesProvider *menuAdminBusiness() {
    return appContainer().read(addBusinesProvider);
}

// This text is also the chip's key and what dishes are matched by. A label without an id gives an
// empty text, which no dish carries, so its chip shows an empty list.
QString menuAdminIdText(const MenuListDatum &label) {
    return label.id ? QString::number(*label.id) : QString();
}

// How long a chip must be held before the press turns into carrying; a shorter press counts as a
// tap.
constexpr int kMenuAdminHoldMs = 400;

}  // namespace

qint64 FoodCategoryAdd::_sortOrderOf(const MenuListDatum &label) {
    // A label without a sort order counts as 0 and so comes before those with positive values.
    return label.sort_order.value_or(0);
}

bool FoodCategoryAdd::_sameOrder(const QList<MenuListDatum> &a, const QList<MenuListDatum> &b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Compares what decides the chips' order and wording. A changed name counts as a
        // difference too, so that a renamed category reaches the screen.
        if (menuAdminIdText(a[i]) != menuAdminIdText(b[i]) ||
            a[i].label_name.value_or(QString()) != b[i].label_name.value_or(QString()) ||
            _sortOrderOf(a[i]) != _sortOrderOf(b[i])) {
            return false;
        }
    }
    return true;
}

QList<MenuListDatum> FoodCategoryAdd::_sortedCategories(const QList<MenuListDatum> &labels) {
    QList<MenuListDatum> sorted = labels;
    // The stable sort keeps labels with equal sort orders in the provider's order, so they do not
    // swap places between rebuilds. Orders 2, none, 2 put the middle label first and leave the
    // other two as they were.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MenuListDatum &x, const MenuListDatum &y) {
                         return _sortOrderOf(x) < _sortOrderOf(y);
                     });
    return sorted;
}

FoodCategoryAdd::FoodCategoryAdd(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FoodCategoryAdd"));
    setAutoFillBackground(true);
    // Plain labels write in the theme's ink on its ground.
    ThemePalette::follow(this, QColor(Qt::white), QColor(0x1D, 0x26, 0x2C));
    m_hold.setSingleShot(true);
    m_hold.setInterval(kMenuAdminHoldMs);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        // The press may be over when the timer fires, and then there is nothing to lift.
        if (!m_pressed) {
            return;
        }
        m_dragging = true;
        // Raised while it is carried.
        auto *shadow = new QGraphicsDropShadowEffect(m_pressed);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 3);
        m_pressed->setGraphicsEffect(shadow);
    });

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
        plus, [this] { _onAddCategoryTap(); }, nullptr, QMargins(8, 8, 8, 8));
    add->setObjectName(QStringLiteral("addCategory"));
    add->setCursor(Qt::PointingHandCursor);
    column->addWidget(new CustomAppBar(new CustomBackButton(),
                                       {.title = TranslateX::tr(QStringLiteral("Productcatalogue")),
                                        .title_center = false,
                                        .actions = {add}},
                                       this));

    auto *body = new QVBoxLayout();
    body->setContentsMargins(16, 8, 16, 0);
    body->setSpacing(10);
    column->addLayout(body, 1);

    // Page 0 holds the chips and page 1 the loading dots. The fixed height keeps everything below
    // in place when they change over.
    m_chipsOrDots = new QStackedWidget(this);
    m_chipsOrDots->setFixedHeight(36);
    m_chipScroll = new QScrollArea(m_chipsOrDots);
    m_chipScroll->setObjectName(QStringLiteral("categoryChips"));
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipHost = new QWidget(m_chipScroll);
    m_chips = new QHBoxLayout(m_chipHost);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(8);
    // The stretch stays the last item and pushes the chips to the left; new chips are always
    // inserted before it.
    m_chips->addStretch(1);
    m_chipScroll->setWidget(m_chipHost);
    m_chipsOrDots->addWidget(m_chipScroll);
    auto *dots = new DotsLoadingIndicator(appPrimaryColor, 10, 1200, m_chipsOrDots);
    m_chipsOrDots->addWidget(dots);
    body->addWidget(m_chipsOrDots);

    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("dishSearch"));
    m_searchField->setPlaceholderText(QStringLiteral("Search delicious dishes or Categories..."));
    m_searchField->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #D0D0D8; border-radius: 10px; padding: 9px; }"));
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Lowered once here and compared with lowered names, which makes the search ignore case.
        m_search = text.trimmed().toLower();
        _filteredItems();
    });
    body->addWidget(m_searchField);
    auto *menu = new QLabel(QStringLiteral("Menu"), this);
    ThemePalette::followStyle(menu, [] {
        return QStringLiteral("font-weight: 600; font-size: 15px; color: %1;")
            .arg(ThemePalette::ink().name());
    });
    body->addWidget(menu);

    m_dishesOrNone = new QStackedWidget(this);
    m_dishes = new DishListView(false, m_dishesOrNone);
    m_dishes->setObjectName(QStringLiteral("dishList"));
    // A pull reloads the labels and the dishes, neither awaited.
    WheelPull::attach(m_dishes, [this] {
        // The business is read when the pull happens, so a shop chosen after this screen was built
        // is respected.
        const QString businessId = menuAdminBusiness()->selectedBusinessId();
        menuAdminRestaurant()->Foodmenu_labels(businessId, this);
        menuAdminBusiness()->getStock_list(false, QStringLiteral("1"), businessId);
    });
    m_dishesOrNone->addWidget(m_dishes);
    m_dishesOrNone->addWidget(new Nodata({}, m_dishesOrNone));
    body->addWidget(m_dishesOrNone, 1);

    connect(menuAdminRestaurant(), &RestaurantProvider::changed, this, &FoodCategoryAdd::rebuild);
    // Chip colours are written into their style sheets as fixed values, so a theme change needs
    // new chips.
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    connect(menuAdminBusiness(), &AddBusinesProvider::changed, this,
            &FoodCategoryAdd::_filteredItems);
    // This first call fills m_shown, which building the chips relies on; the filter then sets the
    // first dishes or the empty page.
    rebuild();
    _filteredItems();
    runAfterFirstFrame(this, [this] {
        // Labels already held by the provider are shown without asking again.
        if (menuAdminRestaurant()->menuLabels().isEmpty()) {
            menuAdminRestaurant()->Foodmenu_labels(menuAdminBusiness()->selectedBusinessId(), this);
        }
    });
}

void FoodCategoryAdd::rebuild() {
    const QList<MenuListDatum> sorted = _sortedCategories(menuAdminRestaurant()->menuLabels());
    // The shown list is a copy of its own, because a drop rearranges it. It is replaced only when
    // the provider's sorted labels differ from it.
    if (!m_shown || !_sameOrder(*m_shown, sorted)) {
        m_shown = sorted;
    }
    m_chipsOrDots->setCurrentIndex(menuAdminRestaurant()->isMenuLoading() ? 1 : 0);
    _buildCategories();
}

void FoodCategoryAdd::_buildCategories() {
    // Rebuilding now would delete the chip being carried. The update is not lost, since drop()
    // clears the flag and builds the chips again.
    if (m_dragging) {
        return;
    }
    for (QWidget *chip : std::as_const(m_chipWidgets)) {
        // A tap arrives here from inside the chip's own event, so deleting it at once would pull
        // the object away from under the running handler. It is hidden now and deleted when
        // control is back in the event loop.
        m_chips->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chipWidgets.clear();
    // "All" has no label behind it and so gets no edit button. It takes position 0, which puts
    // every label's chip one place after its index in m_shown.
    m_chipWidgets << _buildCategoryChip(QStringLiteral("All"), QStringLiteral("all"),
                                        m_selectedKey == QLatin1String("all"), std::nullopt);
    for (const MenuListDatum &label : *m_shown) {
        const QString key = menuAdminIdText(label);
        m_chipWidgets << _buildCategoryChip(label.label_name.value_or(QString()), key,
                                            m_selectedKey == key, label);
    }
    for (qsizetype i = 0; i < m_chipWidgets.size(); ++i) {
        m_chips->insertWidget(int(i), m_chipWidgets[i]);
    }
}

QWidget *FoodCategoryAdd::_buildCategoryChip(const QString &label, const QString &key,
                                             bool selected, std::optional<MenuListDatum> editable) {
    auto *chip = new QFrame(m_chipHost);
    chip->setObjectName(QStringLiteral("chip:") + label);
    // The key travels with the widget, so the release handler knows which category was tapped
    // without searching for it.
    chip->setProperty("categoryKey", key);
    chip->setCursor(Qt::PointingHandCursor);
    // The dark theme's accent is black, which would vanish on its ground: there the chips
    // are drawn in white.
    const QString primary = appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor;
    const QString background = appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF");
    const QString chosenInk = appIsDark ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
    // A selected chip is filled with the accent and written in the contrasting ink; the others
    // have the plain ground with accent border and text.
    chip->setStyleSheet(
        QStringLiteral("QFrame { border: 1px solid %1; border-radius: 15px; "
                       "background: %2; } QLabel { border: none; color: %3; "
                       "font-size: 12px; background: transparent; }")
            .arg(primary, selected ? primary : background, selected ? chosenInk : primary));
    auto *line = new QHBoxLayout(chip);
    line->setContentsMargins(12, 4, 10, 4);
    line->setSpacing(6);
    auto *text = new QLabel(label, chip);
    // Presses on the text must reach the chip itself, since only the chip has the event filter.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(text);
    if (editable) {
        // The button keeps its own copy of the label, as the list it came from may be replaced
        // before the tap.
        const MenuListDatum copy = *editable;
        auto *edit = new Tappable(
            new MaterialIcon(QStringLiteral("edit"), 13,
                             HexColor::hexToColor(selected ? chosenInk : primary)),
            [this, copy] { _onEditCategoryTap(copy); }, chip);
        edit->setObjectName(QStringLiteral("editCategory"));
        line->addWidget(edit);
    }
    chip->installEventFilter(this);
    return chip;
}

bool FoodCategoryAdd::eventFilter(QObject *watched, QEvent *event) {
    auto *chip = qobject_cast<QWidget *>(watched);
    // Chips already taken out of the list but not yet deleted can still receive events; they get
    // the default handling.
    if (chip == nullptr || !m_chipWidgets.contains(chip)) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Every press starts as a possible tap, and only the hold timer turns it into a drag.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                m_pressed = chip;
                m_dragging = false;
                // "All" stays first: it is never carried.
                if (chip != m_chipWidgets.first()) {
                    m_hold.start();
                }
            }
            return true;
        case QEvent::MouseMove:
            // Moves are swallowed and the chip does not follow the pointer. Where it lands is
            // worked out from the release position alone.
            return true;
        case QEvent::MouseButtonRelease: {
            m_hold.stop();
            // Both answers are taken before m_pressed is cleared, as they depend on it. A release
            // counts only for the chip that was pressed.
            const bool wasDrag = m_dragging && m_pressed == chip;
            const bool tap = !m_dragging && m_pressed == chip;
            m_pressed.clear();
            if (wasDrag) {
                chip->setGraphicsEffect(nullptr);
                drop(chip, static_cast<QMouseEvent *>(event)->pos());
            } else if (tap && chip->rect().contains(static_cast<QMouseEvent *>(event)->pos())) {
                // The key is read before the rebuild, which replaces this very chip with a new
                // one.
                m_selectedKey = chip->property("categoryKey").toString();
                _buildCategories();
                _filteredItems();
            }
            return true;
        }
        default:
            return QWidget::eventFilter(watched, event);
    }
}

void FoodCategoryAdd::drop(QWidget *chip, const QPoint &releaseInChip) {
    // Must be cleared first, or the rebuild at the end would return without doing anything.
    m_dragging = false;
    const int oldPos = int(m_chipWidgets.indexOf(chip));
    // Brought into the host's coordinates, the same ones that the geometry of the chips uses.
    const int x = chip->mapTo(m_chipHost, releaseInChip).x();
    // Where it lands among the others: after every chip whose middle lies left of the drop.
    int landing = 0;
    for (QWidget *other : std::as_const(m_chipWidgets)) {
        if (other != chip && other->geometry().center().x() < x) {
            ++landing;
        }
    }
    // Reported as a list reports a move: the target counted with the chip still in place.
    const int reported = landing >= oldPos ? landing + 1 : landing;
    // Taking one off both positions turns chip places into label indexes, as "All" is not a label.
    // A drop before "All" reports 0 and moves nothing.
    if (oldPos > 0 && reported > 0) {
        _onReorderCategories(oldPos - 1, reported - 1);
    }
    // Runs even without a move, to bring in changes that arrived while the chip was carried.
    _buildCategories();
}

QList<qint64> FoodCategoryAdd::_onReorderCategories(int oldIndex, int newIndex) {
    if (!m_shown || oldIndex < 0 || oldIndex >= m_shown->size()) {
        return {};
    }
    // newIndex still counts the moved label, so it shifts down by one once that label is taken
    // out. For A, B, C a move from 0 to 3 becomes 2 and gives B, C, A.
    if (oldIndex < newIndex) {
        newIndex -= 1;
    }
    // The check above proves that the list has at least one label, so the upper bound is never
    // below 0, as clamp requires.
    newIndex = std::clamp(newIndex, 0, int(m_shown->size()) - 1);
    QList<MenuListDatum> order = *m_shown;
    const MenuListDatum moved = order.takeAt(oldIndex);
    order.insert(newIndex, moved);
    // The new order is stored before the request goes out, so the chips can show it without
    // waiting for an answer.
    m_shown = order;
    QList<qint64> ids;
    for (const MenuListDatum &label : std::as_const(*m_shown)) {
        // A label whose id text does not parse is left out of the ids sent but keeps its place on
        // the screen.
        if (const std::optional<qint64> id = rules::parseWholeText(menuAdminIdText(label))) {
            ids << *id;
        }
    }
    menuAdminRestaurant()->MenulablesReorder(menuAdminBusiness()->selectedBusinessId(), this, ids);
    return ids;
}

void FoodCategoryAdd::_filteredItems() {
    QList<StockRow> shown;
    // A dish must pass both the category and the search, and those that do keep the order of the
    // stock list. Null rows are dropped, so the choice of the empty page goes by real dishes.
    for (const StockRow &row : menuAdminBusiness()->stockList()) {
        if (!row) {
            continue;
        }
        if (m_selectedKey != QLatin1String("all") &&
            !dishlist::labelIds(*row).contains(m_selectedKey)) {
            continue;
        }
        if (!m_search.isEmpty() && !dishlist::itemName(*row).toLower().contains(m_search)) {
            continue;
        }
        shown << row;
    }
    m_dishes->dishes()->setRows(shown);
    m_dishesOrNone->setCurrentIndex(shown.isEmpty() ? 1 : 0);
}

void FoodCategoryAdd::_onEditCategoryTap(const MenuListDatum &label) {
    const QString id = menuAdminIdText(label);
    ChooseFoodCategory::Args args;
    // Setting menuId is what puts the sheet into edit mode; its own name check then passes over
    // this category.
    args.menuId = id;
    args.labelName = label.label_name.value_or(QString());
    // Left unset when the label has none, in which case the sheet uses its own default on saving.
    if (label.sort_order) {
        args.sortOrder = QString::number(*label.sort_order);
    }
    // Goes through the whole stock list and not the filtered one, so dishes hidden by the search
    // or another category still start ticked and stay linked after saving.
    for (const StockRow &row : menuAdminBusiness()->stockList()) {
        if (row && dishlist::labelIds(*row).contains(id)) {
            if (const std::optional<qint64> item = dishlist::itemId(*row)) {
                args.productIds << *item;
            }
        }
    }
    // No completion is passed, because the chips are rebuilt when the restaurant provider signals
    // a change.
    ChooseFoodCategory::open(this, args);
}

void FoodCategoryAdd::_onAddCategoryTap() {
    // Empty arguments carry no menuId, so the sheet creates a category, with no name filled in and
    // no dish ticked.
    ChooseFoodCategory::open(this, {});
}
