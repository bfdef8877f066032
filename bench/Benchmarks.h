#pragma once

#include <QList>
#include <QString>

#include "catalogue/itemlist/rules/FoldedTextIndex.h"
#include "models/StockListModel.h"

class QProcessEnvironment;
class QTemporaryDir;

namespace bench {

// This process's environment with HOME and the XDG folders fresh under home, as a first
// start of the app has them.
QProcessEnvironment freshHome(const QTemporaryDir &home);

// Registration, in the order the runs go: memory first, while the process is still fresh.
void registerMemoryBenchmarks();
void registerRecordBenchmarks();
void registerGatewayBenchmarks();
void registerStartupBenchmarks();
void registerCartBenchmarks();
void registerLabelBenchmarks();
void registerBillPdfBenchmarks();
void registerScreenBenchmarks();
void registerBookBenchmarks();
void registerExportBenchmarks();
void registerLedgerBenchmarks();
void registerDayBenchmarks();
void registerRealtimeBenchmarks();

// The screens' surroundings, made once: preferences in a scratch folder, a sign-in token,
// the app's assets and faces, and a current business.
void prepareScreens();
// Lets the UI thread run for a while, the widgets of an earlier run deleted first.
void settleScreens(int ms);

// The port of a server on 127.0.0.1 that answers every request with the 20,000-row stock
// reply, opened on first use.
quint16 stockPort();

// The business state's two lists over one set of rows: every row, and the rows a search
// shows. Both hold the same rows.
struct StockLists {
    QList<StockRow> all;
    QList<StockRow> shown;
};

// Bytes to records to the two lists, as the business state does with a stock page.
bool loadStock(const QByteArray &bytes, StockLists &lists);

// The rows whose name or code contains the search text, any case; every row for none.
QList<StockRow> filterRows(const QList<StockRow> &rows, const QString &search);

// The bill editor's search, with filterRows's rules, kept from one keystroke to the next
// the way a screen keeps it: through the item list's folded text index.
class StockFilter {
public:
    QList<StockRow> filter(const QList<StockRow> &rows, const QString &search);

private:
    itemlist::FoldedTextIndex m_texts;
};

}  // namespace bench
