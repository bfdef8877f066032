#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "core/async/Completion.h"
#include "core/gateway/Api.h"
#include "core/gateway/ApiReply.h"
#include "core/gateway/FormData.h"
#include "core/gateway/HttpMethod.h"
#include "models/rules/JsonInstances.h"

class AddBusinesProvider;

namespace business {

// What the business state shows or opens; the widgets layer fills it in
// (BusinessProviderScreens). Without it nothing is shown and the intro counts as opened.
struct Screens {
    // Opens the blocking loading dialog and returns what closes exactly that one.
    std::function<std::function<void()>(QObject *context)> showLoading;
    // Opens the onboarding intro for the point of sale, with its back button, through the
    // adaptive navigation; done once that call has completed.
    std::function<void(QObject *context, Completion<> done)> openIntro;
    // The screen of the root navigator, or null while none is mounted.
    std::function<QObject *()> rootContext;
};

// What the groups of the business state share: the one object they belong to, its
// notification, the screens and the ways of reaching the server and the user. Each
// operation reports its own result to its caller; no success flag is shared.
class BusinessServices {
    Q_DISABLE_COPY_MOVE(BusinessServices)

public:
    using Json = nlohmann::ordered_json;
    using Reply = std::function<void(const ApiReply &)>;

    explicit BusinessServices(AddBusinesProvider &owner) : m_owner(owner) {}

    void setScreens(Screens screens) { m_screens = std::move(screens); }

protected:
    friend class BusinessListGroup;
    friend class DashboardGroup;
    friend class RegistrationGroup;
    friend class ListsGroup;
    friend class InvoiceSettingsGroup;
    friend class ScannerGroup;
    friend class BillListsGroup;
    friend class PartiesGroup;
    friend class ReportCallsGroup;
    friend class ExportCallsGroup;
    friend class CatalogueGroup;
    friend class StockAuditGroup;
    friend class StickerGroup;
    friend class ProductSaveGroup;
    friend class BillCartGroup;
    friend class BillSaveGroup;
    friend class BillEditGroup;
    friend class ChangeNoticeGroup;

    AddBusinesProvider &owner() const { return m_owner; }
    // Which business and session the state holds: each reset (a business switch, a session
    // end) takes the next, so a reply to a request made before it is known as outdated.
    quint64 scopeGeneration() const { return m_scopeGeneration; }
    bool inScope(quint64 generation) const { return generation == m_scopeGeneration; }
    // The same for the session alone: a business switch keeps it.
    quint64 sessionGeneration() const { return m_sessionGeneration; }
    bool inSession(quint64 generation) const { return generation == m_sessionGeneration; }
    void nextScope(bool sessionEnded) {
        ++m_scopeGeneration;
        if (sessionEnded) {
            ++m_sessionGeneration;
        }
    }
    QObject *context() const;
    void notify() const;
    // fn on a later turn of the event loop, while the business state lives (always).
    void later(std::function<void()> fn) const;

    const Screens &screens() const { return m_screens; }
    // What closes the loading dialog opened over context; nothing to close without screens.
    std::function<void()> openLoading(QObject *context) const;
    // The root navigator's screen, else fallback.
    QObject *rootContextOr(QObject *fallback) const;

    void send(const QString &tag, HttpMethod method, const Json &params, const QString &path,
              Reply reply) const;
    // send(), with finished run after the handler, or alone when the handler never ran.
    void send(const QString &tag, HttpMethod method, const Json &params, const QString &path,
              Reply reply, Completion<> finished) const;
    // send(), with reader run on the reply where it was decoded (off the UI thread for a
    // large body); the handler finds its result in the reply's `read`.
    void sendReading(const QString &tag, HttpMethod method, const Json &params, const QString &path,
                     std::function<void(ApiReply &)> reader, Reply reply) const;
    // send(), with the body read by bodyReader (rowsReader for a reply with many rows)
    // instead of decoded whole.
    void sendReadingBody(const QString &tag, HttpMethod method, const Json &params,
                         const QString &path, Api::BodyReader bodyReader, Reply reply) const;
    // A multipart request; the handler always gets the raw reply.
    void sendForm(const QString &tag, QObject *context, HttpMethod method, const FormData &form,
                  const QString &path, Reply reply) const;

    // With a topic, a later snack bar or withdrawal of that topic takes its place.
    void snackBar(QObject *context, const QString &text, const QString &topic = QString()) const;
    void toast(const QString &text) const;

    // The reply's key as text when it is a text (not empty), else none.
    static std::optional<QString> textOf(const ApiReply &reply, const char *key);
    static QString textOr(const ApiReply &reply, const char *key, const QString &fallback);
    static std::string utf8(const QString &text) { return text.toStdString(); }

private:
    AddBusinesProvider &m_owner;
    Screens m_screens;
    quint64 m_scopeGeneration = 0;
    quint64 m_sessionGeneration = 0;
};

}  // namespace business
