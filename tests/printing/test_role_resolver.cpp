/*
 * Checks which printer the resolver answers for a role and when it asks, with a recording picker
 * in place of the sheet, so no window is needed. A test saves some printers, may write the role
 * key directly, calls resolve, and then compares the answer, the recorded picker calls and the
 * stored key. Printers are saved through the real store, so the ids in these checks are the ones
 * it derives from the addresses.
 */
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "printing/RolePrinterResolver.h"
#include "printing/SavedPrintersStore.h"
#include "support/PrintingTestSupport.h"

namespace {

using MaybePrinter = std::optional<SavedPrinter>;

// Records what the picker was shown with and answers as told: a printer by index, or
// dismissed.
struct FakePicker {
    // The title is built from the label with rolePickerTitle, so comparing it also proves that the
    // right label reached the picker.
    struct Shown {
        std::optional<QString> currentId;
        QStringList ids;
        QString title;
    };
    QList<Shown> shown;
    std::optional<int> choose;  // none: dismissed

    // The returned function captures this, so the FakePicker must stay alive and at the same
    // address for as long as the resolver holds it. It answers before returning, without a trip
    // through the event loop.
    RolePrinterPicker picker() {
        return [this](QObject *, const std::optional<QString> &currentId,
                      const QList<SavedPrinter> &printers, const QString &label,
                      Completion<MaybePrinter> chosen) {
            Shown s{currentId, {}, rolePickerTitle(label)};
            for (const auto &p : printers) {
                s.ids.append(p.id);
            }
            shown.append(s);
            // The index counts in the list handed to the picker, not in m_saved, and must be below
            // its size. With two printers, choose = 1 answers the second; with choose unset the
            // answer is empty.
            chosen(choose ? MaybePrinter(printers.at(*choose)) : std::nullopt);
        };
    }
};

}  // namespace

class TestRoleResolver : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_prefs = std::make_unique<PrintingPrefs>();
        // Clears the records and the choice left by the test before. This has to precede picker(),
        // whose function points at this very member.
        m_picker = FakePicker();
        RolePrinterResolver::setPicker(m_picker.picker());
    }
    void cleanup() {
        // Drops the function that points into this fixture, so the resolver does not keep it after
        // the tests.
        RolePrinterResolver::setPicker({});
        m_prefs.reset();
    }

    void assignedRoleIsAnsweredWithoutAsking() {
        save(3);
        // The middle one of three is assigned, so an answer that just took the first or last
        // printer would fail.
        PrefStore::setString(SavedPrintersStore::roleKey("kot"), m_saved[1].id);
        QCOMPARE(resolve("kot", "KOT", false), MaybePrinter(m_saved[1]));
        QVERIFY(m_picker.shown.isEmpty());
    }

    void onlyPrinterIsTakenSilentlyAndAssigned() {
        save(1);
        QCOMPARE(resolve("invoice", "Invoice", false), MaybePrinter(m_saved[0]));
        QVERIFY(m_picker.shown.isEmpty());
        // The silent choice is stored as well, just like one made in the picker.
        QCOMPARE(PrefStore::getString(SavedPrintersStore::roleKey("invoice")),
                 std::optional<QString>(m_saved[0].id));
    }

    void choiceInThePickerIsAssigned() {
        save(2);
        m_picker.choose = 1;
        QCOMPARE(resolve("invoice", "Invoice", false), MaybePrinter(m_saved[1]));
        QCOMPARE(m_picker.shown.size(), 1);
        QCOMPARE(m_picker.shown[0].title, QStringLiteral("Select Invoice Printer"));
        QCOMPARE(m_picker.shown[0].ids, (QStringList{m_saved[0].id, m_saved[1].id}));
        QVERIFY(!m_picker.shown[0].currentId);
        QCOMPARE(PrefStore::getString(SavedPrintersStore::roleKey("invoice")),
                 std::optional<QString>(m_saved[1].id));
    }

    void staleAssignmentIsRemovedBeforeAsking() {
        save(2);
        // No saved printer has this id. The picker then gets no current id, and the key is gone
        // although the dismissal chose nothing, so the removal is the resolver's doing.
        PrefStore::setString(SavedPrintersStore::roleKey("kot"), QStringLiteral("wifi:gone"));
        QVERIFY(!resolve("kot", "KOT", false));  // dismissed
        QCOMPARE(m_picker.shown.size(), 1);
        QVERIFY(!m_picker.shown[0].currentId);
        QCOMPARE(m_picker.shown[0].ids.size(), 2);
        QVERIFY(!PrefStore::contains(SavedPrintersStore::roleKey("kot")));
    }

    void forceAskMarksTheAssignedOneAndDismissKeepsIt() {
        save(2);
        PrefStore::setString(SavedPrintersStore::roleKey("label"), m_saved[0].id);
        // An assignment that still matches a saved printer is passed on as the current id and
        // survives the dismissal, unlike the stale one above.
        QVERIFY(!resolve("label", "Label", true));
        QCOMPARE(m_picker.shown.size(), 1);
        QCOMPARE(m_picker.shown[0].title, QStringLiteral("Select Label Printer"));
        QCOMPARE(m_picker.shown[0].currentId, std::optional<QString>(m_saved[0].id));
        QCOMPARE(PrefStore::getString(SavedPrintersStore::roleKey("label")),
                 std::optional<QString>(m_saved[0].id));
    }

    void forceAskWithOnePrinterStillAsks() {
        save(1);
        // A lone printer is taken silently only when forceAsk is false; here the picker must be
        // shown with that single entry.
        m_picker.choose = 0;
        QCOMPARE(resolve("kot", "KOT", true), MaybePrinter(m_saved[0]));
        QCOMPARE(m_picker.shown.size(), 1);
        QCOMPARE(m_picker.shown[0].ids, QStringList{m_saved[0].id});
    }

    void noPrinterSavedAnswersNoneWithoutAsking() {
        QVERIFY(!resolve("invoice", "Invoice", false));
        QVERIFY(!resolve("invoice", "Invoice", true));
        QVERIFY(m_picker.shown.isEmpty());
    }

    void closedScreenGetsNoPicker() {
        save(2);
        // Made on the heap so that it can be destroyed while the resolve is still under way.
        auto *screen = new QObject;
        int answers = 0;
        RolePrinterResolver::resolveRolePrinter(
            screen, "kot", "KOT", false,
            Completion<MaybePrinter>([&](const MaybePrinter &) { ++answers; }));
        delete screen;     // before the saved list has been read
        QTest::qWait(50);  // nothing is to be shown: a bounded look
        QVERIFY(m_picker.shown.isEmpty());
        QCOMPARE(answers, 1);  // a completion without a context still hears none
    }

private:
    void save(int count) {
        m_saved.clear();
        for (int i = 0; i < count; ++i) {
            m_saved.append(upsertPrinter(
                QStringLiteral("P%1").arg(i), "wifi",
                {.ip = QStringLiteral("10.0.0.%1").arg(i + 1), .mac = {}, .sysName = {}}));
        }
    }

    // Turns the asynchronous call into a plain return value. The local screen outlives the wait,
    // so the picker is not withheld for want of a screen. A timeout also returns an empty value,
    // and the warning is what tells it from a dismissal.
    MaybePrinter resolve(const QString &role, const QString &label, bool forceAsk) {
        QObject screen;
        Awaited<MaybePrinter> answer;
        RolePrinterResolver::resolveRolePrinter(&screen, role, label, forceAsk,
                                                answer.completion());
        if (!answer.wait()) {
            qWarning("the resolver did not answer");
            return std::nullopt;
        }
        return answer.value();
    }

    std::unique_ptr<PrintingPrefs> m_prefs;
    FakePicker m_picker;
    QList<SavedPrinter> m_saved;
};

QTEST_GUILESS_MAIN(TestRoleResolver)
#include "test_role_resolver.moc"
