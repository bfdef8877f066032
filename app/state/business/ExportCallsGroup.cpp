/*
 * Runs the bill export calls: request an export, preview one, list the jobs page by page, download
 * a finished file, and poll while a job is unfinished. Preview and history replies are guarded by
 * tickets, so one overtaken by a newer request or by leaveExports is dropped and its caller gets
 * false. getExportHistory fills m_exportJobs, and polling reads that list to decide whether to go
 * on, then calls getExportHistory silently. The history must therefore be loaded before
 * startExportPolling can find anything to wait for.
 */
#include "state/business/ExportCallsGroup.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>

#include "engine/LogCategory.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"

TANDIRO_LOGGING_CATEGORY(lcExportCalls, "tandiro.business.exports")

namespace business {

namespace {

using ExportsJson = nlohmann::ordered_json;

// Counted from the end of one reload to the start of the next, because the next poll is set only
// in the reload's completion.
constexpr std::chrono::milliseconds kExportPollInterval{5000};
// Shorter texts cannot be a file worth opening.
constexpr qsizetype kExportMinBase64 = 100;

// Keeps a missing or empty reply apart from a refusal, which has a body and perhaps a message to
// show.
bool exportsNothingCame(const ApiReply &reply) {
    return reply.kind == ApiReply::Kind::Absent || reply.isEmptyText();
}

// An empty value leaves the key out altogether, so the server gets no filter instead of an empty
// one.
void exportAddWhenGiven(ExportsJson &query, const char *key, const QString &value) {
    if (!value.isEmpty()) {
        query[key] = value.toStdString();
    }
}

// Any other type gives an empty text; calling get for a string on a number would throw.
QString exportsText(const ExportsJson &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The base64 text of a download payload: the first long text under the usual keys, else
// the longest text of the payload.
QString exportBase64Candidate(const ExportsJson &payload) {
    // The order of the keys is the order of preference: a "file" of 120 characters wins over a
    // "data" of 5000.
    for (const char *key : {"base64", "file_base64", "file", "content", "data"}) {
        const auto it = payload.find(key);
        if (it != payload.end() && it->is_string() &&
            qsizetype(it->get_ref<const std::string &>().size()) > kExportMinBase64) {
            const QString text = exportsText(*it);
            // The first test counts UTF-8 bytes and avoids a copy, this one counts UTF-16 units.
            // Sixty two-byte letters are 120 bytes but only 60 units and are refused here.
            if (text.size() > kExportMinBase64) {
                return text;
            }
        }
    }
    // Fallback for a payload that uses other keys. Of equally long texts the first stays, and a
    // short one can win too, so the caller must check the length. The pointer refers into payload,
    // which outlives the loop.
    const std::string *longest = nullptr;
    for (const auto &[key, value] : payload.items()) {
        if (value.is_string() &&
            (!longest || value.get_ref<const std::string &>().size() > longest->size())) {
            longest = &value.get_ref<const std::string &>();
        }
    }
    return longest ? QString::fromStdString(*longest) : QString();
}

}  // namespace

ExportCallsGroup::ExportCallsGroup(AddBusinesProvider &owner, BusinessServices &services)
    : m_owner(owner), m_services(services), m_pollTimers(TimerSource::makeSystem()) {}

ExportCallsGroup::~ExportCallsGroup() = default;

// Decides whether polling goes on for a job. The status is compared in lower case, and a job
// without one is not waited for. A completed job counts as running until can_download is true, so
// completed with no can_download value is still polled.
bool ExportCallsGroup::exportRunning(const Export &job) {
    // A status the server may add later (expired, cancelled) is no job to wait for.
    const QString status = job.status.value_or(QString()).toLower();
    return status == QLatin1String("pending") || status == QLatin1String("processing") ||
           (status == QLatin1String("completed") && job.can_download != true);
}

void ExportCallsGroup::generateExport(QObject *context, const QString &range,
                                      const QString &bill_type, const QString &type,
                                      const QString &fromDate, const QString &toDate,
                                      Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // One request at a time: a second call sends nothing and gets false, handed over through later
    // and not called directly.
    if (m_exportGenerating) {
        m_services.later([done] { done(false); });
        return;
    }
    m_exportGenerating = true;
    const std::function<void()> closeLoading = m_services.openLoading(context);
    m_services.notify();
    FormData form;
    form.addField(QStringLiteral("business_id"), m_owner.selectedBusinessId());
    form.addField(QStringLiteral("range"), range);
    form.addField(QStringLiteral("bill_type"), bill_type);
    form.addField(QStringLiteral("type"), type);
    // Each date is left out on its own when empty.
    if (!fromDate.isEmpty()) {
        form.addField(QStringLiteral("from_date"), fromDate);
    }
    if (!toDate.isEmpty()) {
        form.addField(QStringLiteral("to_date"), toDate);
    }
    const QPointer<QObject> screen(context);
    m_services.sendForm(
        QStringLiteral("export_generate Api"), context, HttpMethod::post, form,
        QStringLiteral("bills/export/base64"),
        [this, screen, closeLoading, done](const ApiReply &reply) {
            bool accepted = false;
            // When nothing came, no message is shown from here; the call just ends with false.
            if (!exportsNothingCame(reply)) {
                const QString message = BusinessServices::textOr(reply, "message", QString());
                if (reply.isTrue("status")) {
                    accepted = true;
                    m_services.snackBar(
                        screen.data(),
                        message.isEmpty() ? QStringLiteral("Export request received") : message);
                } else {
                    m_services.snackBar(
                        screen.data(),
                        message.isEmpty() ? QStringLiteral("Failed to generate export") : message);
                }
            }
            // All outcomes meet here. The loading view closes and the flag falls before done runs,
            // so done may start another export without being refused.
            closeLoading();
            m_exportGenerating = false;
            m_services.notify();
            done(accepted);
        });
}

void ExportCallsGroup::getExportPreview(QObject *context, const QString &range,
                                        const QString &bill_type, const QString &fromDate,
                                        const QString &toDate, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const RequestSequence::Ticket ticket = m_exportPreviewRequestId.next();
    // The old result goes at once, so the figures of an earlier range are not shown while the new
    // one loads. Both stay empty until the reply; after a current reply has been handled exactly
    // one of them is set.
    m_exportPreview.reset();
    m_exportPreviewFailure.reset();
    m_services.notify();
    ExportsJson query{{"business_id", BusinessServices::utf8(m_owner.selectedBusinessId())},
                      {"range", BusinessServices::utf8(range)},
                      {"bill_type", BusinessServices::utf8(bill_type)}};
    exportAddWhenGiven(query, "from_date", fromDate);
    exportAddWhenGiven(query, "to_date", toDate);
    m_services.send(
        QStringLiteral("export_preview Api"), HttpMethod::get, query,
        QStringLiteral("bills/export/preview"), [this, ticket, done](const ApiReply &reply) {
            // The newer request owns the preview and the failure, so this reply leaves both alone.
            if (!m_exportPreviewRequestId.isLatest(ticket)) {
                done(false);
                return;
            }
            bool stored = false;
            if (exportsNothingCame(reply)) {
                m_exportPreviewFailure = QStringLiteral("Failed to load export preview");
            } else if (!reply.isTrue("status")) {
                // A refusal is kept for the screen and shown as a toast too; a missing or
                // unreadable reply is only kept.
                m_exportPreviewFailure = BusinessServices::textOr(
                    reply, "message", QStringLiteral("Failed to load export preview"));
                m_services.toast(*m_exportPreviewFailure);
            } else if (auto model = DownLoadExportModel::fromJson(reply.json)) {
                m_exportPreview = std::move(model).value();
                stored = true;
            } else {
                m_exportPreviewFailure = QStringLiteral("The export preview could not be read");
                qCWarning(lcExportCalls).noquote()
                    << "export_preview parse error: " + model.error().text();
            }
            m_services.notify();
            done(stored);
        });
}

// Serves three uses: a first page, a further page (loadMore) and the silent reload of polling.
// When both flags are given loadMore wins. A silent reload asks for page 1 again and leaves the
// page number and the has-more flag as they are.
void ExportCallsGroup::getExportHistory(const QString &billType, const QString &search,
                                        bool loadMore, bool silent, QObject *context,
                                        Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const bool busy = m_exportHistoryLoading || m_exportHistoryLoadingMore;
    const bool silentReload = silent && !loadMore;
    // A further page is refused while a load runs or when no page is left, a silent reload only
    // while a load runs. A plain first page is not refused: its new ticket outdates whatever is
    // under way. Silent reloads set neither flag, so a user's load can start during one and
    // overtake it.
    if ((loadMore && (busy || !m_exportHistoryHasMore)) || (silentReload && busy)) {
        m_services.later([done] { done(false); });
        return;
    }
    const RequestSequence::Ticket ticket = m_exportHistoryRequestId.next();
    // With page 2 held, loadMore asks for page 3. The stored number moves only when a reply is
    // applied, so a page that failed is asked for again.
    const qint64 page = loadMore ? m_exportHistoryPage + 1 : 1;
    if (loadMore) {
        m_exportHistoryLoadingMore = true;
        m_services.notify();
    } else if (!silentReload) {
        // The jobs already listed stay until the reply replaces them. The has-more flag is open
        // again until the reply gives the number of pages.
        m_exportHistoryLoading = true;
        m_exportHistoryHasMore = true;
        m_exportHistoryFailure.reset();
        m_services.notify();
    }
    ExportsJson query{{"business_id", BusinessServices::utf8(m_owner.selectedBusinessId())}};
    // A search of blanks only is trimmed to nothing and left out.
    exportAddWhenGiven(query, "search", search.trimmed());
    query["page"] = page;
    query["limit"] = 10;
    query["bill_type"] = BusinessServices::utf8(billType);
    m_services.send(
        QStringLiteral("export_history Api"), HttpMethod::get, query,
        QStringLiteral("bills/export/history"),
        [this, ticket, page, loadMore, silentReload, done](const ApiReply &reply) {
            // The loading flags belong to the newer request now, so this reply must not clear
            // them.
            if (!m_exportHistoryRequestId.isLatest(ticket)) {
                done(false);
                return;
            }
            bool applied = false;
            // Only a first page the user asked for says why it failed; a silent reload or a
            // further page leaves the list as it was.
            const bool says = !silentReload && !loadMore;
            if (exportsNothingCame(reply)) {
                if (says) {
                    m_exportHistoryFailure = QStringLiteral("Failed to load export history");
                }
            } else if (!reply.isTrue("status")) {
                // A refused further page gives a toast but sets no failure.
                if (!silentReload) {
                    const QString message = BusinessServices::textOr(
                        reply, "message", QStringLiteral("Failed to load export history"));
                    m_services.toast(message);
                    if (says) {
                        m_exportHistoryFailure = message;
                    }
                }
            } else if (auto model = ExportHistoryModel::fromJson(reply.json)) {
                m_exportHistoryFailure.reset();
                // Holds the last reply read, whichever page it was; the list joined from the pages
                // is m_exportJobs.
                m_exportHistory = std::move(model).value();
                QList<Export> fetched =
                    m_exportHistory->data ? m_exportHistory->data->exports : QList<Export>();
                // Without pagination or total_pages one page is assumed, so no further page is
                // offered.
                const qint64 pages =
                    m_exportHistory->data && m_exportHistory->data->pagination
                        ? m_exportHistory->data->pagination->total_pages.value_or(1)
                        : 1;
                // The lowest qint64 stands in for a missing id, so jobs without one share a single
                // key in the lookups below.
                const auto idOf = [](const Export &job) {
                    return job.id.value_or(std::numeric_limits<qint64>::min());
                };
                if (silentReload) {
                    // Listed jobs take their new state; new ones go on top, in page order.
                    QHash<qint64, qsizetype> fetchedAt;
                    fetchedAt.reserve(fetched.size());
                    for (qsizetype i = 0; i < fetched.size(); ++i) {
                        fetchedAt.insert(idOf(fetched[i]), i);
                    }
                    // With 5 and 4 held and 6 and 5 fetched, 5 takes its new state in place and 6
                    // goes in front, giving 6, 5, 4. Job 4 stays although it was not fetched,
                    // since page 1 says nothing about jobs further down.
                    QSet<qint64> listed;
                    listed.reserve(m_exportJobs.size());
                    for (Export &job : m_exportJobs) {
                        listed.insert(idOf(job));
                        const auto at = fetchedAt.constFind(idOf(job));
                        if (at != fetchedAt.constEnd()) {
                            job = fetched[*at];
                        }
                    }
                    QList<Export> merged;
                    merged.reserve(fetched.size() + m_exportJobs.size());
                    for (const Export &job : std::as_const(fetched)) {
                        if (!listed.contains(idOf(job))) {
                            merged.append(job);
                        }
                    }
                    merged.append(std::move(m_exportJobs));
                    m_exportJobs = std::move(merged);
                } else if (!loadMore) {
                    m_exportJobs = std::move(fetched);
                    m_exportHistoryPage = 1;
                    m_exportHistoryHasMore = 1 < pages;
                } else {
                    // Jobs added since the last load push older ones onto the next page, so a job
                    // can come twice. With 9 and 8 held and 8 and 7 fetched, only 7 is appended.
                    QSet<qint64> listed;
                    listed.reserve(m_exportJobs.size());
                    for (const Export &job : std::as_const(m_exportJobs)) {
                        listed.insert(idOf(job));
                    }
                    for (Export &job : fetched) {
                        if (!listed.contains(idOf(job))) {
                            // Also stops an id that is repeated within the fetched page.
                            listed.insert(idOf(job));
                            m_exportJobs.append(std::move(job));
                        }
                    }
                    m_exportHistoryPage = page;
                    // Of 3 pages, page 2 leaves more to load and page 3 ends the list.
                    m_exportHistoryHasMore = page < pages;
                }
                applied = true;
            } else {
                if (says) {
                    m_exportHistoryFailure = QStringLiteral("The export history could not be read");
                }
                qCWarning(lcExportCalls).noquote()
                    << "export_history parse error: " + model.error().text();
            }
            // Both flags fall, whichever one this request set: a first page may have overtaken a
            // further page, whose own reply returned early and cleared nothing.
            m_exportHistoryLoading = false;
            m_exportHistoryLoadingMore = false;
            m_services.notify();
            done(applied);
        });
}

// Fetches the file as base64 text inside JSON and hands back the decoded file, or nullopt when a
// step fails. No ticket is taken, so several downloads can run side by side and each reply serves
// its own caller.
void ExportCallsGroup::downloadExportBytes(const QString &billType, QObject *context,
                                           qint64 exportId, const QString &fileName,
                                           const QString &format,
                                           Completion<std::optional<ExportFile>> fn) {
    const Completion<std::optional<ExportFile>> done(context, std::move(fn));
    const std::function<void()> closeLoading = m_services.openLoading(context);
    const ExportsJson query{{"business_id", BusinessServices::utf8(m_owner.selectedBusinessId())},
                            {"bill_type", BusinessServices::utf8(billType)}};
    const QString path = QStringLiteral("bills/export/history/") + QString::number(exportId) +
                         QStringLiteral("/download-base64");
    const bool pdf = format.toLower() == QLatin1String("pdf");
    const QPointer<QObject> screen(context);
    m_services.send(
        QStringLiteral("export_history_download Api"), HttpMethod::get, query, path,
        [this, screen, fileName, pdf, closeLoading, done](const ApiReply &reply) {
            std::optional<ExportFile> result;
            // Each path out of this handler must call it exactly once, or the loading view stays
            // open and the caller gets no answer. It captures by reference, so result has to be
            // set before the call.
            const auto finish = [&] {
                closeLoading();
                done(result);
            };
            if (exportsNothingCame(reply)) {
                finish();
                return;
            }
            if (!reply.isTrue("status")) {
                m_services.snackBar(screen.data(), BusinessServices::textOr(
                                                       reply, "message",
                                                       QStringLiteral("Failed to download file")));
                finish();
                return;
            }
            const auto dataIt = reply.json.find("data");
            const bool dataIsMap = dataIt != reply.json.end() && dataIt->is_object();
            // The server may send data as an object or as a bare text. The text is wrapped under
            // "file" so that both take the same path; a missing or other value becomes an empty
            // text and ends as an empty file below. wrapped needs a name of its own because
            // payload refers to it.
            const ExportsJson wrapped =
                dataIsMap ? ExportsJson()
                          : ExportsJson{{"file", dataIt != reply.json.end()
                                                     ? BusinessServices::utf8(exportsText(*dataIt))
                                                     : std::string()}};
            const ExportsJson &payload = dataIsMap ? *dataIt : wrapped;
            QString base64 = exportBase64Candidate(payload).trimmed();
            // Also catches a short text from the fallback search. Only the keys are logged, not
            // the content.
            if (base64.size() < kExportMinBase64) {
                QStringList keys;
                for (const auto &[key, value] : payload.items()) {
                    keys << QString::fromStdString(key);
                }
                qCDebug(lcExportCalls).noquote()
                    << "export download without a file; keys: " + keys.join(QLatin1Char(','));
                m_services.snackBar(screen.data(), QStringLiteral("File is empty"));
                finish();
                return;
            }
            // Of a data URI such as data:application/pdf;base64,AAAA only the part after the first
            // comma is base64.
            if (base64.startsWith(QLatin1String("data:")) && base64.contains(QLatin1Char(','))) {
                base64 = base64.mid(base64.indexOf(QLatin1Char(',')) + 1);
            }
            // Line breaks within the text would make the strict decoding below fail.
            base64.remove(QRegularExpression(QStringLiteral("\\s")));
            // With this option one bad character fails the whole decoding. The default would skip
            // it and yield a damaged file without notice.
            const auto decoded = QByteArray::fromBase64Encoding(
                base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                qCDebug(lcExportCalls) << "export_history_download parse error: not base64";
                m_services.snackBar(screen.data(), QStringLiteral("Failed to read file"));
                finish();
                return;
            }
            // A missing name, or one that is no text, is passed as an empty string next to the
            // caller's fileName.
            const auto name = payload.find("file_name");
            result = ExportFile::make(name != payload.end() ? exportsText(*name) : QString(),
                                      fileName, pdf, *decoded);
            finish();
        });
}

// The pending poll is cancelled first, as its handle has a meaning only for the old source. Null
// turns polling off: schedulePoll then sets nothing.
void ExportCallsGroup::setExportPollTimers(std::unique_ptr<TimerSource> timers) {
    stopExportPolling();
    m_pollTimers = std::move(timers);
}

// Replaces a poll already running, so there is one chain with the latest filters. The first reload
// comes after the interval and not at once.
void ExportCallsGroup::startExportPolling(const QString &billType, const QString &search) {
    stopExportPolling();
    m_pollBillType = billType;
    m_pollSearch = search;
    schedulePoll();
}

void ExportCallsGroup::stopExportPolling() {
    if (m_pollHandle != 0 && m_pollTimers) {
        m_pollTimers->cancel(m_pollHandle);
    }
    // 0 means not polling. Setting it also ends a chain whose reload is already under way, because
    // the completion then finds another handle than the one it kept.
    m_pollHandle = 0;
}

void ExportCallsGroup::schedulePoll() {
    // Checked before each round, so polling ends by itself once no listed job is pending,
    // processing or waiting for its download.
    const bool anyRunning =
        std::any_of(m_exportJobs.cbegin(), m_exportJobs.cend(), &ExportCallsGroup::exportRunning);
    if (!anyRunning || !m_pollTimers) {
        m_pollHandle = 0;
        return;
    }
    m_pollHandle = m_pollTimers->schedule(kExportPollInterval, [this] {
        // Still polling while the reload runs; a stop in between wins.
        const TimerSource::Handle fired = m_pollHandle;
        // A stop in between leaves 0 and a restart leaves a new handle or 0, so the comparison in
        // the completion ends this chain instead of letting two run side by side. The result is
        // ignored: a reload that failed or was refused still leads to the next round.
        getExportHistory(m_pollBillType, m_pollSearch, false, true, nullptr,
                         Completion<bool>([this, fired](bool) {
                             if (m_pollHandle == fired) {
                                 schedulePoll();
                             }
                         }));
    });
}

// Empties the export state of the business being left, without a notify of its own. Polling stops
// first, so that no timer asks for the old list again.
void ExportCallsGroup::leaveExports() {
    stopExportPolling();
    // Unused tickets outdate the replies still due. Those return before they reach the loading
    // flags, which is why the flags are cleared by hand below.
    m_exportPreviewRequestId.next();
    m_exportHistoryRequestId.next();
    m_exportGenerating = false;
    m_exportPreview.reset();
    m_exportHistory.reset();
    m_exportJobs.clear();
    m_exportHistoryLoading = false;
    m_exportHistoryLoadingMore = false;
    // Page 1 with more assumed lets the next business start its list from the beginning.
    m_exportHistoryPage = 1;
    m_exportHistoryHasMore = true;
    m_pollBillType.clear();
    m_pollSearch.clear();
}

}  // namespace business
