#include "expenses/screens/NewEntrySheet.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "expenses/rules/AttachmentItem.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/SheetSurface.h"
#include "state/CommonProvider.h"
#include "ui/NavRoute.h"
#include "ui/Responsive.h"

NewEntrySheet::NewEntrySheet(std::optional<ExpensesIncomeDatum> entry, QWidget *parent,
                             std::optional<QDate> today)
    : QWidget(parent), m_entry(std::move(entry)) {
    setObjectName(QStringLiteral("NewEntrySheet"));
    expenseSheetSurface(this);
    if (!m_entry) {
        m_selectedDate = today.value_or(QDate::currentDate());
        m_dateText = _fmt(*m_selectedDate);
    } else {
        const ExpensesIncomeDatum &edited = *m_entry;
        m_isExpense = edited.isExpense();
        m_amountText = edited.total_amount.value_or(QString());
        m_refText = edited.utr.value_or(QString());
        m_noteText = edited.remark.value_or(QString());
        m_categoryText = edited.category_name.value_or(QString());
        ExpensesCategoryDatum stub;
        stub.id = edited.income_expense_category_id;
        stub.name = edited.category_name;
        m_selectedCategory = stub;
        if (edited.payment_date) {
            m_selectedDate = edited.payment_date->date();
            m_dateText = _fmt(*m_selectedDate);
        }
        m_existingAttachments = AttachmentItem::urlsFrom(edited.attachment, Urls::imgurl());
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    column->addWidget(_header());
    column->addWidget(_typeToggle());
    auto *dateRow = new QVBoxLayout();
    dateRow->setSpacing(4);
    dateRow->addWidget(new Regular(QStringLiteral("Date"), 11,
                                   {.color = QStringLiteral("#727272"), .start = true}));
    m_date = new QLabel(m_dateText.isEmpty() ? QStringLiteral("DD-MM-YYYY") : m_dateText);
    m_date->setObjectName(QStringLiteral("entryDateField"));
    m_date->setStyleSheet(
        QStringLiteral("QLabel { background: #EBEBEB; border: 1px solid #D3D3D3; "
                       "border-radius: 6px; padding: 10px; color: %1; }")
            .arg(m_dateText.isEmpty() ? QStringLiteral("#727272") : QStringLiteral("#000000")));
    dateRow->addWidget(m_date);
    column->addLayout(dateRow);
    column->addStretch(1);
}

QString NewEntrySheet::_fmt(QDate date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

void NewEntrySheet::setSelectedCategory(const std::optional<ExpensesCategoryDatum> &category) {
    m_selectedCategory = category;
    m_categoryText = category ? category->name.value_or(QString()) : QString();
}

void NewEntrySheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_started) {
        return;
    }
    m_started = true;
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) {
            return;
        }
        appContainer().read(expensesProvider)->getExpensesCategoryList(this);
        CommonProvider *common = appContainer().read(commonProvider);
        if (common->paymentMethods().isEmpty()) {
            common->getpayment_method_list(this, Completion<bool>(this, [this](bool) {
                                               if (isVisible()) {
                                                   _resolveMethod();
                                               }
                                           }));
        } else {
            _resolveMethod();
        }
    });
}

void NewEntrySheet::_resolveMethod() {
    if (!m_entry || m_methodResolved) {
        return;
    }
    m_methodResolved = true;
    if (!m_entry->payment_mode_id) {
        return;
    }
    const QString wanted = QString::number(*m_entry->payment_mode_id);
    for (const PaymentMethodResult &account :
         appContainer().read(commonProvider)->paymentMethods()) {
        if (account.id && QString::number(*account.id) == wanted) {
            m_selectedMethod = account;
            update();
            return;
        }
    }
}

QWidget *NewEntrySheet::_header() {
    auto *header = new QWidget();
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (Responsive::isMobile(parentWidget() ? parentWidget() : this)) {
        auto *handle = new QFrame();
        handle->setFixedSize(40, 4);
        handle->setStyleSheet(QStringLiteral("background: #D3D3D3; border-radius: 2px;"));
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addSpacing(10);
    }
    auto *row = new QHBoxLayout();
    row->addSpacing(24);
    auto *title =
        new Semibold(_isEdit() ? QStringLiteral("Edit Entry") : QStringLiteral("New Entry"), 16,
                     QStringLiteral("#000000"));
    title->setObjectName(QStringLiteral("entrySheetTitle"));
    row->addWidget(title, 1, Qt::AlignCenter);
    auto *close = new Tappable(new MaterialIcon(QStringLiteral("close"), 24, QColor("#000000")),
                               [this] { this->close(); });
    close->setObjectName(QStringLiteral("entrySheetClose"));
    close->setCursor(Qt::PointingHandCursor);
    row->addWidget(close);
    column->addLayout(row);
    return header;
}

QWidget *NewEntrySheet::_typeToggle() {
    auto *bar = new QFrame();
    bar->setObjectName(QStringLiteral("typeToggle"));
    bar->setStyleSheet(
        QStringLiteral("#typeToggle { background: #EBEBEB; border: 1px solid "
                       "rgba(211,211,211,128); border-radius: 19px; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    m_expenseTab = new QPushButton(QStringLiteral("Expense"));
    m_expenseTab->setObjectName(QStringLiteral("tabExpense"));
    m_incomeTab = new QPushButton(QStringLiteral("Income"));
    m_incomeTab->setObjectName(QStringLiteral("tabIncome"));
    for (QPushButton *tab : {m_expenseTab, m_incomeTab}) {
        tab->setFixedHeight(32);
        tab->setFlat(true);
        tab->setCursor(Qt::PointingHandCursor);
        row->addWidget(tab, 1);
    }
    connect(m_expenseTab, &QPushButton::clicked, this, [this] { selectType(true); });
    connect(m_incomeTab, &QPushButton::clicked, this, [this] { selectType(false); });
    if (_isEdit()) {
        // The type of a saved entry is fixed.
        auto *faded = new QGraphicsOpacityEffect(bar);
        faded->setOpacity(0.6);
        bar->setGraphicsEffect(faded);
    }
    paintToggle();
    return bar;
}

void NewEntrySheet::selectType(bool expense) {
    if (_isEdit() || expense == m_isExpense) {
        return;
    }
    m_isExpense = expense;
    setSelectedCategory(std::nullopt);
    paintToggle();
}

void NewEntrySheet::paintToggle() {
    const auto paint = [](QPushButton *tab, bool selected) {
        tab->setStyleSheet(selected
                               ? QStringLiteral("QPushButton { background: %1; color: #FFFFFF; "
                                                "border: none; border-radius: 16px; "
                                                "font-weight: 600; font-size: 12px; }")
                                     .arg(appPrimaryColor)
                               : QStringLiteral("QPushButton { background: transparent; "
                                                "color: #000000; border: none; "
                                                "font-weight: 600; font-size: 12px; }"));
        tab->setProperty("selected", selected);
    };
    paint(m_expenseTab, m_isExpense);
    paint(m_incomeTab, !m_isExpense);
}

void NewEntrySheet::close() {
    if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}
