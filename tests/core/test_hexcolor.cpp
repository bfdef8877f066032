/*
 * Checks the two ways HexColor turns text into a 32-bit ARGB value. The constructor reads hex
 * digits with or without #, while hexToColor reads hex after a leading # and otherwise an integer
 * literal, so the same text can mean different things to each. Text that cannot be read must give
 * the fallback colour and also log a warning, which the bad column announces. The last test ties
 * both readers together on the short and six-digit forms.
 */
#include <QRegularExpression>
#include <QTest>

#include "core/theme/HexColor.h"

class HexColorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hexColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<bool>("bad");
        QTest::newRow("six digits, #, lower case") << "#0a66f5" << 0xFF0A66F5u << false;
        QTest::newRow("six digits, no #") << "0A66F5" << 0xFF0A66F5u << false;
        QTest::newRow("eight digits keep alpha") << "#800A66F5" << 0x800A66F5u << false;
        QTest::newRow("transparent white") << "#00FFFFFF" << 0x00FFFFFFu << false;
        QTest::newRow("every # removed") << "##D9#D9D9" << 0xFFD9D9D9u << false;
        // The short form the colour check accepts draws opaque, doubled.
        QTest::newRow("short form") << "#FFF" << 0xFFFFFFFFu << false;
        QTest::newRow("short form, lower case") << "#abc" << 0xFFAABBCCu << false;
        // Three and six digits are completed to an opaque colour. Four digits are taken as a plain
        // number, 0x0000FFFF, so the alpha is 0.
        QTest::newRow("four digits read as they stand") << "#FFFF" << 0x0000FFFFu << false;
        QTest::newRow("empty") << "" << HexColor::fallback << true;
        QTest::newRow("only #") << "#" << HexColor::fallback << true;
        QTest::newRow("not hex") << "#GG0000" << HexColor::fallback << true;
        QTest::newRow("a name") << "red" << HexColor::fallback << true;
        QTest::newRow("blank inside") << "# FFFFFF" << HexColor::fallback << true;
        // Number parsers commonly accept a leading sign, so the text has to be refused for it
        // explicitly.
        QTest::newRow("sign") << "-FF" << HexColor::fallback << true;
        QTest::newRow("too long") << "#11223344556677889" << HexColor::fallback << true;
    }

    void hexColor() {
        QFETCH(QString, text);
        QFETCH(quint32, argb);
        QFETCH(bool, bad);
        if (bad) {
            // This has to come before the call that warns. Qt Test also fails the row if the
            // message does not arrive, so a silent fallback is caught.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^not a colour:"));
        }
        QCOMPARE(HexColor(text).rgba(), argb);
    }

    void hexToColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<bool>("bad");
        QTest::newRow("# gives full opacity") << "#BDBDBD" << 0xFFBDBDBDu << false;
        QTest::newRow("eight digits after # keep theirs") << "#80FFFFFF" << 0x80FFFFFFu << false;
        QTest::newRow("short form") << "#abc" << 0xFFAABBCCu << false;
        // Without # the number already holds its alpha: 4290624957 is 0xFFBDBDBD, whereas 123 is
        // 0x0000007B and comes out with alpha 0.
        QTest::newRow("without # it is decimal") << "4290624957" << 0xFFBDBDBDu << false;
        QTest::newRow("small decimal") << "123" << 0x0000007Bu << false;
        QTest::newRow("hex literal") << "0xFF336FBF" << 0xFF336FBFu << false;
        // 4294967297 is 2^32 + 1; the upper half is cut off and 1 remains. A number that does not
        // fit 64 bits is refused instead.
        QTest::newRow("low 32 bits of a big decimal") << "4294967297" << 0x00000001u << false;
        QTest::newRow("hex digits without # are not decimal")
            << "BDBDBD" << HexColor::fallback << true;
        QTest::newRow("empty") << "" << HexColor::fallback << true;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << HexColor::fallback << true;
        QTest::newRow("# not in front") << "BD#BDBD" << HexColor::fallback << true;
    }

    void hexToColor() {
        QFETCH(QString, text);
        QFETCH(quint32, argb);
        QFETCH(bool, bad);
        if (bad) {
            // The word "literal" tells this warning from the constructor's, so the row also proves
            // which reader gave up.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^not a colour literal:"));
        }
        QCOMPARE(HexColor::hexToColor(text).rgba(), argb);
    }

    // Texts of the form the colour check accepts ("#" and 6 or 3 digits) are all drawn
    // opaque by both readers.
    void checkedTextsAreOpaque() {
        for (const char *text : {"#1A2b3C", "#abc", "#000", "#FFFFFF"}) {
            QCOMPARE(HexColor(text).alpha(), 255);
            QCOMPARE(HexColor::hexToColor(text).alpha(), 255);
        }
    }
};

QTEST_GUILESS_MAIN(HexColorTest)
#include "test_hexcolor.moc"
