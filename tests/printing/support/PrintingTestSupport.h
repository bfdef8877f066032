/*
 * Turns the printing code's completion callbacks into results a test can read in straight-line
 * order: a holder hands out a completion, the event loop runs until it has been called, then the
 * stored value is read. The free functions wrap that round trip for the saved printers and work on
 * the store PrintingPrefs has set up, so one must be alive first. A completion captures its
 * holder's address, so the holder has to outlive the call.
 */
#pragma once

#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "core/preferences/PrefStore.h"
#include "printing/SavedPrintersStore.h"

// Waits for one asynchronous answer of the printing code.
template <class T>
class Awaited {
public:
    Completion<T> completion() {
        return Completion<T>([this](const T &value) {
            m_value = value;
            ++m_calls;
        });
    }
    bool wait(int ms = 5000) {
        return QTest::qWaitFor([this] { return m_calls > 0; }, ms);
    }
    // Valid only once wait() has returned true; before the first answer the optional is empty.
    const T &value() const { return *m_value; }
    int calls() const { return m_calls; }

private:
    std::optional<T> m_value;
    int m_calls = 0;
};

class AwaitedDone {
public:
    Completion<> completion() {
        return Completion<>([this] { ++m_calls; });
    }
    bool wait(int ms = 5000) {
        return QTest::qWaitFor([this] { return m_calls > 0; }, ms);
    }

private:
    int m_calls = 0;
};

// A fresh preference store in a folder of the test's own.
class PrintingPrefs {
public:
    PrintingPrefs() { PrefStore::init(m_dir.filePath(QStringLiteral("preferences.json"))); }
    ~PrintingPrefs() { PrefStore::clear(); }

private:
    QTemporaryDir m_dir;
};

inline QList<SavedPrinter> savedPrinters() {
    Awaited<QList<SavedPrinter>> all;
    SavedPrintersStore::getAll(all.completion());
    all.wait();
    return all.value();
}

inline SavedPrinter upsertPrinter(const QString &name, const QString &type,
                                  const SavedPrintersStore::Addresses &addresses) {
    Awaited<SavedPrinter> written;
    SavedPrintersStore::upsert(name, type, addresses, written.completion());
    written.wait();
    return written.value();
}

inline void settle(void (*op)(const QString &, Completion<>), const QString &arg) {
    AwaitedDone done;
    op(arg, done.completion());
    done.wait();
}
