/*
 * Runs the party form from opening to save. The constructor copies the arguments into the shared
 * party-form texts and gives each field a controller that writes its edits back there. Typing a
 * full mobile number starts a delayed lookup that can fill in the name, while the state list comes
 * from AuthProvider and reaches the billing block through refreshStates. save checks the fields,
 * sends a PartyForm and, depending on the answer, shows an error, empties the form or closes the
 * sheet. m_lookup and m_saving keep a single wait and a single save going at a time.
 */
#include "parties/InvoicePersonDetails.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "components/DropdownTextfield.h"
#include "components/HeadingTextFormField.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Semibold.h"
#include "components/TapArea.h"
#include "components/TextEditingController.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "link/ChatUserListProvider.h"
#include "parties/GstAddressBillingSection.h"
#include "parties/PartyInputFormatter.h"
#include "parties/PartyRules.h"
#include "state/AddBusinesProvider.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/TranslateContextX.h"

namespace {

// Null stands for the system timers. The pointer is shared by every sheet and not owned.
TimerSource *gPartyFormTimers = nullptr;

// The system source is made on first use and kept until the program ends, so the returned
// reference stays valid.
TimerSource &partyFormTimers() {
    if (gPartyFormTimers == nullptr) {
        static const std::unique_ptr<TimerSource> system = TimerSource::makeSystem();
        return *system;
    }
    return *gPartyFormTimers;
}

QString partyFormInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

// Reads one text from the found user. A value that is no object, a missing key and a value
// wireText can't turn into text all come back as an empty string, so callers need no checks of
// their own.
QString partyFormFoundText(const ChatUserListProvider::Json &user, const char *key) {
    if (!user.is_object()) {
        return {};
    }
    const auto it = user.find(key);
    if (it == user.end()) {
        return {};
    }
    return ChatUserListProvider::wireText(*it).value_or(QString());
}

}  // namespace

InvoicePersonDetails::InvoicePersonDetails(Args args, QWidget *parent)
    : QWidget(parent), m_args(std::move(args)), m_texts(appContainer().read(localDbProvider)) {
    setObjectName(QStringLiteral("InvoicePersonDetails"));
    const auto tr = [this](const char *key) {
        return TranslateContextX::tr(this, QString::fromUtf8(key));
    };

    // Every opening writes all the shared texts first.
    const std::optional<PartyListDatum> &party = m_args.party;
    // Takes a pointer to a member and yields that field of the party, or an empty text when there
    // is no party or the field is unset.
    const auto of = [&party](std::optional<QString> PartyListDatum::*field) {
        return party ? ((*party).*field).value_or(QString()) : QString();
    };
    PartyFormTexts opening;
    opening.mobileNumber = m_args.contactNumber.value_or(QString());
    opening.partyName = m_args.partyName.value_or(QString());
    // The party's address seeds two texts: this one has no field and is sent as
    // bill_party_address, while billingAddress is shown and can be edited.
    opening.lookedUpAddress = of(&PartyListDatum::address);
    opening.gstNumber = of(&PartyListDatum::gst_number);
    opening.billingAddress = of(&PartyListDatum::address);
    opening.pincode = of(&PartyListDatum::pincode);
    opening.openingBalance = of(&PartyListDatum::opening_balance);
    opening.creditLimit = of(&PartyListDatum::credit_limit);
    m_texts->setPartyForm(opening);

    // Each controller starts with the text just written to the shared form, so field and shared
    // text agree from the beginning. All seven must exist before the fields and the billing block
    // below are built on them.
    m_mobileText = bind(&PartyFormTexts::mobileNumber, opening.mobileNumber);
    m_nameText = bind(&PartyFormTexts::partyName, opening.partyName);
    m_gstText = bind(&PartyFormTexts::gstNumber, opening.gstNumber);
    m_addressText = bind(&PartyFormTexts::billingAddress, opening.billingAddress);
    m_pincodeText = bind(&PartyFormTexts::pincode, opening.pincode);
    m_openingText = bind(&PartyFormTexts::openingBalance, opening.openingBalance);
    m_creditText = bind(&PartyFormTexts::creditLimit, opening.creditLimit);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 10, 20, 20);
    outer->setSpacing(14);

    auto *handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #C8CDD2; border-radius: 2px;"));
    outer->addWidget(handle, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    // Decided once, at construction: the close button is made only when this test says mobile, and
    // is not added or removed later.
    if (Responsive::isMobile(parent != nullptr ? parent : this)) {
        auto *close = new TapArea([this] { closeSheet(); }, this);
        close->setObjectName(QStringLiteral("partyFormClose"));
        close->setFixedSize(28, 28);
        auto *closeRow = new QHBoxLayout(close);
        closeRow->setContentsMargins(0, 0, 0, 0);
        auto *cross = new MaterialIcon(QStringLiteral("close"), 22, partyFormInk(), close);
        cross->followThemeColor([] { return QColor(partyFormInk()); });
        closeRow->addWidget(cross);
        header->addWidget(close);
    }
    auto *title = new Semibold(tr("addnewparty"), 18, partyFormInk(), {.start = true}, this);
    title->followThemeColor([] { return QColor(partyFormInk()); });
    header->addWidget(title, 1);
    outer->addLayout(header);

    // The fields scroll, so a short window squeezes none of them.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("partyFormScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget(m_scroll);
    m_body->setObjectName(QStringLiteral("partyFormBody"));
    // The sheet's own fill from paintEvent shows through the scroll area. The rule names the area,
    // its direct children and the body, so the backgrounds of the fields further inside are left
    // alone.
    m_scroll->setStyleSheet(
        QStringLiteral("#partyFormScroll, #partyFormScroll > QWidget, #partyFormBody { background: "
                       "transparent; }"));
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(14);
    using MobileField = DropdownTextfield<ContactFecthListData>;
    MobileField::Params mobile;
    mobile.controller = m_mobileText;
    mobile.options = m_texts->deviceContacts();
    // Number and name are joined by a space into one search text, so either can match; a missing
    // one counts as empty.
    mobile.searchText = [](const ContactFecthListData &c) {
        return c.mobile.value_or(QString()) + QLatin1Char(' ') + c.name.value_or(QString());
    };
    mobile.optionLabel = [](const ContactFecthListData &c) { return c.name.value_or(QString()); };
    mobile.selectedText = [](const ContactFecthListData &c) { return c.mobile; };
    mobile.heading = tr("Mobile Number");
    mobile.hint = tr("10-digit Phone Number");
    mobile.inputFormatters =
        FormatterList{std::make_shared<PartyInputFormatter>(QStringLiteral("0-9"), 10)};
    // The phone book has nothing to offer on the desktop: the icon only marks the field.
    mobile.suffix =
        new MaterialIcon(QStringLiteral("contacts"), 20, QColor(QStringLiteral("#8A8F94")));
    mobile.onChanged = [this](const QString &text) { onMobileChanged(text); };
    mobile.validator = [](const QString &text) { return parties::mobileCheck(text); };
    mobile.name = [](const ContactFecthListData &c) { return c.name; };
    mobile.id = [](const ContactFecthListData &c) { return c.id; };
    auto *mobileField = new MobileField(std::move(mobile), m_body);
    mobileField->setObjectName(QStringLiteral("partyMobileField"));
    m_mobile = mobileField;
    column->addWidget(m_mobile);

    m_name = new HeadingTextFormField(
        m_nameText, tr("partyname"),
        {.headingtext = tr("partyname"),
         .minHeight = 80,
         .ismultiplelineallow = true,
         .maxLines = 5,
         .type = KeyboardType::Name,
         .validator = [](const QString &text) { return parties::partyNameCheck(text); }},
        m_body);
    m_name->setObjectName(QStringLiteral("partyNameField"));
    column->addWidget(m_name);

    AuthProvider *auth = appContainer().read(authProvider);
    m_section = new GstAddressBillingSection(
        m_openingText, m_creditText, m_gstText, m_addressText, m_pincodeText, auth->states(),
        m_chosenState, auth->isStatesLoading(),
        [this](const StateListResult &state) {
            // The state is copied before refreshStates runs, because that call replaces the
            // dropdown's parameters and the reference may point into them. The refresh is what
            // makes the choice appear in the block.
            m_chosenState = state;
            refreshStates();
        },
        false, m_body);
    column->addWidget(m_section);

    column->addStretch(1);
    m_scroll->setWidget(m_body);
    outer->addWidget(m_scroll, 1);

    // Above the buttons, so a refused save's reason shows however far the form scrolled.
    m_saveError = new QLabel(this);
    m_saveError->setObjectName(QStringLiteral("partySaveError"));
    m_saveError->setWordWrap(true);
    m_saveError->setStyleSheet(QStringLiteral("color: #E53935; font-size: 13px;"));
    m_saveError->hide();
    outer->addWidget(m_saveError);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // With doubleback the button isn't made and m_saveAndNewButton stays null, so users of
    // saveAndNewButton() must allow for that.
    if (!m_args.doubleback) {
        m_saveAndNewButton =
            new MyButton(QStringLiteral("#FFFFFF"), tr("Save & New"), partyFormInk(),
                         {.onclick = [this] { save(false); },
                          .height = 46,
                          .bordercolor = QStringLiteral("#1D262C"),
                          .textsize = 14},
                         this);
        m_saveAndNewButton->setObjectName(QStringLiteral("partySaveAndNew"));
        buttons->addWidget(m_saveAndNewButton, 1);
    }
    m_saveButton =
        new MyButton(QStringLiteral("#1D262C"), tr("saveparty"), QStringLiteral("#FFFFFF"),
                     {.onclick = [this] { save(true); }, .height = 46, .textsize = 14}, this);
    m_saveButton->setObjectName(QStringLiteral("partySave"));
    buttons->addWidget(m_saveButton, 1);
    outer->addLayout(buttons);

    // Covers changes of the state list that this sheet did not ask for itself.
    connect(auth, &AuthProvider::changed, this, &InvoicePersonDetails::refreshStates);
    // Waits for the event loop, so the load starts after construction is over; it is dropped if
    // the sheet is destroyed first.
    QTimer::singleShot(0, this, &InvoicePersonDetails::loadStates);
}

// Stops a lookup still waiting on its timer. A request already sent is not stopped; its completion
// finds the QPointer null and leaves the sheet alone.
InvoicePersonDetails::~InvoicePersonDetails() {
    cancelLookup();
}

QSize InvoicePersonDetails::sizeHint() const {
    // Room for every field of the open block; the sheet caps it to the window.
    return {460, 780};
}

void InvoicePersonDetails::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}

// The source must outlive its use here, and should be swapped while no lookup is pending:
// cancelLookup hands its handle to whichever source is current, not to the one that made it.
void InvoicePersonDetails::setTimers(TimerSource *timers) {
    gPartyFormTimers = timers;
}

// Creates a controller owned by the sheet and copies its edits into the given shared text. The
// flow is one way: a later change to the shared text does not reach the field. The signal is
// connected after the first text is set, so creation itself writes nothing.
TextEditingController *InvoicePersonDetails::bind(QString PartyFormTexts::*field,
                                                  const QString &text) {
    auto *controller = new TextEditingController(text, this);
    connect(controller, &TextEditingController::changed, this, [this, controller, field] {
        if (m_texts) {
            m_texts->setPartyFormText(field, controller->text());
        }
    });
    return controller;
}

// Asks for the list only when it is empty and no load is running, so opening the sheet again
// reuses what is there. The closing refresh shows the current list and loading flag without
// waiting for the answer.
void InvoicePersonDetails::loadStates() {
    AuthProvider *auth = appContainer().read(authProvider);
    if (auth->states().isEmpty() && !auth->isStatesLoading()) {
        auth->Statelistlist(this, [this](bool) { refreshStates(); });
    }
    refreshStates();
}

// The one route by which states, choice and loading flag reach the block. They are read afresh
// each time, so it may be called at any moment after construction.
void InvoicePersonDetails::refreshStates() {
    const AuthProvider *auth = appContainer().read(authProvider);
    m_section->setStates(auth->states(), m_chosenState, auth->isStatesLoading());
}

// Every edit drops the previous wait, so the lookup runs only after the number has rested for
// lookupDelayMs. If the tenth digit comes at 0 ms and another ten-digit number is there at 800 ms,
// one lookup runs, at 2000 ms. Emptying the field also empties the name; one to nine digits leave
// the name as it is and start nothing.
void InvoicePersonDetails::onMobileChanged(const QString &text) {
    cancelLookup();
    if (text.isEmpty()) {
        m_nameText->clear();
        return;
    }
    if (text.size() >= 10) {
        m_lookup = partyFormTimers().schedule(std::chrono::milliseconds(lookupDelayMs),
                                              [self = QPointer(this), text] {
                                                  if (self) {
                                                      // The handle is spent once the timer fires.
                                                      // Resetting it first makes lookupPending false and
                                                      // keeps cancelLookup from cancelling a timer that
                                                      // has already run.
                                                      self->m_lookup = 0;
                                                      self->runLookup(text);
                                                  }
                                              });
    }
}

// Harmless when nothing waits, since 0 means no lookup.
void InvoicePersonDetails::cancelLookup() {
    if (m_lookup != 0) {
        partyFormTimers().cancel(m_lookup);
        m_lookup = 0;
    }
}

// Shows the loading dialog, asks for the number and fills the form from the user found. The
// completion may come after the sheet is gone or the number was changed, so it closes the dialog
// first and then tests both before touching a field.
void InvoicePersonDetails::runLookup(const QString &number) {
    ChatUserListProvider *users = appContainer().read(chatUserListProvider);
    const LoadingHandle loading = showLoading(this);
    // Unguarded, so the dialog closes even when the sheet went meanwhile.
    users->checkUserExist(
        nullptr, number,
        Completion<bool>([self = QPointer(this), loading, number, users](bool found) {
            hideLoading(loading);
            // An answer for a number no longer in the field changes nothing.
            if (!self || !found || self->m_mobileText->text() != number || !users->foundUser()) {
                return;
            }
            const ChatUserListProvider::Json &user = *users->foundUser();
            // Replaces whatever name was typed; a found user without a name leaves the field
            // empty.
            self->m_nameText->setText(partyFormFoundText(user, "name"));
            if (self->m_texts) {
                // The address goes to the shared text alone, not into the billing address field.
                // save picks it up from there.
                self->m_texts->setPartyFormText(&PartyFormTexts::lookedUpAddress,
                                                partyFormFoundText(user, "address"));
            }
            const QString mobileNo = partyFormFoundText(user, "mobileNo");
            // An empty number never blanks the field, and an equal one is not written again.
            if (!mobileNo.isEmpty() && mobileNo != self->m_mobileText->text()) {
                self->m_mobileText->setText(mobileNo);
            }
        }));
}

// Takes the form through checking, sending and the answer. While one save is under way further
// calls return at once, so a double click sends one request. The waiting lookup is dropped so that
// it can't start and change the name while the save runs.
void InvoicePersonDetails::save(bool closes) {
    if (m_saving) {
        return;
    }
    cancelLookup();
    // Every check runs, so every message shows at once.
    bool valid = m_mobile->validate();
    // The field's check stands to the left of &&, so it runs even when valid is already false. The
    // other way round, a bad mobile number would hide the message about a missing name.
    valid = m_name->field()->validate() && valid;
    valid = m_section->validate() && valid;
    if (!valid) {
        return;
    }
    // Removes the reason left by an earlier refusal before the new attempt.
    m_saveError->hide();
    business::PartyForm form;
    form.party_name = m_nameText->text();
    form.contact_number = m_mobileText->text();
    form.address = m_addressText->text();
    form.gst_number = m_gstText->text();
    // The state is sent as its id in decimal text, such as "7" for id 7, and as an empty text when
    // no state is chosen or the chosen one has no id.
    form.state =
        m_chosenState && m_chosenState->id ? QString::number(*m_chosenState->id) : QString();
    form.credit_limit = m_creditText->text();
    form.opening_balance = m_openingText->text();
    form.pincode = m_pincodeText->text();
    // An id marks the save as an edit of that party; without one party_id keeps its default.
    if (m_args.party && m_args.party->id) {
        form.party_id = QString::number(*m_args.party->id);
    }
    form.bill_party_address = m_texts ? m_texts->partyForm().lookedUpAddress : QString();
    // Set before the call, so that a completion run straight away can reset it without being
    // overwritten afterwards.
    m_saving = true;
    AddBusinesProvider *business = appContainer().read(addBusinesProvider);
    business->partysave(
        form, this, m_args.doubleback, Completion<bool>(this, [this, closes, business](bool saved) {
            m_saving = false;
            if (!saved) {
                // What was typed stays, so the user mends it and saves again.
                const QString message = business->partySaveMessage();
                m_saveError->setText(message.isEmpty()
                                         ? QStringLiteral("Something went wrong! Please try again.")
                                         : message);
                m_saveError->show();
                Q_EMIT saveFinished(false);
                return;
            }
            // The form is emptied before the signal, so listeners of saveFinished(true) find it
            // already cleared and must not read the saved texts from it.
            clearAfterSave();
            Q_EMIT saveFinished(true);
            // With doubleback the sheet closes and the panel beneath it goes back one step as
            // well. Otherwise an edited party's sheet closes whichever button was used:
            // m_args.party would still supply its id, and a next party typed here would be sent
            // under it. Only "Save & New" on a new party leaves the sheet open.
            if (m_args.doubleback) {
                closeSheet();
                appContainer().read(panelNavProvider)->pop();
            } else if (closes || m_args.party) {
                closeSheet();
            }
        }));
}

// Empties the fields through their controllers, then the shared form, which also holds
// lookedUpAddress, a text without a controller.
void InvoicePersonDetails::clearAfterSave() {
    for (TextEditingController *text : {m_mobileText, m_nameText, m_gstText, m_addressText,
                                        m_pincodeText, m_openingText, m_creditText}) {
        text->clear();
    }
    if (m_texts) {
        m_texts->clearPartyForm();
    }
    // Reset before the refresh, so the block sees its selection go from a state to none and lets
    // its chooser forget the last GSTIN's pick.
    m_chosenState.reset();
    refreshStates();
}

// The waiting lookup goes first, so none starts on a sheet that is closing. Outside a NavRoute
// there is nothing to close and the sheet stays.
void InvoicePersonDetails::closeSheet() {
    cancelLookup();
    if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}
