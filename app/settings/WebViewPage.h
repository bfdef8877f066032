#pragma once

#include <QWidget>

class QMenu;
class QProgressBar;
class QStackedLayout;
class WebContent;

// One web address shown inside the application under a header with its title, with
// "Open in Browser" in the header's menu. The page loads in the web module's view, with a
// bar while it loads and a page of its own when it cannot be loaded; where the module or
// its engine is missing, the page shows the address with a button for the browser.
class WebViewPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebViewPage)
public:
    WebViewPage(const QString &address, const QString &title, QWidget *parent = nullptr);

    // The address the view loads: empty stays empty, "http://" and "https://" (exactly
    // so written) stay, anything else gets "https://" in front.
    static QString _ensureValidUrl(const QString &address);

    QString address() const { return m_address; }
    QMenu *menu() const { return m_menu; }
    // The embedded view, nullptr where the page fell back to the browser button.
    WebContent *_controller() const { return m_controller; }
    void openInBrowser();
    // Steps back within the page's history first, then leaves the page.
    void back();
    void reload();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildFallback(const QString &shownAddress);
    QWidget *buildFailure();
    void loadFinished(bool ok);

    QString m_address;
    QMenu *m_menu = nullptr;
    WebContent *m_controller = nullptr;
    QStackedLayout *m_body = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_failure = nullptr;
};

// The policies page: terms, refund policy, contact us and about us, each opening its page
// below the maker's web site.
class AccountPolicy final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountPolicy)
public:
    struct Row {
        const char *key;
        const char *icon;
        const char *pageName;
        const char *path;  // below the site, which ends in "/"
    };
    static const QList<Row> &rows();

    explicit AccountPolicy(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
