#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include "components/AppStaggerAnimation.h"

namespace {

// A row as dark as a settings row's text, so any frame of its rise left behind shows.
class DarkRow final : public QWidget {
public:
    explicit DarkRow(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(44); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(rect().adjusted(8, 4, -8, -4), QColor(0x1D, 0x26, 0x2C));
    }
};

class WhitePage final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::white); }
};

}  // namespace

// Rows that rise into place as a page first opens: once they stand, the window shows only
// the rows, with no stripe of an earlier frame of the slide left on the page.
class EntrancePaintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void risingRowsLeaveNoStripes() {
        // As the settings tab holds them: a scroll area that paints nothing itself over a
        // page that paints its colour.
        WhitePage page;
        page.resize(360, 480);
        auto *outer = new QVBoxLayout(&page);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(&page);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        auto *body = new QWidget();
        body->setAutoFillBackground(false);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(6);
        QList<AppStaggerAnimation *> rows;
        for (int i = 0; i < 6; ++i) {
            rows << new AppStaggerAnimation(new DarkRow(), i, body);
            column->addWidget(rows.last());
        }
        column->addStretch(1);
        scroll->setWidget(body);
        outer->addWidget(scroll);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(QTest::qWaitFor(
            [&rows] {
                for (AppStaggerAnimation *row : rows) {
                    if (!row->shown() || row->animation()->state() != QAbstractAnimation::Stopped) {
                        return false;
                    }
                }
                return true;
            },
            8000));
        // What the window holds (its backing store) against the page drawn afresh, once
        // the last frame has been painted.
        QImage held;
        int stray = -1;
        const auto compare = [&] {
            held = page.screen()
                       ->grabWindow(page.winId())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
            const QImage fresh = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (held.isNull() || held.size() != fresh.size()) {
                return false;
            }
            stray = 0;
            for (int y = 0; y < fresh.height(); ++y) {
                for (int x = 0; x < fresh.width(); ++x) {
                    stray += held.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
                }
            }
            return stray == 0;
        };
        static_cast<void>(QTest::qWaitFor(compare, 3000));
        if (stray != 0) {
            held.save(QDir::temp().filePath(QStringLiteral("entrance-held.png")));
        }
        QCOMPARE(stray, 0);
    }
};

QTEST_MAIN(EntrancePaintTest)
#include "test_entrance_paint.moc"
