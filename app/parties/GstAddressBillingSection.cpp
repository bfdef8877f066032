/*
 * Builds a collapsible form block over text controllers it is handed and keeps its state dropdown
 * in step with the typed GSTIN. A GSTIN edit, a change in the length of the state list or the end
 * of construction leads to _onGstChanged, where the chooser may come up with a state. That state,
 * like one picked by hand, goes out through m_onStateChanged and becomes m_selected once the
 * caller hands it back in setStates. rebuildStateField then pushes the list, the selection and the
 * loading flag into the dropdown and the spinner together.
 */
#include "parties/GstAddressBillingSection.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "components/HeadingTextFormField.h"
#include "components/Loading.h"
#include "components/Semibold.h"
#include "components/TapArea.h"
#include "components/TextEditingController.h"
#include "core/container/AppGlobals.h"
#include "parties/PartyInputFormatter.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/TranslateContextX.h"

namespace {

// The header's chevron; it turns half a turn as the block opens.
class GstSectionChevron final : public QWidget {
public:
    explicit GstSectionChevron(QWidget *parent) : QWidget(parent) { setFixedSize(24, 24); }
    // 0 is the closed position and 1 the open one; values between are the animation's steps.
    void setTurn(qreal turn) {
        m_turn = turn;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre before the rotation, so the chevron spins in place. Its
        // tip lies at (0, 2.5), pointing down at turn 0; at turn 1 the 180 degrees bring it to (0,
        // -2.5), pointing up.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(180.0 * m_turn);
        QPainterPath path;
        path.moveTo(-5, -2.5);
        path.lineTo(0, 2.5);
        path.lineTo(5, -2.5);
        // The theme is read at each paint, so a repaint is enough to pick up a change.
        p.setPen(QPen(appIsDark ? QColor(Qt::white) : QColor(0x1D, 0x26, 0x2C), 2, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }

private:
    qreal m_turn = 0;
};

// Gives the ink for the theme at the moment of the call. Callers that outlive a theme change pass
// it on as a function through followThemeColor rather than keep the string.
QString gstInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

// Makes a new label at each call, because a widget can sit in one field only and both amount
// fields need the sign.
QWidget *gstRupeePrefix(QWidget *parent) {
    auto *label = new Semibold(QStringLiteral("\u20B9 "), 14, gstInk(), {}, parent);
    label->followThemeColor([] { return QColor(gstInk()); });
    return label;
}

}  // namespace

GstAddressBillingSection::GstAddressBillingSection(
    TextEditingController *openingBalanceController, TextEditingController *creditLimitController,
    TextEditingController *gstController, TextEditingController *billingAddressController,
    TextEditingController *pincodeController, QList<StateListResult> states,
    std::optional<StateListResult> selectedState, bool isStatesLoading,
    std::function<void(const StateListResult &)> onStateChanged, bool ignored, QWidget *parent)
    : QWidget(parent),
      m_gstController(gstController),
      m_states(std::move(states)),
      m_selected(std::move(selectedState)),
      m_loading(isStatesLoading),
      m_onStateChanged(std::move(onStateChanged)) {
    Q_UNUSED(ignored)
    setObjectName(QStringLiteral("GstAddressBillingSection"));
    const auto tr = [this](const char *key) {
        return TranslateContextX::tr(this, QString::fromUtf8(key));
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new TapArea([this] { toggle(); }, this);
    header->setObjectName(QStringLiteral("gstSectionHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 6, 0, 6);
    auto *title = new Semibold(tr("gstaddressBillingTerms"), 14, gstInk(), {.start = true}, header);
    title->followThemeColor([] { return QColor(gstInk()); });
    headerRow->addWidget(title, 1);
    auto *chevron = new GstSectionChevron(header);
    m_chevron = chevron;
    headerRow->addWidget(chevron);
    column->addWidget(header);
    m_turn = new QVariantAnimation(this);
    m_turn->setDuration(200);
    // The lambda captures the chevron by its own type, since m_chevron is a plain QWidget pointer
    // and has no setTurn.
    connect(m_turn, &QVariantAnimation::valueChanged, this,
            [chevron](const QVariant &v) { chevron->setTurn(v.toReal()); });

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("gstSectionBody"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);

    // A function rather than a shared list, so each amount field gets a formatter object of its
    // own.
    const auto amount = [] {
        return FormatterList{std::make_shared<PartyInputFormatter>(QStringLiteral("0-9."), 0)};
    };
    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(12);
    auto *opening = new HeadingTextFormField(openingBalanceController, tr("0.00"),
                                             {.headingtext = tr("openingbalance"),
                                              .type = KeyboardType::Decimal,
                                              .inputFormatters = amount(),
                                              .prefix = gstRupeePrefix(m_body)},
                                             m_body);
    opening->setObjectName(QStringLiteral("openingBalanceField"));
    auto *credit = new HeadingTextFormField(creditLimitController, tr("No Limit"),
                                            {.headingtext = tr("creditlimit"),
                                             .type = KeyboardType::Decimal,
                                             .inputFormatters = amount(),
                                             .prefix = gstRupeePrefix(m_body)},
                                            m_body);
    credit->setObjectName(QStringLiteral("creditLimitField"));
    amounts->addWidget(opening, 1);
    amounts->addWidget(credit, 1);
    body->addLayout(amounts);

    // The validator goes through this object instead of copying the states, so each check runs
    // against the list that m_states holds at that time, even one that arrived after the field was
    // built.
    m_gst = new HeadingTextFormField(
        gstController, tr("gstinNumber"),
        {.headingtext = tr("gstinNumber"),
         .type = KeyboardType::Text,
         .inputFormatters =
             FormatterList{std::make_shared<PartyInputFormatter>(QStringLiteral("a-zA-Z0-9"), 15)},
         .validator = [this](const QString &text) { return _validateGst(text); }},
        m_body);
    m_gst->setObjectName(QStringLiteral("gstField"));
    body->addWidget(m_gst);

    auto *address = new HeadingTextFormField(billingAddressController, tr("shopFlatBuildingArea"),
                                             {.headingtext = tr("billingAddress"),
                                              .minHeight = 50,
                                              .ismultiplelineallow = true,
                                              .maxLines = 2,
                                              .type = KeyboardType::Multiline},
                                             m_body);
    address->setObjectName(QStringLiteral("billingAddressField"));
    body->addWidget(address);

    // Starts with empty parameters; rebuildStateField fills them in below and again on every
    // setStates.
    m_stateField = new AllDropdownTrigger(AllDropdownTriggerParams<StateListResult>{}, m_body);
    m_stateField->setObjectName(QStringLiteral("stateField"));
    body->addWidget(m_stateField);
    m_stateSpinner = new Loading(20, m_body);
    m_stateSpinner->setObjectName(QStringLiteral("stateSpinner"));
    m_stateSpinner->setFixedHeight(42);
    body->addWidget(m_stateSpinner);

    auto *pincode = new HeadingTextFormField(
        pincodeController, tr("sixDigitPin"),
        {.headingtext = tr("pincode"),
         .type = KeyboardType::Number,
         .textInputAction = TextInputAction::Done,
         .inputFormatters =
             FormatterList{std::make_shared<PartyInputFormatter>(QStringLiteral("0-9"), 6)}},
        m_body);
    pincode->setObjectName(QStringLiteral("pincodeField"));
    body->addWidget(pincode);
    column->addWidget(m_body);
    // Hidden directly, because m_expanded is already false and setExpanded(false) would return
    // without touching the body.
    m_body->setVisible(false);

    // Has to come after both the dropdown and the spinner exist, as it sets the visibility of
    // each.
    rebuildStateField();
    if (gstController != nullptr) {
        connect(gstController, &TextEditingController::changed, this,
                &GstAddressBillingSection::_onGstChanged);
    }
    // A GSTIN given before the block was built picks its state once the block stands.
    QTimer::singleShot(0, this, &GstAddressBillingSection::_onGstChanged);
}

// Replaces the list, the selection and the flag as one step. The caller may run this from inside
// m_onStateChanged, so nothing here reports a state directly; a new look at the GSTIN is left to
// the event loop.
void GstAddressBillingSection::setStates(QList<StateListResult> states,
                                         std::optional<StateListResult> selectedState,
                                         bool isStatesLoading) {
    // Measured before m_states is overwritten. Only the length counts: going from 0 to 30 states
    // looks at the GSTIN again, while a list of the same length does not. That also ends the round
    // trip after a choice, where the caller passes the same list back.
    const bool lengthChanged = states.size() != m_states.size();
    // Compared with the old selection, so the chooser forgets only when a chosen state is taken
    // away, as when the form is cleared after a save. A refresh from none to none leaves its
    // memory alone.
    if (m_selected && !selectedState) {
        m_chooser.forget();
    }
    m_states = std::move(states);
    m_selected = std::move(selectedState);
    m_loading = isStatesLoading;
    rebuildStateField();
    if (lengthChanged) {
        // The list arrived after a GSTIN was typed: that GSTIN picks its state now.
        QTimer::singleShot(0, this, &GstAddressBillingSection::_onGstChanged);
    }
}

// Runs the GSTIN field's own validator, which leads to _validateGst. The other fields of the block
// have no part in the result.
bool GstAddressBillingSection::validate() {
    return m_gst->field()->validate();
}

std::optional<QString> GstAddressBillingSection::_validateGst(const QString &text) const {
    return parties::validateGst(text, m_states);
}

std::optional<StateListResult> GstAddressBillingSection::_findStateByCode(
    const QString &code) const {
    return parties::findStateByCode(m_states, code);
}

// Shows or hides the body at once; only the chevron is animated. Asking for the state already held
// does nothing, so a running turn is not restarted.
void GstAddressBillingSection::setExpanded(bool expanded) {
    if (m_expanded == expanded) {
        return;
    }
    m_expanded = expanded;
    m_body->setVisible(expanded);
    m_turn->stop();
    // A turn cut short goes on from where it stands: closing at 0.4 runs from 0.4 to 0 instead of
    // jumping to 1 first. Before the first run there is no current value, so opening starts from
    // 0.
    m_turn->setStartValue(m_turn->currentValue().isValid() ? m_turn->currentValue().toReal()
                                                           : (expanded ? 0.0 : 1.0));
    m_turn->setEndValue(expanded ? 1.0 : 0.0);
    m_turn->start();
    updateGeometry();
}

// Does nothing when no controller was given or when it has been destroyed since, which the
// QPointer shows as null.
void GstAddressBillingSection::_onGstChanged() {
    if (!m_gstController) {
        return;
    }
    const std::optional<StateListResult> chosen =
        m_chooser.onGstText(m_gstController->text(), m_states, m_selected);
    // chosen is a local copy, so it stays valid while the caller answers with setStates and
    // m_states and m_selected are replaced during this call.
    if (chosen && m_onStateChanged) {
        m_onStateChanged(*chosen);
    }
}

// Builds the parameters afresh from the members, so these must be up to date before the call.
void GstAddressBillingSection::rebuildStateField() {
    AllDropdownTriggerParams<StateListResult> params;
    params.items = m_states;
    params.itemLabel = [](const StateListResult &state) {
        return state.state_name.value_or(QString());
    };
    params.selectedItem = m_selected;
    // A pick is only reported here. m_selected stays as it was until the caller passes the new
    // state back, which keeps a single owner of the choice.
    params.onSelected = [this](const StateListResult &state) {
        if (m_onStateChanged) {
            m_onStateChanged(state);
        }
    };
    params.heading = TranslateContextX::tr(this, QStringLiteral("state"));
    params.hint = TranslateContextX::tr(this, QStringLiteral("select"));
    params.title = params.heading;
    params.searchHint = QStringLiteral("Search...");
    m_stateField->setParams(std::move(params));
    // Exactly one of the two is marked visible. Inside a closed body neither appears yet; the
    // marks take effect when the body opens.
    m_stateField->setVisible(!m_loading);
    m_stateSpinner->setVisible(m_loading);
}
