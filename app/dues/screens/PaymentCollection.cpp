/*
 * Draws the list of saved bank accounts and holds the form behind the sheet that adds or edits
 * one. The provider owns the accounts: its changed signal leads to rebuild, which throws the tiles
 * away and makes them again from the provider's current data. The form's controllers and
 * editedAccount belong to the page and not to the sheet, so the form must be cleared or filled
 * before openSheet is called. On saving, _addBank reads that shared form, and a set editedAccount
 * turns the save into an update. Provider calls answer later through completions tied to the page,
 * which refresh m_upiIds on success.
 */
#include "dues/screens/PaymentCollection.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/CustomBackButton.h"
#include "components/HeaderServices.h"
#include "components/InvoiceCustomAppBar.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "components/WheelPull.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "dues/screens/BankAddFunction.h"
#include "dues/screens/UpiQrDialog.h"
#include "dues/screens/UpiQrScannerPage.h"
#include "state/CommonProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/Util.h"

using paymentaccounts::BankFormTexts;
using paymentaccounts::PaymentTile;

namespace {

// Reads the theme at the moment of the call, so a widget that keeps the result needs a theme
// follower or has to be made anew by rebuild.
QString accountsTextColour() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141B");
}

const QString kAccountsGrey = QStringLiteral("#757575");

// Closes the page's own route: the sheet it sits in, or its page on a narrow window.
void closeAccountsRoute(QWidget *page) {
    // Opened as a route of its own it closes that; as a panel page the route around it is
    // the home shell's, which must stay.
    if (NavRoute *route = NavRoute::of(page); route != nullptr && !route->holdsPanels()) {
        route->close();
        return;
    }
    // Reached when the page has no route, or when its route holds panels. With no back handler set
    // either, the call does nothing.
    if (const auto &back = HeaderServices::current().back) {
        back();
    }
}

}  // namespace

PaymentCollection::PaymentCollection(QWidget *parent) : QWidget(parent) {
    // The form struct holds plain pointers, so they are all filled here before anything can read
    // the form. The page is their parent: typed text outlives a closed sheet until clearForm wipes
    // it.
    for (TextEditingController **controller :
         {&m_form.bankName, &m_form.accountHolder, &m_form.accountNo, &m_form.ifsc, &m_form.branch,
          &m_form.upiId, &m_form.upiAppName}) {
        *controller = new TextEditingController({}, this);
    }
    setObjectName(QStringLiteral("PaymentCollection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // In the header, on the theme's ground: the accent as ink.
    auto *plus = new MaterialIcon(QStringLiteral("add"), 28, ThemePalette::accentInk());
    plus->followThemeColor(ThemePalette::accentInk);
    auto *add = new Tappable(
        plus,
        [this] {
            // Clearing comes first because an editedAccount left set would make _addBank update
            // that account instead of adding a new one.
            clearForm();
            openSheet(false);
        },
        nullptr, QMargins(8, 8, 8, 8));
    add->setObjectName(QStringLiteral("addBankAccount"));
    add->setCursor(Qt::PointingHandCursor);
    add->setToolTip(QStringLiteral("Add bank account"));
    CustomBackButtonParams back;
    back.onTap = [this] { closeAccountsRoute(this); };
    // Room for the close cross a sheet draws in its corner.
    auto *cornerGap = new QWidget();
    cornerGap->setFixedWidth(28);
    column->addWidget(new InvoiceCustomAppBar(QStringLiteral("Payment Collection"), false,
                                              {add, cornerGap}, new CustomBackButton(back), this));

    auto *body = new QVBoxLayout();
    body->setContentsMargins(16, 8, 16, 0);
    body->setSpacing(12);
    column->addLayout(body, 1);

    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("defaultBanner"));
    banner->setStyleSheet(QStringLiteral(
        "#defaultBanner { background: rgba(33,150,243,25); border: 1px solid rgba(33,150,243,80);"
        " border-radius: 10px; }"));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    // The blue glyph reads on the light tint only; on the dark one the accent's ink.
    bannerRow->addWidget(
        (new MaterialIcon(QStringLiteral("info_outline"), 20, QColor(0x19, 0x76, 0xD2), banner))
            ->followThemeColor(
                [] { return appIsDark ? ThemePalette::accentInk() : QColor(0x19, 0x76, 0xD2); }),
        0, Qt::AlignTop);
    auto *bannerText = new QLabel(QStringLiteral("Default Bank details will print on invoices for "
                                                 "bank transfer / NEFT / RTGS payments."),
                                  banner);
    bannerText->setWordWrap(true);
    // The colour is written into the style sheet as text and can't follow the theme by itself. The
    // same lambda therefore runs once now and again through the theme follower.
    const auto bannerInk = [bannerText] {
        bannerText->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(accountsTextColour()));
    };
    bannerInk();
    ThemeNotifier::follow(bannerText, bannerInk);
    bannerRow->addWidget(bannerText, 1);
    body->addWidget(banner);

    auto *section = new QHBoxLayout();
    auto *sectionTitle = new Semibold(QStringLiteral("Manage Saved Bank Accounts"), 15,
                                      accountsTextColour(), {.start = true}, this);
    // The title is made once and isn't touched by rebuild, so it needs a follower of its own; the
    // tile titles do without one because they are made again.
    sectionTitle->followThemeColor([] { return HexColor(accountsTextColour()); });
    section->addWidget(sectionTitle, 1);
    m_countChip = new QLabel(this);
    m_countChip->setObjectName(QStringLiteral("savedCount"));
    // A single arg call fills both %1 places, which keeps the chip's text and border in the same
    // accent ink.
    ThemePalette::followStyle(m_countChip, [] {
        return QStringLiteral(
                   "QLabel { color: %1; border: 1px solid %1; "
                   "border-radius: 10px; padding: 2px 10px; font-weight: 600; }")
            .arg(ThemePalette::accentInk().name());
    });
    section->addWidget(m_countChip);
    body->addLayout(section);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listHost = new QWidget(m_scroll);
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 16);
    m_list->setSpacing(10);
    m_scroll->setWidget(m_listHost);
    // Neither the viewport nor the list host fills its background, so the page's own ground shows
    // between the tiles.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listHost->setAutoFillBackground(false);
    m_listHost->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->setMinimumHeight(320);
    body->addWidget(m_scroll, 1);
    WheelPull::attach(m_scroll, [this] { _loadAccounts(); });

    // Nothing else in the class redraws the list after a load, a save or a change of default:
    // these operations rely on this signal.
    connect(&com(), &CommonProvider::changed, this, &PaymentCollection::rebuild);
    // Tiles take their text and icon colours when they are made, so a theme change has to rebuild
    // them.
    ThemeNotifier::follow(this, [this] { rebuild(); });
    // Shows what the provider already holds straight away; the load queued below waits until the
    // first frame is out.
    rebuild();
    runAfterFirstFrame(this, [this] { _loadAccounts(); });
}

PaymentCollection::~PaymentCollection() = default;

// Looks the provider up in the container on each call, so the page keeps no pointer to it.
CommonProvider &PaymentCollection::com() const {
    return *appContainer().read(commonProvider);
}

// --- The form ------------------------------------------------------------------------

BankFormTexts PaymentCollection::formTexts() const {
    // Takes a snapshot of the fields and the account type. The edited account isn't part of it, so
    // _addBank reads that separately.
    BankFormTexts texts;
    texts.bankName = m_form.bankName->text();
    texts.accountHolder = m_form.accountHolder->text();
    texts.accountNo = m_form.accountNo->text();
    texts.ifsc = m_form.ifsc->text();
    texts.branch = m_form.branch->text();
    texts.upiId = m_form.upiId->text();
    texts.upiAppName = m_form.upiAppName->text();
    texts.accountType = m_form.accountType;
    return texts;
}

void PaymentCollection::setFormTexts(const BankFormTexts &texts) {
    const auto put = [](TextEditingController *controller, const QString &text) {
        // A field that already shows the wanted text is left alone, so its controller isn't set
        // again for nothing.
        if (controller->text() != text) {
            controller->setText(text);
        }
    };
    put(m_form.bankName, texts.bankName);
    put(m_form.accountHolder, texts.accountHolder);
    put(m_form.accountNo, texts.accountNo);
    put(m_form.ifsc, texts.ifsc);
    put(m_form.branch, texts.branch);
    put(m_form.upiId, texts.upiId);
    put(m_form.upiAppName, texts.upiAppName);
    // Goes last because it emits formChanged: by then the text fields hold their new values.
    setAccountType(texts.accountType);
}

void PaymentCollection::setAccountType(const QString &type) {
    m_form.accountType = type;
    // Emitted even when the type is unchanged, since setFormTexts relies on it to announce new
    // texts as well.
    Q_EMIT formChanged();
}

void PaymentCollection::clearForm() {
    // setFormTexts emits formChanged before the next line runs, so a directly connected listener
    // still finds the old editedAccount set.
    setFormTexts(BankFormTexts{});
    m_form.editedAccount.reset();
}

// --- Operations ----------------------------------------------------------------------

void PaymentCollection::_loadAccounts() {
    // The answer is used just to refresh the UPI ids. After a failed load m_upiIds keeps its
    // former value.
    com().getpayment_methods(this, Completion<bool>(this, [this](bool loaded) {
                                 if (loaded) {
                                     _notifyParent();
                                 }
                             }));
}

void PaymentCollection::_notifyParent() {
    // No opener takes the list: each reloads every account once the page closes.
    m_upiIds = paymentaccounts::upiIdsOf(com().accountsByMethod(PaymentMethodResult::kUpi));
}

void PaymentCollection::_startEditBank(const PaymentMethodResult &account,
                                       const std::optional<PaymentMethodResult> &linkedUpi) {
    // One form covers both the bank account and the UPI entry linked to it, but the account alone
    // is remembered as the one being edited.
    setFormTexts(paymentaccounts::formForEdit(account, linkedUpi));
    m_form.editedAccount = account;
}

void PaymentCollection::_addBank(BankAddFunction *sheet) {
    // Validation runs first, so the sheet checks its fields even while a save is under way. The
    // second test stops a repeated tap from sending the same form twice.
    if (!sheet->validate() || com().isAccountSaving()) {
        return;
    }
    const BankAccountForm form = paymentaccounts::toBankAccountForm(formTexts());
    // The sheet can be closed while the request is running. The guarded pointer turns null then,
    // and the completion skips closing it.
    const QPointer<BankAddFunction> openSheet(sheet);
    Completion<std::optional<PaymentMethodResult>> saved(
        this, [this, openSheet](const std::optional<PaymentMethodResult> &account) {
            if (!account) {
                return;  // the provider said why; the sheet keeps what was typed
            }
            clearForm();
            com().getpayment_method_list();
            _notifyParent();
            if (openSheet) {
                openSheet->closeSaved();
            }
        });
    // The completion is moved into one branch or the other, so it must not be used after this
    // point.
    if (m_form.editedAccount) {
        com().updateBankAccount(form, *m_form.editedAccount, this, std::move(saved));
    } else {
        com().addBankAccount(form, this, std::move(saved));
    }
}

void PaymentCollection::_setDefault(const PaymentMethodResult &account) {
    com().setPaymentAccountDefault(account, this, Completion<bool>(this, [this](bool changed) {
                                       if (changed) {
                                           _notifyParent();
                                       }
                                   }));
}

void PaymentCollection::_scanUpiQr(QWidget *sheet) {
    UpiQrScannerPage::push(sheet, Completion<QVariant>(this, [this](const QVariant &scanned) {
                               if (!scanned.isValid()) {
                                   return;  // left without a code
                               }
                               const auto found = paymentaccounts::_parseUpiQr(scanned.toString());
                               if (!found) {
                                   Util::showSnackBar(
                                       this, QStringLiteral("No valid UPI ID found in QR"));
                                   return;
                               }
                               // The form is read when the scan returns, not when the scanner
                               // opens, and the found code is merged into those texts.
                               // editedAccount stays as it was, so a scan during an edit still
                               // ends in an update.
                               setFormTexts(paymentaccounts::applyScan(formTexts(), *found));
                           }));
}

void PaymentCollection::_showUpiQr(const QString &upiId) {
    UpiQrDialog::show(this, upiId);
}

// The flag is merely passed on to the sheet; whether saving adds or updates depends on
// editedAccount. Callers therefore prepare the form first, with clearForm for a new account or
// _startEditBank for an existing one.
void PaymentCollection::openSheet(bool editing) {
    const QPointer<PaymentCollection> self(this);
    Util::showAdaptiveSheet(
        this,
        [self, editing](QWidget *parent) { return new BankAddFunction(self, editing, parent); },
        Completion<QVariant>(this, [self](const QVariant &result) {
            if (!self) {
                return;
            }
            // Runs however the sheet was closed, so an abandoned edit can't leak into the next
            // add. After a save the form has been cleared already, and clearing it again changes
            // nothing.
            self->clearForm();
            // A sheet dismissed without a result gives an invalid QVariant, which reads as false,
            // so the accounts aren't loaded again.
            if (result.toBool()) {
                self->_loadAccounts();
            }
        }));
}

// --- Drawing -------------------------------------------------------------------------

void PaymentCollection::rebuild() {
    // takeAt hands over the layout item but leaves its widget a child of the host, so both need
    // removing. Old widgets are hidden at once because deleteLater would otherwise leave them
    // visible under the new ones until the event loop runs. The stretch at the end has no widget.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Later: a tap on a tile may be what made the provider notify.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<paymentaccounts::PaymentGroup> groups = buildPaymentGroups(com().bankAccounts());
    m_countChip->setText(QString::number(groups.size()) + QStringLiteral(" Saved"));
    // The spinner stands in for an empty list alone; a reload with accounts present keeps their
    // tiles on screen.
    if (com().isPaymentLoading() && groups.isEmpty()) {
        auto *spinner = new Loading(40, m_listHost);
        spinner->setObjectName(QStringLiteral("accountsLoading"));
        m_list->addWidget(spinner, 0, Qt::AlignHCenter);
        m_list->addStretch(1);
        return;
    }
    // Counts tiles and not groups, because tileOf may return none. If no group yields a tile, the
    // empty message still appears.
    int shown = 0;
    for (const paymentaccounts::PaymentGroup &group : groups) {
        if (const std::optional<PaymentTile> tile = paymentaccounts::tileOf(group)) {
            m_list->addWidget(makeTile(*tile, m_listHost));
            ++shown;
        }
    }
    if (shown == 0) {
        auto *none = new QLabel(QStringLiteral("No bank accounts saved yet."), m_listHost);
        none->setObjectName(QStringLiteral("noAccounts"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: %1; padding: 32px;").arg(kAccountsGrey));
        m_list->addWidget(none);
    }
    // Takes up the spare height so that a short list stays at the top.
    m_list->addStretch(1);
}

QWidget *PaymentCollection::makeTile(const PaymentTile &tile, QWidget *parent) {
    // The tap handlers below capture copies, since the tile passed in is a local of rebuild's loop
    // and is gone by the time of a tap.
    const PaymentMethodResult account = tile.account;
    const bool isDefault = account.is_default.value_or(false);
    const bool busy = com().isPaymentBusy(account.id);

    auto *frame = new QFrame();
    frame->setObjectName(QStringLiteral("paymentTileFrame"));
    frame->setStyleSheet(
        QStringLiteral("#paymentTileFrame { border: %1px solid %2; border-radius: 12px; }")
            .arg(isDefault ? QStringLiteral("1.5") : QStringLiteral("1"),
                 isDefault ? appPrimaryColor : QStringLiteral("#E0E0E0")));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 12, 8, 12);
    row->setSpacing(8);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    auto *title =
        new Semibold(tile.title, 15, accountsTextColour(), {.lines = 1, .start = true}, frame);
    title->setObjectName(QStringLiteral("paymentTileTitle"));
    titleRow->addWidget(title);
    // While a request for this account runs, the spinner takes the place of the badge, so a busy
    // default account shows no "Default" label.
    if (busy) {
        auto *spinner = new Loading(14, 2, frame);
        spinner->setObjectName(QStringLiteral("paymentTileBusy"));
        titleRow->addWidget(spinner);
    } else if (isDefault) {
        auto *badge = new QLabel(QStringLiteral("Default"), frame);
        badge->setObjectName(QStringLiteral("defaultBadge"));
        badge->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; "
                                            "border-radius: 8px; padding: 1px 8px; "
                                            "font-size: 11px; font-weight: 600; }")
                                 .arg(appPrimaryColor));
        titleRow->addWidget(badge);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    for (const QString &line : tile.lines) {
        auto *detail =
            new Regular(line, 13, {.color = kAccountsGrey, .lines = 1, .start = true}, frame);
        detail->setObjectName(QStringLiteral("paymentTileLine"));
        texts->addWidget(detail);
    }
    row->addLayout(texts, 1);

    const QColor iconColour = appIsDark ? QColor(Qt::white) : QColor(0x42, 0x42, 0x42);
    const std::optional<PaymentMethodResult> linked = tile.linkedUpi;
    auto *edit = new Tappable(
        new MaterialIcon(QStringLiteral("edit"), 20, iconColour),
        [this, account, linked] {
            // The form has to be filled before the sheet opens, as openSheet itself loads nothing
            // into it.
            _startEditBank(account, linked);
            openSheet(true);
        },
        frame, QMargins(6, 6, 6, 6));
    edit->setObjectName(QStringLiteral("editAccount"));
    edit->setCursor(Qt::PointingHandCursor);
    edit->setToolTip(QStringLiteral("Edit"));
    row->addWidget(edit, 0, Qt::AlignVCenter);
    if (tile.qrButton) {
        const QString upiId = account.upi_id.value_or(QString());
        auto *qr = new Tappable(
            new MaterialIcon(QStringLiteral("qr_code"), 20, iconColour),
            [this, upiId] { _showUpiQr(upiId); }, frame, QMargins(6, 6, 6, 6));
        qr->setObjectName(QStringLiteral("showUpiQr"));
        qr->setCursor(Qt::PointingHandCursor);
        qr->setToolTip(QStringLiteral("Show QR"));
        row->addWidget(qr, 0, Qt::AlignVCenter);
    }

    auto *tap = new Tappable(
        frame,
        [this, account] {
            // An account without an id, or one that is the default already, is ignored. The busy
            // state is asked for again at the tap, because the value read while drawing may be out
            // of date.
            if (!account.id || account.is_default.value_or(false) ||
                com().isPaymentBusy(account.id)) {
                return;
            }
            _setDefault(account);
        },
        parent);
    tap->setObjectName(QStringLiteral("paymentTile"));
    // An empty alignment makes a layout item fill its cell, so the frame stretches over the tile's
    // whole width instead of keeping its own size.
    tap->layout()->setAlignment(frame, Qt::Alignment());
    tap->setCursor(Qt::PointingHandCursor);
    return tap;
}
