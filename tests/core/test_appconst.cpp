/*
 * Checks the invite text with a code, without one, and with a code that holds link characters. The
 * slots use middle() to cut out the part that depends on the code and compare it exactly, while
 * the fixed text around it is checked by its start, its end and one section.
 */
#include <QTest>

#include "core/gateway/Urls.h"
#include "core/text/Appconst.h"

class AppconstTest : public QObject {
    Q_OBJECT

    static QString middle(const QString &text) {
        const qsizetype start = text.indexOf(QStringLiteral("• Income & Expense Book\n\n"));
        const qsizetype end = text.indexOf(QStringLiteral("\nYour counter, simplified."));
        // A missing marker gives an empty string, which matches no expected text, so the slot
        // fails instead of comparing a wrong slice.
        if (start < 0 || end < 0) {
            return {};
        }
        const qsizetype from = start + QStringLiteral("• Income & Expense Book\n\n").size();
        // The second marker starts with its own newline, so the slice still ends with the newline
        // that closes the link line.
        return text.mid(from, end - from);
    }

private Q_SLOTS:
    void withCode() {
        const QString text = Appconst::invite(QStringLiteral("AB12"));
        QVERIFY(
            text.startsWith(QStringLiteral("🌟 Join me on *Tandiro* — billing made simple! 🌟\n\n")));
        QCOMPARE(middle(text), QStringLiteral("🎁 *Use my referral code: AB12*\n\n"
                                              "👉 Download Tandiro Now:\n") +
                                   Urls::downloadUrl() + QStringLiteral("?ref=AB12\n"));
        QVERIFY(text.endsWith(QStringLiteral(
            "\nYour counter, simplified.  \n"
            "From the first bill to the day's report — *Tandiro keeps it together*.\n\n"
            "Made for Shops, Restaurants & Retailers.\n\n")));
        QVERIFY(text.contains(
            QStringLiteral("*🍽️ Restaurant*\n• Tables, Guests & Kitchen Tickets\n")));
    }

    void withoutCode() {
        const QString text = Appconst::invite(QString());
        QCOMPARE(middle(text),
                 QStringLiteral("👉 Download Tandiro Now:\n") + Urls::downloadUrl() + "\n");
        QVERIFY(!text.contains(QStringLiteral("referral")));
        QVERIFY(!text.contains(QStringLiteral("?ref=")));
    }

    // A code that holds link characters shows as it is but cannot break the link.
    void codeIsEncodedInTheLink() {
        const QString text = Appconst::invite(QStringLiteral("A&B #1"));
        QVERIFY(text.contains(QStringLiteral("code: A&B #1*")));
        // Only the link is percent-encoded: & becomes %26, the space %20 and # %23.
        QVERIFY(text.contains(Urls::downloadUrl() + QStringLiteral("?ref=A%26B%20%231\n")));
    }
};

QTEST_GUILESS_MAIN(AppconstTest)
#include "test_appconst.moc"
