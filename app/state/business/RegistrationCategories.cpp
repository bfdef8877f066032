/*
 * Loads the form's three category lists from the server and keeps the choices made among them.
 * Each request draws a ticket from its list's own RequestSequence, and a reply is applied only
 * while its ticket is the latest, so clearing the child or sub list can drop a reply in flight by
 * drawing another. Super and sub categories share the handler built by categoryReply; child
 * categories filter their reply and so have their own. Changes to the lists and choices are
 * announced through m_services.notify.
 */
#include <QLoggingCategory>

#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"
#include "state/business/RegistrationGroup.h"

TANDIRO_LOGGING_CATEGORY(lcCategories, "tandiro.business.categories")

// The category lists of the registration form and the sub categories chosen in it.

namespace business {

// Builds the reply handler for one list. The sequence, loading flag, model and list are captured
// by reference and used after this call has returned, so callers must pass members of this object,
// not locals.
template <class Model, class Datum>
std::function<void(const ApiReply &)> RegistrationGroup::categoryReply(
    const char *tag, RequestSequence &sequence, RequestSequence::Ticket ticket, bool &loading,
    std::optional<Model> &model, QList<Datum> &list, Completion<bool> done) {
    return [this, tag, &sequence, ticket, &loading, &model, &list, done](const ApiReply &reply) {
        bool ok = false;
        // A stale reply leaves the loading flag alone, because the newer request or the clear that
        // outdated it has set the flag for itself.
        if (!sequence.isLatest(ticket)) {
            done(false);
            return;
        }
        if (reply.isEmptyText()) {
            // nothing to apply
        } else if (!reply.isTrue("success")) {
            if (const auto message = BusinessServices::textOf(reply, "message")) {
                m_services.toast(*message);
            }
        } else if (auto read = Model::fromJson(reply.json)) {
            model = std::move(read).value();
            // The list is a copy apart from the model, so ticks made through
            // setSuperCategorySelected leave the model as received. Replies that fail never get
            // here, and the earlier list stays in place.
            list = model->data;
            ok = true;
        } else {
            qCWarning(lcCategories).noquote() << tag << "reply not read:" << read.error().text();
        }
        loading = false;
        m_services.notify();
        done(ok);
    };
}

// Asks the server on every call. When two calls overlap, the first one's done gets false and only
// the second one's reply can fill the list.
void RegistrationGroup::super_categories(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const RequestSequence::Ticket ticket = m_superCategorySeq.next();
    m_superCategoriesLoading = true;
    m_services.notify();
    m_services.send(
        QStringLiteral("super_categories Api"), HttpMethod::post,
        BusinessServices::Json{{"search", nullptr}, {"sort", nullptr}},
        QStringLiteral("bussiness/super_categories"),
        categoryReply("super_categories", m_superCategorySeq, ticket, m_superCategoriesLoading,
                      m_superCategoryModel, m_superCategories, done));
}

void RegistrationGroup::Sub_Childcategory(const QString &superCategoryId, QObject *context,
                                          Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // A filled list is reused even for a different super category, so clearSubCategories has to
    // run first when another one's entries are wanted.
    if (!m_subCategories.isEmpty()) {
        m_services.later([done] { done(true); });
        return;
    }
    const RequestSequence::Ticket ticket = m_subCategorySeq.next();
    m_services.notify();
    m_subCategoriesLoading = true;
    m_services.send(
        QStringLiteral("sub_child_category Api"), HttpMethod::post,
        BusinessServices::Json{{"super_category_id", BusinessServices::utf8(superCategoryId)},
                               {"search", nullptr},
                               {"sort", nullptr}},
        QStringLiteral("bussiness/sub_child_category"),
        categoryReply("sub_child_category", m_subCategorySeq, ticket, m_subCategoriesLoading,
                      m_subCategoryModel, m_subCategories, done));
}

void RegistrationGroup::child_categories(const QString &superCategoryIds, QObject *context,
                                         Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const RequestSequence::Ticket ticket = m_childCategorySeq.next();
    m_childCategoriesLoading = true;
    m_services.notify();
    m_services.send(
        QStringLiteral("child_category Api"), HttpMethod::post,
        BusinessServices::Json{{"super_category_id", BusinessServices::utf8(superCategoryIds)},
                               {"search", nullptr},
                               {"sort", nullptr}},
        QStringLiteral("bussiness/sub_child_category"),
        [this, ticket, done](const ApiReply &reply) {
            if (!m_childCategorySeq.isLatest(ticket)) {
                done(false);
                return;
            }
            bool ok = false;
            if (reply.isEmptyText()) {
                // nothing to apply
            } else if (!reply.isTrue("success")) {
                if (const auto message = BusinessServices::textOf(reply, "message")) {
                    m_services.toast(*message);
                }
            } else if (auto read = SubChildCategoryModal::fromJson(reply.json)) {
                // Emptied only after the reply has been read, so a failed load keeps the previous
                // entries.
                m_childCategories.clear();
                for (const SubChild_CategoryModalDatum &entry : read->data) {
                    // Keeps top entries only: of id 5 without a sub_category_id and id 9 with
                    // sub_category_id 5, just 5 goes into the list.
                    if (!entry.sub_category_id) {
                        m_childCategories.push_back({entry.id, entry.name});
                    }
                }
                ok = true;
            } else {
                qCWarning(lcCategories).noquote()
                    << "child_category reply not read:" << read.error().text();
            }
            m_childCategoriesLoading = false;
            m_services.notify();
            done(ok);
        });
}

void RegistrationGroup::setSuperCategorySelected(int index, bool on) {
    // An index outside the list is ignored without a notify, which covers a tick that arrives
    // after the list has shrunk.
    if (index >= 0 && index < m_superCategories.size()) {
        m_superCategories[index].isSelected = on;
        m_services.notify();
    }
}

void RegistrationGroup::setSelectedChildCategories(const QList<ChildCategoryDatum> &chosen) {
    m_selectedChildCategories = chosen;
    m_services.notify();
}

void RegistrationGroup::setSelectedSubCategories(const QList<SubChild_CategoryModalDatum> &chosen) {
    m_selectedSubCategories = chosen;
    m_services.notify();
}

void RegistrationGroup::clearChildCategories() {
    // A reply still on its way must not bring the list back.
    m_childCategorySeq.next();
    m_childCategoriesLoading = false;
    m_childCategories.clear();
    m_services.notify();
}

// Drawing a ticket makes a pending reply stale, and a stale reply does not reset the loading flag,
// so it is reset here. Emptying the list is also what lets Sub_Childcategory ask the server again.
void RegistrationGroup::clearSubCategories() {
    m_subCategorySeq.next();
    m_subCategoriesLoading = false;
    m_subCategories.clear();
    m_selectedSubCategories.clear();
    m_services.notify();
}

void RegistrationGroup::toggleCategory(const SubChild_CategoryModalDatum &category) {
    const auto sameId = [&category](const SubChild_CategoryModalDatum &chosen) {
        return chosen.id == category.id;
    };
    // Compared by id, so a copy of a chosen category still finds it. With 5 and 9 chosen, toggling
    // 9 leaves 5; toggling 9 again appends it.
    if (std::any_of(m_selectedSubCategories.cbegin(), m_selectedSubCategories.cend(), sameId)) {
        m_selectedSubCategories.removeIf(sameId);
    } else {
        m_selectedSubCategories.push_back(category);
    }
    m_services.notify();
}

}  // namespace business
