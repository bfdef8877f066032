/*
 * Collects who the customer of a bill is in a sheet and hands the answer back as a map of texts.
 * The mobile field drives the rest: each change goes through _onMobileChanged, which looks the
 * number up in the business's party list and either fills, locks and links the name or releases it
 * again. The party list comes from the shared business state, so refreshParties runs on its change
 * signal as well as at opening. The address part is supplied from outside through addressBlock(),
 * whose make function must be set before a sheet is built. Save closes the route with result(),
 * Skip with an invalid value.
 */
#include "billview/settle/CashPartyBottomSheet.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/DropdownTextfield.h"
#include "components/MaterialIcon.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"

namespace {

AddBusinesProvider *cashPartyBusiness() {
    return appContainer().read(addBusinesProvider);
}

// Digits only, at most ten.
class CashPartyPhoneFormatter final : public TextInputFormatter {
public:
    // Works on the whole new text, so typing and pasting follow the same path. "98765-43210"
    // becomes "9876543210", while a paste with twelve digits is refused as a whole and the old
    // text stays.
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override {
        QString digits;
        for (const QChar c : newValue.text) {
            // isDigit() also accepts digits of other scripts; the second test keeps just ASCII 0
            // to 9, so the text can equal a stored number character by character.
            if (c.isDigit() && c.unicode() < 128) {
                digits += c;
            }
        }
        if (digits.size() > 10) {
            return oldValue;
        }
        // Nothing was stripped, so the new value goes through with its own caret. Otherwise an
        // edit in the middle of the number would throw the caret to the end.
        if (digits == newValue.text) {
            return newValue;
        }
        return TextEditingValue::withCursor(digits, int(digits.size()));
    }
};

// A missing id becomes an empty text, which _applyMatch reads as "no party to link".
QString cashPartyIdText(const std::optional<qint64> &id) {
    return id ? QString::number(*id) : QString();
}

// As tall as its fields while the sheet has room, scrolling once they outgrow it, so the
// address block never squeezes them.
class CashPartyFieldsScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // QScrollArea bounds its own hint to a fixed multiple of the font height, which would make a
    // long body scroll even while the sheet still has room. The body's full hint plus the frame on
    // both sides is given instead.
    QSize sizeHint() const override {
        const QWidget *body = widget();
        return body ? body->sizeHint() + QSize(2 * frameWidth(), 2 * frameWidth())
                    : QScrollArea::sizeHint();
    }

protected:
    // setWidget filters the body's events here: a body that grew (the block opened) asks
    // the sheet for room again.
    bool eventFilter(QObject *watched, QEvent *event) override {
        // LayoutRequest reaches the body when something in its layout changed size. The base class
        // handles it afterwards as usual, since the event is passed on.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }
};

}  // namespace

// One block shared by all sheets, created on first use. make is read once, in the constructor,
// while values and selectedState are read in result(), so a make set later has no effect on a
// sheet already built.
CashPartyBottomSheet::AddressBlock &CashPartyBottomSheet::addressBlock() {
    static AddressBlock block;
    return block;
}

CashPartyBottomSheet::CashPartyBottomSheet(QWidget *parent)
    : QWidget(parent), m_mobile(new TextEditingController(QString(), this)) {
    setObjectName(QStringLiteral("cashPartySheet"));
    setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(this, [] {
        return QStringLiteral("#cashPartySheet { background: %1; } QLabel { color: %2; }")
            .arg(appIsDark ? QStringLiteral("#1E1E1E") : QStringLiteral("white"),
                 appIsDark ? QStringLiteral("white") : QStringLiteral("#212121"));
    });
    // Handle, title and buttons sit directly in this column and stay in view; the fields go into
    // the scroll area, which takes the spare height.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Customer Details"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    column->addWidget(title);

    auto *scroll = new CashPartyFieldsScroll(this);
    scroll->setObjectName(QStringLiteral("cashPartyFields"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("cashPartyBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("#cashPartyBody { background: transparent; }"));
    auto *fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);

    auto *person = new MaterialIcon(QStringLiteral("person"), 22, ThemePalette::accentInk());
    person->followThemeColor(ThemePalette::accentInk);
    using Field = DropdownTextfield<PartyListDatum>;
    m_mobileField =
        new Field({
                      .controller = m_mobile,
                      .heading = QStringLiteral("Mobile Number"),
                      .hint = QStringLiteral("10-digit Phone Number"),
                      .inputFormatters = {std::make_shared<CashPartyPhoneFormatter>()},
                      .suffix = person,
                      .onChanged = [this](const QString &text) { _onMobileChanged(text); },
                      .validator = [](const QString &text) -> std::optional<QString> {
                          // Only outlined: an empty number is allowed on Save.
                          return text.isEmpty() ? std::optional<QString>(QString()) : std::nullopt;
                      },
                  },
                  this);
    m_mobileField->setObjectName(QStringLiteral("cashPartyMobile"));
    fields->addWidget(m_mobileField);

    m_loading = new QLabel(QStringLiteral("Loading customers..."), this);
    m_loading->setObjectName(QStringLiteral("cashPartyLoading"));
    fields->addWidget(m_loading);

    fields->addWidget(new QLabel(QStringLiteral("Customer Name"), body));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("cashPartyName"));
    m_name->setPlaceholderText(QStringLiteral("Customer Name"));
    m_name->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #BDBDBD; border-radius: 8px; "
                       "padding: 8px; } QLineEdit:read-only { background: #F3F4F6; }"));
    // textEdited fires for the user's edits and not for setText, so the correction below does not
    // call this handler again, and a name filled in by _applyMatch keeps its stored spelling.
    connect(m_name, &QLineEdit::textEdited, m_name, [this](const QString &text) {
        // Words capitalised as they are typed.
        QString capitalised = text;
        // Upper-cases the first character and whatever follows a space: "ravi kumar" becomes "Ravi
        // Kumar". Other letters are left alone, so "McDonald" keeps its inner capital. One
        // character replaces one, so the length and the caret position stay valid.
        for (qsizetype i = 0; i < capitalised.size(); ++i) {
            if (i == 0 || capitalised.at(i - 1).isSpace()) {
                capitalised[i] = capitalised.at(i).toUpper();
            }
        }
        if (capitalised != text) {
            const int caret = m_name->cursorPosition();
            m_name->setText(capitalised);
            m_name->setCursorPosition(caret);
        }
    });
    fields->addWidget(m_name);

    // An empty std::function would throw when called, so the block is tested first here, as its
    // other two functions are in result().
    if (addressBlock().make) {
        fields->addWidget(addressBlock().make(body));
    }
    fields->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("cashPartySave"));
    save->setMinimumHeight(44);
    ThemePalette::followStyle(save, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border: none; "
                   "border-radius: 10px; font-weight: 600; }")
            .arg(appPrimaryColor);
    });
    // The result is taken before the route closes, while the fields still exist.
    connect(save, &QPushButton::clicked, this, [this] { close(result()); });
    column->addWidget(save);
    auto *skip = new QPushButton(QStringLiteral("Skip"), this);
    skip->setObjectName(QStringLiteral("cashPartySkip"));
    skip->setFlat(true);
    ThemePalette::followStyle(skip, [] {
        return QStringLiteral("QPushButton { color: %1; border: none; font-weight: 600; }")
            .arg(ThemePalette::accentInk().name());
    });
    connect(skip, &QPushButton::clicked, this, [this] {
        // Emitted before closing, so a listener learns of the skip before the empty result is
        // handed on.
        Q_EMIT skipped();
        close(QVariant());
    });
    column->addWidget(skip, 0, Qt::AlignHCenter);

    connect(cashPartyBusiness(), &AddBusinesProvider::changed, this,
            &CashPartyBottomSheet::refreshParties);
    // Shows the parties already in the state at once; the request made after the first frame then
    // brings changes through the signal connected above.
    refreshParties();
    runAfterFirstFrame(this, [this] {
        m_mobileField->field()->setFocus();
        AddBusinesProvider *business = cashPartyBusiness();
        business->getparty_list(this, business->selectedBusinessId());
    });
}

CashPartyBottomSheet::~CashPartyBottomSheet() = default;

void CashPartyBottomSheet::show(QWidget *context,
                                std::function<void(std::optional<QVariantMap>)> done) {
    Util::showAdaptiveSheet(
        context, [](QWidget *parent) { return new CashPartyBottomSheet(parent); },
        Completion<QVariant>([done = std::move(done)](const QVariant &value) {
            // An invalid value means Skip or a dismissal and becomes nullopt. Save gives a valid
            // map even when its texts are all empty, so a caller can tell "saved with nothing
            // typed" from "not saved".
            if (done) {
                done(value.isValid() ? std::optional<QVariantMap>(value.toMap()) : std::nullopt);
            }
        }));
}

void CashPartyBottomSheet::refreshParties() {
    AddBusinesProvider *business = cashPartyBusiness();
    // Set ahead of the count test below, so the loading text also goes away when the reply brings
    // no new parties.
    m_loading->setVisible(business->partyListLoading());
    // Offered anew only when the count changed: a rebuild would close an open offer.
    const QList<PartyListDatum> &parties = business->partyList();
    // The count starts at -1, which no list can have, so the first call sets up the field's
    // options even when the list is still empty.
    if (parties.size() == m_partyCount) {
        return;
    }
    m_partyCount = parties.size();
    DropdownTextfield<PartyListDatum>::Params params;
    params.options = parties;
    // Name and number are joined in lower case, so either can be searched for: "ravi 9876543210".
    params.searchText = [](const PartyListDatum &p) {
        return (p.party_name.value_or(QString()) + QLatin1Char(' ') +
                p.contact_number.value_or(QString()))
            .toLower();
    };
    // Shown as "9876543210  (Ravi)". A missing name or number counts as empty text, so a party
    // without a name reads "9876543210  ()".
    params.optionLabel = [](const PartyListDatum &p) {
        return p.contact_number.value_or(QString()) + QStringLiteral("  (") +
               p.party_name.value_or(QString()) + QLatin1Char(')');
    };
    params.selectedText = [](const PartyListDatum &p) { return p.contact_number; };
    params.name = [](const PartyListDatum &p) { return p.party_name; };
    params.id = [](const PartyListDatum &p) {
        return std::optional<QString>(cashPartyIdText(p.id));
    };
    m_mobileField->setOptions(params);
}

// Runs on each edit of the number, so a link lasts just as long as the text equals a party's
// number. With a party at "9876543210", the ninth digit still gives no match, the tenth links it,
// and deleting one digit releases it.
void CashPartyBottomSheet::_onMobileChanged(const QString &text) {
    if (text.isEmpty()) {
        _resetMatch();
        return;
    }
    for (const PartyListDatum &party : cashPartyBusiness()->partyList()) {
        // The whole text must be equal; a beginning of a number does not match. If several parties
        // share a number, the first in the list wins.
        if (party.contact_number && *party.contact_number == text) {
            _applyMatch(cashPartyIdText(party.id), party.contact_number, party.party_name);
            return;
        }
    }
    _resetMatch();
}

// Takes the id as text, where empty means none. It keeps the rule that the name is locked exactly
// when a party is linked, which _resetMatch keeps from the other side.
void CashPartyBottomSheet::_applyMatch(const QString &partyId,
                                       const std::optional<QString> &contactNumber,
                                       const std::optional<QString> &name) {
    m_name->setText(name.value_or(QString()));
    // When called from _onMobileChanged the number is already the field's text, so it is not
    // written again and no second change starts from here.
    if (contactNumber && m_mobile->text() != *contactNumber) {
        m_mobile->setText(*contactNumber);
    }
    // The walk-in customer (id 0) fills the name but is not a party to link.
    m_matchedPartyId = partyId.isEmpty() || partyId == QLatin1String("0")
                           ? std::nullopt
                           : std::optional<QString>(partyId);
    // Id "42" links the party and makes the name read-only; an empty id or "0" leaves the name
    // filled in but open for typing.
    m_nameLocked = m_matchedPartyId.has_value();
    m_name->setReadOnly(m_nameLocked);
}

// Releases link and lock but leaves the name as it stands, so a name already typed for a new
// customer survives further edits of the number.
void CashPartyBottomSheet::_resetMatch() {
    m_matchedPartyId.reset();
    m_nameLocked = false;
    m_name->setReadOnly(false);
}

// Every key is put in whatever was filled in, with an empty text for what is missing, so a reader
// of the map need not test for keys. An empty "id" means that no party is linked.
QVariantMap CashPartyBottomSheet::result() const {
    QVariantMap map;
    map[QStringLiteral("name")] = m_name->text().trimmed();
    map[QStringLiteral("mobile")] = m_mobile->text().trimmed();
    map[QStringLiteral("id")] = m_matchedPartyId.value_or(QString());
    const QVariantMap address = addressBlock().values ? addressBlock().values() : QVariantMap();
    // A key the block did not supply gives an invalid QVariant, whose text is empty; without a
    // block the five entries are therefore empty too.
    for (const char *key : {"openingBalance", "creditLimit", "gst", "address", "pincode"}) {
        map[QString::fromLatin1(key)] =
            address.value(QString::fromLatin1(key)).toString().trimmed();
    }
    const std::optional<StateListResult> state =
        addressBlock().selectedState ? addressBlock().selectedState() : std::nullopt;
    const QString stateName = state ? state->state_name.value_or(QString()) : QString();
    // The state's name goes out under both "state" and "stateName", and the two must stay equal.
    // The id is a text like the rest, empty when no state is chosen.
    map[QStringLiteral("state")] = stateName;
    map[QStringLiteral("stateId")] = state ? cashPartyIdText(state->id) : QString();
    map[QStringLiteral("stateName")] = stateName;
    return map;
}

void CashPartyBottomSheet::close(const QVariant &value) {
    // Outside a route, for instance when the widget is built on its own, there is nothing to close
    // and the value is dropped.
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(value);
    }
}
