/*
 * Holds the registration form's state, turns it into a multipart request and follows the save
 * through to the local business records. BusinessAdd builds the request with businessForm, counts
 * the matching businesses already held, and gives m_businessWrite a send function and a check. The
 * check from businessCheck lists the server's businesses and compares them through businessHolds.
 * When the reply's status is true, the handler clears the text fields and logo, patches the local
 * record for an edit, and lets afterSave reload the list. The session noted before sending decides
 * whether a late reply may still act.
 */
#include "state/business/RegistrationGroup.h"

#include <QPointer>

#include "core/text/TextHelpers.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"

namespace business {

namespace {

using Json = nlohmann::ordered_json;

// Writes 5 March 2024 as "2024-03-05"; an invalid date gives an empty text.
QString dayText(const QDate &date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

RegistrationGroup::RegistrationGroup(AddBusinesProvider &owner, BusinessServices &services)
    : m_owner(owner), m_services(services) {
    // The names are the wizard's titles as the server's other clients show them,
    // spellings and trailing spaces included.
    for (const char *name :
         {"Business Basic Information", "Contact Details", "Business Map", "work time",
          "Busienss categoryies", "upload photos", "edit Social media ", "ADDITIONAL INFO "}) {
        // The position in this list is the index that setBusinessPage takes, 0 to 7. Pages start
        // without a screen.
        m_businessPages.push_back({QString::fromLatin1(name), {}});
    }
}

void RegistrationGroup::setBusinessLogoFile(const QString &path) {
    m_businessLogoFile = path;
    m_services.notify();
}

void RegistrationGroup::setBusinessPage(int index, QObject *page) {
    // An index outside the list is ignored, and attaching a screen does not notify.
    if (index >= 0 && index < m_businessPages.size()) {
        m_businessPages[index].page = page;
    }
}

void RegistrationGroup::change_page_set(int index) {
    m_businessPageIndex = index;
    m_services.notify();
}

// Clearing the picked path matters as much as the flag: businessForm sends remove_logo only when
// no new file is waiting.
void RegistrationGroup::removeBusinessLogo() {
    m_businessLogoFile.clear();
    m_removeLogo = true;
    m_services.notify();
}

// The flags go as the texts "true" and "false", not as JSON booleans, and the single contact is
// wrapped in an array. BusinessAdd uses the same text for the local record, so a change of shape
// here affects both.
QString RegistrationGroup::contactDetailsText() const {
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    const Json contact{{"phone", BusinessServices::utf8(m_contactPhone)},
                       {"is_primary", flag(m_isPrimaryContact)},
                       {"receive_calls", flag(m_receiveCalls)},
                       {"receive_notifications", flag(m_receiveNotifications)},
                       {"label", "self"}};
    return QString::fromStdString(Json::array({contact}).dump());
}

FormData RegistrationGroup::businessForm(const QString &businessId,
                                         const QList<SubChild_CategoryModalDatum> &subCategories,
                                         std::optional<QDate> businessRegDate,
                                         std::optional<QDate> bookStartDate) const {
    FormData form;
    // Leaves out a field that is blank after trimming. businessHolds relies on this for name and
    // address, where an empty sent text counts as a match.
    const auto addFilled = [&form](const char *key, const QString &text) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) {
            form.addField(QString::fromLatin1(key), trimmed);
        }
    };
    // The record id is what makes the request an edit; a new business is sent without one.
    if (!businessId.isEmpty()) {
        form.addField(QStringLiteral("id"), businessId);
    }
    form.addField(QStringLiteral("gst"), m_hasGst ? QStringLiteral("1") : QStringLiteral("2"));
    // Without GST the number fields stay out, whatever they still hold. The number goes
    // as the form checked it, so blanks inside it never reach the server.
    if (m_hasGst) {
        addFilled("gst_no", extString::normalizedGST(m_gstNumber));
        addFilled("gst_percentage", m_gstPercentage);
    }
    addFilled("bussiness_name", m_businessName);
    addFilled("bussiness_emails", m_businessEmail);
    form.addField(QStringLiteral("allow_for_billing"), QStringLiteral("1"));
    if (businessRegDate) {
        form.addField(QStringLiteral("registration_date"), dayText(*businessRegDate));
    }
    if (bookStartDate) {
        form.addField(QStringLiteral("book_start_date"), dayText(*bookStartDate));
    }
    QStringList subIds;
    QStringList superIds;
    // Collects the ids of the chosen categories and, once each, of their super categories.
    // Categories 11 and 12 under 3 and 20 under 4 give sub_category "11,12,20" and super_category
    // "3,4". Entries without an id add nothing.
    for (const SubChild_CategoryModalDatum &category : subCategories) {
        if (category.id) {
            subIds << QString::number(*category.id);
        }
        if (category.super_category_id) {
            const QString superId = QString::number(*category.super_category_id);
            if (!superIds.contains(superId)) {
                superIds << superId;
            }
        }
    }
    if (!subIds.isEmpty()) {
        form.addField(QStringLiteral("sub_category"), subIds.join(QLatin1Char(',')));
    }
    if (!superIds.isEmpty()) {
        form.addField(QStringLiteral("super_category"), superIds.join(QLatin1Char(',')));
    }
    addFilled("address_1", m_address);
    form.addField(QStringLiteral("contact_details"), contactDetailsText());
    // A newly picked logo takes precedence over a removal asked for earlier, since picking a file
    // does not reset the flag.
    if (m_removeLogo && m_businessLogoFile.isEmpty()) {
        form.addField(QStringLiteral("remove_logo"), QStringLiteral("yes"));
    }
    // Sent even when empty, unlike the name and address, which is why businessHolds compares the
    // owner without an exception for blanks.
    form.addField(QStringLiteral("owner_name"), m_ownerName);
    if (!m_businessLogoFile.isEmpty()) {
        form.addFile(QStringLiteral("business_logo"), m_businessLogoFile);
    }
    return form;
}

void RegistrationGroup::BusinessAdd(QObject *context, const QString &businessId, PageName pageName,
                                    PanelPop panelNavigation,
                                    const QList<SubChild_CategoryModalDatum> &subCategories,
                                    std::optional<QDate> businessRegDate,
                                    std::optional<QDate> bookStartDate, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_businessSaving = true;
    m_services.notify();
    const FormData form = businessForm(businessId, subCategories, businessRegDate, bookStartDate);
    // Taken now, so the local record later gets the contact details as they were sent, even if the
    // form's switches change while the save is running.
    const QString contactDetails = contactDetailsText();
    const QPointer<QObject> screen(context);
    // Remembers whether a screen was given at all, because the pointer above becomes null both for
    // a destroyed screen and for a call made without one.
    const bool hadScreen = context != nullptr;
    const quint64 session = m_services.sessionGeneration();
    if (m_businessWriteSession != session) {
        // An unsettled save of an account signed out is not this one's to settle.
        m_businessWrite.forget();
        m_businessWriteSession = session;
    }
    const Submitted sent{m_businessName, m_businessEmail, m_address, m_ownerName};
    int heldBefore = 0;
    // Has to be counted before the request goes out. If one like it is already held, the check
    // needs to find two on the server before a new business counts as landed.
    for (const MybusinessDatum &business : m_owner.businessList()) {
        heldBefore += businessHolds(business.toJson(), sent) ? 1 : 0;
    }
    // The form is captured by copy, so what is posted does not depend on later edits to the
    // fields.
    const auto send = [this, form, screen](const WriteOnce::Reply &reply) {
        m_services.sendForm(QStringLiteral("business_add Api"), screen.data(), HttpMethod::post,
                            form, QStringLiteral("bussiness/business_add"), reply);
    };

    m_businessWrite.run(
        context, send, businessCheck(businessId, sent, heldBefore),
        [this, screen, hadScreen, businessId, pageName, panelNavigation, subCategories,
         contactDetails, session, done](const std::optional<ApiReply> &answer) {
            // No answer at all is treated like an empty reply: the saving flag drops, nothing is
            // cleared, and done gets false.
            const ApiReply reply = answer.value_or(ApiReply::emptyText());
            if (!m_services.inSession(session)) {
                // The account that saved it has signed out: nothing to show or reload.
                m_businessSaving = false;
                m_services.notify();
                done(false);
                return;
            }
            // Messages are shown if the screen still exists or none was given; a screen closed in
            // the meantime suppresses them, but the rest of the handling goes on.
            const bool mounted = screen || !hadScreen;
            bool saved = false;
            QString businessToShow;
            if (reply.isEmptyText()) {
                m_businessSaving = false;
                m_services.notify();
            } else if (reply.isTrue("status")) {
                if (const auto message = BusinessServices::textOf(reply, "message");
                    mounted && message) {
                    m_services.snackBar(screen.data(), *message);
                }
                // Copied before the clears below, because _applyEditToLocalBusiness needs these
                // texts after the fields are empty.
                const Submitted submitted{m_businessName, m_businessEmail, m_address, m_ownerName};
                m_gstNumber.clear();
                m_gstPercentage.clear();
                m_businessName.clear();
                m_businessEmail.clear();
                m_address.clear();
                m_ownerName.clear();
                m_businessLogoFile.clear();
                m_removeLogo = false;
                m_businessSaving = false;
                saved = true;
                // The callback may be empty. PageName::BusinessAdd pops two pages, any other page
                // name one.
                if (panelNavigation) {
                    panelNavigation();
                    if (pageName == PageName::BusinessAdd) {
                        panelNavigation();
                    }
                }
                if (businessId.isEmpty()) {
                    // The id may come as a number or a string. A number 42 is dumped as 42, while
                    // a string is read directly, since dumping it would keep its quotation marks.
                    const auto it = reply.json.find("business_id");
                    if (it != reply.json.end() && !it->is_null()) {
                        businessToShow = QString::fromStdString(
                            it->is_string() ? it->get<std::string>() : it->dump());
                    }
                } else {
                    // The form names the business by its record id; the list, the choice
                    // and the local records know it by business_id.
                    businessToShow = m_owner.businessIdOfRecord(businessId);
                    // With no matching business the local edit is skipped, and the empty id also
                    // makes afterSave finish without reloading.
                    if (!businessToShow.isEmpty()) {
                        _applyEditToLocalBusiness(businessToShow, submitted, contactDetails,
                                                  subCategories);
                    }
                }
            } else if (const auto message = BusinessServices::textOf(reply, "message");
                       mounted && message) {
                m_services.snackBar(screen.data(), *message);
            }
            m_services.notify();
            m_businessSaving = false;
            m_services.notify();
            afterSave(screen.data(), saved, businessToShow, done);
        });
}

// Compares name, address and owner with outer blanks trimmed, so " Shop " sent matches "Shop"
// listed. The email is not compared. A value that is missing or not a string reads as empty text,
// so a null owner matches an owner left blank.
bool RegistrationGroup::businessHolds(const Json &business, const Submitted &sent) {
    const auto text = [&business](const char *key) {
        const Json value = rules::valueAt(business, key);
        return value.is_string() ? QString::fromStdString(value.get<std::string>()).trimmed()
                                 : QString();
    };
    // Fields sent empty stay out of the form, so the server keeps what it had.
    const auto same = [&text](const char *key, const QString &wanted) {
        return wanted.trimmed().isEmpty() || text(key) == wanted.trimmed();
    };
    return same("bussiness_name", sent.name) && same("address_1", sent.address) &&
           text("owner_name") == sent.owner.trimmed();
}

// A save whose reply said nothing landed when the server's businesses show it: an edit,
// when the business holds what was sent; a new one, when one more business like it is
// listed than this device held before the save went out.
WriteOnce::Check RegistrationGroup::businessCheck(const QString &recordId, const Submitted &sent,
                                                  int heldBefore) {
    return [this, recordId, sent,
            heldBefore](const std::function<void(const WriteOnce::Found &)> &found) {
        m_services.sendForm(
            QStringLiteral("business_add check Api"), nullptr, HttpMethod::post, FormData(),
            QStringLiteral("bussiness/my_bussinesses"),
            [recordId, sent, heldBefore, found](const ApiReply &reply) {
                const Json rows = rules::valueAt(reply.json, "data");
                // A listing that failed or cannot be read proves nothing about the save, so it is
                // reported as unknown, not as not landed.
                if (!reply.answered || !reply.isTrue("success") || !rows.is_array()) {
                    found({WriteLanding::unknown, {}});
                    return;
                }
                const auto whole = [](const Json &row, const char *key) {
                    return rules::tolerantWhole(rules::valueAt(row, key)).value_or(0);
                };
                // Points into rows, so it is valid only inside this handler while rows is alive.
                const Json *mine = nullptr;
                int count = 0;
                for (const Json &row : rows) {
                    if (!businessHolds(row, sent)) {
                        continue;
                    }
                    // An edit is recognised by its record id alone among the rows that hold the
                    // sent values; counting is for new businesses.
                    if (!recordId.isEmpty()) {
                        if (QString::number(whole(row, "id")) == recordId) {
                            mine = &row;
                        }
                        continue;
                    }
                    ++count;
                    // Among equal matches the highest business_id is taken as the new one. With
                    // one held before and rows 12 and 40 matching, the count of 2 exceeds 1 and 40
                    // is chosen.
                    if (!mine || whole(row, "business_id") > whole(*mine, "business_id")) {
                        mine = &row;
                    }
                }
                if (!mine || (recordId.isEmpty() && count <= heldBefore)) {
                    found({WriteLanding::notLanded, {}});
                    return;
                }
                // Shaped like the server's own success reply, so BusinessAdd's handler can process
                // it unchanged. Only a new business needs business_id here; for an edit the
                // handler looks it up from the record id.
                Json answer{{"status", true}, {"message", "Business saved successfully"}};
                if (recordId.isEmpty()) {
                    answer["business_id"] = whole(*mine, "business_id");
                }
                found({WriteLanding::landed, ApiReply::fromJson(std::move(answer))});
            });
    };
}

// Ends a save by running the reloads one after the other, then calling done. Without a successful
// save or a business to show, done is called straight away with the plain result.
void RegistrationGroup::afterSave(QObject *context, bool saved, const QString &businessToShow,
                                  Completion<bool> done) {
    if (!saved || businessToShow.isEmpty()) {
        done(saved);
        return;
    }
    // The business is saved whatever becomes of the reloads after it.
    const QPointer<QObject> root(m_services.rootContextOr(context));
    m_owner.MyBusineesList(
        root.data(), false, businessToShow, Completion<bool>([this, root, done](bool) {
            m_owner.refreshCurrentBusinessData(root.data(), Completion<>([done] { done(true); }));
        }));
}

// Writes the submitted values into the local record so that it shows the edit before afterSave's
// reload answers. The chosen categories replace the record's whole mapping list, with the
// category's id used for both id and category_id.
void RegistrationGroup::_applyEditToLocalBusiness(
    const QString &businessId, const Submitted &submitted, const QString &contactDetails,
    const QList<SubChild_CategoryModalDatum> &subCategories) {
    QList<CategoryMapping> mappings;
    for (const SubChild_CategoryModalDatum &category : subCategories) {
        mappings.push_back(
            CategoryMapping{.id = category.id, .name = category.name, .category_id = category.id});
    }
    // The lambda borrows this method's locals by reference, so it must be run before the method
    // returns and must not be stored.
    m_owner.editLocalBusiness(businessId, [&](MybusinessDatum &business) {
        business.bussiness_name = submitted.name.trimmed();
        business.address_1 = submitted.address.trimmed();
        business.bussiness_emails = BusinessServices::utf8(submitted.email.trimmed());
        business.owner_name = submitted.owner.trimmed();
        business.contact_details = contactDetails;
        business.category_mappings = mappings;
    });
    m_services.notify();
}

}  // namespace business
