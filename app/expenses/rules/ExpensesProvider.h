#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/WriteLanding.h"
#include "core/gateway/WriteOnce.h"
#include "expenses/rules/DateRangeResult.h"
#include "expenses/rules/ExpenseFigures.h"
#include "expenses/rules/ExpensesRecords.h"

struct ApiReply;

// The income and expense book of the current business, one for the whole run: its
// categories, the entries of the chosen period (loaded financial year by financial year,
// page by page), the server's summary of the period, the category statistics, and every
// server call of the book. Counted in Indian financial years, 1 April to 31 March.
//
// Overlapping loads of one kind (entries, summary, statistics) are told apart by a counter
// per kind: only the latest request's reply is applied. A change of the current business
// empties the book, so another business's figures never show.
class ExpensesProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpensesProvider)

public:
    // What the operations show; the widgets layer fills it in. Without it nothing shows.
    struct Screens {
        // Opens the blocking loading dialog and returns what closes exactly that one.
        std::function<std::function<void()>(QObject *context)> showLoading;
    };
    // The current business as the book needs it.
    struct Business {
        QString businessId;                    // its business_id as text; empty with none
        std::optional<QString> bookStartDate;  // as the business record holds it
    };
    // A new or edited entry as the entry sheet saves it.
    struct EntryDraft {
        std::optional<qint64> id;  // set when editing
        bool isExpense = true;
        std::optional<qint64> categoryId;
        QString categoryName;
        QString totalAmount;
        std::optional<qint64> paymentModeId;
        std::optional<QDate> paymentDate;
        QString utr;
        QString remark;
        QStringList newFiles;  // local paths, each sent as one "attachment" part
    };

    ExpensesProvider();

    void setScreens(Screens screens) { m_screens = std::move(screens); }
    // The business state's current business unless set (tests give their own).
    void setBusinessSource(std::function<Business()> source);
    // Today's date; the system clock unless set.
    void setClock(std::function<QDate()> today) { m_today = std::move(today); }

    // --- Fields

    const std::optional<DateRangeResult> &selectedRange() const { return m_selectedRange; }
    bool isCategoryLoading() const { return m_isCategoryLoading; }
    const std::optional<ExpensesCategoryModel> &categoryModel() const { return m_categoryModel; }
    const QList<ExpensesCategoryDatum> &categories() const { return m_categories; }
    const std::optional<ExpensesSummaryData> &summary() const { return m_summary; }
    int summaryRequestId() const { return m_summaryRequestId; }
    bool isListLoading() const { return m_isListLoading; }
    const QList<ExpensesIncomeDatum> &entries() const { return m_entries; }
    // True from an entry's save until its outcome is known or given up on.
    bool isSavingEntry() const { return m_isSavingEntry; }
    int listRequestId() const { return m_listRequestId; }
    bool isStatsLoading() const { return m_isStatsLoading; }
    const std::optional<ExpensesStatModel> &statModel() const { return m_statModel; }
    const QList<ExpensesStatDatum> &stats() const { return m_stats; }
    int statsRequestId() const { return m_statsRequestId; }

    // --- Financial years

    static int fyStartYearOf(QDate date);
    // 2024 gives "2024-25", 2099 "2099-00".
    static QString fyLabel(int year);
    static QString financialYearOf(QDate date) { return fyLabel(fyStartYearOf(date)); }
    // "2024-04-07"; the empty text for no date.
    static QString _apiDate(const std::optional<QDate> &date);
    // ISO, else day, month and year split at "-", "/" and blanks; none when unreadable.
    static std::optional<QDate> parseBookStartDate(const std::optional<QString> &text);
    // The reply's status is true, else its success is; an absent or empty-text reply is not.
    static bool _isSuccess(const ApiReply &reply);

    QDate today() const;
    // Today's financial year, "FY ..." and view "year"; worked out afresh on each read.
    DateRangeResult defaultRange() const;
    DateRangeResult activeRange() const;
    QDate rangeFrom() const;
    QDate rangeTo() const;
    QString selectedFinancialYear() const { return financialYearOf(rangeTo()); }
    std::optional<QDate> _bookStartDate() const;
    int firstFyStartYear() const;
    // The financial years the active range touches, newest first.
    QStringList _yearsToFetch() const;
    QString _businessId() const;
    // From today's financial year down to the first, newest first.
    QStringList financialYearOptions() const;

    // --- Figures from the loaded entries

    // The entries without a date or dated within the active range (both days whole).
    QList<ExpensesIncomeDatum> filteredEntries() const;
    // Expenses per month for a range over 30 days, else per day; in date order.
    QList<SummaryGraphPoint> localGraph() const;
    LocalSummary localSummary() const;
    // Top-level categories of the type (or of none), in the book's order.
    QList<ExpensesCategoryDatum> categoriesFor(const QString &transactionType) const;

    // --- Server calls. Each reports its own result; none throws.

    // The entry list and the summary together; done once both have ended.
    void refreshAll(QObject *context, Completion<> done = {});
    // true when at least one page was read.
    void getExpensesIncomeList(QObject *context, Completion<bool> done = {});
    void getExpensesSummary(QObject *context, Completion<bool> done = {});
    void getExpensesStats(QObject *context, const std::optional<QDate> &from, bool isExpense,
                          const std::optional<QDate> &to, Completion<bool> done = {});
    void getExpensesCategoryList(QObject *context, Completion<bool> done = {});
    // transactionType "1" income or "2" expense; done gets the saved category or none.
    void expensesCategoryUpsert(QObject *context, const QString &name,
                                const QString &transactionType,
                                Completion<std::optional<ExpensesCategoryDatum>> done = {});
    // Removes the entry at once and reloads only the summary.
    void expensesIncomeDelete(QObject *context, const QString &id, Completion<bool> done = {});
    // done gets the saved entry or none; a save reloads the entries and the summary. A save
    // whose reply said nothing is looked for in the book before anything else: found, it
    // ends as saved; not found or not told, done gets none and the next save looks first.
    void expensesIncomeUpsert(QObject *context, const EntryDraft &draft,
                              Completion<std::optional<ExpensesIncomeDatum>> done = {});
    // The range becomes the book's period, then everything is loaded for it.
    void applyRange(QObject *context, const DateRangeResult &range, Completion<> done = {});

Q_SIGNALS:
    void changed();

private:
    struct ListRun;
    // A save whose reply said nothing, and how many entries like it the book held here
    // before: one more on the server means it landed.
    struct UnsettledEntry {
        EntryDraft draft;
        int heldBefore = 0;
    };
    struct EntryLanding {
        WriteLanding landing = WriteLanding::unknown;
        rules::Json entry;  // the saved entry as the server wrote it, when landed
    };
    int localMatches(const EntryDraft &draft) const;
    // The snack bars that said the entry save's outcome was not known go.
    void withdrawEntryOutcome();
    // The categories of that name (in any case) and kind.
    static int categoryMatches(const QList<ExpensesCategoryDatum> &categories, const QString &name,
                               const QString &transactionType);
    WriteOnce::Check categoryCheck(const QString &business, const QString &name,
                                   const QString &transactionType, int heldBefore);
    // Reads the book's pages of the entry's year, newest first, from page on.
    void findUnsettledEntry(const UnsettledEntry &unsettled, qint64 page, int seen,
                            Completion<EntryLanding> found);
    void fetchListPage(const std::shared_ptr<ListRun> &run);
    // Works out the figures of the collected entries on a worker; the list is the book's
    // once they are back.
    void finishListRun(const std::shared_ptr<ListRun> &run);
    // The figures of the entries and the active range: made once per list and range, since
    // each draw of the book reads them several times.
    const ExpenseFigures &figures() const;
    Business business() const;
    // Empties the book when the current business is not the one it was loaded for.
    void noteBusiness();
    std::function<void()> openLoading(QObject *context) const;

    std::optional<DateRangeResult> m_selectedRange;
    bool m_isCategoryLoading = false;
    std::optional<ExpensesCategoryModel> m_categoryModel;
    QList<ExpensesCategoryDatum> m_categories;
    WriteOnce m_categoryWrite{QStringLiteral("category save"), QStringLiteral("category"),
                              QStringLiteral("Submit")};
    std::optional<ExpensesSummaryData> m_summary;
    int m_summaryRequestId = 0;
    bool m_isListLoading = false;
    QList<ExpensesIncomeDatum> m_entries;
    std::optional<UnsettledEntry> m_unsettledEntry;
    bool m_entryOutcomeSaid = false;
    bool m_isSavingEntry = false;
    mutable std::optional<ExpenseFigures> m_figures;
    int m_listRequestId = 0;
    bool m_isStatsLoading = false;
    std::optional<ExpensesStatModel> m_statModel;
    QList<ExpensesStatDatum> m_stats;
    int m_statsRequestId = 0;

    Screens m_screens;
    std::function<Business()> m_businessSource;
    std::function<QDate()> m_today;
    std::optional<QString> m_loadedFor;  // the business the book holds data of
    bool m_watchingBusiness = false;
};

inline const Provider<ExpensesProvider> expensesProvider{"expensesProvider"};
