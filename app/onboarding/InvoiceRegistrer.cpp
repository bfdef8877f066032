/*
 * Builds the business form, fills it and saves it, for a new business or for the one passed in.
 * The texts typed go through controllers into the shared AddBusinesProvider, while the chosen
 * categories and the two dates stay in the form until save hands them over. The constructor builds
 * the widgets and follows the provider; one turn of the event loop later it loads the categories,
 * and fill runs when that load completes, because an edit picks its categories out of the loaded
 * list. From then on followState switches between spinner and form and between the two save bars,
 * and keeps the logo in step with the provider.
 */
#include "onboarding/InvoiceRegistrer.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedLayout>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "components/Circularimage.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/CustomToggleSwitch.h"
#include "components/FormTextField.h"
#include "components/Inputtextwithlabeltext.h"
#include "components/InvoiceButtonTheme.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/Roundedimage.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/UpperCaseTextFormatter.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/text/ShopClock.h"
#include "core/text/TextHelpers.h"
#include "core/theme/ThemeNotifier.h"
#include "engine/LogCategory.h"
#include "media/viewer/PictureView.h"
#include "models/rules/DateTime.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/Dialogs.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/TranslateContextX.h"
#include "ui/Util.h"

TANDIRO_LOGGING_CATEGORY(lcRegistrer, "tandiro.onboarding.registration")

namespace {

// Reads the theme at the moment of the call, so a caller that keeps the returned string keeps the
// old colour after a theme switch. The headings and the date text therefore call it again through
// their theme hooks.
QString registrerInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

// The colour passed at construction serves the first paint; the lambda is what recolours the
// heading later, and it captures nothing, so it can't dangle.
Semibold *registrerHeading(const QString &text, qreal size, QWidget *parent) {
    auto *heading = new Semibold(text, size, registrerInk(), {.start = true}, parent);
    heading->followThemeColor([] { return QColor(registrerInk()); });
    return heading;
}

// Digits only, at most ten of them: a typed blank or letter, or an eleventh digit, is
// refused and the field keeps what it had.
class MobileDigitsFormatter final : public TextInputFormatter {
public:
    // The edit is taken or refused as a whole, never trimmed to fit: "98765 43210" put into an
    // empty field leaves it empty because of the blank. Shorter numbers have to pass here, since
    // they occur while typing; the exact length of ten is checked by the field's validator on
    // save.
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override {
        // The lower bound of zero lets the field be emptied again. Being static, the pattern is
        // compiled once and not at each keystroke.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{0,10}$"));
        return digits.match(newValue.text).hasMatch() ? newValue : oldValue;
    }
};

// The date box of the form: a calendar icon, the label in small grey type and the date
// as day-month-year, or "DD-MM-YYYY" while none is set; a set date draws a stronger border.
class RegistrationDateBox final : public QWidget {
public:
    // Hands the date label back through the text pointer. The form names that label and later
    // finds this box as the label's parent, so the label must stay a direct child of the box.
    RegistrationDateBox(const QString &label, QLabel **text, std::function<void()> onTap,
                        QWidget *parent)
        : QWidget(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(58);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(10);
        row->addWidget(new MaterialIcon(QStringLiteral("calendar_today"), 18,
                                        QColor(QStringLiteral("#8A8F94")), this));
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto *caption = new QLabel(label, this);
        caption->setStyleSheet(QStringLiteral("color: #8A8F94; font-size: 11px;"));
        texts->addWidget(caption);
        m_text = new QLabel(this);
        // Captures the label and not the box, as the look depends on nothing else. It is run once
        // for the first style and then handed to the theme notifier for later switches.
        const auto textLook = [text = m_text] {
            text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600;")
                                    .arg(registrerInk()));
        };
        textLook();
        ThemeNotifier::follow(m_text, textLook);
        texts->addWidget(m_text);
        row->addLayout(texts, 1);
        *text = m_text;
    }

    // Both the text and the border depend on the date, so m_set is updated with the label and a
    // repaint is requested. For 5 March 2024 the label reads "05-03-2024"; without a date it shows
    // the pattern and the border goes back to thin grey.
    void showDate(std::optional<QDate> date) {
        m_set = date.has_value();
        m_text->setText(date ? date->toString(QStringLiteral("dd-MM-yyyy"))
                             : QStringLiteral("DD-MM-YYYY"));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor border =
            m_set ? (appIsDark ? QColor(0xB0, 0xB5, 0xBA) : QColor(0x5F, 0x66, 0x6C))
                  : QColor(0xC8, 0xCD, 0xD2);
        p.setPen(QPen(border, m_set ? 1.4 : 1));
        p.setBrush(Qt::NoBrush);
        // The inset of 0.7 is half of the thicker 1.4 pen. A stroke is centred on its path, so
        // without the inset its outer half would be cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), 8, 8);
    }
    void mouseReleaseEvent(QMouseEvent *) override {
        if (m_onTap) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
    QLabel *m_text = nullptr;
    bool m_set = false;
};

// The small round edit button on the logo's lower edge.
class LogoEditButton final : public QWidget {
public:
    // Only draws the button. The click is taken by a Tappable that buildForm lays over the same
    // rectangle.
    explicit LogoEditButton(QWidget *parent)
        : QWidget(parent), m_pencil(AppPaths::asset(QStringLiteral("assets/svg/edit-pencil.svg"))) {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(appPrimaryColor));
        // Inset by half the 2 pixel pen so that the white ring stays whole inside the 30 by 30
        // widget.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // An 18 pixel icon with 6 pixels on either side fills the 30 exactly, which centres the
        // pencil.
        m_pencil.render(&p, QRectF(6, 6, 18, 18));
    }

private:
    QSvgRenderer m_pencil;
};

// Gives no date for an absent, blank or unreadable text, so a bad stored date shows as unset and
// save then asks for it. The day is taken after the conversion to shop time: a moment close to
// midnight counts for the day the shop's clock shows, which may differ from the day written in the
// text.
std::optional<QDate> dayOf(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    if (const auto parsed = DateTime::parse(text->trimmed())) {
        return ShopClock::inShopTime(parsed->toQDateTime()).date();
    }
    return std::nullopt;
}

// Turns an absent value into an empty string, so the fields and labels need no case of their own
// for it.
QString textOf(const std::optional<QString> &text) {
    return text.value_or(QString());
}

}  // namespace

// The controllers are children of the form and go with it. Their object names are more than
// labels: buildForm derives the field names from them, so "gstNo" yields "gstNoField". buildForm
// must also run before followState, which uses the pages, both save bars and the logo holder
// without checking them.
InvoiceRegistrer::InvoiceRegistrer(PageType pageType, std::optional<MybusinessDatum> business,
                                   PageName pageName, QWidget *parent)
    : QWidget(parent),
      m_pageType(pageType),
      m_business(std::move(business)),
      m_pageName(pageName),
      m_gstNo(new TextEditingController({}, this)),
      m_owner(new TextEditingController({}, this)),
      m_shopName(new TextEditingController({}, this)),
      m_address(new TextEditingController({}, this)),
      m_email(new TextEditingController({}, this)),
      m_mobile(new TextEditingController({}, this)) {
    setObjectName(QStringLiteral("InvoiceRegistrer"));
    m_gstNo->setObjectName(QStringLiteral("gstNo"));
    m_owner->setObjectName(QStringLiteral("ownerName"));
    m_shopName->setObjectName(QStringLiteral("shopName"));
    m_address->setObjectName(QStringLiteral("shopAddress"));
    m_email->setObjectName(QStringLiteral("email"));
    m_mobile->setObjectName(QStringLiteral("mobile"));
    // The business state holds the texts; the fields only show them.
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    // The form is the context object of these connections, so they end with it, while the state
    // they write to belongs to the container and stays.
    connect(m_gstNo, &TextEditingController::changed, this,
            [this, state] { state->setGstNumberController(m_gstNo->text()); });
    connect(m_owner, &TextEditingController::changed, this,
            [this, state] { state->setOwnerNameController(m_owner->text()); });
    connect(m_shopName, &TextEditingController::changed, this,
            [this, state] { state->setBusinessNameController(m_shopName->text()); });
    connect(m_address, &TextEditingController::changed, this,
            [this, state] { state->setAddressController(m_address->text()); });
    connect(m_email, &TextEditingController::changed, this,
            [this, state] { state->setBusinessEmailController(m_email->text()); });
    connect(m_mobile, &TextEditingController::changed, this,
            [this, state] { state->setContactPhoneController(m_mobile->text()); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *back = new CustomBackButton();
    back->setObjectName(QStringLiteral("RegistrerBack"));
    column->addWidget(new CustomAppBar(
        back, {.title = TranslateContextX::tr(this, QStringLiteral("bd")), .title_center = true},
        this));

    m_pages = new QStackedLayout();
    auto *spinnerPage = new QWidget(this);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new Loading(60, spinnerPage), 0, Qt::AlignCenter);
    spinnerPage->setObjectName(QStringLiteral("RegistrerLoading"));
    // The order of these two pages is fixed: followState selects them by number, 0 for the spinner
    // and 1 for the form.
    m_pages->addWidget(spinnerPage);
    m_pages->addWidget(buildForm());
    column->addLayout(m_pages, 1);

    connect(state, &AddBusinesProvider::changed, this, &InvoiceRegistrer::followState);
    // Called once by hand because the signal reports later changes only; without it both save bars
    // would be showing until the first one.
    followState();

    // After the first frame: forget a removal left from before, then the categories,
    // then the fields.
    QTimer::singleShot(0, this, [this, state] {
        // The first followState in the constructor may already have drawn the logo with the old
        // removal flag, which hides the server's picture. That is why the logo is looked at again
        // right after the flag is cleared.
        state->setRemoveLogo(false);
        rebuildLogo();
        // The result of the load is ignored on purpose of the flow: fill runs after a failed load
        // too, so the fields are still filled and the categories are matched against whatever list
        // the state then holds.
        state->Sub_Childcategory(QString(), this, Completion<bool>(this, [this](bool) { fill(); }));
    });
}

// Builds the form page from top to bottom: a scrolling body, and below it the save bars, which
// stay in place while the body scrolls. It only creates widgets and shows unset dates; the values
// come later from fill. The category dropdown is not made here, only its empty holder.
QWidget *InvoiceRegistrer::buildForm() {
    auto *formPage = new QWidget(this);
    auto *pageColumn = new QVBoxLayout(formPage);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    auto *scroll = new QScrollArea(formPage);
    scroll->setObjectName(QStringLiteral("RegistrerBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(20, 16, 20, 16);
    list->setSpacing(14);

    auto *intro = new QVBoxLayout();
    intro->setSpacing(2);
    intro->addWidget(registrerHeading(TranslateContextX::tr(this, QStringLiteral("sd")), 16, body));
    intro->addWidget(new Regular(TranslateContextX::tr(this, QStringLiteral("letstart")), 12,
                                 {.color = QStringLiteral("#8A8F94"), .start = true}, body));
    list->addLayout(intro);

    // The logo with its edit button on the lower edge.
    m_logoHolder = new QWidget(body);
    // The holder is 12 pixels taller than the 100 pixel logo. The 30 pixel button at (35, 82) is
    // thus centred, as 35 + 30 + 35 is 100, covers the lowest 18 pixels of the logo and ends at
    // 112, the holder's bottom edge.
    m_logoHolder->setFixedSize(100, 112);
    auto *edit = new LogoEditButton(m_logoHolder);
    edit->setObjectName(QStringLiteral("LogoEdit"));
    edit->move(35, 82);
    // An empty widget made tappable, placed over the painted button after it was moved, so that it
    // copies the final position. Moving the button later means moving this one as well.
    auto *editTap = new Tappable(
        new QWidget(), [this] { openLogoPicker(); }, m_logoHolder);
    editTap->setGeometry(edit->geometry());
    auto *logoColumn = new QVBoxLayout();
    logoColumn->setSpacing(4);
    logoColumn->addWidget(m_logoHolder, 0, Qt::AlignHCenter);
    // The form's light grey that still reads on white.
    logoColumn->addWidget(new Regular(TranslateContextX::tr(this, QStringLiteral("shoplogo")), 14,
                                      {.color = QStringLiteral("#8A8F94")}, body),
                          0, Qt::AlignHCenter);
    list->addLayout(logoColumn);

    // The GST box and the GSTIN shown while GST is on.
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    auto *gstBox = new QWidget(body);
    gstBox->setObjectName(QStringLiteral("GstBox"));
    gstBox->setStyleSheet(
        QStringLiteral("#GstBox { border: 1px solid #C8CDD2; border-radius: 8px; }"));
    auto *gstRow = new QHBoxLayout(gstBox);
    gstRow->setContentsMargins(12, 10, 12, 10);
    auto *gstTexts = new QVBoxLayout();
    gstTexts->setSpacing(2);
    gstTexts->addWidget(
        registrerHeading(TranslateContextX::tr(this, QStringLiteral("gstreg")), 14, gstBox));
    gstTexts->addWidget(new Regular(TranslateContextX::tr(this, QStringLiteral("enable")), 12,
                                    {.start = true}, gstBox));
    gstRow->addLayout(gstTexts, 1);
    // gstSwitchParams is called here before m_gstField exists. That works because its lambda reads
    // the member when the switch is flipped, not when it is made.
    m_gstSwitch = new CustomToggleSwitch(state->hasGst(), gstSwitchParams(), gstBox);
    m_gstSwitch->setObjectName(QStringLiteral("GstSwitch"));
    gstRow->addWidget(m_gstSwitch);
    list->addWidget(gstBox);

    // Captures just the form, so the validators below can keep copies of it that outlive this
    // method.
    const auto tr = [this](const char *key) {
        return TranslateContextX::tr(this, QString::fromLatin1(key));
    };
    const auto upper = FormatterList{std::make_shared<UpperCaseTextFormatter>()};
    // Captures by reference and so may be used only while buildForm runs. Each field it makes
    // joins m_fields, the list save validates; a field added to the layout some other way would
    // not be checked.
    const auto addField = [&](TextEditingController *controller, const QString &label,
                              FormatterList formatters, KeyboardType type, TextInputAction action,
                              FieldValidator validator) {
        auto *field =
            new Inputtextwithlabeltext(action, controller, std::move(formatters), label, type,
                                       {.onTapOutside =
                                            [this] {
                                                if (QWidget *f = focusWidget())
                                                    f->clearFocus();
                                            },
                                        .validator = std::move(validator)},
                                       body);
        field->setObjectName(controller->objectName() + QStringLiteral("Field"));
        m_fields << field->field();
        list->addWidget(field);
        return field;
    };
    m_gstField = addField(m_gstNo, tr("gstno"), upper, KeyboardType::Name, TextInputAction::Next,
                          [this, tr](const QString &text) -> std::optional<QString> {
                              // The field stays in m_fields while it is hidden, so the validator
                              // itself has to let it pass when GST is off. It asks the state at
                              // each check, since the switch can change after the form is built;
                              // otherwise a hidden field could block the save with a message the
                              // user can't see.
                              if (!appContainer().read(addBusinesProvider)->hasGst()) {
                                  return std::nullopt;
                              }
                              if (text.trimmed().isEmpty()) {
                                  return tr("enter");
                              }
                              if (!extString::isValidGST(text)) {
                                  return tr("valid");
                              }
                              return std::nullopt;
                          });
    // Makes a validator around a message translated once, when the form is built. The message is
    // copied into the inner lambda, which lives on in the field.
    const auto refuseEmpty = [](QString message) {
        return [message](const QString &text) -> std::optional<QString> {
            return text.isEmpty() ? std::optional<QString>(message) : std::nullopt;
        };
    };
    addField(m_owner, tr("Bussiness Onwer Name"), upper, KeyboardType::Name, TextInputAction::Next,
             refuseEmpty(tr("Enter Bussiness Onwer Name")));
    addField(m_shopName, tr("sn"), upper, KeyboardType::Name, TextInputAction::Next,
             refuseEmpty(tr("entersn")));
    addField(m_address, tr("sadd"), upper, KeyboardType::Multiline, TextInputAction::Next,
             refuseEmpty(tr("entersadd")));
    addField(m_email, tr("Email"), {}, KeyboardType::Text, TextInputAction::Next, {});
    addField(m_mobile, tr("mobno"), FormatterList{std::make_shared<MobileDigitsFormatter>()},
             KeyboardType::Number, TextInputAction::Done,
             [tr](const QString &text) -> std::optional<QString> {
                 // The formatter lets 0 to 10 digits stand, so a number such as "98765" can be in
                 // the field and is caught here.
                 static const QRegularExpression tenDigits(QStringLiteral("^\\d{10}$"));
                 if (text.trimmed().isEmpty()) {
                     return tr("enterno");
                 }
                 if (!tenDigits.match(text.trimmed()).hasMatch()) {
                     return QStringLiteral("Enter a valid 10 digit number");
                 }
                 return std::nullopt;
             });

    // Keeps the dropdown's place between the mobile number and the dates, as rebuildCategories
    // adds it later, when the page is already laid out.
    m_categoryHolder = new QVBoxLayout();
    m_categoryHolder->setContentsMargins(0, 0, 0, 0);
    list->addLayout(m_categoryHolder);

    auto *dates = new QHBoxLayout();
    dates->setSpacing(12);
    auto *regBox = new RegistrationDateBox(
        QStringLiteral("Business Reg. Date"), &m_regDateText, [this] { _pickFrom(); }, body);
    regBox->setObjectName(QStringLiteral("RegDateBox"));
    m_regDateText->setObjectName(QStringLiteral("RegDateText"));
    auto *bookBox = new RegistrationDateBox(
        QStringLiteral("Book Start Date"), &m_bookDateText, [this] { _pickTo(); }, body);
    bookBox->setObjectName(QStringLiteral("BookDateBox"));
    m_bookDateText->setObjectName(QStringLiteral("BookDateText"));
    dates->addWidget(regBox, 1);
    dates->addWidget(bookBox, 1);
    list->addLayout(dates);
    list->addStretch(1);
    // QScrollArea switches on the background fill of the widget it is given, so the call that
    // switches it off must come after this one.
    scroll->setWidget(body);
    body->setAutoFillBackground(false);  // the page paints its own background
    pageColumn->addWidget(scroll, 1);

    auto *bars = new QVBoxLayout();
    bars->setContentsMargins(20, 8, 20, 16);
    // Two bars are built and followState shows one of them. The second has a spinner and no click
    // handler, so a press during a save does nothing.
    m_saveBar =
        new InvoiceButtonTheme(QStringLiteral("Profile Edit"), QStringLiteral("Save & Continue"),
                               {.onclick = [this] { save(); }}, formPage);
    m_saveBar->setObjectName(QStringLiteral("RegistrerSave"));
    m_savingBar =
        new InvoiceButtonTheme(QStringLiteral("Profile Edit"), QStringLiteral("Save & Continue"),
                               {.trailing = new Loading(40)}, formPage);
    m_savingBar->setObjectName(QStringLiteral("RegistrerSaving"));
    bars->addWidget(m_saveBar);
    bars->addWidget(m_savingBar);
    pageColumn->addLayout(bars);
    refreshDates();
    return formPage;
}

// Flipping the switch changes the state and the field's visibility together. Setting the state
// from code does not run this, which is why fill sets the switch and the field itself. The GSTIN
// typed so far is kept when GST is turned off.
CustomToggleSwitchParams InvoiceRegistrer::gstSwitchParams() {
    return {.onChanged = [this](bool on) {
        appContainer().read(addBusinesProvider)->setHasGst(on);
        m_gstField->setVisible(on);
    }};
}

// Limits the registration date to the book start date at the latest, or to the start of 2100 while
// none is set. Example: with no registration date, a book start of 1 April 2023 and today 10 June
// 2024, the picker would open on today, which lies past the last day, so it opens on 1 April 2023.
RegistrationDateBounds InvoiceRegistrer::registrationBounds(std::optional<QDate> registration,
                                                            std::optional<QDate> bookStart,
                                                            QDate today) {
    const QDate first(2000, 1, 1);
    const QDate last = bookStart.value_or(QDate(2100, 1, 1));
    QDate initial = registration.value_or(today);
    if (initial > last) {
        initial = last;
    }
    return {first, initial, last};
}

// The counterpart of registrationBounds: books can't start before the registration date. Example:
// with registration on 1 April 2025 and a book start of 1 January 2025, the first day is 1 April
// 2025 and the picker opens there. As each picker is bounded by the other date, picking keeps the
// two in order.
RegistrationDateBounds InvoiceRegistrer::bookStartBounds(std::optional<QDate> registration,
                                                         std::optional<QDate> bookStart,
                                                         QDate today) {
    const QDate first = registration.value_or(QDate(2000, 1, 1));
    const QDate last(2100, 1, 1);
    QDate initial = bookStart.value_or(today);
    if (initial < first) {
        initial = first;
    }
    return {first, initial, last};
}

void InvoiceRegistrer::setChosenCategories(const QList<SubChild_CategoryModalDatum> &categories) {
    m_chosen = categories;
    rebuildCategories();
}

// Stores the date as given; the order of the two dates is kept by the bounds of the pickers and
// not checked here. An empty date is allowed and makes save stop with a message.
void InvoiceRegistrer::setRegistrationDate(std::optional<QDate> date) {
    m_registrationDate = date;
    refreshDates();
}

void InvoiceRegistrer::setBookStartDate(std::optional<QDate> date) {
    m_bookStartDate = date;
    refreshDates();
}

// The stored logo path of the business, without the base address. It is empty for a new business,
// for one without a logo and while a removal is pending, so the drawing and the viewer treat these
// three cases alike.
QString InvoiceRegistrer::_serverLogo() const {
    if (appContainer().read(addBusinesProvider)->removeLogo() || !m_business) {
        return {};
    }
    return textOf(m_business->bussiness_logo);
}

// Gives fields and state their starting values. It must run after the categories are loaded and
// overwrites what the fields hold, so it is not a refresh for a form in use.
void InvoiceRegistrer::fill() {
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    if (!m_business) {
        // A new business starts with the signed-in user's own number, which can still be changed.
        m_mobile->setText(appContainer().read(authProvider)->mobile());
        for (TextEditingController *controller :
             {m_gstNo, m_owner, m_shopName, m_address, m_email}) {
            controller->clear();
        }
        state->setGstPercentageController({});
        state->setHasGst(true);
        state->setReceiveCalls(true);
        state->setReceiveNotifications(true);
        // The state is shared and outlasts a form, so a logo picked for an earlier business must
        // be dropped, or it would be shown here.
        state->setBusinessLogoFile({});
        const QDate today = ShopClock::today();
        m_registrationDate = today;
        m_bookStartDate = today;
    } else {
        fillForEdit(*m_business);
    }
    // Neither the switch nor the field follows the state, so both are set by hand after either
    // branch has decided whether GST is on.
    m_gstSwitch->setParams(state->hasGst(), gstSwitchParams());
    m_gstField->setVisible(state->hasGst());
    m_filled = true;
    refreshDates();
    rebuildCategories();
    rebuildLogo();
}

// Copies a stored business into fields and state. Absent texts become empty fields, and the parts
// that may be malformed, the email and the contact list, are checked before they are read.
void InvoiceRegistrer::fillForEdit(const MybusinessDatum &business) {
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    m_gstNo->setText(textOf(business.gst_no));
    // Only the value "2" turns GST off; an absent or different value leaves it on.
    state->setHasGst(business.gst != QStringLiteral("2"));
    state->setGstPercentageController(textOf(business.gst_percentage));
    m_shopName->setText(textOf(business.bussiness_name));
    m_owner->setText(textOf(business.owner_name));
    m_address->setText(textOf(business.address_1));
    // The email is a JSON value and may be null or of another type; asking it for a string without
    // this check would throw.
    m_email->setText(business.bussiness_emails.is_string()
                         ? QString::fromStdString(business.bussiness_emails.get<std::string>())
                         : QString());
    if (!business.category_mappings.isEmpty()) {
        // The set of ids removes duplicates, and the second loop then takes whole entries from the
        // state's list, because the dropdown needs their names. The choice comes out in the order
        // of that list, and a mapped id that is not in it is dropped.
        QSet<qint64> wanted;
        for (const CategoryMapping &mapping : business.category_mappings) {
            if (mapping.type == 2 && mapping.category_id) {
                wanted.insert(*mapping.category_id);
            }
        }
        m_chosen.clear();
        for (const SubChild_CategoryModalDatum &category : state->subCategories()) {
            if (category.id && wanted.contains(*category.id)) {
                m_chosen << category;
            }
        }
    }
    const QString contacts = textOf(business.contact_details);
    if (!contacts.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(contacts.toUtf8(), &error);
        // A document that is not an array gives an empty one here, so broken JSON, a lone object
        // and an empty list all end in the else branch, which turns the three flags off.
        const QJsonArray list = document.array();
        if (error.error == QJsonParseError::NoError && !list.isEmpty() && list.first().isObject()) {
            const QJsonObject first = list.first().toObject();
            // The flags are compared as the text "true", and a missing key counts as off. From
            // [{"phone":"9876543210","is_primary":"true"}] the form gets that number with the
            // primary flag on and the other two off. Contacts after the first are not read.
            const auto on = [&first](const char *key) {
                return first.value(QLatin1String(key)).toString() == QLatin1String("true");
            };
            m_mobile->setText(first.value(QLatin1String("phone")).toString());
            state->setIsPrimaryContact(on("is_primary"));
            state->setReceiveNotifications(on("receive_notifications"));
            state->setReceiveCalls(on("receive_calls"));
        } else {
            state->setIsPrimaryContact(false);
            state->setReceiveNotifications(false);
            state->setReceiveCalls(false);
            qCDebug(lcRegistrer).noquote() << "Error parsing mobileNo: "
                                           << (error.error != QJsonParseError::NoError
                                                   ? error.errorString()
                                                   : QStringLiteral("no contact in the list"));
        }
    }
    m_registrationDate = dayOf(business.registration_date);
    m_bookStartDate = dayOf(business.book_start_date);
}

// Runs at each change the state announces, so it must stay cheap and must not write to the state,
// which could bring it back here.
void InvoiceRegistrer::followState() {
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    m_pages->setCurrentIndex(state->subCategoriesLoading() ? 0 : 1);
    const bool saving = state->businessSaving();
    m_saveBar->setVisible(!saving);
    m_savingBar->setVisible(saving);
    rebuildLogo();
}

// Chooses the picture in a fixed order: a file just picked, then the server's logo, then the
// placeholder. openLogoView uses the same order, so a tap opens the picture that is shown.
void InvoiceRegistrer::rebuildLogo() {
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    const QString picked = state->businessLogoFile();
    const QString server = _serverLogo();
    // The prefix keeps a picked file and a server path with the same text apart. While the key is
    // unchanged the widget stays, so the many calls from followState neither reload the picture
    // nor make it flicker.
    const QString key =
        picked.isEmpty() ? QStringLiteral("server:") + server : QStringLiteral("file:") + picked;
    if (m_logo && key == m_logoKey) {
        return;
    }
    m_logoKey = key;
    delete m_logo;
    if (!picked.isEmpty()) {
        auto *circle = new Circularimage(picked);
        // The picture would otherwise receive the mouse events itself; letting them through leaves
        // the tap to the wrapper around it.
        circle->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_logo = new Tappable(
            circle, [this] { openLogoView(); }, m_logoHolder);
    } else if (server.isEmpty()) {
        m_logo =
            new Roundedimage(100, QStringLiteral("assets/images/oval.png"), true, {}, m_logoHolder);
    } else {
        m_logo = new Roundedimage(100, Urls::baseurl() + server, false,
                                  {.onTap = [this] { openLogoView(); }}, m_logoHolder);
    }
    m_logo->setObjectName(QStringLiteral("RegistrerLogo"));
    m_logo->setGeometry(0, 0, 100, 100);
    // A new child is placed on top of its siblings, where it would cover the edit button and its
    // tap area.
    m_logo->lower();
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_logo->show();
}

// Creates the dropdown on the first call and afterwards only gives it new parameters, so the
// widget and its place in the layout last as long as the form. The item list is copied from the
// state at each call.
void InvoiceRegistrer::rebuildCategories() {
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    AllDropdownTriggerParams<SubChild_CategoryModalDatum> params{
        .items = state->subCategories(),
        .itemLabel = [](const SubChild_CategoryModalDatum &c) { return textOf(c.name); },
        .selectedItems = m_chosen,
        .multiple = true,
        .isCheckbox = true,
        .onChanged =
            [this](const QList<SubChild_CategoryModalDatum> &chosen) {
                m_chosen = chosen;
                // This runs inside the dropdown's own callback. Waiting for the next turn of the
                // event loop lets the callback return before setParams hands over a new one; the
                // choice itself is stored at once, so a save in between sees it.
                QTimer::singleShot(0, this, [this] { rebuildCategories(); });
            },
        .title = QStringLiteral("Select Categories"),
        .hint = QStringLiteral("Select Category"),
        .showLabel = true,
        .heading = QStringLiteral("Select Category"),
        .searchHint = QStringLiteral("Search..."),
        .enabled = !isEdit(),
    };
    if (m_categories) {
        m_categories->setParams(std::move(params));
        return;
    }
    m_categories = new AllDropdownTrigger(std::move(params), this);
    m_categories->setObjectName(QStringLiteral("RegistrerCategories"));
    m_categoryHolder->addWidget(m_categories);
}

// Finds each box through its label. The static cast holds because the labels are created by
// RegistrationDateBox as its direct children; wrapping a label in another widget would break it.
// The null checks cover a call made before the form is built.
void InvoiceRegistrer::refreshDates() {
    if (auto *box = static_cast<RegistrationDateBox *>(m_regDateText ? m_regDateText->parentWidget()
                                                                     : nullptr)) {
        box->showDate(m_registrationDate);
    }
    if (auto *box = static_cast<RegistrationDateBox *>(
            m_bookDateText ? m_bookDateText->parentWidget() : nullptr)) {
        box->showDate(m_bookStartDate);
    }
}

AppDatePickerDialog *InvoiceRegistrer::_pickFrom() {
    const RegistrationDateBounds bounds =
        registrationBounds(m_registrationDate, m_bookStartDate, ShopClock::today());
    return showAppDatePicker(
        this, bounds.initial, bounds.first, bounds.last,
        Completion<std::optional<QDate>>(this, [this](const std::optional<QDate> &day) {
            // An empty result, as when no day was chosen, keeps the date that was set before.
            if (day) {
                setRegistrationDate(day);
            }
        }));
}

AppDatePickerDialog *InvoiceRegistrer::_pickTo() {
    const RegistrationDateBounds bounds =
        bookStartBounds(m_registrationDate, m_bookStartDate, ShopClock::today());
    return showAppDatePicker(
        this, bounds.initial, bounds.first, bounds.last,
        Completion<std::optional<QDate>>(this, [this](const std::optional<QDate> &day) {
            if (day) {
                setBookStartDate(day);
            }
        }));
}

void InvoiceRegistrer::openLogoPicker() {
    // The sheet keeps this callback and may call it after the form is gone; the guarded pointer is
    // then null and the result is dropped.
    const QPointer<InvoiceRegistrer> self(this);
    childbottomsheet(this,
                     new FilePickerBottomSheet(true, [self](const std::optional<QString> &file) {
                         if (self) {
                             self->onLogoPicked(file);
                         }
                     }));
}

// A file replaces any pending removal, so that flag is cleared first; no file means that the logo
// is to be removed. Nothing here redraws the logo: that is left to followState when the state
// announces the change.
void InvoiceRegistrer::onLogoPicked(const std::optional<QString> &file) {
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    if (file) {
        state->setRemoveLogo(false);
        state->setBusinessLogoFile(*file);
    } else {
        state->removeBusinessLogo();
    }
}

void InvoiceRegistrer::openLogoView() {
    const QString picked = appContainer().read(addBusinesProvider)->businessLogoFile();
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    if (!picked.isEmpty()) {
        // A picked file is local and goes in as a file; the server's logo below is passed as an
        // address. With neither, the tap opens nothing.
        panel->push(PictureView::pageName(),
                    new PictureView({.isViewOnly = true, .imageFiles = {picked}}));
    } else if (const QString server = _serverLogo(); !server.isEmpty()) {
        panel->push(PictureView::pageName(),
                    new PictureView({.isViewOnly = true, .imageUrls = {Urls::baseurl() + server}}));
    }
}

// Checks the form and starts the save, going on only when everything is filled in. The fields
// report together, while the category and the two dates are asked for one at a time, in that
// order. A second press during a running save is dropped at the top.
void InvoiceRegistrer::save() {
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    if (state->businessSaving()) {
        return;
    }
    bool valid = true;
    // Every field shows its message at once; the GSTIN checks nothing while GST is off.
    for (FormTextField *field : std::as_const(m_fields)) {
        // validate must stand on the left: with valid first, the && would skip the remaining
        // fields after the first failure, and their messages would not appear.
        valid = field->validate() && valid;
    }
    if (!valid) {
        return;
    }
    if (m_chosen.isEmpty()) {
        Util::showSnackBar(this, QStringLiteral("Please select business category"));
        return;
    }
    if (!m_registrationDate) {
        Util::showSnackBar(this, QStringLiteral("Please select From Date"));
        return;
    }
    if (!m_bookStartDate) {
        Util::showSnackBar(this, QStringLiteral("Please select To Date"));
        return;
    }
    pushToState();
    // Stays empty for a new business, as there is no number to send yet.
    const QString id = m_business && m_business->id ? QString::number(*m_business->id) : QString();
    // The form is closed before the save has finished (the reloads come after), so the
    // save and its end are tied to the window, not to the form.
    const QPointer<QWidget> window(this->window());
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    // Copied into locals because the lambdas below may run after the form has been deleted; they
    // must not capture the form or read its members.
    const auto pageName = m_pageName;
    const auto chosen = m_chosen;
    const auto registration = m_registrationDate;
    const auto bookStart = m_bookStartDate;
    appContainer()
        .read(commonProvider)
        ->callApiWithInternetCheck<bool>(
            window.data(),
            [state, window, id, pageName, panel, chosen, registration,
             bookStart](Completion<bool> done) {
                // The texts are not among the arguments, which is why pushToState has to come
                // first. The pop passed in is what closes the form.
                state->BusinessAdd(
                    window.data(), id, pageName, [panel] { panel->pop(); }, chosen, registration,
                    bookStart, std::move(done));
            },
            Completion<std::optional<bool>>(
                window.data(), [window, panel](const std::optional<bool> &ok) {
                    // An empty result and a false one both leave the panel as it is. After a
                    // success the panel is reset on wide layouts only.
                    if (ok && *ok && !Responsive::isMobile(window.data())) {
                        panel->reset();
                    }
                }));
}

// Writes all six texts once more just before the save, so the state holds exactly what the fields
// show, even if a different writer has changed it since the last edit.
void InvoiceRegistrer::pushToState() {
    AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    state->setGstNumberController(m_gstNo->text());
    state->setOwnerNameController(m_owner->text());
    state->setBusinessNameController(m_shopName->text());
    state->setAddressController(m_address->text());
    state->setBusinessEmailController(m_email->text());
    state->setContactPhoneController(m_mobile->text());
}

// Fills the whole page, since the scroll area and its body are set not to paint a background. The
// colour is read at each paint, so a repaint is enough after a theme switch.
void InvoiceRegistrer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
