/*
 * Loads the user's businesses, picks the current one and keeps the rest of the business state in
 * step with that choice. A load runs from MyBusineesList through applyBusinessList, which stores
 * the list, chooses a business and has the owner load its dashboard, to finishBusinessList, which
 * ends the loading state and reports. Those steps are spread over several event loop turns, so
 * each load carries a ticket from m_businessListSeq, and a step whose ticket is no longer the
 * latest changes nothing and reports false. The current business is a copy held beside the list,
 * so both have to be updated together.
 */
#include "state/business/BusinessListGroup.h"

#include <QLoggingCategory>

#include <memory>

#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefUtils.h"
#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/PermissionProvider.h"

TANDIRO_LOGGING_CATEGORY(lcBusinessList, "tandiro.business")

QString toString(BusinessFetchState state) {
    switch (state) {
        case BusinessFetchState::initial:
            return QStringLiteral("BusinessFetchState.initial");
        case BusinessFetchState::loading:
            return QStringLiteral("BusinessFetchState.loading");
        case BusinessFetchState::loaded:
            return QStringLiteral("BusinessFetchState.loaded");
        case BusinessFetchState::empty:
            return QStringLiteral("BusinessFetchState.empty");
        // Leaves the switch for the return below it, which also gives a value outside the
        // enumerators a text.
        case BusinessFetchState::failed:
            break;
    }
    return QStringLiteral("BusinessFetchState.failed");
}

namespace business {

namespace {

// An absent business_id becomes an empty text, which refreshCurrentBusinessData takes as having no
// current business.
QString businessIdText(const MybusinessDatum &business) {
    return business.business_id ? QString::number(*business.business_id) : QString();
}

}  // namespace

QString BusinessListGroup::selectedBusinessId() const {
    return m_selectedBusiness ? businessIdText(*m_selectedBusiness) : QString();
}

// The wanted business wins whatever its status. With id 4 (status 0) and id 7 (status 1), wanted
// "4" gives index 0, while wanted "9" matches nothing and gives index 1, the first with status 1.
int BusinessListGroup::chooseBusiness(const QList<MybusinessDatum> &businesses,
                                      const QString &wanted) {
    if (businesses.isEmpty()) {
        return -1;
    }
    // An empty wanted text must not be searched for, because it would match a business that has no
    // business_id.
    if (!wanted.isEmpty()) {
        for (int i = 0; i < businesses.size(); ++i) {
            if (businessIdText(businesses[i]) == wanted) {
                return i;
            }
        }
    }
    for (int i = 0; i < businesses.size(); ++i) {
        if (businesses[i].status == 1) {
            return i;
        }
    }
    return 0;
}

void BusinessListGroup::MyBusineesList(QObject *context, bool openIntroWhenEmpty,
                                       const QString &preferredBusinessId, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // Taking a ticket here makes every earlier load outdated at once, before its reply arrives.
    const RequestSequence::Ticket ticket = m_businessListSeq.next();
    m_businessFetchState = BusinessFetchState::loading;
    m_businessListLoading = true;
    m_services.notify();
    // The screen asked for the snack bars; the steps after the reply need it only for
    // the intro, so a closed screen does not stop them.
    const QPointer<QObject> screen(context);
    m_services.sendForm(QStringLiteral("MybussinessesList Api"), context, HttpMethod::post,
                        FormData(), QStringLiteral("bussiness/my_bussinesses"),
                        [this, screen, openIntroWhenEmpty, preferredBusinessId, ticket,
                         done](const ApiReply &reply) {
                            applyBusinessList(reply, screen.data(), openIntroWhenEmpty,
                                              preferredBusinessId, ticket, done);
                        });
}

void BusinessListGroup::applyBusinessList(const ApiReply &reply, QObject *context,
                                          bool openIntroWhenEmpty,
                                          const QString &preferredBusinessId,
                                          RequestSequence::Ticket ticket, Completion<bool> done) {
    // The fetch state and the loading flag now belong to the newer load, so an overtaken reply
    // leaves both alone.
    if (!m_businessListSeq.isLatest(ticket)) {
        done(false);
        return;
    }
    if (reply.isEmptyText() || !reply.isTrue("success")) {
        m_businessFetchState = BusinessFetchState::failed;
        finishBusinessList(ticket, done, false);
        return;
    }
    // The reply is parsed before anything is replaced, so an unusable one leaves the earlier list
    // and model in place and changes only the fetch state.
    auto model = MyBusinessModel::fromJson(reply.json);
    if (!model) {
        qCWarning(lcBusinessList).noquote()
            << "Api MybussinessesList list length error " << model.error().text();
        m_businessFetchState = BusinessFetchState::failed;
        finishBusinessList(ticket, done, false);
        return;
    }
    m_businessListModel = std::move(model).value();
    // The list is a copy of its own: what editLocalBusiness changes later does not reach the
    // model.
    m_businessList = m_businessListModel->data;

    if (m_businessList.isEmpty()) {
        m_businessFetchState = BusinessFetchState::empty;
        const auto &openIntro = m_services.screens().openIntro;
        // openIntro may be unset, and calling an empty std::function throws, hence the last test.
        // When the intro opens, the loading flag stays set and done waits until the intro has
        // completed.
        if (openIntroWhenEmpty && !m_owner.isStaff() && openIntro) {
            openIntro(context, Completion<>([this, ticket, done] {
                          finishBusinessList(ticket, done, true);
                      }));
            return;
        }
        // An empty list was still read, so this reports true.
        finishBusinessList(ticket, done, true);
        return;
    }

    const QString wanted = !preferredBusinessId.isEmpty()
                               ? preferredBusinessId
                               : PrefUtils::getLastSelectedBusinessId().value_or(QString());
    // The list is not empty here, so chooseBusiness cannot return -1. The choice is copied because
    // the dashboard step may run after the list has been replaced.
    const MybusinessDatum chosen = m_businessList[chooseBusiness(m_businessList, wanted)];
    const QPointer<QObject> screen(context);
    auto loadDashboard = [this, screen, ticket, done, chosen] {
        // Checked again because setSelectedBusiness runs this on a later turn, when a newer load
        // may have started.
        if (!m_businessListSeq.isLatest(ticket)) {
            done(false);
            return;
        }
        // The list's own step: it ends whether or not the screen that asked is still there.
        m_owner.loadPosDashboard(businessIdText(chosen), screen.data(),
                                 Completion<bool>([this, ticket, done](bool) {
                                     if (!m_businessListSeq.isLatest(ticket)) {
                                         done(false);
                                         return;
                                     }
                                     m_businessFetchState = BusinessFetchState::loaded;
                                     finishBusinessList(ticket, done, true);
                                 }));
    };
    if (!preferredBusinessId.isEmpty()) {
        // setSelectedBusiness does the leaving, storing, remembering and notifying itself, so only
        // the dashboard is left to do.
        setSelectedBusiness(chosen, Completion<>(std::move(loadDashboard)));
        return;
    }
    // Without a preferred id the lists of the business stay while it stays current; ending
    // on another business leaves everything of the last one.
    if (m_selectedBusiness && businessIdText(*m_selectedBusiness) != businessIdText(chosen)) {
        m_owner.leaveBusinessScope(false);
    }
    m_selectedBusiness = chosen;
    if (chosen.business_id) {
        PrefUtils::setLastSelectedBusinessId(businessIdText(chosen));
    }
    loadDashboard();
}

// Callers set the fetch state first, so the single notification here covers both it and the
// loading flag. The ticket is checked once more because the intro can complete after a newer load
// has begun.
void BusinessListGroup::finishBusinessList(RequestSequence::Ticket ticket, Completion<bool> done,
                                           bool listed) {
    if (!m_businessListSeq.isLatest(ticket)) {
        done(false);
        return;
    }
    m_businessListLoading = false;
    m_services.notify();
    done(listed);
}

void BusinessListGroup::setSelectedBusiness(const MybusinessDatum &business, Completion<> done) {
    // Another business: nothing of the last one may stay or be applied. The same one again
    // (after an edit of it) keeps its stock and cart and empties only its lists.
    if (!m_selectedBusiness || businessIdText(*m_selectedBusiness) != businessIdText(business)) {
        m_owner.leaveBusinessScope(false);
    } else {
        m_owner.clearBusinessLists();
    }
    m_selectedBusiness = business;
    if (business.business_id) {
        PrefUtils::setLastSelectedBusinessId(businessIdText(business));
    }
    m_services.notify();
    // Everything is already applied, but done still waits for a later turn, so it does not run
    // inside the caller's own call.
    m_services.later([done] { done(); });
}

void BusinessListGroup::refreshCurrentBusinessData(QObject *context, Completion<> fn) {
    const Completion<> done(context, std::move(fn));
    const QString businessId = selectedBusinessId();
    if (businessId.isEmpty()) {
        m_services.later([done] { done(); });
        return;
    }
    // Counts the five loads started below and must be changed together with them. It is shared
    // because each load holds a copy of the completion. Whichever ends last brings it to 0 and
    // starts the rights step, and a load that reports false counts as ended too.
    auto pending = std::make_shared<int>(5);
    const auto oneEnded = [this, pending, done] {
        if (--*pending == 0) {
            m_owner.pospermission(Completion<>([done] { done(); }));
        }
    };
    const Completion<bool> ended([oneEnded](bool) { oneEnded(); });
    m_owner.getposdashboard(businessId, context, ended);
    m_owner.getduepartylist(businessId, context, ended);
    m_owner.refreshInvoiceList(businessId, context, ended);
    appContainer().read(commonProvider)->getpayment_method_list(nullptr, ended);
    m_owner.getStock_list(false, QStringLiteral("1"), businessId, context, ended);
}

void BusinessListGroup::revalidateSelectedBusinessAccess(QObject *context, Completion<> fn) {
    const Completion<> done(context, std::move(fn));
    const PermissionProvider *rights = appContainer().read(permissionProvider);
    // Both steps ask under business_id: the rights reply keys its rows by it.
    if (m_selectedBusiness && m_selectedBusiness->business_id &&
        rights->hasSubPermissionAny(*m_selectedBusiness->business_id)) {
        m_services.later([done] { done(); });
        return;
    }
    // List order decides: the first business with any right becomes current and the search stops.
    // Those without a business_id are passed over, since rights cannot be looked up for them.
    for (const MybusinessDatum &business : std::as_const(m_businessList)) {
        if (!business.business_id || !rights->hasSubPermissionAny(*business.business_id)) {
            continue;
        }
        // The refresh starts on a later turn, when the screen may have closed. The pointer is null
        // by then instead of dangling.
        const QPointer<QObject> screen(context);
        setSelectedBusiness(business, Completion<>([this, screen, done] {
                                refreshCurrentBusinessData(screen.data(),
                                                           Completion<>([done] { done(); }));
                            }));
        return;
    }
    m_services.later([done] { done(); });
}

void BusinessListGroup::forgetBusinessList() {
    m_businessList.clear();
    m_businessListModel.reset();
}

void BusinessListGroup::resetBusinessList() {
    // A load still under way belonged to the session that ended, as does every
    // business-scoped state and reply.
    m_owner.leaveBusinessScope(true);
    // The ticket is dropped on purpose: drawing it outdates any load under way. Such a load will
    // no longer clear the loading flag, so that is done here.
    m_businessListSeq.next();
    m_businessListLoading = false;
    m_owner.resetPosTabs();
    m_businessList.clear();
    m_businessListModel.reset();
    m_selectedBusiness.reset();
    m_businessFetchState = BusinessFetchState::initial;
    m_services.notify();
}

}  // namespace business

namespace business {

QString BusinessListGroup::businessIdOfRecord(const QString &recordId) const {
    const auto hasRecord = [&recordId](const MybusinessDatum &business) {
        // Compares the record id, not the business_id that is returned. An empty recordId matches
        // nothing.
        return !recordId.isEmpty() && business.id && QString::number(*business.id) == recordId;
    };
    for (const MybusinessDatum &business : m_businessList) {
        if (hasRecord(business)) {
            return businessIdText(business);
        }
    }
    // The current business can be absent from the list, as after forgetBusinessList, so it is
    // tried as well.
    if (m_selectedBusiness && hasRecord(*m_selectedBusiness)) {
        return businessIdText(*m_selectedBusiness);
    }
    return {};
}

void BusinessListGroup::editLocalBusiness(const QString &businessId,
                                          const std::function<void(MybusinessDatum &)> &edit) {
    for (MybusinessDatum &business : m_businessList) {
        if (businessIdText(business) == businessId) {
            edit(business);
        }
    }
    // The current business is a separate copy, so an edit of the list entry alone would leave it
    // stale.
    if (m_selectedBusiness && businessIdText(*m_selectedBusiness) == businessId) {
        edit(*m_selectedBusiness);
    }
}

}  // namespace business
