#include <QBackingStore>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <type_traits>

#include "components/PlainGround.h"
#include "components/StaticLabel.h"
#include "restaurant/floor/KeptCard.h"

// A kept card drawn from its picture must look on screen as the same card drawn part by
// part: moved, made out of sight and shown later, with the pointer or focus on one of its
// parts. Each card on the window's ground is set beside a twin made of plain parts and
// drawn afresh, and what the window shows where the card stands is compared with the twin.
class KeptCardTest : public QObject {
    Q_OBJECT

    static constexpr QSize kCard{170, 120};

    QWidget m_window;
    PlainGround *m_ground = nullptr;

    // The parts of a floor card that paint themselves: a name, a guest row holding a label
    // and a glyph button, a card button.
    template <typename Card>
    static Card *makeCard(QWidget *parent) {
        auto *card = new Card(CardLook{Qt::white, QColor(0x85, 0x85, 0x97, 77), 1, 14}, parent);
        auto *layout = new QVBoxLayout(card);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(new StaticLabel(QStringLiteral("T12"), card));
        auto *row = new CardButton(CardLook{QColor(0xF1, 0xF5, 0xF9), QColor(), 0, 8}, QColor(),
                                   QString(), card);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 2, 4, 2);
        rowLayout->addWidget(new StaticLabel(QStringLiteral("Guest 1"), row), 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("Remove"));
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        rowLayout->addWidget(remove);
        layout->addWidget(row);
        auto *add = new CardButton(CardLook{Qt::white, QColor(0x8B, 0x5C, 0xF6), 1, 8},
                                   QColor(0x8B, 0x5C, 0xF6), QStringLiteral("+  Add Guest"), card);
        add->setObjectName(QStringLiteral("Add"));
        add->setFixedHeight(30);
        layout->addWidget(add);
        card->resize(kCard);
        if constexpr (std::is_same_v<Card, KeptCard>) {
            card->watchParts();
        }
        return card;
    }

    // The card as the window shows it.
    QImage shown(const QWidget *card) {
        auto *screen = static_cast<QImage *>(m_window.backingStore()->paintDevice());
        const QPoint at = card->mapTo(&m_window, QPoint(0, 0));
        return screen->copy(QRect(at, card->size())).convertToFormat(QImage::Format_RGB32);
    }

private Q_SLOTS:
    void init() {
        m_window.resize(600, 400);
        m_ground = new PlainGround(&m_window);
        m_ground->setGround(QColor(0xF8, 0xFA, 0xFC));
        m_ground->setGeometry(m_window.rect());
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void cleanup() {
        delete m_ground;
        m_window.hide();
    }

    void looksAsItsParts_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("moved") << QStringLiteral("move");
        QTest::newRow("made out of sight, then shown") << QStringLiteral("hidden");
        QTest::newRow("pointer over a part") << QStringLiteral("hover");
        QTest::newRow("pointer over, then away") << QStringLiteral("hover and leave");
        QTest::newRow("a part pressed") << QStringLiteral("press");
    }

    void looksAsItsParts() {
        QFETCH(QString, change);
        // The twin stands beside the card on the same ground, painted part by part.
        auto *twin = makeCard<CardFrame>(m_ground);
        twin->move(400, 20);
        twin->show();
        auto *card = makeCard<KeptCard>(m_ground);
        if (change == QLatin1String("hidden")) {
            card->hide();
            card->layout()->activate();
            card->keepNow();
            QVERIFY(card->hasPicture());
            card->move(200, 150);
            card->show();
        } else {
            card->move(20, 20);
            card->show();
            QTRY_VERIFY(card->hasPicture());
        }
        if (change == QLatin1String("move")) {
            card->move(200, 250);
        }
        auto *part = card->findChild<QToolButton *>(QStringLiteral("Remove"));
        auto *twinPart = twin->findChild<QToolButton *>(QStringLiteral("Remove"));
        // The twin shows first what the card is to show: the pointer over its part, the
        // part pressed.
        QImage expected = shown(twin);
        if (change.startsWith(QLatin1String("hover")) || change == QLatin1String("press")) {
            const QImage still = expected;
            QTest::mouseMove(twinPart);
            if (change == QLatin1String("press")) {
                QTest::mousePress(twinPart, Qt::LeftButton);
            }
            QTRY_VERIFY(shown(twin) != still);
            expected = shown(twin);
            if (change == QLatin1String("press")) {
                QTest::mouseRelease(twinPart, Qt::LeftButton);
            }
            QTest::mouseMove(part);
            if (change == QLatin1String("press")) {
                QTest::mousePress(part, Qt::LeftButton);
            }
        }
        if (change == QLatin1String("hover and leave")) {
            // Kept again while the pointer is over it, then left.
            QTRY_VERIFY(card->hasPicture());
            QTRY_COMPARE(shown(card), expected);
            QTest::mouseMove(&m_window, QPoint(590, 390));
            QTRY_VERIFY(shown(twin) != expected);
            expected = shown(twin);
        }
        QTRY_COMPARE(shown(card), expected);
        if (change == QLatin1String("press")) {
            QTest::mouseRelease(part, Qt::LeftButton);
        }
    }

    // The point of the picture: a card that only moves is not painted part by part.
    void movedCardPaintsNoPart() {
        auto *card = makeCard<KeptCard>(m_ground);
        card->move(20, 20);
        card->show();
        QTRY_VERIFY(card->hasPicture());
        int partPaints = 0;
        struct Counter : QObject {
            int &count;
            explicit Counter(int &c) : count(c) {}
            bool eventFilter(QObject *, QEvent *event) override {
                count += event->type() == QEvent::Paint ? 1 : 0;
                return false;
            }
        } counter(partPaints);
        auto *label = card->findChild<StaticLabel *>();
        label->installEventFilter(&counter);
        int cardPaints = 0;
        Counter cardCounter(cardPaints);
        card->installEventFilter(&cardCounter);
        card->move(320, 220);
        QTRY_VERIFY(cardPaints > 0);
        QCOMPARE(partPaints, 0);
        label->removeEventFilter(&counter);
        card->removeEventFilter(&cardCounter);
    }
};

QTEST_MAIN(KeptCardTest)
#include "test_kept_card.moc"
