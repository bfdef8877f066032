/*
 * Checks the key made from a room code and the AES-256 encryption that uses it against fixed
 * vectors. The encryption slots feed the output of KeyGenerator straight into EncryptData, so they
 * also prove that the two fit together. Keys of a wrong length must give an error and no cipher
 * text.
 */
#include <QTest>

#include "core/crypto/EncryptData.h"
#include "core/crypto/KeyGenerator.h"

// Vectors made with a separate SHA-256 and with `openssl enc -aes-256-ecb`.
class CryptoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A key is the first 32 hex digits of the SHA-256 of the code's UTF-8 bytes. As text that is
    // 32 ASCII characters, which gives the 32 bytes AES-256 needs.
    void roomKeys_data() {
        QTest::addColumn<QString>("roomCode");
        QTest::addColumn<QString>("key");
        QTest::newRow("abc") << "abc"
                             << "ba7816bf8f01cfea414140de5dae2223";
        QTest::newRow("ascii") << "room-42"
                               << "4519adabe3e32c09a0c776fd7247bfe3";
        QTest::newRow("non-ASCII as UTF-8")
            << QStringLiteral("कमरा७") << "1c4c81891564b5fd888e4b2a102aa8af";
    }

    void roomKeys() {
        QFETCH(QString, roomCode);
        QFETCH(QString, key);
        QCOMPARE(KeyGenerator::generateKeyFromRoomCode(roomCode), key);
    }

    void encryption_data() {
        QTest::addColumn<QString>("roomCode");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("cipher");
        QTest::newRow("empty is one block of padding") << "abc"
                                                       << ""
                                                       << "Hx/iKymGHLCtnj4MwQnp6A==";
        QTest::newRow("short") << "abc"
                               << "hello"
                               << "rH7nLXrDsVIVNh7GWcEDJg==";
        // Padding is always added, so 16 bytes of text become 32 bytes of cipher text, seen here
        // as 44 Base64 characters.
        QTest::newRow("a full block adds a block")
            << "abc"
            << "0123456789abcdef"
            << "obhJ4TxkB+P6/Rmvn8E7VR8f4isphhywrZ4+DMEJ6eg=";
        // The length counts in bytes: the six Devanagari code points take 18 and the rest 16, so
        // 34 bytes are padded to 48.
        QTest::newRow("UTF-8 text")
            << "room-42" << QStringLiteral("नमस्ते, bill #42 ready")
            << "8KRkUFvxR1aiIffrdLV/xlUflAiw5w1mTTCLW1qaRjW5/bfxT7OKSBCnjtDCmpwV";
        QTest::newRow("non-ASCII room") << QStringLiteral("कमरा७") << "hello"
                                        << "mhQiL8nhqxSovbjt3/L6Pw==";
    }

    void encryption() {
        QFETCH(QString, roomCode);
        QFETCH(QString, plain);
        QFETCH(QString, cipher);
        const EncryptResult result =
            EncryptData::encryptAES(KeyGenerator::generateKeyFromRoomCode(roomCode), plain);
        QVERIFY(result.ok);
        QCOMPARE(result.value, cipher);
        // Same key, same text, same cipher text: the peers rely on it.
        QCOMPARE(
            EncryptData::encryptAES(KeyGenerator::generateKeyFromRoomCode(roomCode), plain).value,
            cipher);
    }

    void keyLength_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("31") << QString(31, QLatin1Char('a'));
        QTest::newRow("33") << QString(33, QLatin1Char('a'));
        // The last character takes two bytes in UTF-8, so 31 + 2 gives 33. A check on the number
        // of characters would let this key through.
        QTest::newRow("32 characters, 33 bytes") << QString(31, QLatin1Char('a')) + QChar(0x00E9);
        QTest::newRow("empty") << QString();
    }

    void keyLength() {
        QFETCH(QString, key);
        const EncryptResult result = EncryptData::encryptAES(key, "hello");
        // A refused key leaves `value` empty, so callers must look at `ok` before they use it.
        QVERIFY(!result.ok);
        QVERIFY(result.value.isEmpty());
        QCOMPARE(result.error, QStringLiteral("Key length must be 32 bytes for AES-256"));
    }
};

QTEST_GUILESS_MAIN(CryptoTest)
#include "test_crypto.moc"
