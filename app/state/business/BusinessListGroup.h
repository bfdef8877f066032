#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "core/gateway/ApiReply.h"
#include "models/MyBusinessModel.h"

class AddBusinesProvider;

// Where the business list load stands.
enum class BusinessFetchState {
    initial,  // nothing loaded since start or sign-out
    loading,
    loaded,  // at least one business, and the current one is chosen
    empty,   // the server answered with no business
    failed,  // no usable answer
};

// "BusinessFetchState." and the value's name.
QString toString(BusinessFetchState state);

namespace business {

class BusinessServices;

// The signed-in user's businesses and the current one: loading the list, choosing,
// switching and refreshing the current business, and checking it again after the
// device's rights changed.
class BusinessListGroup {
    Q_DISABLE_COPY_MOVE(BusinessListGroup)

public:
    BusinessListGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    const std::optional<MyBusinessModel> &businessListModel() const { return m_businessListModel; }
    const QList<MybusinessDatum> &businessList() const { return m_businessList; }
    const std::optional<MybusinessDatum> &selectedBusiness() const { return m_selectedBusiness; }
    BusinessFetchState businessFetchState() const { return m_businessFetchState; }
    bool businessListLoading() const { return m_businessListLoading; }
    // The current business's business_id as text: what business requests send. Empty
    // without a business or id.
    QString selectedBusinessId() const;

    // Loads the list and chooses the current business: preferredBusinessId, else the
    // remembered one, else the first active, else the first. With a preferred id the
    // choice goes through setSelectedBusiness (the business's lists are emptied);
    // without one the choice is only taken and remembered (leaving the business held
    // before when it is another, as a switch does). Then the chosen business's
    // dashboard is loaded. An empty list opens the intro when asked, unless this is a
    // staff device. done gets whether the list was read, once all of that has been
    // applied; a load overtaken by a newer one changes nothing and gets false.
    void MyBusineesList(QObject *context, bool openIntroWhenEmpty,
                        const QString &preferredBusinessId = {}, Completion<bool> done = {});
    // Makes business current, its id remembered: another business than the current one
    // leaves everything of that one (AddBusinesProvider::leaveBusinessScope); the same one
    // again empties only its bill lists and dues.
    void setSelectedBusiness(const MybusinessDatum &business, Completion<> done = {});
    // Reloads what the point-of-sale screens show of the current business, together, and
    // then the point-of-sale rights state. Nothing without a current business id.
    void refreshCurrentBusinessData(QObject *context, Completion<> done = {});
    // After the device's rights changed: keeps the current business while it has any
    // point-of-sale right, else makes the first business that has one current and
    // refreshes it. Nothing changes when none has.
    void revalidateSelectedBusinessAccess(QObject *context, Completion<> done = {});
    // Back to the start, as after a forced sign-out (with the point-of-sale tabs), and
    // every business-scoped state with it.
    void resetBusinessList();
    // Empties the list and forgets its reply, as a sign-out from a screen does; the fetch
    // state and the current business stay. Notifies nobody.
    void forgetBusinessList();
    // Applies edit to every listed business with that business_id text and to the
    // current one when it has it; notifies nobody.
    void editLocalBusiness(const QString &businessId,
                           const std::function<void(MybusinessDatum &)> &edit);

    // The business_id text of the listed (or current) business whose record id text is
    // recordId; empty when none has it.
    QString businessIdOfRecord(const QString &recordId) const;

    // The index of the business the list load makes current: the first whose
    // business_id text is wanted, else the first active one, else 0. -1 for an empty list.
    static int chooseBusiness(const QList<MybusinessDatum> &businesses, const QString &wanted);

private:
    void applyBusinessList(const ApiReply &reply, QObject *context, bool openIntroWhenEmpty,
                           const QString &preferredBusinessId, RequestSequence::Ticket ticket,
                           Completion<bool> done);
    // listed: whether this load read a business list.
    void finishBusinessList(RequestSequence::Ticket ticket, Completion<bool> done, bool listed);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    std::optional<MyBusinessModel> m_businessListModel;
    QList<MybusinessDatum> m_businessList;
    std::optional<MybusinessDatum> m_selectedBusiness;
    BusinessFetchState m_businessFetchState = BusinessFetchState::initial;
    bool m_businessListLoading = false;
    RequestSequence m_businessListSeq;
};

}  // namespace business
