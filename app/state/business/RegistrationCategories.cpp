#include <QLoggingCategory>

#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"
#include "state/business/RegistrationGroup.h"

TANDIRO_LOGGING_CATEGORY(lcCategories, "tandiro.business.categories")

// The category lists of the registration form and the sub categories chosen in it.

namespace business {

void RegistrationGroup::super_categories(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const RequestSequence::Ticket ticket = m_superCategorySeq.next();
    m_superCategoriesLoading = true;
    m_services.setLastCallOk(false);
    m_services.notify();
    m_services.send(QStringLiteral("super_categories Api"), HttpMethod::post,
                    BusinessServices::Json{{"search", nullptr}, {"sort", nullptr}},
                    QStringLiteral("bussiness/super_categories"),
                    [this, ticket, done](const ApiReply &reply) {
                        if (!m_superCategorySeq.isLatest(ticket)) {
                            done(false);
                            return;
                        }
                        if (reply.isEmptyText()) {
                            // nothing to apply
                        } else if (!reply.isTrue("success")) {
                            if (const auto message = BusinessServices::textOf(reply, "message")) {
                                m_services.toast(*message);
                            }
                        } else if (auto model = SuperCategoryModel::fromJson(reply.json)) {
                            m_superCategoryModel = std::move(model).value();
                            m_superCategories = m_superCategoryModel->data;
                            m_services.setLastCallOk(true);
                        } else {
                            qCWarning(lcCategories).noquote()
                                << "super_categories reply not read:" << model.error().text();
                        }
                        m_superCategoriesLoading = false;
                        m_services.notify();
                        done(m_services.lastCallOk());
                    });
}

void RegistrationGroup::Sub_Childcategory(const QString &superCategoryId, QObject *context,
                                          Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    if (!m_subCategories.isEmpty()) {
        m_services.later([done] { done(true); });
        return;
    }
    const RequestSequence::Ticket ticket = m_subCategorySeq.next();
    m_services.notify();
    m_subCategoriesLoading = true;
    m_services.setLastCallOk(false);
    m_services.send(
        QStringLiteral("sub_child_category Api"), HttpMethod::post,
        BusinessServices::Json{{"super_category_id", BusinessServices::utf8(superCategoryId)},
                               {"search", nullptr},
                               {"sort", nullptr}},
        QStringLiteral("bussiness/sub_child_category"),
        [this, ticket, done](const ApiReply &reply) {
            if (!m_subCategorySeq.isLatest(ticket)) {
                done(false);
                return;
            }
            if (reply.isEmptyText()) {
                // nothing to apply
            } else if (!reply.isTrue("success")) {
                if (const auto message = BusinessServices::textOf(reply, "message")) {
                    m_services.toast(*message);
                }
            } else if (auto model = SubChildCategoryModal::fromJson(reply.json)) {
                m_subCategoryModel = std::move(model).value();
                m_subCategories = m_subCategoryModel->data;
                m_services.setLastCallOk(true);
            } else {
                qCWarning(lcCategories).noquote()
                    << "sub_child_category reply not read:" << model.error().text();
            }
            m_subCategoriesLoading = false;
            m_services.notify();
            done(m_services.lastCallOk());
        });
}

void RegistrationGroup::toggleCategory(const SubChild_CategoryModalDatum &category) {
    const auto sameId = [&category](const SubChild_CategoryModalDatum &chosen) {
        return chosen.id == category.id;
    };
    if (std::any_of(m_selectedSubCategories.cbegin(), m_selectedSubCategories.cend(), sameId)) {
        m_selectedSubCategories.removeIf(sameId);
    } else {
        m_selectedSubCategories.push_back(category);
    }
    m_services.notify();
}

}  // namespace business
