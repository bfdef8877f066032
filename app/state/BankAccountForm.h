#pragma once

#include <QString>

// What the bank account form hands over, already trimmed (the IFSC upper-cased).
struct BankAccountForm {
    QString accountHolder{};
    QString accountNo{};
    QString accountType{};  // "current" or "savings"
    QString bankName{};
    QString branch{};
    QString ifsc{};
    QString providerName{};  // the UPI app
    QString upiId{};
};
