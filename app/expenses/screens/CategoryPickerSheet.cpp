/*
 * Lists the book's categories for one kind of entry and closes with the one tapped. The rows are
 * never patched in place: rebuild() empties m_rows and fills it again from the book, once on
 * opening and again whenever the book or the theme reports a change. That is also how a category
 * saved in the add sheet appears, since _openAddCategory() passes no result handler. The header,
 * the scroll area and the add button are built once and stay.
 */
#include "expenses/screens/CategoryPickerSheet.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/AddCategorySheet.h"
#include "expenses/screens/SheetSurface.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"

CategoryPickerSheet::CategoryPickerSheet(bool isExpense, std::optional<qint64> markedId,
                                         QWidget *parent)
    : QWidget(parent),
      m_isExpense(isExpense),
      m_markedId(markedId),
      m_book(appContainer().read(expensesProvider)) {
    setObjectName(QStringLiteral("CategoryPickerSheet"));
    expenseSheetSurface(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    auto *header = new QHBoxLayout();
    header->addSpacing(24);
    header->addWidget(expenseSheetTitle(QStringLiteral("Select Category"), 16), 1, Qt::AlignCenter);
    auto *close = new Tappable(expenseSheetClose(), [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    close->setObjectName(QStringLiteral("categoryPickerClose"));
    close->setCursor(Qt::PointingHandCursor);
    header->addWidget(close);
    column->addLayout(header);

    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("categoryList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget *window = parent ? parent->window() : nullptr;
    // The list may take up to six tenths of the window's height and scrolls beyond that: 540 in a
    // window 900 high, or 432 when there is no parent and 720 is assumed.
    scroll->setMaximumHeight(int((window ? window->height() : 720) * 0.6));
    m_list = new QWidget();
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    auto *add =
        new MyButton(appPrimaryColor, QStringLiteral("Add New Category"), QStringLiteral("#FFFFFF"),
                     {.onclick = [this] { _openAddCategory(); }, .height = 44, .textsize = 14});
    add->setObjectName(QStringLiteral("addNewCategory"));
    add->followAccent();
    column->addWidget(add);

    connect(m_book, &ExpensesProvider::changed, this, [this] { rebuild(); });
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    rebuild();
}

// Finds rows by their object name and reads the name property that rebuild() sets on them, so the
// dividers and the loading or empty message are not counted.
QStringList CategoryPickerSheet::rowNames() const {
    QStringList names;
    for (QWidget *row : m_list->findChildren<QWidget *>(QStringLiteral("categoryRow"))) {
        names << row->property("name").toString();
    }
    return names;
}

void CategoryPickerSheet::rebuild() {
    // takeAt(0) returns null once the layout is empty, which ends the loop. The item and its
    // widget are separate objects: the layout item is deleted at once, while the stretch at the
    // end has no widget to remove.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The widget lives on until the event loop runs again, because a rebuild may start
            // while a row is still handling an event. Until then it is hidden, and its object name
            // is cleared so that rowNames() does not count old rows with new ones.
            widget->hide();
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        delete item;
    }
    const QList<ExpensesCategoryDatum> offered =
        m_book->categoriesFor(m_isExpense ? QStringLiteral("2") : QStringLiteral("1"));
    if (offered.isEmpty()) {
        QWidget *empty = nullptr;
        // An empty list can mean that the categories are still on their way, so the spinner is
        // shown then and the "No categories yet" text otherwise. The book's next change signal
        // runs rebuild() again and replaces either one.
        if (m_book->isCategoryLoading()) {
            empty = new Loading(24, 2, nullptr);
            empty->setObjectName(QStringLiteral("categoriesLoading"));
        } else {
            empty = new Regular(QStringLiteral("No categories yet"), 12,
                                {.color = QStringLiteral("#727272")});
            empty->setObjectName(QStringLiteral("noCategories"));
        }
        m_rows->addWidget(empty, 0, Qt::AlignHCenter);
        m_rows->addStretch(1);
        return;
    }
    for (qsizetype i = 0; i < offered.size(); ++i) {
        const ExpensesCategoryDatum category = offered[i];
        const QString name = category.name.value_or(QString());
        auto *line = new QWidget();
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(4, 12, 4, 12);
        row->addWidget(new Regular(name, 14, {.start = true}), 1);
        if (m_markedId && category.id == m_markedId) {
            row->addWidget(new MaterialIcon(QStringLiteral("check"), 20,
                                            HexColor::hexToColor(appPrimaryColor)));
        }
        // The category is captured by value because the tap comes long after this loop and its
        // local list have ended.
        auto *tap = new Tappable(line, [this, category] {
            if (NavRoute *route = NavRoute::of(this)) {
                route->close(QVariant::fromValue(category));
            }
        });
        // With its alignment cleared, the line fills the whole width of the Tappable. The name's
        // stretch can then push the check mark to the right edge.
        tap->layout()->setAlignment(line, {});
        tap->setObjectName(QStringLiteral("categoryRow"));
        tap->setProperty("name", name);
        tap->setCursor(Qt::PointingHandCursor);
        m_rows->addWidget(tap);
        // Dividers go between rows and not after the last one: three rows get two dividers.
        if (i + 1 < offered.size()) {
            auto *divider = new QFrame();
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: #EBEBEB;"));
            m_rows->addWidget(divider);
        }
    }
    // The stretch takes up spare height, so a short list stays at the top instead of spreading
    // out.
    m_rows->addStretch(1);
}

void CategoryPickerSheet::_openAddCategory() {
    const QString type = m_isExpense ? QStringLiteral("2") : QStringLiteral("1");
    Util::AdaptiveSheetOptions options;
    // AddCategorySheet draws its own close button, so the one from the adaptive sheet is turned
    // off.
    options.showCloseButton = false;
    options.maxDialogWidth = 420;
    // What it saved reaches the list through the book; it is not chosen for the entry.
    Util::showAdaptiveSheet(
        this, [type](QWidget *parent) { return new AddCategorySheet(type, parent); }, {}, options);
}
