/*
 * Tests what userContactProfile returns for a contact: a 40-pixel disc with the name's first
 * letter, or a photo that gives way to that disc when it cannot load. The letter cases need no
 * picture; the photo tests let waitForPicture run the event loop until loading ends, then look at
 * pixels and taps. The pictures come from a running test server, which imageHits also asks for its
 * download counts. The theme is the global appIsDark, which letterAvatar changes and init puts
 * back.
 */
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include "components/Profiletext.h"
#include "components/RoundedConatiner.h"
#include "components/Roundedimage.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/gateway/Urls.h"
#include "ui/UserContactProfile.h"
#include "ui/support/WidgetProbe.h"

namespace {

// How often the test server sent a picture path.
int imageHits(const QString &path) {
    QNetworkAccessManager network;
    QUrl url(Urls::apiBase() + "test/image-hits");
    url.setQuery(QUrlQuery{{"path", path}});
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    // The local loop makes the asynchronous request behave like a call. It ends on finished or
    // after 5 seconds; with the loop as context, the timer cannot fire into a destroyed one.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // A timeout or a body without hits ends here as -1, since an invalid document yields an empty
    // object. Callers can tell that from a true count of 0.
    const int hits = QJsonDocument::fromJson(reply->readAll()).object().value("hits").toInt(-1);
    delete reply;
    return hits;
}

// The picture's state once it stopped loading (or still Loading after 5 s).
Roundedimage::State waitForPicture(Roundedimage *image) {
    // The result of the wait is dropped because the returned state already tells: after a timeout
    // it is still Loading, and the caller's comparison fails.
    const bool settled =
        QTest::qWaitFor([image] { return image->state() != Roundedimage::State::Loading; }, 5000);
    Q_UNUSED(settled)
    return image->state();
}

}  // namespace

class AvatarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        // If this fails, Qt Test runs none of the test functions, so a missing server shows as one
        // failure and not as a row of timeouts.
        QVERIFY(!qEnvironmentVariableIsEmpty("TANDIRO_TEST_SERVER"));
    }
    void init() { appIsDark = false; }
    void cleanupTestCase() { appIsDark = false; }

    void letterAvatar_data() {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QColor>("disc");
        QTest::newRow("lower-case name") << ""
                                         << ""
                                         << "ravi" << false << "R" << QColor(Qt::black);
        // The text null counts as no picture, as does the path of blanks below; neither may lead
        // to a Roundedimage.
        QTest::newRow("path null") << "#4CAF50"
                                   << "null"
                                   << "meena" << false << "M" << QColor(0x4C, 0xAF, 0x50);
        QTest::newRow("blank path") << "#2196F3"
                                    << "   "
                                    << "Zoya" << false << "Z" << QColor(0x21, 0x96, 0xF3);
        QTest::newRow("empty name") << ""
                                    << ""
                                    << "" << false << "" << QColor(Qt::black);
        QTest::newRow("dark theme, no colour") << ""
                                               << ""
                                               << "ravi" << true << "R" << QColor(Qt::white);
        // The expected letter is the first code point alone: the vowel sign that follows it in the
        // name is left out.
        QTest::newRow("hindi name") << ""
                                    << ""
                                    << "राम" << false << "र" << QColor(Qt::black);
        // This emoji takes two UTF-16 units, so cutting after one QChar would leave half a
        // surrogate pair.
        QTest::newRow("emoji name stays whole") << ""
                                                << ""
                                                << "😀 ok" << false << "😀" << QColor(Qt::black);
    }

    void letterAvatar() {
        QFETCH(QString, color);
        QFETCH(QString, image);
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(QString, letter);
        QFETCH(QColor, disc);
        appIsDark = dark;
        // Declared before the avatar, whose handler holds a reference to it, so the counter
        // outlives the widget.
        int taps = 0;
        std::unique_ptr<QWidget> avatar(userContactProfile(color, image, name, [&] { ++taps; }));
        auto *box = qobject_cast<RoundedConatiner *>(avatar.get());
        QVERIFY(box);
        QCOMPARE(box->size(), QSize(40, 40));
        QCOMPARE(box->fillColor(), disc);
        auto *text = box->findChild<Profiletext *>();
        QCOMPARE(text->text(), letter);
        QCOMPARE(text->textColor(), QColor(Qt::white));
        QCOMPARE(text->font().pixelSize(), 26);

        avatar->show();
        QVERIFY(QTest::qWaitForWindowExposed(avatar.get()));
        QTest::mouseClick(avatar.get(), Qt::LeftButton);
        QCOMPARE(taps, 1);
        if (dark) {  // white on white, as the dark palette draws it
            QCOMPARE(WidgetProbe::pixel(avatar.get(), QPoint(20, 36)), QColor(Qt::white));
        }
    }

    // The photo has no tap of its own; the letter disc that replaces a missing one has.
    void photoFromTheServer() {
        int taps = 0;
        std::unique_ptr<QWidget> avatar(
            userContactProfile("", "images/test/avatar.png", "ravi", [&] { ++taps; }));
        auto *photo = qobject_cast<Roundedimage *>(avatar.get());
        QVERIFY(photo);
        avatar->show();
        QCOMPARE(waitForPicture(photo), Roundedimage::State::Loaded);
        QCOMPARE(WidgetProbe::pixel(photo, QPoint(20, 20)), QColor(0x1E, 0x88, 0xE5));
        QTest::mouseClick(photo, Qt::LeftButton);
        QCOMPARE(taps, 0);
    }

    void photoThatCannotLoadFallsBackToTheLetter_data() {
        // One path fails in the request, the other in decoding what arrives; both must end in
        // Failed and show the disc.
        QTest::addColumn<QString>("path");
        QTest::newRow("404") << "images/test/missing.png";
        QTest::newRow("not a picture") << "images/test/not-a-picture.png";
    }

    void photoThatCannotLoadFallsBackToTheLetter() {
        QFETCH(QString, path);
        int taps = 0;
        std::unique_ptr<QWidget> avatar(
            userContactProfile("#9C27B0", path, "ravi", [&] { ++taps; }));
        auto *photo = qobject_cast<Roundedimage *>(avatar.get());
        avatar->show();
        QCOMPARE(waitForPicture(photo), Roundedimage::State::Failed);
        auto *letter = qobject_cast<RoundedConatiner *>(photo->errorComponent());
        QVERIFY(letter);
        QVERIFY(letter->isVisible());
        QCOMPARE(letter->findChild<Profiletext *>()->text(), QStringLiteral("R"));
        // 16 pixels above the centre is still inside the disc of radius 20 but clear of the
        // 26-pixel letter, so the plain disc colour shows.
        QCOMPARE(WidgetProbe::pixel(photo, QPoint(20, 4)), QColor(0x9C, 0x27, 0xB0));
        QTest::mouseClick(letter, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void failedPictureWithoutErrorComponentShowsGreyFallback() {
        Roundedimage image(40, Urls::baseurl() + "images/test/missing-too.png", false);
        image.show();
        QCOMPARE(waitForPicture(&image), Roundedimage::State::Failed);
        QCOMPARE(WidgetProbe::pixel(&image, QPoint(20, 20)), QColor(0xE0, 0xE0, 0xE0));

        // An asset has settled by the time its constructor returns: the state is compared without
        // running the event loop.
        Roundedimage asset(40, "assets/images/no-such-asset.png", true);
        QCOMPARE(asset.state(), Roundedimage::State::Failed);
        Roundedimage fallbackAsset(40, "assets/images/imagefallback.png", true);
        QCOMPARE(fallbackAsset.state(), Roundedimage::State::Loaded);
    }

    // Two avatars asking at once share one download; a later one draws from memory.
    void picturesAreDownloadedOnce() {
        const QString path = "/images/test/avatar.png";
        const int before = imageHits(path);
        QVERIFY(before >= 0);
        // The query makes this a different address from the plain one of photoFromTheServer.
        // Without it the picture could already be in memory and the count would not rise.
        const QString address = Urls::baseurl() + "images/test/avatar.png?shared=1";
        // Both are built before the event loop runs, so the second asks while the first is still
        // loading.
        Roundedimage first(40, address, false);
        Roundedimage second(40, address, false);
        QCOMPARE(waitForPicture(&first), Roundedimage::State::Loaded);
        QCOMPARE(waitForPicture(&second), Roundedimage::State::Loaded);
        Roundedimage third(40, address, false);
        QCOMPARE(third.state(), Roundedimage::State::Loaded);
        // The count is kept by path, without the query, so the three widgets together must add
        // exactly one.
        QCOMPARE(imageHits(path), before + 1);
    }
};

QTEST_MAIN(AvatarTest)
#include "test_avatar.moc"
