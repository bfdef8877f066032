/*
 * Collects a payment against a party's bills in a sheet that can be dragged by its handle. The
 * outer widget deals with height alone; the form inside it works either on one fixed bill or on
 * invoices the user picks. Amounts live in text controllers kept per invoice and per account,
 * which outlast the rows showing them, and each edit recomputes the totals and the state of Save.
 * Saving splits the entered amounts over the bills and sends one request after another. When a
 * request fails or gets no answer, the dues are read again before anything goes out a second time.
 */
#include "dues/screens/PayRecovery.h"

#include <QApplication>
#include <QClipboard>
#include <QEasingCurve>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>
#include <utility>

#include "components/DecimalInputFormatter.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "components/UpperCaseTextFormatter.h"
#include "core/async/AfterFirstFrame.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/text/ShopClock.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "dues/rules/DuesSubmission.h"
#include "dues/rules/DuesText.h"
#include "dues/rules/PayableBills.h"
#include "dues/screens/DuesScreens.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/NavRoute.h"

using Json = nlohmann::ordered_json;

namespace {

// Fractions of the window's height: the sheet expands to 0.9, and every height it is given is held
// between 0.2 and 0.95.
constexpr qreal kSheetOpen = 0.9;
constexpr qreal kSheetMin = 0.2;
constexpr qreal kSheetMax = 0.95;
const QString kCollectRed = QStringLiteral("#DC2626");

// Each arg() fills the lowest marker left, so the order must stay colour, size, weight. The colour
// is fixed here; text that must change with the theme goes through collectThemedLabel().
QLabel *collectLabel(const QString &text, const QString &name, int size, int weight,
                     const QString &colour, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
            .arg(colour)
            .arg(size)
            .arg(weight));
    return label;
}

QString collectInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141B");
}

// The accent as ink on the sheet.
QString collectAccent() {
    return ThemePalette::accentInk().name();
}

// A label in a colour the theme gives, kept through theme changes.
QLabel *collectThemedLabel(const QString &text, const QString &name, int size, int weight,
                           QString (*colour)(), QWidget *parent) {
    // The colour comes as a function and not as a value, so each theme change asks for it again. A
    // plain string would keep the colour of the theme the label was made in.
    QLabel *label = collectLabel(text, name, size, weight, colour(), parent);
    ThemePalette::followStyle(label, [colour, size, weight] {
        return QStringLiteral(
                   "color: %1; font-size: %2px; font-weight: %3; background: transparent;")
            .arg(colour())
            .arg(size)
            .arg(weight);
    });
    return label;
}

QLabel *collectInkLabel(const QString &text, const QString &name, int size, int weight,
                        QWidget *parent) {
    return collectThemedLabel(text, name, size, weight, collectInk, parent);
}

// An icon in a colour the theme gives, kept through theme changes.
MaterialIcon *collectThemedIcon(const QString &name, qreal size, QString (*colour)(),
                                QWidget *parent) {
    auto *icon = new MaterialIcon(name, size, HexColor::hexToColor(colour()), parent);
    icon->followThemeColor([colour] { return HexColor::hexToColor(colour()); });
    return icon;
}

QString collectRupees(double value) {
    return QStringLiteral("\u20B9") + duestext::rupees2(value);
}

// The first value whose trimmed text is neither empty nor "null".
QString collectFirstNonEmpty(std::initializer_list<std::optional<QString>> values) {
    // For the values none, " null " and " a@b " the result is "a@b": the first is skipped as
    // absent, the second because its trimmed text is the word null.
    for (const auto &value : values) {
        if (!value) {
            continue;
        }
        const QString text = value->trimmed();
        if (!text.isEmpty() && text.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0) {
            return text;
        }
    }
    return {};
}

// A due as the amount field starts: whole rupees without decimals, else two.
QString collectDueText(double due) {
    // Decides on whole paise, not on the double. A due of 1200 is 120000 paise with no remainder
    // and gives "1200"; 1200.50 leaves 50 and takes the form with decimals.
    const qint64 paise = duessubmit::paiseOf(due);
    return paise % 100 == 0 ? QString::number(paise / 100) : duestext::rupees2(due);
}

// A notice given a topic can be taken back later through that topic, as withdrawOutcome() does;
// without one it is not withdrawn from here.
void collectSnack(QObject *context, const QString &text, const QString &topic = QString()) {
    presentNotice({Notice::Kind::SnackBar, text, QString(), context, topic});
}

// What is said while a payment's outcome is not known; it goes once the dues tell.
const QString kCollectOutcomeTopic = QStringLiteral("due collection");

AddBusinesProvider &collectBusiness() {
    return *appContainer().read(addBusinesProvider);
}

CommonProvider &collectAccounts() {
    return *appContainer().read(commonProvider);
}

}  // namespace

// --- The sheet -----------------------------------------------------------------------

PayRecovery::PayRecovery(ScreenKey::PayRecovery request, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PayRecovery"));
    m_sheetController = new QVariantAnimation(this);
    m_sheetController->setDuration(350);
    m_sheetController->setEasingCurve(QEasingCurve::OutCubic);
    // The animation's frames use the same setter as dragging, so both keep the same limits.
    connect(m_sheetController, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setHeightFraction(value.toReal()); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("payRecoveryPanel"));
    ThemePalette::followStyle(panel, [] {
        return QStringLiteral(
                   "#payRecoveryPanel { background: %1; border-top-left-radius: 20px; "
                   "border-top-right-radius: 20px; }")
            .arg(appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF"));
    });
    column->addWidget(panel);
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(16, 8, 16, 12);
    m_handle = new QFrame(panel);
    m_handle->setObjectName(QStringLiteral("dragHandle"));
    m_handle->setFixedSize(40, 5);
    m_handle->setCursor(Qt::SizeVerCursor);
    m_handle->setStyleSheet(
        QStringLiteral("#dragHandle { background: #797C7B; border-radius: 2px; }"));
    // The handle is a plain frame without drag behaviour of its own; its mouse events are handled
    // in eventFilter() of this widget.
    m_handle->installEventFilter(this);
    inner->addWidget(m_handle, 0, Qt::AlignHCenter);
    // The form asks for more height through this callback and needs to know nothing of the sheet
    // around it. It is a child of the panel and so goes with the sheet the callback points to.
    m_details = new PayRecoveryDetails(
        std::move(request), [this] { _expandSheet(); }, panel);
    inner->addWidget(m_details, 1);
}

PayRecovery::~PayRecovery() {
    // Stops the animation before the widget is torn down, so no frame reaches setHeightFraction()
    // any more.
    m_sheetController->stop();
}

// Without a window around it the sheet would be measuring itself, and its height would then depend
// on its own height. A fixed 720 breaks that circle, so a fraction of 0.9 gives 648.
int PayRecovery::windowHeight() const {
    const QWidget *top = window();
    return top && top != this ? top->height() : 720;
}

QSize PayRecovery::sizeHint() const {
    return {480, int(windowHeight() * m_fraction)};
}

// In a window 1000 high, 0.99 is held to 0.95 and gives 950, while 0.1 is raised to 0.2 and gives
// 200. The clamped value is stored, so later drags and animations start from the height really
// shown.
void PayRecovery::setHeightFraction(qreal fraction) {
    m_fraction = std::clamp(fraction, kSheetMin, kSheetMax);
    setFixedHeight(int(windowHeight() * m_fraction));
    updateGeometry();
}

// Starts from the current fraction, so a call during a running animation or after a drag moves on
// without a jump. A hidden sheet is left alone, which is why the form first asks for this after
// its first frame.
void PayRecovery::_expandSheet() {
    if (!isVisible()) {
        return;
    }
    m_sheetController->stop();
    m_sheetController->setStartValue(m_fraction);
    m_sheetController->setEndValue(kSheetOpen);
    m_sheetController->start();
}

bool PayRecovery::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_handle) {
        // The handle gets every kind of event; only the mouse's are mouse events.
        if (event->type() == QEvent::MouseButtonPress) {
            // Screen coordinates are needed because the handle moves along with the sheet; a
            // position relative to the handle would shift under the pointer during the drag.
            m_dragFrom = int(static_cast<QMouseEvent *>(event)->globalPosition().y());
            m_dragFraction = m_fraction;
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragFrom) {
            const int moved =
                int(static_cast<QMouseEvent *>(event)->globalPosition().y()) - *m_dragFrom;
            // Measured from the press and not from the last move, so rounding does not add up. In
            // a window 1000 high, a drag 100 upward from 0.5 gives 0.5 + 0.1 = 0.6. The qMax keeps
            // a window of no height from dividing by zero.
            setHeightFraction(m_dragFraction - qreal(moved) / qMax(1, windowHeight()));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_dragFrom.reset();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- The form ------------------------------------------------------------------------

PayRecoveryDetails::PayRecoveryDetails(ScreenKey::PayRecovery request,
                                       std::function<void()> onExpand, QWidget *parent)
    : QWidget(parent), m_request(std::move(request)), m_onExpand(std::move(onExpand)) {
    // Builds all widgets first and fills them afterwards: the refresh functions write to labels
    // and buttons without testing them, so each must exist before the first refresh near the end.
    setObjectName(QStringLiteral("PayRecoveryDetails"));
    m_dateController = new TextEditingController({}, this);
    m_remarkController = new TextEditingController({}, this);
    // With a fixed bill the selection is that bill for the whole life of the form, so code that
    // goes over the selected invoices has it too.
    if (isLocked()) {
        m_selectedInvoices = {m_request.bill};
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_states = new QStackedWidget(this);
    column->addWidget(m_states);
    // Page 0 of the stack is the spinner and page 1 the form. start() and the end of the loading
    // switch between them by these indexes, so the order of adding matters.
    auto *spinnerPage = new QWidget(m_states);
    auto *spinnerColumn = new QVBoxLayout(spinnerPage);
    spinnerColumn->addWidget(new Loading(60, spinnerPage), 0, Qt::AlignCenter);
    m_states->addWidget(spinnerPage);

    auto *body = new QWidget(m_states);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_states->addWidget(body);
    m_states->setCurrentIndex(1);

    auto *header = new QHBoxLayout();
    auto *close = new QPushButton(body);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setFlat(true);
    close->setFixedSize(32, 32);
    close->setCursor(Qt::PointingHandCursor);
    auto *closeIcon = new QHBoxLayout(close);
    closeIcon->setContentsMargins(0, 0, 0, 0);
    closeIcon->addWidget(collectThemedIcon(QStringLiteral("close"), 22, collectInk, close), 0,
                         Qt::AlignCenter);
    connect(close, &QPushButton::clicked, this, [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    header->addWidget(close);
    header->addWidget(collectInkLabel(TranslateX::tr(QStringLiteral("collect_payment_form")),
                                      QStringLiteral("sheetTitle"), 18, 600, body),
                      1);
    bodyColumn->addLayout(header);

    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("collectScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *upper = new QWidget(scroll);
    auto *form = new QVBoxLayout(upper);
    form->setContentsMargins(0, 4, 4, 4);
    form->setSpacing(12);
    scroll->setWidget(upper);
    // The panel shows through: setWidget fills the form with the light window colour, and
    // the viewport fills with it too.
    upper->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    bodyColumn->addWidget(scroll, 1);

    auto *dueBox = new QFrame(upper);
    dueBox->setObjectName(QStringLiteral("dueBox"));
    dueBox->setStyleSheet(
        QStringLiteral("#dueBox { border: 1px solid #D3D3D3; border-radius: 10px; }"));
    auto *dueColumn = new QVBoxLayout(dueBox);
    dueColumn->addWidget(collectLabel(TranslateX::tr(QStringLiteral("totalduebalance")),
                                      QStringLiteral("dueTitle"), 12, 400,
                                      QStringLiteral("#797C7B"), dueBox));
    m_due =
        collectLabel({}, QStringLiteral("dueAmount"), 16, 600, QStringLiteral("#FF0000"), dueBox);
    dueColumn->addWidget(m_due);
    form->addWidget(dueBox);

    // With a fixed bill no picker is made, and m_picker stays null for rebuildInvoiceRows() to
    // test.
    if (!isLocked()) {
        AllDropdownTriggerParams<Json> params;
        params.multiple = true;
        params.title = QStringLiteral("Select Invoice");
        params.hint = QStringLiteral("Select Invoice");
        params.heading = QStringLiteral("Select Invoice");
        params.showLabel = true;
        params.searchHint = QStringLiteral("Search...");
        m_picker = new AllDropdownTrigger(params, upper);
        m_picker->setObjectName(QStringLiteral("invoicePicker"));
        form->addWidget(m_picker);
    }
    m_invoiceRows = new QWidget(upper);
    m_invoiceRowsLayout = new QVBoxLayout(m_invoiceRows);
    m_invoiceRowsLayout->setContentsMargins(0, 0, 0, 0);
    form->addWidget(m_invoiceRows);

    HeadingTextFormFieldParams date;
    date.headingtext = TranslateX::tr(QStringLiteral("Payment Date"));
    // The date can be set only through the calendar, so the text keeps the pattern that
    // _pickDate() reads back.
    date.readOnly = true;
    date.onTap = [this] { _pickDate(); };
    date.suffixicon = new MaterialIcon(QStringLiteral("calendar_today"), 18,
                                       HexColor::hexToColor(QStringLiteral("#797C7B")));
    date.alwaysShowSuffix = true;
    auto *dateField = new HeadingTextFormField(
        m_dateController, TranslateX::tr(QStringLiteral("enter_payment_date")), date, upper);
    dateField->setObjectName(QStringLiteral("paymentDate"));
    form->addWidget(dateField);

    m_methods = new QWidget(upper);
    m_methodsLayout = new QVBoxLayout(m_methods);
    m_methodsLayout->setContentsMargins(0, 0, 0, 0);
    m_methodsLayout->setSpacing(10);
    form->addWidget(m_methods);

    HeadingTextFormFieldParams remark;
    remark.headingtext = QStringLiteral("Remark / Notes");
    auto *remarkField = new HeadingTextFormField(
        m_remarkController,
        TranslateX::tr(QStringLiteral("e.g., Received by brother, Festival advance")), remark,
        upper);
    remarkField->setObjectName(QStringLiteral("remark"));
    form->addWidget(remarkField);
    form->addStretch(1);

    // The lower part stays under the form.
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #D3D3D3;"));
    bodyColumn->addWidget(divider);
    // Takes the label pointers by reference and fills them in, so one call creates a row and sets
    // the members refreshSummary() writes to. The name becomes the object names, such as
    // "targetLabel" and "targetValue".
    const auto summaryRow = [body, bodyColumn](QLabel *&label, QLabel *&value, const char *name) {
        auto *row = new QHBoxLayout();
        label =
            collectInkLabel({}, QString::fromLatin1(name) + QStringLiteral("Label"), 14, 400, body);
        value =
            collectInkLabel({}, QString::fromLatin1(name) + QStringLiteral("Value"), 14, 700, body);
        row->addWidget(label, 1);
        row->addWidget(value);
        bodyColumn->addLayout(row);
    };
    summaryRow(m_targetLabel, m_targetValue, "target");
    // This caption stays the same in every state, so a local pointer is enough; the other two rows
    // change theirs.
    QLabel *enteredLabel = nullptr;
    summaryRow(enteredLabel, m_enteredValue, "entered");
    enteredLabel->setText(QStringLiteral("Entered"));
    summaryRow(m_restLabel, m_restValue, "rest");
    m_redLine = collectLabel({}, QStringLiteral("redLine"), 12, 400, kCollectRed, body);
    m_redLine->setWordWrap(true);
    bodyColumn->addWidget(m_redLine);
    auto *buttons = new QHBoxLayout();
    m_save = new QPushButton(body);
    m_save->setObjectName(QStringLiteral("saveCollection"));
    m_save->setFixedHeight(44);
    m_save->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(m_save, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border: "
                   "none; border-radius: 8px; font-weight: 600; }"
                   // Greyed, its label still legible.
                   "QPushButton:disabled { background: #D6D6D6; color: #5F5F5F; }")
            .arg(appPrimaryColor);
    });
    // Asks again at the click, because the button shows the state of the last refresh and the
    // figures or a running save may have changed since.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (saveEnabled()) {
            _submit();
        }
    });
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), body);
    cancel->setObjectName(QStringLiteral("cancelCollection"));
    cancel->setFixedHeight(44);
    cancel->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(cancel, [] {
        return QStringLiteral(
                   "QPushButton { background: white; color: %1; border: "
                   "1px solid %1; border-radius: 8px; font-weight: 600; }")
            .arg(appPrimaryColor);
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    buttons->addWidget(m_save, 1);
    buttons->addWidget(cancel, 1);
    bodyColumn->addLayout(buttons);

    // The provider's changes reach the figures and the busy state of Save. Changes of the accounts
    // go to rebuildMethods(), which decides whether the rows must be made again.
    connect(&collectBusiness(), &AddBusinesProvider::changed, this,
            &PayRecoveryDetails::refreshSummary);
    connect(&collectAccounts(), &CommonProvider::changed, this,
            &PayRecoveryDetails::rebuildMethods);
    // Comes after the whole lower part is built, since rebuildMethods() ends in refreshSummary()
    // and that writes to the totals, the red line and Save.
    rebuildMethods();
    rebuildInvoiceRows();
    refreshSummary();
    // The remaining figure's ink is set with the figures.
    ThemeNotifier::follow(this, [this] { refreshSummary(); });
    // Put off until the form has been shown: start() ends by asking the sheet to expand, and the
    // sheet ignores that while hidden.
    runAfterFirstFrame(this, [this] { start(); });
}

PayRecoveryDetails::~PayRecoveryDetails() {
    // The fields go with the form; focus leaves them first.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        focused->clearFocus();
    }
}

// A request that carries a non-empty bill object collects for that bill alone. A null or an empty
// object means the user picks from the party's invoices.
bool PayRecoveryDetails::isLocked() const {
    return m_request.bill.is_object() && !m_request.bill.empty();
}

QList<PaymentMethodResult> PayRecoveryDetails::accounts() const {
    return collectAccounts().paymentMethods();
}

// Prepares the form once it is on screen. A fixed bill is ready at once; otherwise the party's
// bills are loaded behind the spinner and the same final steps run afterwards.
void PayRecoveryDetails::start() {
    // The accounts are fetched only when none are held. The answer is not awaited here: the
    // provider's change signal brings the rows in through rebuildMethods().
    if (collectAccounts().paymentMethods().isEmpty()) {
        collectAccounts().getpayment_method_list(this);
    }
    // The controllers come before the rows, because each row looks its controller up by the
    // invoice key. Expanding comes last, when the form has its content.
    const auto ready = [this] {
        _syncInvoiceControllers();
        // The C locale keeps the month names in English whatever the system's language, as the
        // reading in _pickDate() expects.
        m_dateController->setText(
            QLocale::c().toString(ShopClock::today(), QStringLiteral("dd MMM yyyy")));
        rebuildInvoiceRows();
        refreshSummary();
        if (m_onExpand) {
            m_onExpand();
        }
    };
    if (isLocked()) {
        ready();
        return;
    }
    // While this is set the picker shows as loading; it is cleared before ready(), which passes it
    // on to the picker again.
    m_loadingBills = true;
    m_states->setCurrentIndex(0);
    refreshSummary();
    // A party id that is not a whole number is sent as 0. Whether the read succeeded is not looked
    // at here: the form opens either way with the bills the provider holds.
    collectBusiness().loadAllBills(m_request.billTypes,
                                   rules::parseWholeText(m_request.partyId).value_or(0), this,
                                   Completion<bool>([this, ready](bool) {
                                       m_loadingBills = false;
                                       m_states->setCurrentIndex(1);
                                       ready();
                                   }));
}

// Gathers the party's cached lists in a fixed order of sources and leaves the choice of what is
// due to the rules. An unknown party gives an empty list, and a source whose list was not loaded
// is skipped.
QList<Json> PayRecoveryDetails::dueInvoices() const {
    const auto &parties = collectBusiness().partyBills();
    const auto party = parties.constFind(m_request.partyId);
    if (party == parties.constEnd()) {
        return {};
    }
    QList<payablebills::SourceList> lists;
    for (const char *source : {"sale", "sale_return", "purchase", "purchase_return"}) {
        const auto entry = party->types.value(QString::fromLatin1(source));
        if (!entry || !entry->list) {
            continue;
        }
        payablebills::SourceList list{QString::fromLatin1(source), {}};
        list.bills.reserve(entry->list->size());
        for (const business::PartyBillRow &row : *entry->list) {
            // Takes the address of the cached bill instead of copying it; the pointers serve only
            // for the call below, while the cache stays untouched.
            list.bills << &row->json();
        }
        lists << std::move(list);
    }
    return payablebills::dueInvoices(lists, m_request.billTypes);
}

double PayRecoveryDetails::totalDueOverall() const {
    return payablebills::totalDueOverall(dueInvoices());
}

// Adds what is typed for each chosen invoice, not what is due on it: with 500 and 250.50 typed the
// total is 750.50. An invoice without a controller counts as 0.
double PayRecoveryDetails::_invoiceTotal() const {
    double sum = 0;
    for (const Json &bill : m_selectedInvoices) {
        const TextEditingController *c =
            m_invoiceControllers.value(payablebills::_invoiceKey(bill));
        sum += duessubmit::parseAmount(c ? c->text() : QStringLiteral("0"));
    }
    return sum;
}

// What the payment methods are measured against. For a fixed bill it is the due and acts as a
// ceiling; for picked invoices it is the sum of the typed amounts and must be met exactly.
double PayRecoveryDetails::_targetTotal() const {
    return isLocked() ? payablebills::_dueOf(m_request.bill) : _invoiceTotal();
}

// Goes by the accounts currently listed, not by the controllers, so an amount typed for an account
// that has since disappeared no longer counts.
double PayRecoveryDetails::_methodsTotal() const {
    double sum = 0;
    for (const PaymentMethodResult &account : accounts()) {
        const TextEditingController *c = m_amountControllers.value(account.id.value_or(0));
        sum += c ? duessubmit::parseAmount(c->text()) : 0;
    }
    return sum;
}

// Held at zero, so an excess is never offered as a negative remainder; refreshSummary() works the
// excess out itself.
double PayRecoveryDetails::_remainingOf() const {
    return std::max(0.0, _targetTotal() - _methodsTotal());
}

// Looks at the fixed bill, else at the chosen invoices, else at every due invoice, so the
// calendar's lower limit follows the selection.
QDate PayRecoveryDetails::_earliestBillDate() const {
    const QList<Json> candidates =
        isLocked() ? QList<Json>{m_request.bill}
                   : (m_selectedInvoices.isEmpty() ? dueInvoices() : m_selectedInvoices);
    return payablebills::_earliestBillDate(candidates, ShopClock::today());
}

// The 0.005 is half a paisa and absorbs the noise of adding doubles. With 500 due on a fixed bill,
// 300 may be saved as a part payment and 500.01 may not. With picked invoices totalling 500, 300
// is refused too, since the two sums must agree.
bool PayRecoveryDetails::saveEnabled() const {
    const double methods = _methodsTotal();
    const double target = _targetTotal();
    const bool busy = m_submitting || collectBusiness().multiPaymentAdding();
    if (busy || methods <= 0.005 || methods > target + 0.005) {
        return false;
    }
    if (!isLocked()) {
        return std::fabs(methods - target) < 0.005 && !m_selectedInvoices.isEmpty();
    }
    return true;
}

// Either sign is enough: id 1 whatever its name, or a name containing "cash" in any case. Cash
// rows get no copy button and no reference field, and are sent without a reference.
bool PayRecoveryDetails::_isCash(const PaymentMethodResult &account) {
    return account.id == 1 ||
           account.name.value_or(QString()).toLower().contains(QLatin1String("cash"));
}

// Prefers the stored UPI ID and otherwise looks for one inside the name: "Shop (shop.a@bank)"
// yields "shop.a@bank". Without a match the result is empty.
QString PayRecoveryDetails::_upiOf(const PaymentMethodResult &account) {
    const QString upi = collectFirstNonEmpty({account.upi_id});
    if (!upi.isEmpty()) {
        return upi;
    }
    static const QRegularExpression handle(QStringLiteral("[\\w.\\-]+@[\\w]+"));
    return handle.match(account.name.value_or(QString())).captured(0);
}

QString PayRecoveryDetails::_bankAccountOf(const PaymentMethodResult &account) {
    return collectFirstNonEmpty({account.account_no});
}

// Adds only what the name does not already contain. The name "Main" with the ID "a@bank" and the
// account 123 becomes "Main (a@bank | A/C 123)"; if the name already holds the ID, only the
// account number is added.
QString PayRecoveryDetails::methodTitle(const PaymentMethodResult &account) {
    const QString name = account.name.value_or(QString());
    if (_isCash(account)) {
        return name;
    }
    QStringList extras;
    const QString upi = collectFirstNonEmpty({account.upi_id});
    if (!upi.isEmpty() && !name.contains(upi)) {
        extras << upi;
    }
    const QString bank = _bankAccountOf(account);
    if (!bank.isEmpty() && !name.contains(bank)) {
        extras << QStringLiteral("A/C ") + bank;
    }
    return extras.isEmpty() ? name
                            : name + QStringLiteral(" (") + extras.join(QStringLiteral(" | ")) +
                                  QLatin1Char(')');
}

// The order matters: controllers first, because the rows are built on them, and the figures last,
// because they add up what the controllers hold.
void PayRecoveryDetails::setSelectedInvoices(const QList<Json> &bills) {
    m_selectedInvoices = bills;
    _syncInvoiceControllers();
    rebuildInvoiceRows();
    refreshSummary();
}

// Brings the amount controllers in line with the selection. An invoice that stays selected keeps
// its controller and with it the typed amount; a newly chosen one starts at its due.
void PayRecoveryDetails::_syncInvoiceControllers() {
    QSet<QString> keys;
    for (const Json &bill : m_selectedInvoices) {
        keys.insert(payablebills::_invoiceKey(bill));
    }
    for (auto it = m_invoiceControllers.begin(); it != m_invoiceControllers.end();) {
        if (!keys.contains(it.key())) {
            // Its field goes first (rebuildInvoiceRows); then the controller.
            it.value()->deleteLater();
            it = m_invoiceControllers.erase(it);
        } else {
            ++it;
        }
    }
    // A fixed bill has no amount field of its own; what is paid on it comes from the payment
    // methods alone.
    if (isLocked()) {
        return;
    }
    for (const Json &bill : m_selectedInvoices) {
        const QString key = payablebills::_invoiceKey(bill);
        if (!m_invoiceControllers.contains(key)) {
            m_invoiceControllers.insert(
                key, new TextEditingController(collectDueText(payablebills::_dueOf(bill)), this));
        }
    }
}

// Makes the rows of the chosen invoices anew and passes the picker its current items and
// selection. Call _syncInvoiceControllers() first, since each row takes its controller from the
// map.
void PayRecoveryDetails::rebuildInvoiceRows() {
    // Focus is taken away before the rows are deleted, so the focused field handles the loss while
    // it still exists.
    if (QWidget *focused = QApplication::focusWidget();
        focused && m_invoiceRows->isAncestorOf(focused)) {
        focused->clearFocus();
    }
    while (QLayoutItem *item = m_invoiceRowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_invoiceFields.clear();
    if (m_picker) {
        // The parameters are handed over as a whole, so the fixed texts must be repeated here
        // along with the items.
        AllDropdownTriggerParams<Json> params;
        params.multiple = true;
        params.title = QStringLiteral("Select Invoice");
        params.hint = QStringLiteral("Select Invoice");
        params.heading = QStringLiteral("Select Invoice");
        params.showLabel = true;
        params.searchHint = QStringLiteral("Search...");
        params.items = dueInvoices();
        params.selectedItems = m_selectedInvoices;
        params.isLoading = m_loadingBills;
        // For order 17 with a due of 499.60 the entry reads "17", a bullet and a due of 500: the
        // picker shows whole rupees, while the amount field starts with the paise. A missing or
        // null order number leaves that part blank.
        params.itemLabel = [](const Json &bill) {
            const auto it = bill.find("order_id");
            const QString orderId =
                it == bill.end() || it->is_null() ? QString() : rules::textForm(*it);
            return orderId + QStringLiteral("  \u2022  Due \u20B9") +
                   duestext::rounded(payablebills::_dueOf(bill), 0);
        };
        params.onChanged = [this](const QList<Json> &chosen) {
            // Leaves the trigger's own call before its rows are made again.
            QTimer::singleShot(0, this, [this, chosen] { setSelectedInvoices(chosen); });
        };
        m_picker->setParams(params);
    }
    if (isLocked()) {
        m_invoiceRows->hide();
        return;
    }
    m_invoiceRows->setVisible(!m_selectedInvoices.isEmpty());
    for (const Json &bill : m_selectedInvoices) {
        const QString key = payablebills::_invoiceKey(bill);
        const double due = payablebills::_dueOf(bill);
        auto *row = new QWidget(m_invoiceRows);
        row->setObjectName(QStringLiteral("invoiceRow:") + key);
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        auto *line = new QHBoxLayout();
        const auto orderIt = bill.find("order_id");
        line->addWidget(
            collectInkLabel(
                orderIt == bill.end() || orderIt->is_null() ? QString() : rules::textForm(*orderIt),
                QStringLiteral("invoiceOrderId"), 14, 600, row),
            1);
        HeadingTextFormFieldParams amount;
        amount.type = KeyboardType::Decimal;
        amount.inputFormatters = {std::make_shared<DecimalInputFormatter>()};
        amount.validateOnInteraction = false;
        amount.prefix =
            collectInkLabel(QStringLiteral("\u20B9"), QStringLiteral("rupee"), 14, 400, nullptr);
        amount.alwaysShowPrefix = true;
        // The due is captured by value, so a row checks against the due it was built with; after a
        // fresh read of the bills the rows must be rebuilt. With 500 due, an empty text is
        // "Required", "0" is "Invalid" and "500.01" is "Exceeds due".
        amount.validator = [due](const QString &text) -> std::optional<QString> {
            const QString trimmed = text.trimmed();
            if (trimmed.isEmpty()) {
                return QStringLiteral("Required");
            }
            bool ok = false;
            const double value = trimmed.toDouble(&ok);
            if (!ok || value <= 0) {
                return QStringLiteral("Invalid");
            }
            if (value > due + 0.005) {
                return QStringLiteral("Exceeds due");
            }
            return std::nullopt;
        };
        amount.onChanged = [this](const QString &) { refreshSummary(); };
        auto *field = new HeadingTextFormField(m_invoiceControllers.value(key),
                                               QStringLiteral("0.00"), amount, row);
        field->setObjectName(QStringLiteral("invoiceAmount"));
        field->setFixedWidth(110);
        // Kept so that validateInvoices() can check every row on saving; the messages do not
        // appear while typing.
        m_invoiceFields << field->field();
        line->addWidget(field);
        rowColumn->addLayout(line);
        rowColumn->addWidget(collectLabel(
            QStringLiteral("Last Paid: ") + collectRupees(payablebills::_lastPaidOf(bill)),
            QStringLiteral("lastPaid"), 10, 400, QStringLiteral("#797C7B"), row));
        m_invoiceRowsLayout->addWidget(row);
    }
}

// Builds the row of one account. The widgets are new each time, but the controllers come from the
// maps, so typed amounts and references survive a rebuild.
QWidget *PayRecoveryDetails::methodRow(const PaymentMethodResult &account) {
    const qint64 id = account.id.value_or(0);
    const bool cash = _isCash(account);
    auto *row = new QWidget(m_methods);
    row->setObjectName(QStringLiteral("methodRow:%1").arg(id));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    auto *titleLine = new QHBoxLayout();
    auto *title =
        collectInkLabel(methodTitle(account), QStringLiteral("methodTitle"), 12, 700, row);
    title->setWordWrap(true);
    titleLine->addWidget(title, 1);
    if (!cash) {
        const QString upi = _upiOf(account);
        // One button copies the most useful detail: the UPI ID when there is one, else the account
        // number. With neither, no button is made.
        const QString copied = upi.isEmpty() ? _bankAccountOf(account) : upi;
        if (!copied.isEmpty()) {
            const QString label =
                upi.isEmpty() ? QStringLiteral("A/C No") : QStringLiteral("UPI ID");
            auto *copy = new QPushButton(row);
            copy->setObjectName(QStringLiteral("copyButton"));
            copy->setFlat(true);
            copy->setFixedSize(26, 26);
            copy->setCursor(Qt::PointingHandCursor);
            auto *icon = new QHBoxLayout(copy);
            icon->setContentsMargins(0, 0, 0, 0);
            icon->addWidget(collectThemedIcon(QStringLiteral("file_copy"), 16, collectAccent, copy),
                            0, Qt::AlignCenter);
            // The text and its label are captured as copies, because the account belongs to a list
            // that is gone by the time the button is clicked.
            connect(copy, &QPushButton::clicked, this, [this, copied, label] {
                QGuiApplication::clipboard()->setText(copied);
                collectSnack(this, label + QStringLiteral(" copied"));
            });
            titleLine->addWidget(copy);
        }
    }
    column->addLayout(titleLine);

    auto *fields = new QHBoxLayout();
    // A reference into the map: a first visit creates an empty slot, and the assignment below
    // fills it for later rebuilds. It must not be used after another insertion into the same map.
    TextEditingController *&amountText = m_amountControllers[id];
    if (amountText == nullptr) {
        amountText = new TextEditingController({}, this);
    }
    HeadingTextFormFieldParams amount;
    amount.headingtext = QStringLiteral("Amount");
    amount.type = KeyboardType::Decimal;
    // A pasted "1,000" is a thousand; cutting the text at its first comma made it 1.
    amount.inputFormatters = {std::make_shared<DecimalInputFormatter>()};
    amount.prefix =
        collectInkLabel(QStringLiteral("\u20B9"), QStringLiteral("rupee"), 14, 400, nullptr);
    amount.alwaysShowPrefix = true;
    amount.onChanged = [this](const QString &) { refreshSummary(); };
    auto *amountField = new HeadingTextFormField(amountText, QStringLiteral("0.00"), amount, row);
    amountField->setObjectName(QStringLiteral("methodAmount"));
    m_methodFocusNodes.insert(id, amountField->field());
    // Entering an amount field raises the sheet and, if the field is empty, fills in what is still
    // missing. Losing focus does nothing.
    connect(amountField->field(), &FormTextField::focusChanged, this, [this, id](bool focused) {
        if (focused) {
            if (m_onExpand) {
                m_onExpand();
            }
            _autoFillRemaining(id);
        }
    });
    fields->addWidget(amountField, 1);
    // Cash has no reference number, so its row is the amount alone.
    if (!cash) {
        TextEditingController *&utrText = m_utrControllers[id];
        if (utrText == nullptr) {
            utrText = new TextEditingController({}, this);
        }
        HeadingTextFormFieldParams utr;
        utr.headingtext = QStringLiteral("UTR / Reference");
        utr.inputFormatters = {std::make_shared<UpperCaseTextFormatter>()};
        auto *utrField = new HeadingTextFormField(utrText, QStringLiteral("UTR"), utr, row);
        utrField->setObjectName(QStringLiteral("methodUtr"));
        fields->addWidget(utrField, 1);
    }
    column->addLayout(fields);
    return row;
}

// Runs on every change of the account provider, so it first finds out whether anything must be
// rebuilt. The area then shows a spinner, a prompt to add an account, or one row per account.
void PayRecoveryDetails::rebuildMethods() {
    const QList<PaymentMethodResult> list = accounts();
    QList<qint64> ids;
    for (const PaymentMethodResult &account : list) {
        ids << account.id.value_or(0);
    }
    // An empty list means two things, still loading or really none, and each has its own display.
    const bool loadingEmpty = list.isEmpty() && collectAccounts().isMethodListLoading();
    // The same ids in the same order leave the rows standing, so a field being typed in is not
    // torn down. An empty list is always drawn again, because the ids cannot tell loading from
    // none.
    if (ids == m_shownAccounts && !list.isEmpty()) {
        refreshSummary();
        return;
    }
    // As with the invoice rows, focus leaves before the focused field is deleted.
    if (QWidget *focused = QApplication::focusWidget();
        focused && m_methods->isAncestorOf(focused)) {
        focused->clearFocus();
    }
    while (QLayoutItem *item = m_methodsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_methodFocusNodes.clear();
    m_shownAccounts = ids;
    if (loadingEmpty) {
        m_methodsLayout->addWidget(new Loading(30, m_methods), 0, Qt::AlignHCenter);
    } else if (list.isEmpty()) {
        auto *add = new QPushButton(m_methods);
        add->setObjectName(QStringLiteral("addPaymentMethod"));
        add->setFlat(true);
        add->setCursor(Qt::PointingHandCursor);
        add->setMinimumHeight(40);
        auto *line = new QHBoxLayout(add);
        line->addWidget(collectThemedIcon(QStringLiteral("add"), 20, collectAccent, add));
        line->addWidget(
            collectThemedLabel(QStringLiteral("Please add payment method first"),
                               QStringLiteral("addPaymentMethodText"), 14, 600, collectAccent, add),
            1);
        line->addWidget(collectThemedIcon(QStringLiteral("chevron_right"), 20, collectAccent, add));
        connect(add, &QPushButton::clicked, this, &PayRecoveryDetails::_openPaymentCollection);
        m_methodsLayout->addWidget(add);
    } else {
        m_methodsLayout->addWidget(collectInkLabel(QStringLiteral("Payment Methods"),
                                                   QStringLiteral("methodsHeading"), 12, 600,
                                                   m_methods));
        for (const PaymentMethodResult &account : list) {
            m_methodsLayout->addWidget(methodRow(account));
        }
    }
    // The set of accounts decides which amounts count, so the totals are worked out again after
    // each rebuild.
    refreshSummary();
}

// Redraws every figure, the red line and Save from the current state. It changes no amounts and no
// selection, so it can be called after any change.
void PayRecoveryDetails::refreshSummary() {
    m_due->setText(
        collectRupees(isLocked() ? payablebills::_dueOf(m_request.bill) : totalDueOverall()));
    const double target = _targetTotal();
    const double methods = _methodsTotal();
    m_targetLabel->setText(isLocked() ? QStringLiteral("Amount due")
                                      : QStringLiteral("Invoice total"));
    m_targetValue->setText(collectRupees(target));
    m_enteredValue->setText(collectRupees(methods));
    // With a target of 500, methods of 520 show "Exceeds by" 20 in red, and methods of 300 show
    // "Remaining" 200 in the normal ink.
    const bool exceeds = methods > target + 0.005;
    m_restLabel->setText(exceeds ? QStringLiteral("Exceeds by") : QStringLiteral("Remaining"));
    m_restValue->setText(collectRupees(exceeds ? methods - target : _remainingOf()));
    m_restValue->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 700;")
                                   .arg(exceeds ? kCollectRed : collectInk()));
    // An excess is reported first. With picked invoices a shortfall is reported too, but only once
    // something has been entered, so an untouched form shows no warning. A fixed bill may be paid
    // in part and gets no such message.
    QString red;
    if (exceeds) {
        red = QStringLiteral("Total cannot be more than the amount due.");
    } else if (!isLocked() && methods > 0.005 && std::fabs(methods - target) >= 0.005) {
        red = QStringLiteral("Payment methods must add up to the invoice total.");
    }
    m_redLine->setText(red);
    m_redLine->setVisible(!red.isEmpty());
    const bool busy = m_submitting || collectBusiness().multiPaymentAdding();
    // Reading the dues again also sets m_submitting, so this case has to be tested before the
    // general busy one to get its own text.
    m_save->setText(m_checkingDues ? QStringLiteral("Checking dues...")
                    : busy         ? QStringLiteral("Saving...")
                                   : TranslateX::tr(QStringLiteral("savep")));
    m_save->setEnabled(saveEnabled());
}

// Fills a blank field only and leaves a typed amount alone. Since the field is blank, the
// remainder covers all other accounts: with a target of 500 and 200 already in cash, entering the
// next account fills in 300.
void PayRecoveryDetails::_autoFillRemaining(qint64 accountId) {
    TextEditingController *text = m_amountControllers.value(accountId);
    if (text == nullptr || !text->text().trimmed().isEmpty() || _remainingOf() <= 0) {
        return;
    }
    const QString filled = duestext::rupees2(_remainingOf());
    // Puts the cursor behind the filled text, so the user can go on editing from its end.
    text->setValue(TextEditingValue::withCursor(filled, int(filled.size())));
    refreshSummary();
}

void PayRecoveryDetails::_pickDate() {
    if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    const QDate today = ShopClock::today();
    // The lower limit is held to today at the latest. The clamp below requires its lower bound not
    // to lie above the upper one, which a bill dated in the future would otherwise break.
    const QDate first = std::min(_earliestBillDate(), today);
    QDate initial =
        QLocale::c().toDate(m_dateController->text().trimmed(), QStringLiteral("dd MMM yyyy"));
    // A blank or unreadable text opens the calendar on today.
    if (!initial.isValid()) {
        initial = today;
    }
    initial = std::clamp(initial, first, today);
    // The calendar may answer after the form is gone, so the answer tests a weak pointer. Closing
    // it without a choice leaves the date as it was.
    const QPointer<PayRecoveryDetails> self(this);
    showAppDatePicker(this, initial, first, today,
                      Completion<std::optional<QDate>>([self](const std::optional<QDate> &date) {
                          if (self && date) {
                              self->m_dateController->setText(
                                  QLocale::c().toString(*date, QStringLiteral("dd MMM yyyy")));
                          }
                      }));
}

// Opens the accounts page and brings the method rows up to date once it has gone. The form itself
// may be closed in the meantime, hence the weak pointer in both steps.
void PayRecoveryDetails::_openPaymentCollection() {
    const QPointer<PayRecoveryDetails> self(this);
    DuesScreens::openPaymentCollection(this, Completion<>([self] {
                                           if (!self) {
                                               return;
                                           }
                                           // When the provider holds no accounts the list is
                                           // fetched, and the rows follow the answer whether it
                                           // succeeded or not; otherwise the list at hand is
                                           // enough.
                                           if (collectAccounts().paymentMethods().isEmpty()) {
                                               collectAccounts().getpayment_method_list(
                                                   self, Completion<bool>([self](bool) {
                                                       if (self) {
                                                           self->rebuildMethods();
                                                       }
                                                   }));
                                               return;
                                           }
                                           self->rebuildMethods();
                                       }));
}

// Does not stop at the first failure, so every wrong amount shows its message. With a fixed bill
// there are no such fields and the result is true.
bool PayRecoveryDetails::validateInvoices() {
    bool valid = true;
    for (const QPointer<FormTextField> &field : std::as_const(m_invoiceFields)) {
        if (field && !field->validate()) {
            valid = false;
        }
    }
    return valid;
}

// Searches every cached list of the party by invoice key, whatever its type, and returns a copy
// that stays valid when the lists are loaded again. An empty key, an unknown party or no match
// gives none.
std::optional<Json> PayRecoveryDetails::cachedBill(const QString &key) const {
    const auto &parties = collectBusiness().partyBills();
    const auto party = parties.constFind(m_request.partyId);
    if (key.isEmpty() || party == parties.constEnd()) {
        return std::nullopt;
    }
    for (const auto &entry : party->types) {
        if (!entry || !entry->list) {
            continue;
        }
        for (const business::PartyBillRow &row : *entry->list) {
            if (payablebills::_invoiceKey(row->json()) == key) {
                return row->json();
            }
        }
    }
    return std::nullopt;
}

// Reads the party's bills again and hands over to applyRecheckedDues(). With thenSend, an
// unchanged result goes straight on to sending; without it, the user has to press Save once more.
void PayRecoveryDetails::recheckDues(bool thenSend) {
    // Counts as submitting for as long as the read lasts, which keeps Save disabled and prevents a
    // second attempt alongside it.
    m_submitting = true;
    m_checkingDues = true;
    refreshSummary();
    const QPointer<PayRecoveryDetails> self(this);
    collectBusiness().loadAllBills(m_request.billTypes,
                                   rules::parseWholeText(m_request.partyId).value_or(0), this,
                                   Completion<bool>([self, thenSend](bool read) {
                                       if (self) {
                                           self->applyRecheckedDues(read, thenSend);
                                       }
                                   }));
}

// Compares the fresh dues with what the form still wants to pay. Unreadable dues stop everything;
// unchanged dues allow the retry; lower dues shrink the form to what is left and leave the
// decision to the user. If the unanswered payment turns out to have been taken and nothing else is
// open, the sheet closes as after a successful save.
void PayRecoveryDetails::applyRecheckedDues(bool read, bool thenSend) {
    m_submitting = false;
    m_checkingDues = false;
    // Covers the one fixed bill or all the bills still selected; those already saved have left the
    // selection.
    const QStringList keys = [this] {
        QStringList all;
        for (const Json &bill : isLocked() ? QList<Json>{m_request.bill} : m_selectedInvoices) {
            all << payablebills::_invoiceKey(bill);
        }
        return all;
    }();
    // What the server holds now, bill by bill; unknown when the lists were not read.
    QHash<QString, Json> fresh;
    // A picked invoice missing from the lists does not make the result unknown: it is treated
    // below as having nothing left to pay.
    bool known = read;
    for (const QString &key : keys) {
        if (const std::optional<Json> bill = cachedBill(key)) {
            fresh.insert(key, *bill);
        } else if (isLocked()) {
            known = false;  // a bill of no list of the party cannot be checked
        }
    }
    // The flag for a recheck is left as it is, so after a failed read the next Save tries to read
    // the dues again instead of sending.
    if (!known) {
        refreshSummary();
        m_outcomeSaid = true;
        collectSnack(this,
                     QStringLiteral("The bills' dues could not be read again, so nothing "
                                    "was sent. Please try again."),
                     kCollectOutcomeTopic);
        return;
    }
    // Must be cleared before the _submit() below, which would otherwise start another read instead
    // of sending.
    m_recheckBeforeRetry = false;
    withdrawOutcome();  // the dues were read: what was said before they were is no longer so
    bool lowered = false;
    bool taken = false;  // the payment whose answer never came is on the server
    // The payment whose answer never came was taken when its bill's due fell by its amount
    // since the amount went out: compared with the due at that moment, not with today's due
    // alone, so a retry never pays it again.
    const auto tookUnanswered = [this](const QString &key, double due) {
        // With 500 due when sent and an unanswered 200, a due of 300 or less now means the payment
        // arrived. A bill without an unanswered payment always gives false here.
        const auto share = m_unansweredShares.constFind(key);
        return share != m_unansweredShares.constEnd() &&
               due <= m_dueAtSend.value(key) - share.value() + 0.005;
    };
    if (isLocked()) {
        const Json &now = fresh.value(keys.value(0));
        const double due = payablebills::_dueOf(now);
        taken = tookUnanswered(keys.value(0), due);
        // Compared before the request takes over the fresh bill in the next line, since the old
        // due is needed for it.
        lowered = taken || due + 0.005 < payablebills::_dueOf(m_request.bill);
        m_request.bill = now;
        // The amounts have been paid, so they are emptied; left in place, they could be sent once
        // more.
        if (taken) {
            for (TextEditingController *amount : std::as_const(m_amountControllers)) {
                amount->setText(QString());
            }
        }
    } else {
        QList<Json> still;
        for (const Json &bill : std::as_const(m_selectedInvoices)) {
            const QString key = payablebills::_invoiceKey(bill);
            const auto now = fresh.constFind(key);
            // A bill gone from the party's lists has nothing left to pay either.
            const double due = now == fresh.constEnd() ? 0 : payablebills::_dueOf(*now);
            // The bill leaves the form even if part of it is still due, because what the user
            // wanted to pay on it has been paid.
            if (tookUnanswered(key, due)) {
                taken = true;
                lowered = true;
                continue;
            }
            // Settled by some other payment: there is nothing to collect, and the user is told
            // because the form has changed.
            if (due <= 0.005) {
                lowered = true;
                continue;
            }
            TextEditingController *amount = m_invoiceControllers.value(key);
            // Only an amount above the new due is cut. With 500 typed and 300 now due it becomes
            // 300; with 200 typed it stays, and the retry may go out unchanged.
            if (amount && duessubmit::parseAmount(amount->text()) > due + 0.005) {
                amount->setText(collectDueText(due));
                lowered = true;
            }
            // A bill missing from the lists has a due of 0 and was skipped above, so there is
            // always a fresh copy to take here.
            still << *now;
        }
        m_selectedInvoices = still;
        // The rows are rebuilt even if no amount changed, because their checks hold the due of the
        // bill they were made for.
        _syncInvoiceControllers();
        rebuildInvoiceRows();
    }
    refreshSummary();
    // Taken on every bill it was for: the collection ends as saved below.
    const bool allTaken = taken && (isLocked() || m_selectedInvoices.isEmpty());
    if (taken && !allTaken) {
        // The ledger, the dues and the bill lists learn of it as after an answer.
        collectBusiness().paymentFoundTaken(nullptr, m_request.partyId, m_request.billTypes, false);
    }
    if (!lowered && thenSend) {
        _submit();  // every amount is still due: the retry goes out as it stands
        return;
    }
    // Reached right after a lost answer, when nothing may be sent without the user. Setting the
    // flag again makes the next Save read the dues before it sends.
    if (!lowered) {
        // Not there yet; a server may still be working on it, so Save reads once more.
        m_recheckBeforeRetry = true;
        m_outcomeSaid = true;
        collectSnack(this,
                     QStringLiteral("The dues were read again: the payment was not taken. "
                                    "Press Save to send it again."),
                     kCollectOutcomeTopic);
        return;
    }
    const bool nothingLeft =
        isLocked() ? payablebills::_dueOf(m_request.bill) <= 0.005 : m_selectedInvoices.isEmpty();
    // The form is finished, so it closes; the note is shown first, while the form still exists as
    // its context.
    if (allTaken) {
        // The payment whose answer never came was taken: the collection ends as saved, and
        // the ledger and the lists behind it show what the server holds.
        collectBusiness().paymentFoundTaken(this, m_request.partyId, m_request.billTypes,
                                            m_request.refreshPartyPayments);
        collectSnack(this, QStringLiteral("The dues were read again: the payment was taken."));
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
        return;
    }
    // The sheet stays open in both cases, and nothing goes out until the user presses Save again.
    collectSnack(this, nothingLeft
                           ? QStringLiteral("The dues were read again: nothing is still due on "
                                            "these bills, so nothing was sent.")
                           : QStringLiteral("The dues were read again and some were already "
                                            "paid: only what is still due is left. Check the "
                                            "amounts and save again."));
}

// Goes through four stages: check the form, turn the entered amounts into shares per account,
// split these over the bills, and send one request per bill in turn. Any failed check returns
// before the first request goes out.
void PayRecoveryDetails::_submit() {
    // The last try may have been saved although its answer never came: what is still due is
    // read again before anything goes out a second time.
    if (m_recheckBeforeRetry) {
        recheckDues();
        return;
    }
    if (!validateInvoices()) {
        return;
    }
    if (!isLocked() && m_selectedInvoices.isEmpty()) {
        collectSnack(this, QStringLiteral("Please select at least one invoice"));
        return;
    }
    const QList<PaymentMethodResult> list = accounts();
    if (list.isEmpty()) {
        collectSnack(this, QStringLiteral("Please add payment method first"));
        return;
    }
    // The shares are counted in whole paise, so splitting them does not gather rounding errors.
    // Accounts left at zero are skipped, and cash goes without a reference.
    QList<duessubmit::MethodShare> shares;
    for (const PaymentMethodResult &account : list) {
        const qint64 id = account.id.value_or(0);
        const TextEditingController *text = m_amountControllers.value(id);
        const double amount = text ? duessubmit::parseAmount(text->text()) : 0;
        if (amount <= 0.005) {
            continue;
        }
        const TextEditingController *utr = m_utrControllers.value(id);
        shares << duessubmit::MethodShare{
            id, duessubmit::paiseOf(amount),
            _isCash(account) || utr == nullptr ? QString() : utr->text().trimmed()};
    }
    if (shares.isEmpty()) {
        collectSnack(this, QStringLiteral("Enter an amount for at least one method"));
        return;
    }
    // Save already tests this before a click is let through, but applyRecheckedDues() calls this
    // function directly, so the totals are tested here as well.
    const double methods = _methodsTotal();
    if (isLocked() && methods > _targetTotal() + 0.005) {
        collectSnack(this, QStringLiteral("Total cannot be more than \u20B9") +
                               duestext::rupees2(_targetTotal()));
        return;
    }
    if (!isLocked() && std::fabs(methods - _invoiceTotal()) >= 0.005) {
        collectSnack(this, QStringLiteral("Payment methods must add up to \u20B9") +
                               duestext::rupees2(_invoiceTotal()));
        return;
    }
    QList<duessubmit::BillRequest> requests;
    QStringList requestKeys;  // the invoice key of each request
    // A fixed bill takes all shares in a single request, so there is nothing to split.
    if (isLocked()) {
        const auto it = m_request.bill.find("id");
        requests << duessubmit::lockedRequest(it == m_request.bill.end() ? Json() : *it, shares);
        requestKeys << payablebills::_invoiceKey(m_request.bill);
    } else {
        // The needs and the keys are filled side by side: the same index means the same bill,
        // which the matching below relies on.
        QList<duessubmit::BillNeed> needs;
        QStringList keys;
        for (const Json &bill : m_selectedInvoices) {
            const QString key = payablebills::_invoiceKey(bill);
            const TextEditingController *c = m_invoiceControllers.value(key);
            const auto it = bill.find("id");
            needs << duessubmit::BillNeed{
                it == bill.end() ? Json() : *it,
                duessubmit::paiseOf(duessubmit::parseAmount(c ? c->text() : QString()))};
            keys << key;
        }
        requests = duessubmit::splitOverBills(needs, shares);
        // Which bill each request is for: requests keep the bills' order, skipping some.
        qsizetype at = 0;
        // Both lists are walked forward together. For needs with the ids 7, 8 and 9 and requests
        // for 7 and 9, the first request takes key 0, the walk passes over 8, and the second takes
        // key 2. The final step keeps a bill from being matched twice.
        for (const duessubmit::BillRequest &request : std::as_const(requests)) {
            while (at < needs.size() && needs.at(at).billId != request.billId) {
                ++at;
            }
            requestKeys << (at < keys.size() ? keys.at(at) : QString());
            ++at;
        }
        if (requests.isEmpty()) {
            collectSnack(this, QStringLiteral("Please enter valid amount"));
            return;
        }
    }
    // The date and the note are read once and captured by the chain, so all bills of one save
    // carry the same values even if the fields are edited meanwhile.
    const QString date = duessubmit::paymentDateOf(m_dateController->text(), ShopClock::today());
    const QString note = m_remarkController->text().trimmed();
    m_submitting = true;
    refreshSummary();
    // Records what was due at this moment and drops the record of the previous try.
    // applyRecheckedDues() needs both to tell whether an unanswered payment was taken.
    m_dueAtSend.clear();
    m_unansweredShares.clear();
    for (const Json &bill : isLocked() ? QList<Json>{m_request.bill} : m_selectedInvoices) {
        m_dueAtSend.insert(payablebills::_invoiceKey(bill), payablebills::_dueOf(bill));
    }

    // Sends the requests one by one, each starting only after the one before was saved, so a
    // failure leaves a known number done. The function refers to itself weakly; a strong reference
    // would keep it alive for ever.
    auto step = std::make_shared<std::function<void(int)>>();
    *step = [this, requests, requestKeys, date, note, weak = std::weak_ptr(step)](int index) {
        // The strong reference made here passes into the completion below and keeps the chain
        // alive while the answer is awaited.
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // The index counts the saved requests, so reaching the end means that all were saved.
        if (index >= requests.size()) {
            finishSubmission(index, int(requests.size()));
            return;
        }
        const duessubmit::BillRequest &request = requests.at(index);
        collectBusiness().multiplepaymentadd(
            request.billId, m_request.billTypes, this, m_request.refreshPartyPayments, note,
            m_request.partyId, request.payment, date,
            Completion<bool>(this, [this, self, requests, requestKeys, index](bool saved) {
                // No answer is different from a refusal. The amount is noted under the bill's key
                // before the dues are read, since the comparison afterwards depends on it.
                if (!saved && collectBusiness().multiPaymentOutcomeUnknown()) {
                    // The payment may have been taken: the dues tell, before Save is offered.
                    double share = 0;
                    for (const Json &element : requests.at(index).payment) {
                        share += duestext::toDouble(element.value("amount", Json()));
                    }
                    m_unansweredShares.insert(requestKeys.at(index), share);
                    // Ends this try before the new read begins; the other way round it would clear
                    // the busy state that recheckDues() sets.
                    finishSubmission(index, int(requests.size()));
                    m_outcomeSaid = true;
                    collectSnack(this,
                                 QStringLiteral("No answer from the server: reading the "
                                                "dues to see whether the payment was "
                                                "taken..."),
                                 kCollectOutcomeTopic);
                    recheckDues(false);
                    return;
                }
                // A plain failure ends the chain. If the third of five fails, the index is 2 and
                // the user is told that 2 of 5 were saved.
                if (!saved) {
                    finishSubmission(index, int(requests.size()));
                    return;
                }
                if (!isLocked()) {
                    // What was saved leaves the form: the bill with its amount, and what it
                    // took from each account, so that a retry pays nothing twice.
                    const QString key = requestKeys.at(index);
                    // The row itself stays on screen for now: rows and controllers are brought in
                    // line in finishSubmission() if a later request fails, and on full success the
                    // sheet closes anyway.
                    m_selectedInvoices.removeIf([&key](const Json &bill) {
                        return payablebills::_invoiceKey(bill) == key;
                    });
                    for (const Json &element : requests.at(index).payment) {
                        // The payment mode is the account id the amount controllers are kept
                        // under, which leads from the sent share back to its field.
                        const auto modeAt = element.find("payment_mode");
                        const qint64 mode =
                            modeAt == element.end() ? 0 : rules::lenientWhole(*modeAt).value_or(0);
                        TextEditingController *text = m_amountControllers.value(mode);
                        if (text == nullptr) {
                            continue;
                        }
                        // Subtracted in paise: with 500 entered and 200 taken by this bill, 50000
                        // - 20000 leaves 30000, and the field shows 300. At zero the field is
                        // emptied, so the account drops out of a retry.
                        const qint64 left =
                            duessubmit::paiseOf(duessubmit::parseAmount(text->text())) -
                            duessubmit::paiseOf(
                                duestext::toDouble(element.value("amount", Json())));
                        text->setText(left <= 0 ? QString()
                                                : duestext::rupees2(double(left) / 100.0));
                    }
                }
                (*self)(index + 1);
            }));
    };
    (*step)(0);
}

void PayRecoveryDetails::withdrawOutcome() {
    // Withdraws only if this form has said something under the topic, and resets the mark in the
    // same step, so a second call does nothing.
    if (std::exchange(m_outcomeSaid, false)) {
        withdrawNotices(kCollectOutcomeTopic);
    }
}

// Ends a try in which the first `saved` of `total` requests went through. A complete save closes
// the sheet; anything less keeps it open with what is left to pay.
void PayRecoveryDetails::finishSubmission(int saved, int total) {
    m_submitting = false;
    // After any shortfall the next Save reads the dues before it sends, even when the server had
    // plainly refused.
    m_recheckBeforeRetry = saved < total;
    if (saved == total) {
        withdrawOutcome();
        refreshSummary();
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
        return;
    }
    if (saved > 0) {
        collectSnack(this, QStringLiteral("Saved %1 of %2 bills. Please check and retry the rest.")
                               .arg(saved)
                               .arg(total));
        // The bills left take their copies from the party's reloaded lists.
        const QList<Json> fresh = dueInvoices();
        // A bill not found among the fresh ones keeps its old copy and stays selected; the read
        // before the next try decides about it.
        for (Json &bill : m_selectedInvoices) {
            const QString key = payablebills::_invoiceKey(bill);
            for (const Json &reloaded : fresh) {
                if (payablebills::_invoiceKey(reloaded) == key) {
                    bill = reloaded;
                    break;
                }
            }
        }
        // Removes the controllers and rows of the saved bills; the others keep the amounts typed
        // for them.
        _syncInvoiceControllers();
        rebuildInvoiceRows();
    }
    refreshSummary();
}
