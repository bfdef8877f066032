/*
 * Adds, renames, removes and selects the guests of a table, and merges tables. Sheets collect the
 * input and the restaurant provider sends it; the callbacks check that the state and its screen
 * still exist before they touch either. Adding, removing and merging end in a forced reload of the
 * tables, while a rename is written into the provider's list directly. A newly added guest is
 * looked up in the reloaded list and then goes through the same selection as a tapped one.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "core/base/Notices.h"
#include "restaurant/floor/FloorSheets.h"
#include "restaurant/floor/RestroTableState.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/Responsive.h"

namespace {

RestaurantProvider &guestsRestaurant() {
    return *appContainer().read(restaurantProvider);
}

// The add and rename sheets: a title, the name and seats fields and Save.
QWidget *guestSheetContent(
    QWidget *parent, const QString &title, const QString &name, const QString &seats,
    std::function<void(QWidget *, const QString &, const QString &)> onSave) {
    // The sheet knows nothing of tables: onSave gets the content widget and the trimmed texts, and
    // the caller decides whether and when to close it.
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("GuestSheet"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    auto *heading = new QLabel(title, content);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
    layout->addWidget(heading);
    layout->addWidget(new QLabel(QStringLiteral("Guest Name"), content));
    auto *nameField = new QLineEdit(name, content);
    nameField->setObjectName(QStringLiteral("GuestName"));
    layout->addWidget(nameField);
    layout->addWidget(new QLabel(QStringLiteral("Seats"), content));
    auto *seatsField = new QLineEdit(seats, content);
    seatsField->setObjectName(QStringLiteral("GuestSeats"));
    layout->addWidget(seatsField);
    QPushButton *save =
        FloorSheets::filledButton(QStringLiteral("Save"), QStringLiteral("GuestSave"), content);
    layout->addWidget(save);
    QObject::connect(save, &QPushButton::clicked, content, [=] {
        // One save at a time: the provider's flag guards the add and the rename alike.
        if (guestsRestaurant().isAddingGuest()) {
            return;
        }
        onSave(content, nameField->text().trimmed(), seatsField->text().trimmed());
    });
    return content;
}

// Text that is no whole number, an empty field included, counts as one seat: "4" gives 4, "abc"
// gives 1. A number that parses is returned as it is.
int guestSeatsOf(const QString &text) {
    bool ok = false;
    const int seats = text.toInt(&ok);
    return ok ? seats : 1;
}

// The content may be null, since callers hold it in a QPointer that empties when the sheet is
// destroyed before the server answers.
void closeGuestSheet(QWidget *content) {
    if (content != nullptr) {
        if (NavRoute *route = NavRoute::of(content)) {
            route->close();
        }
    }
}

}  // namespace

// Makes the guest the current one and brings up its order: on a narrow window by switching to the
// order tab, on a wide one by opening the pane beside the floor.
void RestroTableState::_selectSubBill(const QString &tableKey, const TableGuest &guest) {
    const bool narrow = Responsive::isMobile(m_screen.data());
    setState([&] {
        // Compared before the members are overwritten. The tab counts on narrow windows, so
        // picking the guest that is already selected still ticks when another tab is showing, and
        // the screen switches.
        const bool changed = m_selectedTableKey != tableKey || m_selectedGuestId != guest.id ||
                             (narrow && m_miniTab != QLatin1String("order"));
        m_selectedTableKey = tableKey;
        m_selectedGuestId = guest.id;
        if (narrow) {
            m_miniTab = QStringLiteral("order");
        }
        return changed;
    });
    // Runs even when the selection is unchanged, so the sent items of the order are refreshed each
    // time it is brought up.
    _loadKitchenDisplay();
    if (!narrow) {
        // Does nothing when the pane is already open; the tick above is then what tells listeners
        // of the other guest.
        _openOrderPane();
    }
}

void RestroTableState::_showAddGuestSheet(const RestrotableDatum &table) {
    // A table without guests skips the sheet: its first guest gets the next label and one seat.
    if (table.guests.isEmpty()) {
        _quickAddFirstGuest(table);
        return;
    }
    QPointer<RestroTableState> self(this);
    // The table is captured by value, so the sheet goes on with the table as it was when opened,
    // even if a reload replaces the list meanwhile.
    Util::showAdaptiveSheet(m_screen.data(), [self, table](QWidget *parent) {
        return guestSheetContent(
            parent, QStringLiteral("Add Guest"), restro::nextGuestLabel(table), QStringLiteral("1"),
            [self, table](QWidget *sheet, const QString &name, const QString &seats) {
                if (!self) {
                    return;
                }
                // A cleared name falls back to the label the sheet had proposed.
                const QString label = name.isEmpty() ? restro::nextGuestLabel(table) : name;
                self->_saveNewGuest(table, label, guestSeatsOf(seats), sheet);
            });
    });
}

void RestroTableState::_quickAddFirstGuest(const RestrotableDatum &table) {
    // This path has no Save button, so it needs its own check of the flag; a double tap on an
    // empty table would otherwise send two adds.
    if (guestsRestaurant().isAddingGuest()) {
        return;
    }
    _saveNewGuest(table, restro::nextGuestLabel(table), 1);
}

void RestroTableState::_saveNewGuest(const RestrotableDatum &table, const QString &label, int seats,
                                     QWidget *sheetContext) {
    // Ids of the guests in the whole merged group before the add. They are the fallback for
    // finding the new guest: with 4 and 5 known and 4, 5 and 9 after the reload, 9 is the new one.
    QSet<qint64> known;
    for (const RestrotableDatum &member : _groupMembers(table)) {
        for (const TableGuest &g : member.guests) {
            if (g.id) {
                known.insert(*g.id);
            }
        }
    }
    const QString tableKey = restro::uiId(table);
    QPointer<QWidget> sheet(sheetContext);
    QPointer<RestroTableState> self(this);
    // The same call serves the rename. The empty string stands where the rename passes the id of
    // an existing guest.
    guestsRestaurant().RestroAddGuest(
        _businessId(), m_screen.data(), QString::number(seats), label, tableKey, QString(),
        Completion<bool>(this, [self, sheet, known, tableKey, table](bool ok) {
            // On failure the sheet stays open with what was typed, so Save can be pressed again.
            if (!ok || !self || self->screenGone()) {
                return;
            }
            // Taken before the reload starts and carried by value into its callback.
            const std::optional<TableGuest> added = guestsRestaurant().lastAddedGuest();
            closeGuestSheet(sheet.data());
            self->_loadTables(
                true, Completion<>(self.data(), [self, known, tableKey, table, added] {
                    if (!self || self->screenGone()) {
                        return;
                    }
                    // The table is looked up again because the reload may have changed its group.
                    // If it is no longer listed, the copy from before the add is used.
                    const RestrotableDatum found = self->_resolve(tableKey).value_or(table);
                    const QList<RestrotableDatum> group = self->_groupMembers(found);
                    std::optional<std::pair<QString, TableGuest>> pick;
                    // The id reported by the provider comes first. The key stored in pick is that
                    // of the member holding the guest, which in a merged group need not be the
                    // table the add was asked for.
                    if (added && added->id) {
                        for (const RestrotableDatum &member : group) {
                            for (const TableGuest &g : member.guests) {
                                if (!pick && g.id == added->id) {
                                    pick = {restro::uiId(member), g};
                                }
                            }
                        }
                    }
                    // Without a match by id, the first guest whose id was not known before is
                    // taken. Guests without an id are passed over, since they can't be told from
                    // older ones.
                    if (!pick) {
                        for (const RestrotableDatum &member : group) {
                            for (const TableGuest &g : member.guests) {
                                if (!pick && g.id && !known.contains(*g.id)) {
                                    pick = {restro::uiId(member), g};
                                }
                            }
                        }
                    }
                    // If neither search finds the guest, the selection stays as it was; the add
                    // itself has still gone through.
                    if (pick) {
                        self->_selectSubBill(pick->first, pick->second);
                    }
                }));
        }));
}

// Changes the label and seats of a guest. A guest with an id is changed on the server first and
// locally only after that succeeded, so the floor does not show a name the server refused.
void RestroTableState::_showRenameGuestSheet(const RestrotableDatum &table,
                                             const TableGuest &guest) {
    QPointer<RestroTableState> self(this);
    const QString tableKey = restro::uiId(table);
    Util::showAdaptiveSheet(m_screen.data(), [self, tableKey, guest](QWidget *parent) {
        return guestSheetContent(
            parent, QStringLiteral("Edit Guest / Sub-Bill"),
            guest.guest_label.value_or(QStringLiteral("Guest")),
            QString::number(guest.seats.value_or(1)),
            [self, tableKey, guest](QWidget *sheet, const QString &name, const QString &seatsText) {
                // An empty name is ignored and leaves the sheet open, unlike in the add sheet,
                // where it falls back to a proposed label.
                if (!self || name.isEmpty()) {
                    return;
                }
                const int seats = guestSeatsOf(seatsText);
                QPointer<QWidget> guard(sheet);
                auto applyLocalRename = [self, guard, tableKey, guest, name, seats] {
                    if (!self) {
                        return;
                    }
                    // Writes into the provider's own list, as no reload follows a rename. The
                    // returned true makes the tick that redraws the floor.
                    self->setState([&] {
                        for (RestrotableDatum &t : guestsRestaurant().tables()) {
                            if (restro::uiId(t) != tableKey) {
                                continue;
                            }
                            for (TableGuest &g : t.guests) {
                                if (g.id == guest.id) {
                                    g.guest_label = name;
                                    g.seats = seats;
                                }
                            }
                        }
                        return true;
                    });
                    closeGuestSheet(guard.data());
                };
                // Without an id there is nothing to name the guest by to the server, so the change
                // is made locally only.
                if (!guest.id) {
                    applyLocalRename();
                    return;
                }
                guestsRestaurant().RestroAddGuest(
                    self->_businessId(), self->m_screen.data(), QString::number(seats), name,
                    tableKey, QString::number(*guest.id),
                    Completion<bool>(self.data(), [self, applyLocalRename](bool ok) {
                        if (ok && self && !self->screenGone()) {
                            applyLocalRename();
                        }
                    }));
            });
    });
}

bool RestroTableState::_kithcenorderdelete() const {
    return appContainer().read(commonProvider)->isPermissionIdOn(8);
}

// Deletes a guest after three checks and a confirmation. A requested or settling bill refuses
// outright, items sent to the kitchen refuse unless permission 8 is on, and unsent lines refuse
// even with that permission.
void RestroTableState::_removeSubBill(const RestrotableDatum &table, const TableGuest &guest) {
    const QString name = guest.guest_label.value_or(QStringLiteral("Guest"));
    const QString tableKey = restro::uiId(table);
    // Both tests are needed: m_billRequestedGuests holds the requests made through this state,
    // while _isSentToSettlement reads what the loaded tables say.
    if ((guest.id && m_billRequestedGuests.contains(*guest.id)) ||
        _isSentToSettlement(tableKey, guest.id)) {
        snack(QStringLiteral("Cannot delete ") + name +
              QStringLiteral(". Bill has already been requested for this guest."));
        return;
    }
    // Only live kitchen lines count as sent, so a guest whose lines are all no longer live can be
    // removed without the permission.
    const bool sent = _hasSentKotItems(tableKey, guest.id);
    if (sent && !_kithcenorderdelete()) {
        snack(QStringLiteral("Cannot delete ") + name +
              QStringLiteral(". A KOT has already been sent for this guest. Please settle the "
                             "bill first."));
        return;
    }
    if (!_getGuestOrder(tableKey, guest.id).isEmpty()) {
        snack(QStringLiteral("Cannot delete ") + name +
              QStringLiteral(". This guest has items in the order. Please clear them first."));
        return;
    }
    // With the permission the deletion also takes the sent items along, so the question says so
    // before it is confirmed.
    const QString message =
        sent ? QStringLiteral("Remove ") + name +
                   QStringLiteral("? Items already sent to the kitchen will be deleted.")
             : QStringLiteral("Remove ") + name;
    QPointer<RestroTableState> self(this);
    _showConfirmSheet(
        message,
        [self, tableKey, guest] {
            if (!self) {
                return;
            }
            // The server is told the session to delete, not the guest id.
            guestsRestaurant().RestroDeleteGuest(
                self->_businessId(), self->m_screen.data(),
                QString::number(guest.session_id.value_or(0)),
                Completion<bool>(self.data(), [self, tableKey, guest](bool ok) {
                    if (!self || self->screenGone()) {
                        return;
                    }
                    // A guest the server kept keeps its unsent lines and the selection.
                    if (ok) {
                        self->setState([&] {
                            self->m_guestOrders.remove(_getGuestOrderKey(tableKey, guest.id));
                            // Another guest may have been selected while the request was under
                            // way; that selection must survive.
                            if (self->m_selectedTableKey == tableKey &&
                                self->m_selectedGuestId == guest.id) {
                                self->m_selectedTableKey.reset();
                                self->m_selectedGuestId.reset();
                            }
                            return true;
                        });
                    }
                    // Runs after a refusal too, so the floor shows what the server holds. The
                    // kitchen display follows the tables because the bill items are resolved from
                    // both.
                    self->_loadTables(true, Completion<>(self.data(), [self] {
                                          if (self) {
                                              self->_loadKitchenDisplay();
                                          }
                                      }));
                }));
        },
        QStringLiteral("Delete Guest"), QStringLiteral("Delete"));
}

// Gives one table for each merged group: a table is kept if it is the first member of its own
// group. With tables 1, 2 and 3, where 1 and 3 are merged and 1 comes first, the result is 1 and
// 2.
QList<RestrotableDatum> RestroTableState::_displayTables() const {
    QList<RestrotableDatum> shown;
    for (const RestrotableDatum &table : tables()) {
        if (restro::uiId(_groupMembers(table).first()) == restro::uiId(table)) {
            shown << table;
        }
    }
    return shown;
}

// Offers the other displayed tables for merging. A group that is already merged appears as a
// single choice, with its joint name and the capacity of its members.
void RestroTableState::_openMergeSheet(const RestrotableDatum &table) {
    const QString tableKey = restro::uiId(table);
    QList<RestrotableDatum> candidates;
    QList<FloorSheets::TickChoice> choices;
    for (const RestrotableDatum &t : _displayTables()) {
        if (restro::uiId(t) == tableKey) {
            continue;
        }
        candidates << t;
        choices << FloorSheets::TickChoice{
            restro::uiId(t), _mergedDisplayName(t) + QStringLiteral(" · Seats ") +
                                 QString::number(restro::mergedCapacity(_groupMembers(t)))};
    }
    QPointer<RestroTableState> self(this);
    Util::showAdaptiveSheet(m_screen.data(), [=](QWidget *parent) -> QWidget * {
        return new FloorSheets::TickListContent(
            QStringLiteral("Merge Tables"),
            QStringLiteral("Select other tables to push together with this one. They'll show "
                           "as one combined table until unmerged."),
            choices, {}, QStringLiteral("No other tables available to merge"),
            QStringLiteral("Merge"),
            [self, table, candidates](const QStringList &keys) {
                if (!self) {
                    return;
                }
                QList<RestrotableDatum> chosen;
                // The ticked keys are matched against the candidates captured when the sheet
                // opened, so the chosen tables keep the floor's order and not the order of
                // ticking.
                for (const RestrotableDatum &c : candidates) {
                    if (keys.contains(restro::uiId(c))) {
                        chosen << c;
                    }
                }
                self->_mergeTables(table, chosen);
            },
            parent);
    });
}

void RestroTableState::_mergeTables(const RestrotableDatum &table,
                                    const QList<RestrotableDatum> &chosen, Completion<> done) {
    // Merging with no ticked table is no request at all: the server is not asked and the caller is
    // told at once.
    if (chosen.isEmpty()) {
        done();
        return;
    }
    QStringList ids;
    for (const RestrotableDatum &c : chosen) {
        ids << restro::uiId(c);
    }
    const QString tableKey = restro::uiId(table);
    QPointer<RestroTableState> self(this);
    guestsRestaurant().RestroTableMerge(
        _businessId(), m_screen.data(), tableKey, ids,
        Completion<bool>(this, [self, tableKey, ids, done](bool ok) {
            if (!self || self->screenGone()) {
                done();
                return;
            }
            const std::optional<qint64> group = guestsRestaurant().mergeGroupId();
            // Both are needed: without a group id there is nothing to mark the tables with. When
            // they are there, the chosen tables and the first one get the same id at once, ahead
            // of the reload.
            if (ok && group) {
                self->setState([&] {
                    for (RestrotableDatum &t : guestsRestaurant().tables()) {
                        const QString key = restro::uiId(t);
                        if (key == tableKey || ids.contains(key)) {
                            t.merge_group_id = group;
                        }
                    }
                    return true;
                });
            }
            // Reloads after a failure as well, and hands done on, so the caller hears back after
            // the tables have been loaded.
            self->_loadTables(true, done);
        }));
}
