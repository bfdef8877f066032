/*
 * Builds the sheet that creates or edits a food category and hands the result to the restaurant
 * provider. The constructor lays out the name field, the dish list and the save button, then asks
 * for the stock list if the shared one does not fit. A click on a dish changes the sheet's own
 * ticks, and both ticks and provider changes lead to one refresh that picks the visible page and
 * the button text. Saving checks the name first and closes the route with true only after the
 * provider reports success.
 */
#include "restaurant/admin/ChooseFoodCategory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Nodata.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "restaurant/admin/DishList.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"

namespace {

AddBusinesProvider *categorySheetBusiness() {
    return appContainer().read(addBusinesProvider);
}

// The first letter of every word in capitals, as the name is typed.
QString categorySheetCapitalised(const QString &text) {
    // Only the first character of a word is changed, so "main course" becomes "Main Course" and
    // "BBQ ribs" becomes "BBQ Ribs". Each character is replaced by exactly one, which keeps the
    // length and lets the caller put the cursor back at the same position.
    QString out = text;
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else {
            if (wordStart) {
                c = c.toUpper();
            }
            wordStart = false;
        }
    }
    return out;
}

}  // namespace

ChooseFoodCategory::ChooseFoodCategory(Args args, QWidget *parent)
    : QWidget(parent), m_args(std::move(args)) {
    setObjectName(QStringLiteral("ChooseFoodCategory"));
    setAutoFillBackground(true);
    // Plain labels write in the theme's ink on its ground.
    ThemePalette::follow(this, QColor(Qt::white), QColor(0x1D, 0x26, 0x2C));
    // The set answers whether a dish is ticked and the list keeps the order, so both must always
    // hold the same ids. Duplicates are dropped here: 5, 3, 5 gives the order 5, 3.
    for (const qint64 id : std::as_const(m_args.productIds)) {
        if (!m_selected.contains(id)) {
            m_selected.insert(id);
            m_order.append(id);
        }
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(10);
    auto *handle = new QFrame(this);
    handle->setFixedSize(60, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout();
    // Balances the close button on the right, whose 22 pixel icon and two margins of 3 make 28, so
    // that the title sits in the true middle.
    header->addSpacing(28);
    auto *title = new QLabel(
        isEditing() ? QStringLiteral("Edit Food Category") : QStringLiteral("Choose Food Category"),
        this);
    title->setObjectName(QStringLiteral("categoryTitle"));
    title->setAlignment(Qt::AlignCenter);
    ThemePalette::followStyle(title, [] {
        return QStringLiteral("font-weight: 600; font-size: 16px; color: %1;")
            .arg(ThemePalette::ink().name());
    });
    header->addWidget(title, 1);
    auto *cross = new MaterialIcon(QStringLiteral("close"), 22, appIsDark ? Qt::white : Qt::black);
    cross->followThemeColor([] { return appIsDark ? QColor(Qt::white) : QColor(Qt::black); });
    auto *close = new Tappable(
        cross,
        [this] {
            // Closing without a value makes the caller's completion receive false.
            if (NavRoute *route = NavRoute::of(this)) {
                route->close();
            }
        },
        this, QMargins(3, 3, 3, 3));
    close->setObjectName(QStringLiteral("closeCategory"));
    header->addWidget(close);
    column->addLayout(header);

    auto *heading = new QLabel(QStringLiteral("Category Name"), this);
    ThemePalette::followStyle(heading, [] {
        return QStringLiteral("font-weight: 600; color: %1;").arg(ThemePalette::ink().name());
    });
    column->addWidget(heading);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("categoryName"));
    m_name->setPlaceholderText(QStringLiteral("Category e.g. Main Course, Salad, Soup..."));
    m_name->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #D0D0D8; border-radius: 8px; padding: 8px; }"));
    m_name->setText(m_args.labelName.value_or(QString()));
    // textEdited fires for typing but not for setText, so the correction below does not call this
    // handler again. It also means that the label name set above is shown as it was stored.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString capitalised = categorySheetCapitalised(text);
        if (capitalised != text) {
            // setText moves the cursor to the end, which would disturb typing in the middle of the
            // name, so the position is kept and restored.
            const int cursor = m_name->cursorPosition();
            m_name->setText(capitalised);
            m_name->setCursorPosition(cursor);
        }
    });
    column->addWidget(m_name);
    m_nameError = new QLabel(this);
    m_nameError->setObjectName(QStringLiteral("categoryNameError"));
    m_nameError->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 11px;"));
    m_nameError->hide();
    column->addWidget(m_nameError);

    auto *question = new QLabel(
        QStringLiteral("Which products should be placed in this category? (Optional)"), this);
    question->setWordWrap(true);
    ThemePalette::followStyle(question, [] {
        return QStringLiteral("font-weight: 600; font-size: 12px; color: %1;")
            .arg(ThemePalette::ink().name());
    });
    column->addWidget(question);

    // The order of the pages matters, as rebuild() picks them by number: 0 is loading, 1 the
    // dishes, 2 the empty notice.
    m_items = new QStackedWidget(this);
    m_items->addWidget(new Loading(48, m_items));
    m_list = new DishListView(true, m_items);
    m_list->setObjectName(QStringLiteral("categoryItems"));
    m_list->setMinimumHeight(260);
    // The view has no selection of its own. A click only reports the row, and the ticks live in
    // this sheet.
    connect(m_list, &QListView::clicked, this, &ChooseFoodCategory::_toggle);
    m_items->addWidget(m_list);
    m_items->addWidget(new Nodata({}, m_items));
    column->addWidget(m_items, 1);

    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveCategory"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumHeight(46);
    ThemePalette::followStyle(m_save, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border: none;"
                   " border-radius: 23px; font-weight: 600; }")
            .arg(appPrimaryColor);
    });
    connect(m_save, &QPushButton::clicked, this, &ChooseFoodCategory::_onSave);
    column->addWidget(m_save);

    connect(categorySheetBusiness(), &AddBusinesProvider::changed, this,
            &ChooseFoodCategory::rebuild);
    // Sets the first page and the button text, which has been empty so far. It needs every widget
    // above to exist.
    rebuild();
    // The request waits until the sheet has been drawn once, and it is skipped when the stock list
    // held already belongs to this shop and type.
    runAfterFirstFrame(this, [] {
        AddBusinesProvider *business = categorySheetBusiness();
        const QString shop = business->selectedBusinessId();
        // One stock list serves every screen: rows of the shop's other type, or of another
        // business, are no dishes.
        if (business->stockList().isEmpty() || business->stockListPosType() != QLatin1String("2") ||
            business->stockListShopId() != shop) {
            business->getStock_list(false, QStringLiteral("2"), shop);
        }
    });
}

void ChooseFoodCategory::open(QWidget *context, Args args, Completion<bool> done) {
    Util::AdaptiveSheetOptions options;
    // The sheet draws its own cross in the header, so the surrounding one is turned off.
    options.showCloseButton = false;
    options.maxDialogWidth = 560;
    // The route's result arrives as a QVariant. One closed without a value converts to false, so
    // done gets true only from the close(true) after a save.
    Util::showAdaptiveSheet(
        context, [args](QWidget *parent) { return new ChooseFoodCategory(args, parent); },
        Completion<QVariant>([done](const QVariant &result) { done(result.toBool()); }), options);
}

QString ChooseFoodCategory::nameError(const QString &text) const {
    // Names are compared without outer spaces and without regard to case, so " soup " clashes with
    // an existing "Soup".
    const QString wanted = text.trimmed().toLower();
    if (wanted.isEmpty()) {
        return QStringLiteral("Please enter Category Name");
    }
    for (const MenuListDatum &label : appContainer().read(restaurantProvider)->menuLabels()) {
        if (label.label_name.value_or(QString()).trimmed().toLower() != wanted) {
            continue;
        }
        const QString id = label.id ? QString::number(*label.id) : QString();
        // When editing, the category may keep its own name, so a match with its own id is passed
        // over. The loop still goes on, since another label with the same name must be refused.
        if (!isEditing() || id != *m_args.menuId) {
            return QStringLiteral("This category already exists");
        }
    }
    return QString();
}

QString ChooseFoodCategory::saveLabel() const {
    const QString base =
        isEditing() ? QStringLiteral("Update Category") : QStringLiteral("Save Category");
    return m_order.isEmpty() ? base : base + QStringLiteral(" & Link Products");
}

void ChooseFoodCategory::rebuild() {
    AddBusinesProvider *business = categorySheetBusiness();
    // Loading comes first, even when rows from an earlier request are still held.
    if (business->stockListLoading()) {
        m_items->setCurrentIndex(0);
    } else if (business->stockList().isEmpty()) {
        m_items->setCurrentIndex(2);
    } else {
        // setRows() resets the whole model, which would throw the view back to the top. Rows are
        // therefore replaced only when they differ, and a mere tick leaves the scroll position
        // alone.
        if (m_list->dishes()->rows() != business->stockList()) {
            m_list->dishes()->setRows(business->stockList());
        }
        // Ticks are handed over on every pass, because a change of m_selected does not reach the
        // model by itself.
        m_list->dishes()->setTicked(m_selected);
        m_items->setCurrentIndex(1);
    }
    // Qt reads a single & in a button text as a shortcut mark. Doubling it makes "Save Category &
    // Link Products" appear as written.
    QString shown = saveLabel();
    m_save->setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void ChooseFoodCategory::_toggle(const QModelIndex &index) {
    const QList<StockRow> &rows = m_list->dishes()->rows();
    if (!index.isValid() || index.row() >= rows.size() || !rows[index.row()]) {
        return;
    }
    // A dish without any id could not be linked to a category, so a click on it does nothing.
    const std::optional<qint64> id = dishlist::itemId(*rows[index.row()]);
    if (!id) {
        return;
    }
    // remove() returns true when the id was ticked, which makes this click an untick. With the
    // order 4, 9, a click on 4 leaves 9, and another click gives 9, 4, as a dish ticked again goes
    // to the end.
    if (m_selected.remove(*id)) {
        m_order.removeOne(*id);
    } else {
        m_selected.insert(*id);
        m_order.append(*id);
    }
    rebuild();
}

void ChooseFoodCategory::_onSave() {
    const QString error = nameError(m_name->text());
    // Set on every attempt, so a message from an earlier try disappears once the name passes.
    m_nameError->setText(error);
    m_nameError->setVisible(!error.isEmpty());
    if (!error.isEmpty()) {
        return;
    }
    // The answer can arrive after the sheet has been closed and destroyed, so the callback holds a
    // guarded pointer and checks it. On failure the sheet stays open with its input.
    const QPointer<ChooseFoodCategory> self(this);
    Completion<bool> saved([self](bool ok) {
        if (ok && self) {
            if (NavRoute *route = NavRoute::of(self)) {
                route->close(true);
            }
        }
    });
    RestaurantProvider *restaurant = appContainer().read(restaurantProvider);
    const QString name = m_name->text().trimmed();
    if (isEditing()) {
        // m_order goes out complete, including ids given at opening that the current stock list
        // does not show. An edited category passes its sort order along, with "2" standing in when
        // none was given.
        restaurant->MenulablesUpdate(this, name, *m_args.menuId, m_order,
                                     m_args.sortOrder.value_or(QStringLiteral("2")),
                                     std::move(saved));
    } else {
        restaurant->MenulablesCreate(categorySheetBusiness()->selectedBusinessId(), this, name,
                                     m_order, std::move(saved));
    }
}
