#pragma once

#include <QString>
#include <QWidget>

#include "core/base/PageType.h"

class InvoiceButtonTheme;

// One feature row of the intro: an icon asset and two texts already translated.
struct FeatureItem {
    QString icon;
    QString title;
    QString description;
};

// The point-of-sale welcome of a user without a business (or adding one more): what the
// module offers and the way to the registration form. With isRoot it is the whole module
// for this user: no back button, a sign-out action in the header instead.
class InvoiceIntroScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceIntroScreen)
public:
    InvoiceIntroScreen(PageType pageType, bool isRoot, QWidget *parent = nullptr);

    bool isRoot() const { return m_isRoot; }
    PageType pageType() const { return m_pageType; }

    // The panel page name the registration form of a new business is pushed under.
    static QString registrationPageName() { return QStringLiteral("businesspage"); }
    static QList<FeatureItem> features(QWidget *context);

    // What the bottom bar's arrow does: the form for a new business on the panel stack.
    void startNow();
    // The sign-out confirmation, on the root navigator.
    void _showLogoutDialog();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PageType m_pageType;
    bool m_isRoot;
};
