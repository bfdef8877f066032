#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedWidget;

// The host of a new sale: the sale bill editor as its body and, on wide layouts, the
// item list that picks into the bill as the companion page beside it in the master pane
// (once per panel page); both from the screen registry.
// It keeps the editor's two-tab controller in the business state.
class NewInvoiceTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewInvoiceTab)
public:
    NewInvoiceTab(bool showAppBar, bool companionBackButton, QWidget *parent = nullptr);
    ~NewInvoiceTab() override;

    // Makes popping the host's panel page end an open phone-scanner request. The page
    // is pushed as "PageName.NewInvoiceTab"; the plain name is kept for other callers.
    static void registerPopAction();

    bool showAppBar() const { return m_showAppBar; }
    bool companionBackButton() const { return m_companionBackButton; }
    QWidget *header() const { return m_header; }
    // The editor once the tab controller is there, else null (the spinner shows).
    QWidget *editor() const { return m_editor; }

    void _attachTabletPanes();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startUp();
    void rebuild();
    // After the next frame, when the layout is not narrow.
    void dependenciesChanged();

    bool m_showAppBar;
    bool m_companionBackButton;
    bool m_attachQueued = false;
    QWidget *m_header = nullptr;
    QStackedWidget *m_body;
    QPointer<QWidget> m_editor;
};
