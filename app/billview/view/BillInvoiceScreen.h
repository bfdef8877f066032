#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "billview/view/BillInvoiceArgs.h"
#include "billview/view/BillPreview.h"
#include "core/async/Completion.h"

class BillInvoiceScreenState;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The bill view: one saved bill as a receipt on a white page, with share and print in
// its header. It starts its state's load once shown and runs the follow-ups of a new
// bill through it. Panel page "BillInvoiceScreen".
class BillInvoiceScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillInvoiceScreen)
public:
    static QString pageName() { return QStringLiteral("BillInvoiceScreen"); }

    explicit BillInvoiceScreen(BillInvoiceArgs args, QWidget *parent = nullptr);
    ~BillInvoiceScreen() override;

    BillInvoiceScreenState &state() const { return *m_state; }
    // What the page shows now; empty while the loading page is up.
    const QList<BillPreviewRow> &previewRows() const { return m_rows; }
    bool showsLoading() const;

    // The header's actions.
    void openPrintSheet();
    void share(Completion<> done = {});
    void back();

    // "Dear <party>, ..." as the share sheet carries it.
    static QString shareMessage(const Bill &bill);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void showPage(QWidget *page);
    QWidget *buildFailedPage(const QString &message);
    QWidget *buildHeader(const Bill *bill, bool withActions = true);
    QWidget *buildPage();
    QWidget *rowWidget(const BillPreviewRow &row, QWidget *parent);

    BillInvoiceScreenState *m_state = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_content = nullptr;
    QList<BillPreviewRow> m_rows;
    bool m_sharing = false;
    bool m_extraHalves = false;
};
