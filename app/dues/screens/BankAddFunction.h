#pragma once

#include <QPointer>
#include <QWidget>

class HeadingTextFormField;
class Loading;
class PaymentCollection;
class QPushButton;

// The add and edit sheet of a bank account with its UPI ID, on the page's form. Its checks
// run only when its button is pressed; it closes with true once something was saved.
class BankAddFunction final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BankAddFunction)
public:
    BankAddFunction(PaymentCollection *page, bool editing, QWidget *parent = nullptr);

    bool editing() const { return m_editing; }
    // Runs every check and shows its message; true when all pass.
    bool validate();
    // Closes the sheet's route with true.
    void closeSaved();

private:
    void showSaving();
    void showAccountType();

    QPointer<PaymentCollection> m_page;
    bool m_editing;
    HeadingTextFormField *m_accountNo = nullptr;
    HeadingTextFormField *m_ifsc = nullptr;
    HeadingTextFormField *m_upiAppName = nullptr;
    QPushButton *m_savings = nullptr;
    QPushButton *m_current = nullptr;
    QPushButton *m_save = nullptr;
    Loading *m_spinner = nullptr;
};
