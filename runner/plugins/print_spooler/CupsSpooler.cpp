/*
 * Lists printers and sends raw jobs over a connection that is opened for one call and closed when
 * that call returns, so nothing but the server name is kept between calls. A job first reads the
 * destinations to check the printer's name, then creates the job, starts its document, writes the
 * bytes and finishes, in that order and on the same connection. Failures come back as an empty
 * optional or false, with the CUPS error text in the debug log for most steps.
 */
#include "runner/plugins/print_spooler/CupsSpooler.h"

#include "runner/plugins/print_spooler/CupsModule.h"

#include <QLoggingCategory>

#include <cups/cups.h>
#include <memory>

#include "engine/LogCategory.h"

namespace {
TANDIRO_LOGGING_CATEGORY(lcCups, "tandiro.runner.spooler")

constexpr int kCupsConnectTimeoutMs = 5000;

struct HttpCloser {
    void operator()(http_t *http) const { httpClose(http); }
};
using CupsHttp = std::unique_ptr<http_t, HttpCloser>;

// Destinations of one query, freed with it.
class CupsDests {
public:
    explicit CupsDests(http_t *http) { m_count = cupsGetDests2(http, &m_dests); }
    ~CupsDests() { cupsFreeDests(m_count, m_dests); }
    CupsDests(const CupsDests &) = delete;
    CupsDests &operator=(const CupsDests &) = delete;

    // A count of zero may just mean that no printer is set up, so the last CUPS error decides. It
    // belongs to the latest CUPS call on this thread: ask before making another one.
    bool failed() const { return m_count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING; }
    // Printers, not the instances of saved options on them.
    QStringList names() const {
        QStringList out;
        for (int i = 0; i < m_count; ++i) {
            // With "office" and a saved instance "office/draft", CUPS returns two entries named
            // "office"; the second has an instance and is skipped.
            if (!m_dests[i].instance) {
                out.append(QString::fromUtf8(m_dests[i].name));
            }
        }
        return out;
    }

private:
    cups_dest_t *m_dests = nullptr;
    int m_count = 0;
};

}  // namespace

namespace runner {

CupsSpooler::CupsSpooler(QString server) : m_server(std::move(server)) {}

namespace {
// The timeout bounds the connecting, not the requests made later. The result is null when no
// connection was made.
CupsHttp connectToCups(const QString &server) {
    const QByteArray host = server.isEmpty() ? QByteArray(cupsServer()) : server.toUtf8();
    return CupsHttp(httpConnect2(host.constData(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                 1, kCupsConnectTimeoutMs, nullptr));
}
}  // namespace

std::optional<QStringList> CupsSpooler::installedPrinters() {
    const CupsHttp http = connectToCups(m_server);
    if (!http) {
        qCDebug(lcCups) << "cannot reach the print scheduler";
        return std::nullopt;
    }
    const CupsDests dests(http.get());
    if (dests.failed()) {
        qCDebug(lcCups) << "printer list:" << cupsLastErrorString();
        return std::nullopt;
    }
    return dests.names();
}

bool CupsSpooler::rawPrint(const QString &printer, const QString &document,
                           const QByteArray &data) {
    const CupsHttp http = connectToCups(m_server);
    if (!http) {
        return false;
    }
    // Exactly the installed name; an unknown one starts nothing.
    if (!CupsDests(http.get()).names().contains(printer)) {
        return false;
    }
    const QByteArray name = printer.toUtf8();
    const QByteArray title = document.toUtf8();
    const int job = cupsCreateJob(http.get(), name.constData(), title.constData(), 0, nullptr);
    if (job == 0) {
        qCDebug(lcCups) << "create job:" << cupsLastErrorString();
        return false;
    }
    // The job already exists here, so a refused document must cancel it, or an empty job would
    // stay behind.
    if (cupsStartDocument(http.get(), name.constData(), job, title.constData(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
        qCDebug(lcCups) << "start document:" << cupsLastErrorString();
        cupsCancelJob2(http.get(), name.constData(), job, 0);
        return false;
    }
    const bool written = cupsWriteRequestData(http.get(), data.constData(), size_t(data.size())) ==
                         HTTP_STATUS_CONTINUE;
    // Kept apart from the write's result so that a failed write cannot skip the finish, which ends
    // the request.
    const bool finished = cupsFinishDocument(http.get(), name.constData()) == IPP_STATUS_OK;
    if (!written || !finished) {
        qCDebug(lcCups) << "raw document:" << cupsLastErrorString();
    }
    return written && finished;
}

}  // namespace runner

runner::PrintSpooler *tandiro_new_cups_spooler(const char *server) {
    return new runner::CupsSpooler(QString::fromUtf8(server ? server : ""));
}
