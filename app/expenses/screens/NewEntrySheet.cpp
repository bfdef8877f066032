/*
 * Builds the form in which an income or expense entry is added or edited, and hands the result to
 * the shared expense book. The constructor copies a saved entry into the members, lays out the
 * widgets and then runs the refresh methods, which paint the widgets from that state. Pickers and
 * sheets answer through callbacks that change the state and refresh the part concerned. The first
 * showing requests the categories and, if none are held, the payment accounts; a saved entry's
 * account is chosen once those are in. _submit checks the input, sends a draft and closes the
 * sheet when the saved entry comes back.
 */
#include "expenses/screens/NewEntrySheet.h"

#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/text/ShopClock.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "expenses/rules/AttachmentItem.h"
#include "expenses/rules/ExpenseMoney.h"
#include "expenses/rules/ExpensesProvider.h"
#include "expenses/screens/AttachmentViewerSheet.h"
#include "expenses/screens/CategoryPickerSheet.h"
#include "expenses/screens/SheetSurface.h"
#include "state/CommonProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/NavRoute.h"
#include "ui/Responsive.h"

namespace {

// Bare declarations without a selector, so each user wraps them in its own. The closing semicolon
// matters: callers append further declarations such as padding or a border colour, and a later one
// wins over the border set here.
const QString kEntryFieldStyle = QStringLiteral(
    "border: 1px solid #D3D3D3; border-radius: 6px; background: #FFFFFF; "
    "color: #000000;");

// Takes the texts in order of preference and treats a missing one and an empty one alike: {none,
// "", "Main"} gives "Main". A text of blanks counts as filled, since nothing is trimmed.
QString entryFirstFilled(std::initializer_list<std::optional<QString>> texts,
                         const QString &fallback) {
    for (const std::optional<QString> &text : texts) {
        if (text && !text->isEmpty()) {
            return *text;
        }
    }
    return fallback;
}

// A small round icon button of a file row.
QWidget *entryRowIcon(const QString &icon, const QString &name, std::function<void()> onTap) {
    auto *tap = new Tappable(new MaterialIcon(icon, 18, QColor("#727272")), std::move(onTap));
    tap->setObjectName(name);
    tap->setCursor(Qt::PointingHandCursor);
    return tap;
}

}  // namespace

// The saved values wait in locals because the input widgets do not exist until _form() has run. A
// new entry starts on today's date, while an edited one keeps its own day. The `today` argument
// replaces the shop clock's day wherever the sheet falls back on the current date.
NewEntrySheet::NewEntrySheet(std::optional<ExpensesIncomeDatum> entry, QWidget *parent,
                             std::optional<QDate> today)
    : QWidget(parent), m_entry(std::move(entry)), m_today(today.value_or(ShopClock::today())) {
    setObjectName(QStringLiteral("NewEntrySheet"));
    expenseSheetSurface(this);
    QString amount;
    QString reference;
    QString note;
    if (!m_entry) {
        m_selectedDate = m_today;
        m_dateText = _fmt(*m_selectedDate);
    } else {
        const ExpensesIncomeDatum &edited = *m_entry;
        m_isExpense = edited.isExpense();
        amount = edited.total_amount.value_or(QString());
        reference = edited.utr.value_or(QString());
        note = edited.remark.value_or(QString());
        m_categoryText = edited.category_name.value_or(QString());
        // A category made from the entry's own id and name lets the field show it, and _submit
        // send it, without waiting for the category list. It is set even when the entry has no
        // category id, which is why _submit tests the id as well as the category.
        ExpensesCategoryDatum stub;
        stub.id = edited.income_expense_category_id;
        stub.name = edited.category_name;
        m_selectedCategory = stub;
        // Without a payment day the date stays unset: the field shows its DD-MM-YYYY placeholder,
        // the picker opens on m_today, and _submit sends m_today unless a day is picked.
        if (const std::optional<QDate> day = edited.paymentDay()) {
            m_selectedDate = day;
            m_dateText = _fmt(*day);
        }
        m_existingAttachments = AttachmentItem::urlsFrom(edited.attachment, Urls::imgurl());
    }
    QWidget *window = parent ? parent->window() : nullptr;
    // The sheet may take 78 percent of the window's height as it is now; without a parent 720 is
    // assumed, which gives 561. The form between the toggle and the button scrolls when it needs
    // more.
    setMaximumHeight(int((window ? window->height() : 720) * 0.78));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    column->addWidget(_header());
    column->addWidget(_typeToggle());
    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("entryForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(_form());
    column->addWidget(scroll, 1);
    auto *submit =
        new MyButton(appPrimaryColor,
                     _isEdit() ? QStringLiteral("Update Entry") : QStringLiteral("Add New Entry"),
                     QStringLiteral("#FFFFFF"),
                     {.onclick = [this] { _submit(); }, .height = 46, .textsize = 14});
    submit->setObjectName(QStringLiteral("entrySubmit"));
    submit->followAccent();
    column->addWidget(submit);

    // Setting text from code does not emit textEdited, so the amount filter and the upper-casing
    // do not run on saved values. m_shownAmount therefore has to be set by hand, or the first
    // refused keystroke would put back an empty amount.
    m_amount->setText(amount);
    m_shownAmount = amount;
    m_reference->setText(reference);
    m_note->setPlainText(note);
    // The account list belongs to a provider shared with other screens and can arrive or change at
    // any time, so the method field is redrawn on each of its notices. With the sheet as context,
    // the connection ends when the sheet is destroyed.
    connect(appContainer().read(commonProvider), &CommonProvider::changed, this,
            [this] { refreshMethod(); });
    // These need every widget of _form() in place. When an edited entry finds the accounts already
    // loaded, refreshMethod() also chooses its account here, and that reaches the reference box as
    // well.
    refreshMethod();
    refreshCategory();
    refreshDate();
    refreshReference();
    refreshFiles();
}

// Day and month are padded to two digits, so 8 May 2025 becomes "08-05-2025". This text is for
// display; the draft carries the QDate itself.
QString NewEntrySheet::_fmt(QDate date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

// Returns the part of the text that can stand as an amount, or nothing if it holds a character
// other than digits, a point or a comma. Commas are dropped, then the longest start with one point
// and two decimals is kept: "1,234.567" gives "1234.56" and "12.3.4" gives "12.3". An empty text
// is accepted and stays empty.
std::optional<QString> NewEntrySheet::_limitAmount(const QString &text) {
    static const QRegularExpression allowed(QStringLiteral("^\\d*\\.?\\d{0,2}"));
    // Only ASCII digits count: the pattern's \d would also let other scripts' digits in.
    QString ascii;
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) {
            ascii += c;
        } else if (c != QLatin1Char(',')) {
            return std::nullopt;
        }
    }
    // Every part of the pattern is optional, so it matches any input, if only with an empty text,
    // and the capture can be used without testing for a match.
    return allowed.match(ascii).captured(0);
}

// An account needs a reference number unless it is cash, told by its name after trimming and
// lower-casing, so " Cash " counts as cash. No account, or one without a name, needs none either.
bool NewEntrySheet::_needsUtr(const std::optional<PaymentMethodResult> &account) {
    if (!account) {
        return false;
    }
    const QString name = account->name.value_or(QString()).trimmed().toLower();
    return !name.isEmpty() && name != QLatin1String("cash");
}

QString NewEntrySheet::_fileName(const QString &path) {
    return AttachmentItem::fromFile(path).name();
}

// Bytes are shown below 1024, whole kilobytes below 1048576 and megabytes with one decimal from
// there on: 1023 gives "1023B", 1536 rounds from 1.5 to "2KB" and 1572864 gives "1.5MB". A path
// that is missing or is no regular file gives an empty text.
QString NewEntrySheet::_fileSize(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        return QString();
    }
    const qint64 bytes = info.size();
    if (bytes < 1024) {
        return QStringLiteral("%1B").arg(bytes);
    }
    if (bytes >= 1024 * 1024) {
        return QStringLiteral("%1MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    }
    return QStringLiteral("%1KB").arg(qRound64(double(bytes) / 1024.0));
}

// The type must be exactly "UPI" to be labelled by its UPI id; every other type goes by its tab
// label, then the bank's name, then its own. The last fallback keeps the label from being blank.
QString NewEntrySheet::_accountLabel(const PaymentMethodResult &account) {
    if (account.type == QStringLiteral("UPI")) {
        return entryFirstFilled({account.upi_id, account.tab_label}, QStringLiteral("UPI"));
    }
    return entryFirstFilled({account.tab_label, account.bank_name, account.name},
                            QStringLiteral("Bank"));
}

QString NewEntrySheet::_accountSubtitle(const PaymentMethodResult &account) {
    if (account.type == QStringLiteral("UPI")) {
        return entryFirstFilled({account.provider_name, account.upi_id}, QString());
    }
    return entryFirstFilled({account.bank_name, account.account_no}, QString());
}

QString NewEntrySheet::amountText() const {
    return m_amount->text();
}

// Asks isHidden() and not isVisible(), because a label is not visible while the sheet around it is
// not on screen. This way the error can be read whether or not the sheet is showing;
// referenceShown() does the same.
QString NewEntrySheet::amountError() const {
    return m_amountError->isHidden() ? QString() : m_amountError->text();
}

// An empty text clears the error. The box's whole style is written anew each time, so the red
// border goes away simply by being left out; when present it comes after the shared border
// declaration and overrides its colour.
void NewEntrySheet::showAmountError(const QString &error) {
    m_amountError->setText(error);
    m_amountError->setVisible(!error.isEmpty());
    m_amountBox->setStyleSheet(
        QStringLiteral("#entryAmountBox { %1 %2 }")
            .arg(kEntryFieldStyle,
                 error.isEmpty() ? QString() : QStringLiteral("border-color: #DC2626;")));
}

bool NewEntrySheet::referenceShown() const {
    return !m_referenceBox->isHidden();
}

// Passing no category clears both the choice and its text, which brings back the "Select" hint.
// The two are kept together here because _submit reads the choice while the field shows the text.
void NewEntrySheet::setSelectedCategory(const std::optional<ExpensesCategoryDatum> &category) {
    m_selectedCategory = category;
    m_categoryText = category ? category->name.value_or(QString()) : QString();
    refreshCategory();
}

// A widget is shown again whenever it was hidden, so m_started limits the loading to the first
// time. The requests wait for the next turn of the event loop, when the show event has been dealt
// with, and are dropped if the sheet was closed meanwhile.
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
        // Accounts already held are used as they are, while the categories above are requested for
        // every sheet. After a fetch the entry's account is looked up whatever the reported
        // outcome, since _resolveMethod itself checks that the list has something in it.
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

// Chooses the account of the entry being edited by its payment mode id. It does nothing for a new
// entry and succeeds or gives up once: with an id that is not in the list the method stays
// unchosen, and the user has to pick one before _submit goes through.
void NewEntrySheet::_resolveMethod() {
    if (!m_entry || m_methodResolved) {
        return;
    }
    // Not before the accounts are in: a list that failed or is still on its way would
    // leave the saved entry's account unchosen for good.
    if (appContainer().read(commonProvider)->paymentMethods().isEmpty()) {
        return;
    }
    // Set before refreshMethod() is called below, because that method calls back here while the
    // flag is false and the two would recurse without end. It also keeps later notices of the
    // provider from undoing an account the user has picked since.
    m_methodResolved = true;
    if (!m_entry->payment_mode_id) {
        return;
    }
    // The ids are compared as text, so the entry's and the account's need not have the same
    // numeric type.
    const QString wanted = QString::number(*m_entry->payment_mode_id);
    for (const PaymentMethodResult &account :
         appContainer().read(commonProvider)->paymentMethods()) {
        if (account.id && QString::number(*account.id) == wanted) {
            m_selectedMethod = account;
            refreshMethod();
            refreshReference();
            return;
        }
    }
}

QWidget *NewEntrySheet::_header() {
    auto *header = new QWidget();
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Mobile layouts get a drag handle above the title. The parent is asked because the sheet
    // itself has not been laid out when the constructor calls this.
    if (Responsive::isMobile(parentWidget() ? parentWidget() : this)) {
        auto *handle = new QFrame();
        handle->setFixedSize(40, 4);
        handle->setStyleSheet(QStringLiteral("background: #D3D3D3; border-radius: 2px;"));
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addSpacing(10);
    }
    auto *row = new QHBoxLayout();
    // Stands opposite the close button so that the title sits near the middle of the row.
    row->addSpacing(24);
    auto *title = expenseSheetTitle(
        _isEdit() ? QStringLiteral("Edit Entry") : QStringLiteral("New Entry"), 16);
    title->setObjectName(QStringLiteral("entrySheetTitle"));
    row->addWidget(title, 1, Qt::AlignCenter);
    // Inside the lambda the bare name `close` would mean the variable being declared, hence
    // `this->`. It calls this class's own close(), which hides QWidget's and goes through the
    // route.
    auto *close = new Tappable(expenseSheetClose(), [this] { this->close(); });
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
    // The effect only fades the bar; the tabs still receive clicks, and it is selectType() that
    // ignores them for a saved entry.
    if (_isEdit()) {
        // The type of a saved entry is fixed.
        auto *faded = new QGraphicsOpacityEffect(bar);
        faded->setOpacity(0.6);
        bar->setGraphicsEffect(faded);
    }
    // Both tabs must exist by now. The accent colour is written into the style text, so a theme
    // change has to paint the tabs again to pick up the new one.
    paintToggle();
    ThemeNotifier::follow(bar, [this] { paintToggle(); });
    return bar;
}

// One function gives the colour both for the first painting and for each theme change, so the two
// cannot differ.
QWidget *NewEntrySheet::heading(const QString &text) {
    // The light theme's grey does not read on the dark surface.
    const auto grey = [] { return QColor(appIsDark ? "#A0A7AD" : "#727272"); };
    auto *label = new Regular(text, 11, {.color = grey().name(), .start = true});
    label->followThemeColor(grey);
    return label;
}

// Makes a tappable box that looks like an input but opens a picker. The names derive from `name`:
// "entryDate" gives the tap area that name, the frame "entryDateBox" and the label
// "entryDateField". The label is handed out through `text` so that the caller's refresh method can
// fill it; until then it is blank.
QWidget *NewEntrySheet::fieldBox(const QString &name, QLabel **text, const QString &icon,
                                 std::function<void()> onTap) {
    auto *box = new QFrame();
    box->setObjectName(name + QStringLiteral("Box"));
    box->setStyleSheet(QStringLiteral("#%1Box { %2 }").arg(name, kEntryFieldStyle));
    box->setMinimumHeight(42);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 0, 10, 0);
    *text = new QLabel();
    (*text)->setObjectName(name + QStringLiteral("Field"));
    (*text)->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    row->addWidget(*text, 1);
    row->addWidget(new MaterialIcon(icon, 20, QColor("#727272")));
    auto *tap = new Tappable(box, std::move(onTap));
    tap->layout()->setAlignment(box, {});  // the whole width of the form
    tap->setObjectName(name);
    tap->setCursor(Qt::PointingHandCursor);
    return tap;
}

// Creates the inputs and stores them in the members that the refresh methods and _submit use, so
// it has to run before any of those. Widgets are made without a parent and get one from the layout
// or scroll area they are put into.
QWidget *NewEntrySheet::_form() {
    auto *form = new QWidget();
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(6);
    const auto gap = [column] { column->addSpacing(6); };

    column->addWidget(heading(QStringLiteral("Amount (₹)")));
    auto *amountBox = new QFrame();
    amountBox->setObjectName(QStringLiteral("entryAmountBox"));
    amountBox->setStyleSheet(QStringLiteral("#entryAmountBox { %1 }").arg(kEntryFieldStyle));
    auto *amountRow = new QHBoxLayout(amountBox);
    amountRow->setContentsMargins(12, 0, 12, 0);
    auto *rupee = new QLabel(QStringLiteral("₹"));
    rupee->setStyleSheet(QStringLiteral("border: none; background: transparent; color: #000000;"));
    amountRow->addWidget(rupee);
    m_amount = new QLineEdit();
    m_amount->setObjectName(QStringLiteral("entryAmount"));
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    m_amount->setMinimumHeight(40);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; background: transparent; color: #000000; }"));
    // textEdited reports the user's edits and not setText(), so the corrections made in here do
    // not call this handler again. An error from an earlier attempt is cleared first, as the text
    // it spoke of has changed.
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString &text) {
        showAmountError(QString());
        const std::optional<QString> limited = _limitAmount(text);
        if (!limited) {
            // A stray character is refused in words, not cut silently.
            m_amount->setText(m_shownAmount);
            // Typing "12a" puts "12" back from m_shownAmount, the last text accepted. The message
            // has to come after the clearing at the top of the handler, and it stays until the
            // next edit.
            showAmountError(QStringLiteral("Enter an amount above ₹0"));
            return;
        }
        const QString kept = *limited;
        m_shownAmount = kept;
        if (kept != text) {
            // setText() moves the cursor to the end, so its place is read beforehand and restored.
            // It is capped at the new length: "12.345" with the cursor at 6 is cut to "12.34", and
            // the cursor goes to 5.
            const int cursor = std::min<int>(m_amount->cursorPosition(), int(kept.size()));
            m_amount->setText(kept);
            m_amount->setCursorPosition(cursor);
        }
    });
    amountRow->addWidget(m_amount, 1);
    column->addWidget(amountBox);
    m_amountBox = amountBox;
    m_amountError = new QLabel();
    m_amountError->setStyleSheet(
        QStringLiteral("color: #DC2626; font-size: 11px; background: transparent;"));
    m_amountError->setObjectName(QStringLiteral("entryAmountError"));
    m_amountError->hide();
    column->addWidget(m_amountError);
    gap();

    column->addWidget(heading(QStringLiteral("Payment/Income Method")));
    // Holds the dropdown and its spinner in one place of the form; refreshMethod() shows one and
    // hides the other. The dropdown starts with empty parameters and gets its accounts there too.
    m_methodSlot = new QWidget();
    auto *methodLayout = new QVBoxLayout(m_methodSlot);
    methodLayout->setContentsMargins(0, 0, 0, 0);
    m_method = new AllDropdownTrigger(AllDropdownTriggerParams<PaymentMethodResult>{});
    m_method->setObjectName(QStringLiteral("entryMethod"));
    methodLayout->addWidget(m_method);
    m_methodLoading = new Loading(24, 2, nullptr);
    m_methodLoading->setObjectName(QStringLiteral("entryMethodLoading"));
    methodLayout->addWidget(m_methodLoading, 0, Qt::AlignHCenter);
    column->addWidget(m_methodSlot);
    gap();

    column->addWidget(heading(QStringLiteral("Category")));
    column->addWidget(fieldBox(QStringLiteral("entryCategory"), &m_category,
                               QStringLiteral("keyboard_arrow_down"), [this] { _pickCategory(); }));
    gap();

    // Heading and input share one widget so that refreshReference() can hide them together. The
    // space below them is this box's bottom margin instead of a gap() in the form, so it
    // disappears along with them.
    m_referenceBox = new QWidget();
    auto *referenceColumn = new QVBoxLayout(m_referenceBox);
    referenceColumn->setContentsMargins(0, 0, 0, 6);
    referenceColumn->setSpacing(6);
    referenceColumn->addWidget(heading(QStringLiteral("Ref / UTR No.")));
    m_reference = new QLineEdit();
    m_reference->setObjectName(QStringLiteral("entryReference"));
    m_reference->setPlaceholderText(QStringLiteral("Ref / UTR No."));
    m_reference->setMinimumHeight(42);
    m_reference->setStyleSheet(
        QStringLiteral("QLineEdit { %1 padding: 0 12px; }").arg(kEntryFieldStyle));
    // The reference is kept in capitals as it is typed. The cursor is read before setText() moves
    // it, so that editing in the middle of the number does not jump to the end.
    connect(m_reference, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = m_reference->cursorPosition();
            m_reference->setText(upper);
            m_reference->setCursorPosition(cursor);
        }
    });
    referenceColumn->addWidget(m_reference);
    column->addWidget(m_referenceBox);

    column->addWidget(heading(QStringLiteral("Date")));
    column->addWidget(fieldBox(QStringLiteral("entryDate"), &m_date,
                               QStringLiteral("calendar_today"), [this] { _pickDate(); }));
    gap();

    column->addWidget(heading(QStringLiteral("Note / Description")));
    m_note = new QPlainTextEdit();
    m_note->setObjectName(QStringLiteral("entryNote"));
    m_note->setPlaceholderText(QStringLiteral("Extra Details"));
    // Tab goes on to the next field instead of being typed into the note.
    m_note->setTabChangesFocus(true);
    // Room for three lines plus 20 for padding and frame: a line spacing of 16 gives 68. Longer
    // notes scroll inside the field.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 20);
    m_note->setStyleSheet(
        QStringLiteral("QPlainTextEdit { %1 padding: 4px 8px; }").arg(kEntryFieldStyle));
    column->addWidget(m_note);
    gap();

    column->addWidget(heading(QStringLiteral("Receipt/Bill Attachment")));
    auto *attachRow = new QHBoxLayout();
    attachRow->addWidget(new Regular(QStringLiteral("Receipt"), 13, {.start = true}), 1);
    auto *attach = new QPushButton(QStringLiteral("Attach"));
    attach->setObjectName(QStringLiteral("entryAttach"));
    attach->setCursor(Qt::PointingHandCursor);
    // The pale background is worked out from the accent colour each time the style is built, so
    // button and text change together with the theme.
    ThemePalette::followStyle(attach, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: none; "
                   "border-radius: 6px; padding: 5px 14px; font-weight: 600; }")
            .arg(HexColor::hexToColor(appPrimaryColor).lighter(185).name(), appPrimaryColor);
    });
    connect(attach, &QPushButton::clicked, this, [this] { _pickAttachment(); });
    attachRow->addWidget(attach);
    column->addLayout(attachRow);
    m_files = new QWidget();
    m_fileRows = new QVBoxLayout(m_files);
    m_fileRows->setContentsMargins(0, 0, 0, 0);
    m_fileRows->setSpacing(4);
    column->addWidget(m_files);
    column->addStretch(1);
    return form;
}

// Switching between expense and income drops the category, because the picker is opened for one
// type and a choice made for the other must not be submitted with it. Tapping the tab already
// chosen returns early and so keeps the category.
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

// Brings the dropdown in line with the provider's list and with m_selectedMethod, replacing all
// its parameters, so a caller must set the choice before calling. For an edited entry whose
// account is still open it tries _resolveMethod() first, which may call this method once more; the
// choice is then in place for the lines below.
void NewEntrySheet::refreshMethod() {
    CommonProvider *common = appContainer().read(commonProvider);
    const bool loading = common->isMethodListLoading();
    m_method->setVisible(!loading);
    m_methodLoading->setVisible(loading);
    if (_isEdit() && !m_methodResolved && !common->paymentMethods().isEmpty()) {
        _resolveMethod();
    }
    AllDropdownTriggerParams<PaymentMethodResult> params;
    params.items = common->paymentMethods();
    params.itemLabel = &NewEntrySheet::_accountLabel;
    params.subtitleBuilder = &NewEntrySheet::_accountSubtitle;
    params.selectedItem = m_selectedMethod;
    params.title = QStringLiteral("Select Method");
    params.hint = QStringLiteral("Select");
    params.searchHint = QStringLiteral("Search...");
    params.onSelected = [this](const PaymentMethodResult &account) { selectMethod(account); };
    m_method->setParams(std::move(params));
}

// Cash hides the reference field, but _submit reads it whether shown or not. Clearing it here
// keeps a number typed for an earlier account from being saved with the cash entry.
void NewEntrySheet::selectMethod(const PaymentMethodResult &account) {
    m_selectedMethod = account;
    if (!_needsUtr(m_selectedMethod)) {
        m_reference->clear();
    }
    refreshMethod();
    refreshReference();
}

// The new style replaces the one fieldBox() gave the label, so the missing border and background
// are repeated. Grey marks the hint, black a real choice; refreshDate() works the same way.
void NewEntrySheet::refreshCategory() {
    if (!m_category) {
        return;
    }
    m_category->setText(m_categoryText.isEmpty() ? QStringLiteral("Select") : m_categoryText);
    m_category->setStyleSheet(
        QStringLiteral("border: none; background: transparent; color: %1;")
            .arg(m_categoryText.isEmpty() ? QStringLiteral("#727272") : QStringLiteral("#000000")));
}

void NewEntrySheet::refreshDate() {
    m_date->setText(m_dateText.isEmpty() ? QStringLiteral("DD-MM-YYYY") : m_dateText);
    m_date->setStyleSheet(
        QStringLiteral("border: none; background: transparent; color: %1;")
            .arg(m_dateText.isEmpty() ? QStringLiteral("#727272") : QStringLiteral("#000000")));
}

void NewEntrySheet::refreshReference() {
    m_referenceBox->setVisible(_needsUtr(m_selectedMethod));
}

// Rebuilds all rows from the two lists, saved attachments first and new files after them. Call it
// after every change to either list, as the rows carry positions that are fixed when they are
// made.
void NewEntrySheet::refreshFiles() {
    while (QLayoutItem *item = m_fileRows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The call can come from a tap inside one of these rows, so a row is hidden now and
            // deleted later, once its handler has returned. Its name is cleared so that a search
            // by name does not find the old row beside its replacement.
            widget->hide();
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting it does not delete the
        // widget it held.
        delete item;
    }
    const auto row = [this](const QString &name, const QString &icon, const QString &text,
                            QList<QWidget *> trailing) {
        auto *line = new QFrame();
        line->setObjectName(name);
        line->setProperty("text", text);
        line->setStyleSheet(
            QStringLiteral("#%1 { background: #F7F7F7; border-radius: 6px; }").arg(name));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(8, 6, 8, 6);
        layout->setSpacing(8);
        auto *glyph = new MaterialIcon(icon, 18, HexColor::hexToColor(appPrimaryColor));
        glyph->followThemeColor([] { return HexColor::hexToColor(appPrimaryColor); });
        layout->addWidget(glyph);
        layout->addWidget(
            new Regular(text, 12, {.color = QStringLiteral("#000000"), .lines = 1, .start = true}),
            1);
        for (QWidget *widget : trailing) {
            layout->addWidget(widget);
        }
        return line;
    };
    for (qsizetype i = 0; i < m_existingAttachments.size(); ++i) {
        const int index = int(i);
        const QString address = m_existingAttachments[i];
        // The text after the last slash serves as the name: "files/2025/bill.pdf" shows
        // "bill.pdf". An address without a slash is shown whole.
        const QString name = address.section(QLatin1Char('/'), -1);
        QWidget *line = row(
            QStringLiteral("existingAttachment"), QStringLiteral("cloud_done"), name,
            {entryRowIcon(QStringLiteral("visibility"), QStringLiteral("existingAttachmentView"),
                          [this, index] { _viewAttachments(index); })});
        // The whole row opens the viewer, as its eye icon does, both at the same attachment. Saved
        // attachments have no remove icon; just the files added in this sheet can be taken out
        // again.
        auto *tap = new Tappable(line, [this, index] { _viewAttachments(index); });
        tap->layout()->setAlignment(line, {});
        tap->setCursor(Qt::PointingHandCursor);
        m_fileRows->addWidget(tap);
    }
    for (qsizetype j = 0; j < m_newFiles.size(); ++j) {
        const QString path = m_newFiles[j];
        // The viewer counts through saved attachments and new files in one run. With two saved
        // ones, the second new file (j = 1) is number 3, which matches the order in which
        // _viewAttachments() fills its list.
        const int index = int(m_existingAttachments.size() + j);
        m_fileRows->addWidget(row(
            QStringLiteral("newFile"), QStringLiteral("attach_file"),
            _fileName(path) + QStringLiteral(" (") + _fileSize(path) + QLatin1Char(')'),
            {entryRowIcon(QStringLiteral("visibility"), QStringLiteral("newFileView"),
                          [this, index] { _viewAttachments(index); }),
             entryRowIcon(QStringLiteral("close"), QStringLiteral("newFileRemove"), [this, path] {
                 // The file is removed by path because its position may have shifted since the row
                 // was made. _addFiles() admits a path once, so this takes out a single file.
                 m_newFiles.removeAll(path);
                 refreshFiles();
             })}));
    }
    // With no rows the container is hidden, so that it takes no space in the form.
    m_files->setVisible(!m_existingAttachments.isEmpty() || !m_newFiles.isEmpty());
}

// Called before a picker or another sheet opens and before submitting, so that the field last
// typed in gives up the keyboard.
void NewEntrySheet::dropFocus() {
    if (QWidget *focused = focusWidget()) {
        focused->clearFocus();
    }
}

// Opens on the day chosen so far, or on today's if there is none, with 1 January of 2000 and of
// 2100 as the limits passed. Leaving without a day keeps the earlier choice, as does an answer
// that comes when the sheet is no longer visible.
void NewEntrySheet::_pickDate() {
    dropFocus();
    showAppDatePicker(
        this, m_selectedDate.value_or(m_today), QDate(2000, 1, 1), QDate(2100, 1, 1),
        Completion<std::optional<QDate>>(this, [this](const std::optional<QDate> &day) {
            if (!day || !isVisible()) {
                return;
            }
            m_selectedDate = day;
            m_dateText = _fmt(*day);
            refreshDate();
        }));
}

void NewEntrySheet::_pickCategory() {
    dropFocus();
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    options.maxDialogWidth = 420;
    // The type and the marked category are copied now, so the function that builds the picker does
    // not depend on the sheet's later state.
    const bool expense = m_isExpense;
    const std::optional<qint64> marked =
        m_selectedCategory ? m_selectedCategory->id : std::optional<qint64>();
    Util::showAdaptiveSheet(
        this,
        [expense, marked](QWidget *parent) {
            return new CategoryPickerSheet(expense, marked, parent);
        },
        Completion<QVariant>(this,
                             [this](const QVariant &chosen) {
                                 // A picker closed without a choice gives a value that does not
                                 // convert to a category, and the present one is then kept.
                                 if (!isVisible() || !chosen.canConvert<ExpensesCategoryDatum>()) {
                                     return;
                                 }
                                 setSelectedCategory(chosen.value<ExpensesCategoryDatum>());
                             }),
        options);
}

void NewEntrySheet::_pickAttachment() {
    dropFocus();
    // The picker's callbacks are plain functions and not tied to the sheet's lifetime, so they
    // hold a guarded pointer that turns null if the sheet is destroyed first. The single picture
    // and the multiple files both pass through `deliver` and so meet the same checks.
    const QPointer<NewEntrySheet> self(this);
    const auto deliver = [self](const QStringList &files) {
        if (self && self->isVisible()) {
            self->_addFiles(files);
        }
    };
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    Util::showAdaptiveSheet(
        this,
        [deliver](QWidget *parent) {
            FilePickerBottomSheet::Params params;
            params.type = FilePickerType::forMultifile;
            params.onFiles = deliver;
            return new FilePickerBottomSheet(
                false,
                [deliver](const std::optional<QString> &picture) {
                    if (picture) {
                        deliver({*picture});
                    }
                },
                params, parent);
        },
        {}, options);
}

// Keeps the order in which files were picked and skips empty paths and those already listed: with
// a.jpg present, {a.jpg, "", b.jpg} adds b.jpg alone. The rows are rebuilt once at the end, and
// not at all if nothing was new.
void NewEntrySheet::_addFiles(const QStringList &files) {
    bool added = false;
    for (const QString &file : files) {
        if (!file.isEmpty() && !m_newFiles.contains(file)) {
            m_newFiles.append(file);
            added = true;
        }
    }
    if (added) {
        refreshFiles();
    }
}

// Makes the viewer's list at the time of the tap, saved attachments before new files. `index`
// counts through both, so this order must stay the same as in refreshFiles().
void NewEntrySheet::_viewAttachments(int index) {
    dropFocus();
    QList<AttachmentItem> items;
    for (const QString &address : m_existingAttachments) {
        items.append(AttachmentItem::fromUrl(address));
    }
    for (const QString &file : m_newFiles) {
        items.append(AttachmentItem::fromFile(file));
    }
    if (items.isEmpty()) {
        return;
    }
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    options.maxDialogWidth = 640;
    Util::showAdaptiveSheet(
        this,
        [items, index](QWidget *parent) { return new AttachmentViewerSheet(items, index, parent); },
        {}, options);
}

// Checks that the needed fields are filled, then that the amount can be booked, and only then
// builds the draft. Each failed check returns with the input untouched. Date, reference, note and
// files are not required.
void NewEntrySheet::_submit() {
    dropFocus();
    const QString amount = m_amount->text().trimmed();
    if (amount.isEmpty() || !m_selectedMethod || !m_selectedCategory || !m_selectedCategory->id) {
        presentNotice({Notice::Kind::SnackBar,
                       QStringLiteral("Please fill amount, method & category"), QString(), this});
        return;
    }
    // "." and "0" pass the keystroke filter but are no amount to book.
    const EntryAmount checked = entryAmountOf(amount);
    if (!checked.error.isEmpty()) {
        showAmountError(checked.error);
        return;
    }
    ExpensesProvider::EntryDraft draft;
    // The id is carried over from the entry being edited; for a new entry the draft has none.
    draft.id = m_entry ? m_entry->id : std::nullopt;
    draft.isExpense = m_isExpense;
    draft.categoryId = m_selectedCategory->id;
    draft.categoryName = m_selectedCategory->name.value_or(QString());
    draft.totalAmount = checked.amount;
    draft.paymentModeId = m_selectedMethod->id;
    draft.paymentDate = m_selectedDate.value_or(m_today);
    draft.utr = m_reference->text().trimmed();
    draft.remark = m_note->toPlainText().trimmed();
    draft.newFiles = m_newFiles;
    const bool editing = _isEdit();
    appContainer()
        .read(expensesProvider)
        ->expensesIncomeUpsert(
            this, draft,
            Completion<std::optional<ExpensesIncomeDatum>>(
                this, [this, editing](const std::optional<ExpensesIncomeDatum> &saved) {
                    // The request ends later, perhaps after the user has closed the sheet, in
                    // which case neither the notice nor the close below is wanted.
                    if (!saved || !isVisible()) {
                        return;  // the book has said why; the input stays
                    }
                    // The notice takes the sheet as its context, so it is raised before the sheet
                    // is closed.
                    presentNotice({Notice::Kind::SnackBar,
                                   editing ? QStringLiteral("Entry updated successfully")
                                           : QStringLiteral("Entry added successfully"),
                                   QString(), this});
                    // The saved entry travels back as the route's result, for whoever opened the
                    // sheet.
                    close(QVariant::fromValue(*saved));
                }));
}

// Replaces QWidget's close() for callers of this class: the route showing the sheet is asked to
// close and given the result. A sheet that stands in no route stays as it is.
void NewEntrySheet::close(const QVariant &result) {
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(result);
    }
}
