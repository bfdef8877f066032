#pragma once

#include "runner/plugins/print_spooler/PrintSpooler.h"

namespace runner {

// Raw jobs through CUPS: a job created on the destination, one document in the raw
// format written in one piece, and the document finished whatever the write answered.
class CupsSpooler final : public PrintSpooler {
public:
    // server: a host name or the path of a local socket; empty for the user's own
    // server (CUPS_SERVER, client.conf, else the local scheduler).
    explicit CupsSpooler(QString server = {});

    std::optional<QStringList> installedPrinters() override;
    bool rawPrint(const QString &printer, const QString &document, const QByteArray &data) override;

private:
    QString m_server;
};

}  // namespace runner
