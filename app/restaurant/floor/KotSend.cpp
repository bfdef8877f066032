/*
 * Sends the selected guest's order to the kitchen and reports the outcome. A press checks the
 * order, asks for an optional note and then posts the items. After a successful reply the sent
 * items are added to the guest's bill locally or, failing that, the lists are reloaded; then the
 * pending order is cleared and the settings decide between a printed ticket and a confirmation
 * sheet. The flag m_sendingKot is raised just before the request and lowered by finish, so a new
 * way out of the flow must call finish too.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "printing/RolePrinterResolver.h"
#include "restaurant/floor/FloorSheets.h"
#include "restaurant/floor/MenuCards.h"
#include "restaurant/floor/RestroTableState.h"
#include "restaurant/rules/KotOrder.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"

namespace {

RestaurantProvider &kotRestaurant() {
    return *appContainer().read(restaurantProvider);
}

// The label keeps Qt's automatic text format, which renders markup it detects, so a caller that
// must show text literally has to set plain text itself.
QLabel *kotText(const QString &text, const QString &style, QWidget *parent,
                const QString &name = {}) {
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    if (!name.isEmpty()) {
        label->setObjectName(name);
    }
    return label;
}

// Builds the note sheet, whose button closes the route with the trimmed text. An empty field
// closes it with an empty string, which differs from closing the sheet without any value.
QWidget *noteSheetContent(QWidget *parent) {
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("KotNoteSheet"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 12, 20, 20);
    layout->setSpacing(10);
    auto *handle = new QWidget(content);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background:#D3D3D3;border-radius:2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addWidget(kotText(QStringLiteral("Add Note for Kitchen (optional)"),
                              QStringLiteral("font-size:16px;font-weight:600;"), content));
    auto *help = kotText(QStringLiteral("One note for this whole order — e.g. \"3 pizza extra "
                                        "cheese, 2 not spicy, chai low sugar\""),
                         QStringLiteral("color:#858597;"), content);
    help->setWordWrap(true);
    layout->addWidget(help);
    auto *field = new QPlainTextEdit(content);
    field->setObjectName(QStringLiteral("KotNoteField"));
    field->setPlaceholderText(QStringLiteral("Type note for kitchen..."));
    field->setStyleSheet(
        QStringLiteral("QPlainTextEdit{background:#F8FAFC;border:none;border-radius:10px;"
                       "padding:8px;}"));
    // The height follows the font: with a line spacing of 18 the field is at least 3 * 18 + 20 =
    // 74 and at most 4 * 18 + 20 = 92 pixels high.
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(3 * line + 20);
    field->setMaximumHeight(4 * line + 20);
    layout->addWidget(field);
    QPushButton *send = FloorSheets::filledButton(QStringLiteral("Send to KOT"),
                                                  QStringLiteral("KotNoteSend"), content);
    layout->addWidget(send);
    QObject::connect(send, &QPushButton::clicked, content, [content, field] {
        if (NavRoute *route = NavRoute::of(content)) {
            route->close(field->toPlainText().trimmed());
        }
    });
    field->setFocus();
    return content;
}

}  // namespace

// The result can be empty even when the order is not, and _sendKOT treats that case separately.
restro::GuestOrder RestroTableState::_kotPrintableOrder(const restro::GuestOrder &order) const {
    return restro::kotPrintableOrder(order, stockIndex());
}

// Starts the flow. Done runs on every way out, including a missing selection, an empty order and a
// dismissed note sheet.
void RestroTableState::_onSendToKOTPressed(Completion<> done) {
    if (!m_selectedTableKey || !m_selectedGuestId) {
        done();
        return;
    }
    // Tested before the sheet opens, so that nobody types a note for an order with nothing in it.
    if (_getGuestOrder(*m_selectedTableKey, m_selectedGuestId).isEmpty()) {
        snack(QStringLiteral("Please select items first"));
        done();
        return;
    }
    _showKOTNoteSheet(
        Completion<std::optional<QString>>(this, [this, done](const std::optional<QString> &note) {
            // No value means the sheet was dismissed, which cancels the send. An empty note is a
            // different answer: send without a note.
            if (!note || screenGone()) {
                done();
                return;
            }
            // A note of blanks was trimmed to an empty string by the sheet and becomes no note at
            // all here, so the request and the ticket do not carry an empty one.
            _sendKOT(note->isEmpty() ? std::nullopt : note, done);
        }));
}

// Gives back the typed text, possibly empty, or nothing when the sheet was dismissed or could not
// be shown.
void RestroTableState::_showKOTNoteSheet(Completion<std::optional<QString>> done) {
    if (screenGone()) {
        done(std::nullopt);
        return;
    }
    NavRoute *route = Util::showAdaptiveSheet(
        m_screen.data(), [](QWidget *parent) { return noteSheetContent(parent); },
        Completion<QVariant>([done](const QVariant &value) {
            // A QVariant holding an empty string is still valid, so pressing the button with an
            // empty field is not taken for a dismissal.
            done(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
        }));
    if (route == nullptr) {
        done(std::nullopt);
    }
}

// Posts the order and carries the flow through to its end. The early returns come before
// m_sendingKot is raised, so they call done directly rather than finish.
void RestroTableState::_sendKOT(const std::optional<QString> &note, Completion<> done) {
    // Checked again because the selection may have changed while the note sheet was open.
    if (!m_selectedTableKey || !m_selectedGuestId) {
        done();
        return;
    }
    // Copies of the key, the guest id and the order let the later callbacks keep working on what
    // was sent, even if the user selects another guest meanwhile.
    const QString tableKey = *m_selectedTableKey;
    const qint64 guestId = *m_selectedGuestId;
    const restro::GuestOrder order = _getGuestOrder(tableKey, guestId);
    if (order.isEmpty()) {
        snack(QStringLiteral("Please select items first"));
        done();
        return;
    }
    const std::optional<RestrotableDatum> table = _resolve(tableKey);
    // Points into table, so it is valid only within this function. What the callbacks need is
    // copied into guestLabel, tableName and sessionId first.
    const TableGuest *guest = nullptr;
    if (table) {
        for (const TableGuest &g : table->guests) {
            if (g.id == guestId) {
                guest = &g;
                break;
            }
        }
    }
    if (guest == nullptr) {
        done();
        return;
    }
    // A missing session id becomes an empty string and stops the send below, before any request is
    // made.
    const QString sessionId = guest->session_id ? QString::number(*guest->session_id) : QString();
    if (sessionId.isEmpty()) {
        snack(QStringLiteral("No active session for this guest/table"));
        done();
        return;
    }
    const QString guestLabel = guest->guest_label.value_or(QStringLiteral("Guest"));
    const QString tableName = restro::displayName(*table);
    // The lambda returns whether the flag flipped: false before gives true, while a flag that was
    // already raised gives false.
    setState([this] { return !std::exchange(m_sendingKot, true); });

    // However it ends, the send action is free again.
    auto finish = [this, done] {
        // Lowered before done runs, so code that done triggers already sees the send as over.
        setState([this] { return std::exchange(m_sendingKot, false); });
        done();
    };
    const QString orderKey = _getGuestOrderKey(tableKey, guestId);
    // Indexing creates the entry for this order if there is none. The entry is removed after a
    // successful send, so it outlives a failed one and is there for the next try.
    const QList<rules::Json> items = restro::kotItems(order, stockIndex(), &m_kotLineIds[orderKey]);
    const QString businessId = _businessId();
    kotRestaurant().RestroSendKOT(
        businessId, m_screen.data(), note, guestId, items, sessionId,
        Completion<bool>(this, [=, this](bool ok) {
            // Nothing is cleared on this path, so after a failed send the guest's order can be
            // sent again.
            if (!ok || screenGone()) {
                finish();
                return;
            }
            RestaurantProvider &restaurant = kotRestaurant();
            QString kotNumber;
            // A reply without a number, or with a null one, leaves kotNumber empty, and the
            // confirmation sheet then omits the ticket number.
            if (const std::optional<rules::Json> &reply = restaurant.lastKotReply()) {
                const auto number = reply->find("kot_number");
                if (number != reply->end() && !number->is_null()) {
                    kotNumber = rules::textForm(*number);
                }
            }
            // Both lists are taken from the order copy now, before the reloads below can change
            // the stock index they depend on.
            const QList<restro::SentLine> sent = restro::sentLines(order, stockIndex());
            const restro::GuestOrder printable = _kotPrintableOrder(order);

            // The common ending for both ways of updating the bill: drops the order and its line
            // ids, refreshes the settings and then prints or confirms.
            auto afterReloads = [=, this] {
                m_kotLineIds.remove(orderKey);
                setState(
                    [&] { return m_guestOrders.remove(_getGuestOrderKey(tableKey, guestId)) > 0; });
                appContainer()
                    .read(commonProvider)
                    ->getpossetting(
                        m_screen.data(), Completion<bool>(this, [=, this](bool) {
                            // The success value is ignored, so a failed settings load does not
                            // stop the flow; the permission is read from whatever the provider
                            // holds.
                            if (screenGone()) {
                                finish();
                                return;
                            }
                            // With this permission off no ticket is printed and the sheet confirms
                            // the send instead.
                            if (!appContainer().read(commonProvider)->isPermissionIdOn(1)) {
                                finish();
                                _showKOTSentSheet(guestLabel, sent, kotNumber, tableName);
                                return;
                            }
                            // The kitchen has the order, but none of its items belong on paper, so
                            // the message says so and the printer is left alone.
                            if (printable.isEmpty()) {
                                finish();
                                snack(QStringLiteral("KOT sent to kitchen (no printable items)"));
                                return;
                            }
                            // Finish waits for the whole recovery loop, so the send action stays
                            // busy while an error dialog or printer choice is open.
                            _printKOTWithRecovery(
                                kot::Job{guestLabel, kotNumber, note, printable, tableName},
                                Completion<kot::PrintResult>(
                                    this, [=, this](const kot::PrintResult &result) {
                                        // Comes before the screen check, because the flag and the
                                        // caller must be released even when no message can be
                                        // shown.
                                        finish();
                                        if (screenGone()) {
                                            return;
                                        }
                                        // The loop never reports failed, so the other case here is
                                        // skipped: the kitchen has the order but there is no paper
                                        // copy.
                                        snack(result.status == kot::PrintStatus::printed
                                                  ? QStringLiteral("KOT printed successfully")
                                                  : QStringLiteral(
                                                        "KOT sent to kitchen (not printed)"));
                                    }));
                        }));
            };
            // A reply without its data object still took the order: the items go on the
            // guest's bill here all the same.
            if (restaurant.AddSentItemsLocal(guestId, items)) {
                afterReloads();
                return;
            }
            // The bill could not be updated locally, so the data is fetched again in sequence:
            // kitchen list, tables, then invoices. The pending order is cleared after the tables
            // have loaded, and a failed kitchen list does not stop the chain.
            restaurant.KitchenDisplayList(
                businessId, true, Completion<bool>(this, [=, this](bool) {
                    _loadTables(
                        true, Completion<>(this, [=, this] {
                            appContainer().read(addBusinesProvider)->refreshInvoiceList(businessId);
                            afterReloads();
                        }));
                }));
        }));
}

// Confirms the send with the ticket number, table, guest and items. It takes no completion, so the
// caller does not wait for the sheet to close.
void RestroTableState::_showKOTSentSheet(const QString &guestLabel,
                                         const QList<restro::SentLine> &lines,
                                         const QString &kotNumber, const QString &tableName) {
    if (screenGone()) {
        return;
    }
    // The sheet's button can be pressed after the state has been destroyed, so its handler holds
    // this guarded pointer instead of a plain one.
    QPointer<RestroTableState> self(this);
    Util::showAdaptiveSheet(m_screen.data(), [=](QWidget *parent) -> QWidget * {
        auto *content = new QWidget(parent);
        content->setObjectName(QStringLiteral("KotSentSheet"));
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(20, 16, 20, 20);
        layout->setSpacing(10);
        auto *badge = kotText(QStringLiteral("✓"),
                              QStringLiteral("background:#16A34A;color:white;border-radius:24px;"
                                             "font-size:24px;font-weight:700;"),
                              content);
        badge->setFixedSize(48, 48);
        badge->setAlignment(Qt::AlignCenter);
        layout->addWidget(badge, 0, Qt::AlignHCenter);
        auto *title = kotText(QStringLiteral("KOT Sent to Kitchen"),
                              QStringLiteral("font-size:18px;font-weight:700;"), content);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        // A kotNumber of 12 reads "Ticket #12 • Sent Just Now".
        auto *when = kotText(
            kotNumber.isEmpty()
                ? QStringLiteral("Sent Just Now")
                : QStringLiteral("Ticket #") + kotNumber + QStringLiteral(" • Sent Just Now"),
            QStringLiteral("color:#858597;"), content, QStringLiteral("KotSentTicket"));
        when->setAlignment(Qt::AlignCenter);
        layout->addWidget(when);

        auto *box = new QWidget(content);
        box->setObjectName(QStringLiteral("KotSentBox"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(
            QStringLiteral("QWidget#KotSentBox{background:#F7F8F9;border-radius:10px;}"));
        auto *columns = new QHBoxLayout(box);
        for (const auto &[heading, value] :
             {std::pair{QStringLiteral("TABLE"), tableName},
              std::pair{QStringLiteral("CUSTOMER / CAPTAIN"), guestLabel}}) {
            auto *column = new QVBoxLayout();
            column->addWidget(
                kotText(heading, QStringLiteral("color:#858597;font-size:11px;"), box));
            auto *text = kotText(value, QStringLiteral("font-weight:600;"), box);
            // Table names and guest labels are shown literally, not as markup.
            text->setTextFormat(Qt::PlainText);
            column->addWidget(text);
            columns->addLayout(column, 1);
        }
        layout->addWidget(box);

        // Counts pieces, not lines: quantities of 2 and 3 on two lines give "5 ITEMS".
        int total = 0;
        for (const restro::SentLine &line : lines) {
            total += line.qty;
        }
        auto *head = new QHBoxLayout();
        head->addWidget(
            kotText(QStringLiteral("SENT ITEMS"), QStringLiteral("font-weight:600;"), content));
        head->addStretch(1);
        head->addWidget(kotText(QString::number(total) + QStringLiteral(" ITEMS"),
                                QStringLiteral("background:#DEEBFF;color:#3D5CFF;"
                                               "border-radius:8px;padding:2px 8px;"),
                                content, QStringLiteral("KotSentCount")));
        layout->addLayout(head);
        for (const restro::SentLine &line : lines) {
            auto *row = new QHBoxLayout();
            row->addWidget(menucards::dishPicture(line.image, 36, content));
            auto *name = kotText(
                line.name + QStringLiteral(" (") + QString::number(line.qty) + QStringLiteral("x)"),
                QString(), content, QStringLiteral("KotSentLine"));
            name->setTextFormat(Qt::PlainText);
            row->addWidget(name, 1);
            layout->addLayout(row);
        }
        auto *change = new QPushButton(QStringLiteral("Change KOT Printer"), content);
        change->setObjectName(QStringLiteral("KotChangePrinter"));
        change->setFlat(true);
        change->setCursor(Qt::PointingHandCursor);
        change->setStyleSheet(QStringLiteral("QPushButton{color:#3D5CFF;border:none;}"));
        layout->addWidget(change);
        QPushButton *doneButton = FloorSheets::filledButton(QStringLiteral("Done"),
                                                            QStringLiteral("KotSentDone"), content);
        layout->addWidget(doneButton);
        QObject::connect(doneButton, &QPushButton::clicked, content, [content] {
            if (NavRoute *route = NavRoute::of(content)) {
                route->close();
            }
        });
        // Closes the sheet first, so the printer choice opens over the screen itself. The state is
        // tested after the close and again when the choice returns.
        QObject::connect(change, &QPushButton::clicked, content, [content, self] {
            if (NavRoute *route = NavRoute::of(content)) {
                route->close();
            }
            if (!self || self->screenGone()) {
                return;
            }
            // Uses the same "kot" role that the printing path resolves.
            RolePrinterResolver::resolveRolePrinter(
                self->m_screen.data(), QStringLiteral("kot"), QStringLiteral("KOT"), true,
                Completion<std::optional<SavedPrinter>>(
                    self.data(), [self](const std::optional<SavedPrinter> &printer) {
                        if (printer && self) {
                            self->snack(QStringLiteral("KOT printer: ") + printer->name);
                        }
                    }));
        });
        return content;
    });
}
