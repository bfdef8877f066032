#pragma once

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include "billing/InvoiceCreateBill.h"
#include "billing/tables/BillEntryScreens.h"
#include "catalogue/productform/ProductFormTaxSlabs.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "core/container/ProviderContainer.h"
#include "shared/BillCartTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/CommonProvider.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

// The sale editor of the footer and save tests: one business (its accounts and switches
// scripted on the test server under its id), the cart rows of BillCartTestSupport, and the
// editor as a page of the root navigator, so sheets, the overlay and snack bars open.
namespace salebilltest {

using nlohmann::ordered_json;

// Each test program passes its own business id: the test server keeps scripted replies per
// business, and the programs run at the same time.
inline qint64 &saleBusinessId() {
    static qint64 id = 0;
    return id;
}

inline AddBusinesProvider &saleState() {
    return *appContainer().read(addBusinesProvider);
}
inline CommonProvider &saleAccounts() {
    return *appContainer().read(commonProvider);
}

// The business, its accounts (Card default, Cash, UPI, UPI QR without id) and switches.
inline bool prepareBusiness(const QString &token, qint64 business) {
    saleBusinessId() = business;
    MybusinessDatum datum;
    datum.id = business;
    datum.business_id = business;
    saleState().setSelectedBusiness(datum);
    saleAccounts().setCurrentBusinessIdSource(
        [business] { return std::optional<qint64>(business); });
    const QString scope = QString::number(business);
    commontest::reset(scope);
    if (!commontest::script(scope, QStringLiteral("payment/methods/list"),
                            QStringLiteral("common/payment_methods_sale_bill.json"))) {
        return false;
    }
    commontest::Outcome<bool> accounts;
    saleAccounts().getpayment_method_list(nullptr, accounts.completion());
    if (!accounts.wait() || accounts.value != true) {
        return false;
    }
    commontest::Outcome<bool> slabs;
    ProductFormTaxSlabs::instance().ensureLoaded(nullptr, slabs.completion());
    return slabs.wait() && slabs.value == true && carttest::loadCart(saleState(), token);
}

// The field named name under root (the index-th of them) typed into as a user would.
inline FormTextField *fieldNamed(QWidget *root, const QString &name, int index = 0) {
    const QList<FormTextField *> fields = root->findChildren<FormTextField *>(name);
    return index < fields.size() ? fields.at(index) : nullptr;
}
inline void typeInto(FormTextField *field, const QString &text) {
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), text);
    widgetwaits::runQueued();
}
inline void clearField(FormTextField *field) {
    field->editor()->setFocus();
    field->editor()->selectAll();
    QTest::keyClick(field->editor(), Qt::Key_Backspace);
    widgetwaits::runQueued();
}

inline QString labelText(const QWidget *root, const QString &name) {
    const auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// The root navigator with the editor as its page.
class EditorWindow {
public:
    EditorWindow() {
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->show();
    }

    InvoiceCreateBill *open(const BillEditorArgs &args, int width) {
        m_nav->resize(width, 1100);
        InvoiceCreateBill *editor = nullptr;
        m_nav->pushPage(QStringLiteral("InvoiceCreateBill"), [&editor, args](QWidget *parent) {
            editor = qobject_cast<InvoiceCreateBill *>(makeInvoiceCreateBill(args));
            if (editor) {
                editor->setParent(parent);
            }
            return editor;
        });
        if (!editor) {
            return nullptr;
        }
        QSignalSpy started(editor, &InvoiceCreateBill::startupFinished);
        if (!started.wait(8000) || !widgetwaits::laidOut(editor)) {
            return nullptr;
        }
        return editor;
    }

    // Any bill editor made by make, as the page pageName, once it reported its start-up.
    template <class Editor>
    Editor *openEditor(const QString &pageName, std::function<QWidget *()> make, int width) {
        m_nav->resize(width, 1100);
        Editor *editor = nullptr;
        m_nav->pushPage(pageName, [&editor, &make](QWidget *parent) {
            editor = qobject_cast<Editor *>(make());
            if (editor) {
                editor->setParent(parent);
            }
            return editor;
        });
        if (!editor) {
            return nullptr;
        }
        QSignalSpy started(editor, &Editor::startupFinished);
        bool done = false;
        if constexpr (requires { editor->startupDone(); }) {
            done = editor->startupDone();
        }
        if ((!done && !started.wait(8000)) || !widgetwaits::laidOut(editor)) {
            return nullptr;
        }
        return editor;
    }

    Navigator *navigator() const { return m_nav.get(); }
    QString snackBar() const { return NoticeHost::forWindow(m_nav.get())->currentSnackBarText(); }
    NavRoute *top() const { return m_nav->topRoute(); }

    void shoot(const QString &name) const {
        QDir().mkpath(QStringLiteral(TANDIRO_BILLING_SHOTS));
        m_nav->grab().save(QStringLiteral(TANDIRO_BILLING_SHOTS "/") + name + ".png");
    }

private:
    std::unique_ptr<Navigator> m_nav;
};

}  // namespace salebilltest
