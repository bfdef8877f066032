/*
 * Joins fixed text blocks and one of two download sections into a single message. The literals
 * hold their own line breaks and asterisks, so the spacing between sections depends on how each
 * block ends and the next begins.
 */
#include "core/text/Appconst.h"

#include <QUrl>

#include "core/gateway/Urls.h"

QString Appconst::inviteSubject() {
    return QStringLiteral("Join me on Tandiro");
}

QString Appconst::invite(const QString &code) {
    // This block ends with an empty line, so either branch below starts a new paragraph.
    QString text = QStringLiteral(
        "🌟 Join me on *Tandiro* — billing made simple! 🌟\n"
        "\n"
        "Bills, stock, tables and dues for your shop or restaurant, in one window.\n"
        "\n"
        "✨ What you get:\n"
        "\n"
        "*🧾 Billing*\n"
        "• GST-Compliant Invoice & Billing\n"
        "• Thermal, Label & PDF Printing\n"
        "• Sale Returns & Purchases\n"
        "\n"
        "*📦 Stock*\n"
        "• Inventory Management\n"
        "• Batches, Serial Numbers & Barcodes\n"
        "\n"
        "*🍽️ Restaurant*\n"
        "• Tables, Guests & Kitchen Tickets\n"
        "• Kitchen Display\n"
        "\n"
        "*📒 Accounts*\n"
        "• Dues Recovery & Reminders\n"
        "• Income & Expense Book\n"
        "\n");

    if (!code.isEmpty()) {
        // The code goes into the link encoded, so no character of it can end the query.
        text += QStringLiteral("🎁 *Use my referral code: ") + code + QStringLiteral("*\n\n");
        // Percent-encoding yields plain ASCII, so fromLatin1 loses nothing: the code "A&B" is
        // shown as typed above but ends the link as "?ref=A%26B".
        text += QStringLiteral("👉 Download Tandiro Now:\n") + Urls::downloadUrl() +
                QStringLiteral("?ref=") + QString::fromLatin1(QUrl::toPercentEncoding(code)) +
                QLatin1Char('\n');
    } else {
        // Without a code the link has no "ref" parameter at all, rather than an empty one.
        text +=
            QStringLiteral("👉 Download Tandiro Now:\n") + Urls::downloadUrl() + QLatin1Char('\n');
    }

    text += QStringLiteral(
        "\n"
        "Your counter, simplified.  \n"
        "From the first bill to the day's report — *Tandiro keeps it together*.\n"
        "\n"
        "Made for Shops, Restaurants & Retailers.\n"
        "\n");
    return text;
}
