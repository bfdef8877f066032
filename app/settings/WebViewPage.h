#pragma once

#include <QWidget>

class QMenu;

// One web address shown inside the application under a header with its title, with
// "Open in Browser" in the header's menu. The app ships no web engine, so the page shows
// the address with a button that opens it in the browser.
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
    void openInBrowser();
    void back();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_address;
    QMenu *m_menu = nullptr;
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
