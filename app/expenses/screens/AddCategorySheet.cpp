/*
 * Builds a small form for one new category name and hands the name to the expenses book. The
 * constructor lays out the field and sends both the Enter key and the Submit button to _submit().
 * That method checks the trimmed name against the book's categories for m_transactionType, then
 * asks the book to save it. The answer comes back later in a completion, and a saved category
 * leaves through the NavRoute this sheet sits in.
 */
#include "expenses/screens/AddCategorySheet.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/SheetSurface.h"
#include "ui/NavRoute.h"

AddCategorySheet::AddCategorySheet(QString transactionType, QWidget *parent)
    : QWidget(parent), m_transactionType(std::move(transactionType)) {
    setObjectName(QStringLiteral("AddCategorySheet"));
    expenseSheetSurface(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 18);
    column->setSpacing(12);
    auto *header = new QHBoxLayout();
    header->addSpacing(24);
    header->addWidget(expenseSheetTitle(QStringLiteral("Add New Category"), 16), 1,
                      Qt::AlignCenter);
    auto *close = new Tappable(expenseSheetClose(), [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    close->setObjectName(QStringLiteral("categoryClose"));
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(new Regular(QStringLiteral("Category"), 12, {.start = true}));
    m_name = new QLineEdit();
    m_name->setObjectName(QStringLiteral("categoryName"));
    m_name->setPlaceholderText(QStringLiteral("Category"));
    m_name->setMinimumHeight(44);
    m_name->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #D3D3D3; border-radius: 6px; "
                       "padding: 0 12px; background: #FFFFFF; color: #000000; }"));
    // Each word starts with a capital, as the names are shown.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        QString shaped = text;
        // Capitals are put on the first letter after any space, and the other letters stay as
        // typed: "office rent" becomes "Office Rent", and "iPad case" becomes "IPad Case". One
        // character replaces one character, so the length does not change and the old cursor
        // position still fits.
        for (qsizetype i = 0; i < shaped.size(); ++i) {
            if (i == 0 || shaped[i - 1].isSpace()) {
                shaped[i] = shaped[i].toUpper();
            }
        }
        if (shaped != text) {
            // setText() moves the cursor to the end, which would disturb someone typing in the
            // middle of the name, so the position is kept and put back. It does not emit
            // textEdited, so this handler does not call itself.
            const int cursor = m_name->cursorPosition();
            m_name->setText(shaped);
            m_name->setCursorPosition(cursor);
        }
    });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { _submit(); });
    column->addWidget(m_name);
    auto *submit =
        new MyButton(appPrimaryColor, QStringLiteral("Submit"), QStringLiteral("#FFFFFF"),
                     {.onclick = [this] { _submit(); }, .height = 46, .textsize = 14});
    submit->setObjectName(QStringLiteral("categorySubmit"));
    submit->followAccent();
    column->addWidget(submit);
}

void AddCategorySheet::_submit() {
    m_name->clearFocus();
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        presentNotice({Notice::Kind::SnackBar, QStringLiteral("Please enter category name"),
                       QString(), this});
        return;
    }
    ExpensesProvider *book = appContainer().read(expensesProvider);
    // The comparison ignores case, while the name is saved as it was typed: " Office Rent " is
    // trimmed to "Office Rent" and refused if the book holds "OFFICE RENT". A category without a
    // name compares as empty text and so cannot match, because an empty entry has already
    // returned.
    const QString wanted = name.toLower();
    for (const ExpensesCategoryDatum &category : book->categoriesFor(m_transactionType)) {
        if (category.name.value_or(QString()).toLower() == wanted) {
            presentNotice({Notice::Kind::SnackBar, QStringLiteral("This category already exists"),
                           QString(), this});
            return;
        }
    }
    book->expensesCategoryUpsert(
        this, name, m_transactionType,
        Completion<std::optional<ExpensesCategoryDatum>>(
            this, [this](const std::optional<ExpensesCategoryDatum> &saved) {
                if (!saved) {
                    return;  // the book has shown why; the sheet stays
                }
                if (NavRoute *route = NavRoute::of(this)) {
                    route->close(QVariant::fromValue(*saved));
                }
            }));
}
