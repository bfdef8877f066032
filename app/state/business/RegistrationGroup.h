#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "core/base/PageName.h"
#include "core/gateway/FormData.h"
#include "core/gateway/WriteOnce.h"
#include "models/BusinessPages.h"
#include "models/SubChildCategoryModal.h"
#include "models/SuperCategoryModel.h"

class AddBusinesProvider;
struct ApiReply;

namespace business {

class BusinessServices;

// The registration form of a new business or the current one, the category lists it
// offers, and the business profile's eight pages. The form's text fields are held as
// their texts; the screens keep them in step with their fields.
class RegistrationGroup {
    Q_DISABLE_COPY_MOVE(RegistrationGroup)

public:
    // Pops one page off the panel stack the form was pushed on.
    using PanelPop = std::function<void()>;

    RegistrationGroup(AddBusinesProvider &owner, BusinessServices &services);

    bool hasGst() const { return m_hasGst; }
    void setHasGst(bool on) { m_hasGst = on; }
    bool isPrimaryContact() const { return m_isPrimaryContact; }
    void setIsPrimaryContact(bool on) { m_isPrimaryContact = on; }
    bool receiveCalls() const { return m_receiveCalls; }
    void setReceiveCalls(bool on) { m_receiveCalls = on; }
    bool receiveNotifications() const { return m_receiveNotifications; }
    void setReceiveNotifications(bool on) { m_receiveNotifications = on; }

    const QString &gstNumberController() const { return m_gstNumber; }
    void setGstNumberController(const QString &text) { m_gstNumber = text; }
    const QString &gstPercentageController() const { return m_gstPercentage; }
    void setGstPercentageController(const QString &text) { m_gstPercentage = text; }
    const QString &ownerNameController() const { return m_ownerName; }
    void setOwnerNameController(const QString &text) { m_ownerName = text; }
    const QString &businessNameController() const { return m_businessName; }
    void setBusinessNameController(const QString &text) { m_businessName = text; }
    const QString &businessEmailController() const { return m_businessEmail; }
    void setBusinessEmailController(const QString &text) { m_businessEmail = text; }
    const QString &addressController() const { return m_address; }
    void setAddressController(const QString &text) { m_address = text; }
    const QString &contactPhoneController() const { return m_contactPhone; }
    void setContactPhoneController(const QString &text) { m_contactPhone = text; }

    bool businessSaving() const { return m_businessSaving; }
    // The path of the logo picked for upload; empty for none.
    const QString &businessLogoFile() const { return m_businessLogoFile; }
    void setBusinessLogoFile(const QString &path);
    bool removeLogo() const { return m_removeLogo; }
    void setRemoveLogo(bool on) { m_removeLogo = on; }

    bool superCategoriesLoading() const { return m_superCategoriesLoading; }
    const std::optional<SuperCategoryModel> &superCategoryModel() const {
        return m_superCategoryModel;
    }
    const QList<SuperCategoryDatum> &superCategories() const { return m_superCategories; }
    bool subCategoriesLoading() const { return m_subCategoriesLoading; }
    const std::optional<SubChildCategoryModal> &subCategoryModel() const {
        return m_subCategoryModel;
    }
    const QList<SubChild_CategoryModalDatum> &subCategories() const { return m_subCategories; }
    const QList<SubChild_CategoryModalDatum> &selectedSubCategories() const {
        return m_selectedSubCategories;
    }
    const QList<ChildCategoryDatum> &selectedChildCategories() const {
        return m_selectedChildCategories;
    }
    // The categories of the chosen super categories, loaded by child_categories.
    const QList<ChildCategoryDatum> &childCategories() const { return m_childCategories; }
    bool childCategoriesLoading() const { return m_childCategoriesLoading; }

    // The profile wizard's category choices; each notifies.
    void setSuperCategorySelected(int index, bool on);
    void setSelectedChildCategories(const QList<ChildCategoryDatum> &chosen);
    void setSelectedSubCategories(const QList<SubChild_CategoryModalDatum> &chosen);
    void clearChildCategories();
    // The sub-category list and the chosen sub categories.
    void clearSubCategories();

    // The profile pages, in wizard order; their screens are attached by the pages'
    // owner (setBusinessPage), the names are fixed.
    const QList<BusinessPages> &businessPages() const { return m_businessPages; }
    void setBusinessPage(int index, QObject *page);
    int businessPageIndex() const { return m_businessPageIndex; }

    // Saves the form as one multipart request (a new business when businessId is empty).
    // On success the form is cleared, panelNavigation pops the form's pages, and the
    // business list is loaded again with the saved business preferred, then refreshed.
    // done gets whether the business was saved, once the reloads have ended.
    void BusinessAdd(QObject *context, const QString &businessId, PageName pageName,
                     PanelPop panelNavigation,
                     const QList<SubChild_CategoryModalDatum> &subCategories,
                     std::optional<QDate> businessRegDate = std::nullopt,
                     std::optional<QDate> bookStartDate = std::nullopt, Completion<bool> done = {});
    // The form BusinessAdd sends, field by field.
    FormData businessForm(const QString &businessId,
                          const QList<SubChild_CategoryModalDatum> &subCategories,
                          std::optional<QDate> businessRegDate,
                          std::optional<QDate> bookStartDate) const;
    void removeBusinessLogo();

    void super_categories(QObject *context = nullptr, Completion<bool> done = {});
    // Loaded once, whatever super category is asked for: true at once when loaded.
    void Sub_Childcategory(const QString &superCategoryId, QObject *context = nullptr,
                           Completion<bool> done = {});
    // The categories below the super categories of the ids joined by ",": the entries
    // of their sub-category reply that have no parent category. Replaces the list.
    void child_categories(const QString &superCategoryIds, QObject *context = nullptr,
                          Completion<bool> done = {});
    void toggleCategory(const SubChild_CategoryModalDatum &category);
    void change_page_set(int index);

private:
    struct Submitted {
        QString name, email, address, owner;
    };
    QString contactDetailsText() const;
    // Whether a business (as the server lists it) holds what the form sent.
    static bool businessHolds(const nlohmann::ordered_json &business, const Submitted &sent);
    WriteOnce::Check businessCheck(const QString &recordId, const Submitted &sent, int heldBefore);
    void _applyEditToLocalBusiness(const QString &businessId, const Submitted &submitted,
                                   const QString &contactDetails,
                                   const QList<SubChild_CategoryModalDatum> &subCategories);
    void afterSave(QObject *context, bool saved, const QString &businessToShow,
                   Completion<bool> done);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    bool m_hasGst = true;
    bool m_isPrimaryContact = true;
    bool m_receiveCalls = false;
    bool m_receiveNotifications = false;
    QString m_gstNumber, m_gstPercentage, m_ownerName, m_businessName, m_businessEmail, m_address,
        m_contactPhone;
    bool m_businessSaving = false;
    QString m_businessLogoFile;
    bool m_removeLogo = false;
    WriteOnce m_businessWrite{QStringLiteral("business save"), QStringLiteral("business"),
                              QStringLiteral("Save")};
    quint64 m_businessWriteSession = 0;

    bool m_superCategoriesLoading = false;
    std::optional<SuperCategoryModel> m_superCategoryModel;
    QList<SuperCategoryDatum> m_superCategories;
    bool m_subCategoriesLoading = false;
    std::optional<SubChildCategoryModal> m_subCategoryModel;
    QList<SubChild_CategoryModalDatum> m_subCategories;
    QList<SubChild_CategoryModalDatum> m_selectedSubCategories;
    QList<ChildCategoryDatum> m_selectedChildCategories;
    QList<ChildCategoryDatum> m_childCategories;
    bool m_childCategoriesLoading = false;
    RequestSequence m_childCategorySeq;
    RequestSequence m_superCategorySeq;
    RequestSequence m_subCategorySeq;
    // The handler both category lists share: applies the latest reply to model and list.
    template <class Model, class Datum>
    std::function<void(const ApiReply &)> categoryReply(const char *tag, RequestSequence &sequence,
                                                        RequestSequence::Ticket ticket,
                                                        bool &loading, std::optional<Model> &model,
                                                        QList<Datum> &list, Completion<bool> done);

    QList<BusinessPages> m_businessPages;
    int m_businessPageIndex = 0;
};

}  // namespace business
