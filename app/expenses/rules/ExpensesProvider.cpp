/*
 * Loads a business's income and expense entries, summary, stats and categories from the server,
 * keeps them for the screens, and saves or deletes entries and categories. Each call first runs
 * noteBusiness, which empties the store when the selected business has changed, then sends its
 * request; the reply is stored, `changed` is emitted and the caller's completion is told. List,
 * summary and stats loads carry a request number, so a reply overtaken by a newer load stores
 * nothing. Entries are fetched year by year and page by page, then the figures are worked out on a
 * worker thread. An entry save left without an answer is looked up in the book before anything is
 * sent again.
 */
#include "expenses/rules/ExpensesProvider.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>

#include "core/async/ReleaseOffThread.h"
#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "core/gateway/ApiEndPoints.h"
#include "core/gateway/FormData.h"
#include "core/gateway/WriteOnce.h"
#include "core/text/ShopClock.h"
#include "engine/LogCategory.h"
#include "models/rules/Converters.h"
#include "models/rules/Decimal.h"
#include "state/AddBusinesProvider.h"

TANDIRO_LOGGING_CATEGORY(lcExpenses, "tandiro.expenses")

namespace {

using ExpenseJson = nlohmann::ordered_json;

// Used by the list load and by the search for an unsettled entry, so both page through the book in
// the same steps.
constexpr int kExpensePageSize = 100;

// An entry whose reply said nothing: said on screen, then settled from the book.
const QString kEntryUnknown =
    QStringLiteral("No answer from the server: checking whether the entry was saved...");
// Said when the book was read and the entry is not in it; nothing stays remembered, so the next
// Save sends at once.
const QString kEntryNotLanded =
    QStringLiteral("The entry was not saved. Press Save to send it again.");
// Said when the book could not be read either; the entry stays remembered, so the next Save looks
// for it first.
const QString kEntryStillUnknown = QStringLiteral(
    "Whether the entry was saved is not known yet. Check the connection: Save "
    "checks again before it sends anything.");

// What the entry save's unknown outcome was said under; it goes once the outcome is known.
const QString kEntryTopic = QStringLiteral("entry save");

// Shows nothing once the screen is gone, which is why callers hold a QPointer across a request. A
// topic lets the notice be withdrawn later; without one it is a plain message.
void expenseSnack(const QPointer<QObject> &screen, const QString &text,
                  const QString &topic = QString()) {
    if (screen) {
        presentNotice({Notice::Kind::SnackBar, text, QString(), screen.data(), topic});
    }
}

// The reply's `key` when it is a text that is not empty.
std::optional<QString> expenseReplyText(const ApiReply &reply, const char *key) {
    // `find` by key is meant for an object, so a reply of another shape ends here with no text.
    if (!reply.isObject()) {
        return std::nullopt;
    }
    const auto it = reply.json.find(key);
    if (it == reply.json.end() || !it->is_string() || it->get<std::string>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

QString expenseMessageOr(const ApiReply &reply, const QString &fallback) {
    return expenseReplyText(reply, "message").value_or(fallback);
}

// Entries with the same id, as texts, are the same entry.
QString expenseIdText(const std::optional<qint64> &id) {
    // A missing id gives an empty text, not "0", so it cannot be taken for a real id.
    return id ? QString::number(*id) : QString();
}

}  // namespace

// One entry-list load: the years still to fetch, where it stands and what it collected.
struct ExpensesProvider::ListRun {
    // The value m_listRequestId had when this load began; once the two differ, the load is
    // overtaken and must store nothing.
    int id = 0;
    QStringList years;
    // Index into `years`; the load is over when it reaches the size of the list.
    qsizetype year = 0;
    // Counted from 1 and set back to 1 for each new year.
    int page = 1;
    // Pages of the current year as the last reply gave them. 0 marks a failed page and makes the
    // load go on to the next year.
    qint64 pageCount = 1;
    QList<ExpensesIncomeDatum> collected;
    // True as soon as one page was read, so a load in which some years failed still reports
    // success.
    bool result = false;
    QPointer<QObject> screen;
    Completion<bool> done;
};

ExpensesProvider::ExpensesProvider() = default;

// With a source set, business() no longer reads the app container, and noteBusiness does not
// subscribe to the app's business state.
void ExpensesProvider::setBusinessSource(std::function<Business()> source) {
    m_businessSource = std::move(source);
}

ExpensesProvider::Business ExpensesProvider::business() const {
    if (m_businessSource) {
        return m_businessSource();
    }
    // The book start date stays unset when no business is selected; firstFyStartYear then falls
    // back to the year before the current one.
    const AddBusinesProvider *state = appContainer().read(addBusinesProvider);
    Business current;
    current.businessId = state->selectedBusinessId();
    if (const auto &selected = state->selectedBusiness()) {
        current.bookStartDate = selected->book_start_date;
    }
    return current;
}

// Remembers which business the stored data belongs to and empties the store when that changes. It
// is both the first step of each load or save and the slot for the business state's `changed`
// signal. It has to run before a load takes its request number, because it may raise the counters
// itself and would make that load outdated at once.
void ExpensesProvider::noteBusiness() {
    // Subscribes once only; without the flag each call would add another connection, and one
    // change would run this method many times.
    if (!m_businessSource && !m_watchingBusiness) {
        m_watchingBusiness = true;
        AddBusinesProvider *state = appContainer().read(addBusinesProvider);
        connect(state, &AddBusinesProvider::changed, this, &ExpensesProvider::noteBusiness);
    }
    const QString id = _businessId();
    // The signal can come without a switch of business; the same id leaves the loaded data alone.
    if (m_loadedFor && *m_loadedFor == id) {
        return;
    }
    const bool hadBusiness = m_loadedFor.has_value();
    m_loadedFor = id;
    // The first business seen replaces nothing, so there is nothing to clear and no signal to
    // send.
    if (!hadBusiness) {
        return;
    }
    // Another business: nothing of the last one may show, and its replies still on the way
    // are outdated.
    ++m_listRequestId;
    ++m_summaryRequestId;
    ++m_statsRequestId;
    m_entries.clear();
    m_summary.reset();
    m_stats.clear();
    m_statModel.reset();
    m_categories.clear();
    m_categoryModel.reset();
    m_categoryWrite.forget();
    // Outdated list and stats replies return before they touch these flags, so they are cleared
    // here; otherwise the screen would go on showing a load that no longer counts.
    m_isListLoading = false;
    m_isStatsLoading = false;
    Q_EMIT changed();
}

// Gives back something callable in every case: with no loading dialog set, or one that returns no
// closer, the result does nothing. Callers can run it without a check.
std::function<void()> ExpensesProvider::openLoading(QObject *context) const {
    if (m_screens.showLoading) {
        if (auto close = m_screens.showLoading(context)) {
            return close;
        }
    }
    return [] {};
}

// --- Financial years

int ExpensesProvider::fyStartYearOf(QDate date) {
    // The financial year starts on 1 April and goes by the year it starts in: 31 March 2024 gives
    // 2023, 1 April 2024 gives 2024.
    return date.month() <= 3 ? date.year() - 1 : date.year();
}

QString ExpensesProvider::fyLabel(int year) {
    // The second part has two digits and a leading zero: 2023 gives "2023-24", and 1999 gives
    // "1999-00" since 2000 % 100 is 0.
    return QStringLiteral("%1-%2").arg(year).arg((year + 1) % 100, 2, 10, QLatin1Char('0'));
}

// Year, month and day with zeros filled in, as in "2024-04-01". A missing or invalid date gives an
// empty text, so an open end can go straight into a path or a form field.
QString ExpensesProvider::_apiDate(const std::optional<QDate> &date) {
    if (!date || !date->isValid()) {
        return QString();
    }
    return QStringLiteral("%1-%2-%3")
        .arg(date->year())
        .arg(date->month(), 2, 10, QLatin1Char('0'))
        .arg(date->day(), 2, 10, QLatin1Char('0'));
}

// Tries the general date parser first, then day, month, year split by "-", "/" or a space.
// "01/04/2023" read the second way gives 1 April 2023. An empty or unreadable text gives nothing,
// and callers then treat the book as having no start date.
std::optional<QDate> ExpensesProvider::parseBookStartDate(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    if (const auto iso = DateTime::parse(trimmed)) {
        return iso->date();
    }
    static const QRegularExpression separators(QStringLiteral("[-/ ]"));
    const QStringList parts = trimmed.split(separators);
    // The year must be the third part with at least four characters, so "01/04/23" is refused
    // rather than read as the year 23.
    if (parts.size() < 3 || parts[2].size() < 4) {
        return std::nullopt;
    }
    // Only the first four characters count, so a time stuck to the year does not spoil it.
    const auto year = rules::parseWholeText(parts[2].left(4));
    const auto month = rules::parseWholeText(parts[1]);
    const auto day = rules::parseWholeText(parts[0]);
    // Day and month may lie outside the calendar, but within bounds that keep the narrowing to int
    // and the date arithmetic below small. The year must be 1 to 9999.
    if (!year || !month || !day || *year < 1 || *year > 9999 || *month < -1200 || *month > 1200 ||
        *day < -40000 || *day > 40000) {
        return std::nullopt;
    }
    // A month or day past its range rolls over, as calendar arithmetic does.
    return QDate(int(*year), 1, 1).addMonths(int(*month) - 1).addDays(*day - 1);
}

// Either flag counts, `status` or `success`. A reply that is absent or an empty text is a failure
// before its keys are looked at. The two saves are stricter and ask for `success` itself.
bool ExpensesProvider::_isSuccess(const ApiReply &reply) {
    if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
        return false;
    }
    return reply.isTrue("status") || reply.isTrue("success");
}

// All year and range defaults go through here, so setting m_today moves them together.
QDate ExpensesProvider::today() const {
    return m_today ? m_today() : ShopClock::today();
}

// The whole current financial year. On 10 February 2024 the start year is 2023, so the range is 1
// April 2023 to 31 March 2024, labelled "FY 2023-24".
DateRangeResult ExpensesProvider::defaultRange() const {
    const int year = fyStartYearOf(today());
    return {QDate(year, 4, 1), QDate(year + 1, 3, 31), QStringLiteral("FY ") + fyLabel(year),
            QStringLiteral("year")};
}

// The default is worked out at each call, not stored, so with no range picked it moves on by
// itself when a new financial year begins.
DateRangeResult ExpensesProvider::activeRange() const {
    return m_selectedRange ? *m_selectedRange : defaultRange();
}

// A range with an open end runs to 31 March at the close of the current financial year.
QDate ExpensesProvider::rangeTo() const {
    const DateRangeResult range = activeRange();
    return range.to ? *range.to : QDate(fyStartYearOf(today()) + 1, 3, 31);
}

// A range with an open start goes back to 1 April of the first year the business can have entries
// for, as firstFyStartYear gives it.
QDate ExpensesProvider::rangeFrom() const {
    const DateRangeResult range = activeRange();
    return range.from ? *range.from : QDate(firstFyStartYear(), 4, 1);
}

std::optional<QDate> ExpensesProvider::_bookStartDate() const {
    return parseBookStartDate(business().bookStartDate);
}

// The earliest financial year offered. A book start date in the future is held to the current year
// by the `min`, so the year loops that count down to it still run at least once. With no readable
// start date it is the year before.
int ExpensesProvider::firstFyStartYear() const {
    const int current = fyStartYearOf(today());
    if (const auto start = _bookStartDate()) {
        return std::min(current, fyStartYearOf(*start));
    }
    return current - 1;
}

// The server lists entries by financial year, so each year the range touches is asked for, newest
// first. 10 May 2022 to 1 February 2024 gives "2023-24" and "2022-23". A range whose end falls in
// an earlier year than its start gives an empty list, and the load then ends without a request.
QStringList ExpensesProvider::_yearsToFetch() const {
    QStringList years;
    const int newest = fyStartYearOf(rangeTo());
    const int oldest = fyStartYearOf(rangeFrom());
    for (int year = newest; year >= oldest; --year) {
        years << fyLabel(year);
    }
    return years;
}

QString ExpensesProvider::_businessId() const {
    return business().businessId;
}

// Newest first, from the current year down to the first. With a book started in June 2021 and a
// date in 2023-24 the labels are "2023-24", "2022-23" and "2021-22".
QStringList ExpensesProvider::financialYearOptions() const {
    QStringList labels;
    const int first = firstFyStartYear();
    for (int year = fyStartYearOf(today()); year >= first; --year) {
        labels << fyLabel(year);
    }
    return labels;
}

// --- Figures from the loaded entries

const ExpenseFigures &ExpensesProvider::figures() const {
    const QDate from = rangeFrom();
    const QDate to = rangeTo();
    if (!m_figures || !m_figures->standFor(m_entries, from, to)) {
        if (m_figures) {
            // The old figures may hold a whole book of entries, so they are freed away from the UI
            // thread like the list itself.
            releaseOffThread(std::move(*m_figures));
        }
        m_figures = ExpenseFigures::of(m_entries, from, to);
    }
    return *m_figures;
}

QList<ExpensesIncomeDatum> ExpensesProvider::filteredEntries() const {
    return figures().entries;
}

QList<SummaryGraphPoint> ExpensesProvider::localGraph() const {
    return figures().graph;
}

LocalSummary ExpensesProvider::localSummary() const {
    return figures().sums;
}

// Keeps top-level categories of the wanted kind. One that carries no transaction type fits both
// debit and credit.
QList<ExpensesCategoryDatum> ExpensesProvider::categoriesFor(const QString &transactionType) const {
    QList<ExpensesCategoryDatum> kept;
    for (const ExpensesCategoryDatum &category : m_categories) {
        if (category.isTopLevel() &&
            (!category.transaction_type || *category.transaction_type == transactionType)) {
            kept.append(category);
        }
    }
    return kept;
}

// --- Server calls

void ExpensesProvider::refreshAll(QObject *context, Completion<> done) {
    // Shared, because each completion holds its own copy of `one`; with a plain int in the closure
    // each copy would count down on its own and never reach 0. `done` runs after the second
    // ending, whether the two loads succeeded or not.
    auto left = std::make_shared<int>(2);
    auto one = [left, done](bool) {
        if (--*left == 0) {
            done();
        }
    };
    getExpensesIncomeList(context, Completion<bool>(this, one));
    getExpensesSummary(context, Completion<bool>(this, one));
}

// Starts a new list load and makes any load under way outdated by raising the number. The old
// entries go at once, so screens show an empty, loading list until the last page is in. The years
// are fixed here; a later change of range needs a new load, which applyRange starts.
void ExpensesProvider::getExpensesIncomeList(QObject *context, Completion<bool> done) {
    noteBusiness();
    auto run = std::make_shared<ListRun>();
    run->id = ++m_listRequestId;
    run->years = _yearsToFetch();
    run->screen = context;
    run->done = std::move(done);
    // A book of thousands of entries takes longer than a frame to free.
    releaseOffThread(std::exchange(m_entries, {}));
    // The figures belong to the list just dropped, so they go with it.
    if (m_figures) {
        releaseOffThread(std::move(*m_figures));
        m_figures.reset();
    }
    m_isListLoading = true;
    Q_EMIT changed();
    fetchListPage(run);
}

// Asks for one page and, from its reply, calls itself for the next, so at most one page request of
// a load is on its way. It ends in finishListRun once the years are used up.
void ExpensesProvider::fetchListPage(const std::shared_ptr<ListRun> &run) {
    // `done` is told false rather than dropped, so a caller waiting on both loads, as refreshAll
    // does, still gets its count down.
    if (run->id != m_listRequestId) {
        run->done(false);
        return;
    }
    // Also reached at once when there are no years to fetch; the run then finishes with an empty
    // list and a false result.
    if (run->year >= run->years.size()) {
        finishListRun(run);
        return;
    }
    const QString path = ApiEndPoints::ExpensesIncomeList(_businessId(), run->years[run->year],
                                                          run->page, kExpensePageSize);
    using PageRead = rules::ReadResult<ExpensesIncomeModel>;
    // A page of a hundred entries is read where the reply is decoded, off the UI thread for
    // a large one: a year of the book comes as many pages one after another.
    const auto reader = [](ApiReply &answer) {
        if (answer.isObject()) {
            answer.read =
                std::make_shared<const PageRead>(ExpensesIncomeModel::fromJson(answer.json));
        }
    };
    auto reply = [this, run](const ApiReply &answer) {
        if (run->id != m_listRequestId) {
            // Overtaken by a newer load: this one stores nothing.
            run->done(false);
            return;
        }
        // The cast holds only because `reader` above is what fills `answer.read`, and it puts a
        // PageRead there. Change the type in both places or in neither.
        const auto *read = static_cast<const PageRead *>(answer.read.get());
        std::optional<PageRead> here;
        // No page was read beforehand, so it is read now; `here` owns the result and keeps `read`
        // valid to the end of this reply.
        if (read == nullptr && answer.isObject()) {
            read = &here.emplace(ExpensesIncomeModel::fromJson(answer.json));
        }
        if (!answer.isObject()) {
            // With 0 pages the step below leaves this year and goes on to the next one, so one bad
            // page does not end the whole load.
            run->pageCount = 0;
            qCWarning(lcExpenses) << "ExpensesIncomeList parse error: the reply is no object";
        } else if (!_isSuccess(answer)) {
            run->pageCount = 0;
            expenseSnack(run->screen,
                         expenseMessageOr(answer, QStringLiteral("Failed to load entries")));
        } else if (!*read) {
            run->pageCount = 0;
            qCWarning(lcExpenses).noquote()
                << "ExpensesIncomeList parse error: " << read->errorText();
        } else {
            // A reply without a page count is taken as the only page of its year.
            run->pageCount = read->value().totalPages.value_or(1);
            // Room for every page at the first: a list grown page by page now and then
            // copies all it holds in one turn.
            if (run->page == 1) {
                // The clamp keeps a senseless page count from reserving without limit: 3 pages
                // make room for 300 more entries, and anything above 1000 pages is treated as
                // 1000.
                run->collected.reserve(run->collected.size() +
                                       qsizetype(std::clamp<qint64>(run->pageCount, 1, 1000)) *
                                           kExpensePageSize);
            }
            run->collected.append(read->value().data);
            run->result = true;
        }
        // With 3 pages, the reply to page 3 raises `page` to 4, past the count, so the next year
        // starts at page 1. After a failed page the count is 0, and the same test moves on from
        // any page.
        if (++run->page > run->pageCount) {
            ++run->year;
            run->page = 1;
            run->pageCount = 1;
        }
        fetchListPage(run);
    };
    Api::request(QStringLiteral("ExpensesIncomeList Api"), HttpMethod::get,
                 ApiHandler(this, std::move(reply)), ExpenseJson(), path, reader);
}

// Hands the collected entries to a worker, which builds the figures, and stores both back on the
// application's thread. The provider's own fields are touched only in `apply`, never on the
// worker.
void ExpensesProvider::finishListRun(const std::shared_ptr<ListRun> &run) {
    // The day of each of thousands of entries, the chart and the sums take longer than a
    // frame: worked out on a worker from a copy of the list, which shares its entries.
    const Completion<std::shared_ptr<ExpenseFigures>> apply(
        this, [this, run](const std::shared_ptr<ExpenseFigures> &made) {
            if (run->id != m_listRequestId) {
                // Overtaken while the figures were worked out: this load stores nothing.
                releaseOffThread(std::move(*made));
                run->done(false);
                return;
            }
            // Entries and figures are stored before `changed` goes out, so a screen that reads on
            // the signal finds both in place.
            m_entries = std::move(run->collected);
            // The active range may have moved while the worker ran. Figures for another range are
            // dropped, and figures() works out new ones when they are next asked for.
            if (made->standFor(m_entries, rangeFrom(), rangeTo())) {
                m_figures = std::move(*made);
            } else {
                releaseOffThread(std::move(*made));
            }
            m_isListLoading = false;
            Q_EMIT changed();
            run->done(run->result);
        });
    // The range is read here, on the calling thread, and passed by value, since rangeFrom and
    // rangeTo read the provider's state.
    QThreadPool::globalInstance()->start(
        [apply, entries = run->collected, from = rangeFrom(), to = rangeTo()]() mutable {
            auto made = std::make_shared<ExpenseFigures>(ExpenseFigures::of(entries, from, to));
            // Lets go of the worker's share of the list before the result is posted, so the
            // closure does not hold it while the application's thread is busy.
            entries = {};
            // Queued to the application object, so `apply` runs on its thread in a later turn of
            // the event loop and not on the worker.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [apply = std::move(apply), made = std::move(made)] { apply(made); },
                Qt::QueuedConnection);
        });
}

// Loads the server's own totals for the active range. The last summary stays in place until a new
// one is read, so a failed load leaves the old figures standing.
void ExpensesProvider::getExpensesSummary(QObject *context, Completion<bool> done) {
    noteBusiness();
    const int id = ++m_summaryRequestId;
    const DateRangeResult range = activeRange();
    const QString from = _apiDate(rangeFrom());
    // The year view sends no single day; the other views send the first day of the range.
    const QString day = range.view == QStringLiteral("year") ? QString() : from;
    const QString path = ApiEndPoints::ExpensesSummary(_businessId(), day, selectedFinancialYear(),
                                                       from, _apiDate(rangeTo()), range.view);
    const QPointer<QObject> screen(context);
    auto reply = [this, id, screen, done](const ApiReply &answer) {
        // A newer summary was asked for, or the business changed: the caller hears false and the
        // stored summary is left alone.
        if (id != m_summaryRequestId) {
            done(false);
            return;
        }
        bool result = false;
        if (!answer.isObject()) {
            qCWarning(lcExpenses) << "ExpensesSummary parse error: the reply is no object";
        } else if (!_isSuccess(answer)) {
            expenseSnack(screen,
                         expenseMessageOr(answer, QStringLiteral("Failed to load summary")));
        } else if (auto read = ExpensesSummaryModel::fromJson(answer.json); !read) {
            qCWarning(lcExpenses).noquote() << "ExpensesSummary parse error: " << read.errorText();
        } else {
            m_summary = std::move(read.value().data);
            result = true;
        }
        Q_EMIT changed();
        done(result);
    };
    Api::request(QStringLiteral("ExpensesSummary Api"), HttpMethod::get,
                 ApiHandler(this, std::move(reply)), ExpenseJson(), path);
}

// Loads debit or credit stats for the given dates; an open date is sent as an empty text. The old
// list is cleared before the request, unlike the summary, so stats of the other kind do not show
// meanwhile.
void ExpensesProvider::getExpensesStats(QObject *context, const std::optional<QDate> &from,
                                        bool isExpense, const std::optional<QDate> &to,
                                        Completion<bool> done) {
    noteBusiness();
    const int id = ++m_statsRequestId;
    m_stats.clear();
    m_isStatsLoading = true;
    Q_EMIT changed();
    const QString path =
        ApiEndPoints::ExpensesStats(_businessId(), _apiDate(from), _apiDate(to),
                                    isExpense ? QStringLiteral("debit") : QStringLiteral("credit"));
    const QPointer<QObject> screen(context);
    auto reply = [this, id, screen, done](const ApiReply &answer) {
        // The loading flag is left on here on purpose: it now belongs to the newer request, whose
        // own reply turns it off.
        if (id != m_statsRequestId) {
            done(false);
            return;
        }
        bool result = false;
        if (!answer.isObject()) {
            qCWarning(lcExpenses) << "ExpensesStats parse error: the reply is no object";
        } else if (!_isSuccess(answer)) {
            expenseSnack(screen, expenseMessageOr(answer, QStringLiteral("Failed to load stats")));
        } else if (auto read = ExpensesStatModel::fromJson(answer.json); !read) {
            qCWarning(lcExpenses).noquote() << "ExpensesStats parse error: " << read.errorText();
        } else {
            // Copied out before the next line moves the whole model away; the other way round the
            // list could come out empty.
            m_stats = read->data;
            m_statModel = std::move(read.value());
            result = true;
        }
        m_isStatsLoading = false;
        Q_EMIT changed();
        done(result);
    };
    Api::request(QStringLiteral("ExpensesStats Api"), HttpMethod::get,
                 ApiHandler(this, std::move(reply)), ExpenseJson(), path);
}

// Has no request number, only the business it was asked for. Two loads for the same business are
// both stored, and the reply that comes last stands.
void ExpensesProvider::getExpensesCategoryList(QObject *context, Completion<bool> done) {
    noteBusiness();
    m_isCategoryLoading = true;
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    const QString business = _businessId();
    auto reply = [this, screen, done, business](const ApiReply &answer) {
        bool result = false;
        if (business != _businessId()) {
            // Asked for the business before; its categories are not this one's.
        } else if (!answer.isObject()) {
            qCWarning(lcExpenses) << "ExpensesCategoryList parse error: the reply is no object";
        } else if (!_isSuccess(answer)) {
            expenseSnack(screen,
                         expenseMessageOr(answer, QStringLiteral("Failed to load categories")));
        } else if (auto read = ExpensesCategoryModel::fromJson(answer.json); !read) {
            qCWarning(lcExpenses).noquote()
                << "ExpensesCategoryList parse error: " << read.errorText();
        } else {
            m_categories = read->data;
            m_categoryModel = std::move(read.value());
            result = true;
        }
        // Cleared in each case, even for a reply of the former business, because this reply has no
        // early way out.
        m_isCategoryLoading = false;
        Q_EMIT changed();
        done(result);
    };
    Api::request(QStringLiteral("ExpensesCategoryList Api"), HttpMethod::get,
                 ApiHandler(this, std::move(reply)), ExpenseJson(),
                 ApiEndPoints::ExpensesCategoryList(business));
}

// Saves a category through m_categoryWrite, giving it three parts: `send` posts the body, the
// check looks in the server's list when the reply said nothing, and `finish` takes the outcome.
// The completion gets the saved category, or nothing on failure.
void ExpensesProvider::expensesCategoryUpsert(
    QObject *context, const QString &name, const QString &transactionType,
    Completion<std::optional<ExpensesCategoryDatum>> done) {
    noteBusiness();
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    const QString business = _businessId();
    const ExpenseJson body{{"type", "2"},
                           {"reference_id", business.toStdString()},
                           {"name", name.toStdString()},
                           {"transaction_type", transactionType.toStdString()}};
    const QPointer<QObject> screen(context);
    auto finish = [this, screen, closeLoading, done](const std::optional<ApiReply> &reply) {
        std::optional<ExpensesCategoryDatum> saved;
        if (!reply) {
            // Its outcome is not known, or it was not saved: the sheet was told.
        } else if (const ApiReply &answer = *reply; !answer.isObject()) {
            qCWarning(lcExpenses) << "ExpensesCategoryUpsert parse error: the reply is no object";
            expenseSnack(screen, QStringLiteral("Something went wrong"));
        } else if (!answer.isTrue("success")) {
            expenseSnack(screen,
                         expenseMessageOr(answer, QStringLiteral("Failed to save category")));
        } else if (auto read = ExpensesCategoryDatum::fromJson(rules::valueAt(answer.json, "data"));
                   !read) {
            qCWarning(lcExpenses).noquote()
                << "ExpensesCategoryUpsert parse error: " << read.errorText();
            expenseSnack(screen, QStringLiteral("Something went wrong"));
        } else {
            // A category already held under the same id is replaced where it stands, so the order
            // does not change. One that is new, or came back without an id, is added at the end.
            saved = std::move(read.value());
            bool replaced = false;
            if (saved->id) {
                for (ExpensesCategoryDatum &category : m_categories) {
                    if (category.id == saved->id) {
                        category = *saved;
                        replaced = true;
                        break;
                    }
                }
            }
            if (!replaced) {
                m_categories.append(*saved);
            }
        }
        // The dialog closes before `done` runs, so whatever the caller opens next does not come up
        // under it.
        closeLoading();
        Q_EMIT changed();
        done(saved);
    };
    const auto send = [this, body](const WriteOnce::Reply &reply) {
        Api::request(QStringLiteral("ExpensesCategoryUpsert Api"), HttpMethod::post,
                     ApiHandler(this, reply), body, QStringLiteral("payment/category/upsert"));
    };
    // The matches are counted now, before the request goes out. Counted later, the list might
    // already hold the new category, and the check would have no true base to compare with.
    m_categoryWrite.run(context, send,
                        categoryCheck(business, name, transactionType,
                                      categoryMatches(m_categories, name, transactionType)),
                        finish);
}

// Names are compared without outer spaces or letter case: held " Rent " and "rent", both debit,
// give 2 for "RENT" and debit. A category without a type counts as an empty type, so it does not
// match debit or credit.
int ExpensesProvider::categoryMatches(const QList<ExpensesCategoryDatum> &categories,
                                      const QString &name, const QString &transactionType) {
    const QString wanted = name.trimmed().toLower();
    int count = 0;
    for (const ExpensesCategoryDatum &category : categories) {
        count += category.name.value_or(QString()).trimmed().toLower() == wanted &&
                         category.transaction_type.value_or(QString()) == transactionType
                     ? 1
                     : 0;
    }
    return count;
}

// A category save whose reply said nothing landed when the server lists one more category
// of that name and kind than this device held before it went out.
WriteOnce::Check ExpensesProvider::categoryCheck(const QString &business, const QString &name,
                                                 const QString &transactionType, int heldBefore) {
    return [this, business, name, transactionType,
            heldBefore](const std::function<void(const WriteOnce::Found &)> &found) {
        auto reply = [name, transactionType, heldBefore, found](const ApiReply &answer) {
            // A list that cannot be read proves nothing either way, so the outcome stays unknown
            // rather than not landed.
            if (!answer.answered || !answer.isObject() || !_isSuccess(answer)) {
                found({WriteLanding::unknown, {}});
                return;
            }
            auto read = ExpensesCategoryModel::fromJson(answer.json);
            if (!read) {
                found({WriteLanding::unknown, {}});
                return;
            }
            const QList<ExpensesCategoryDatum> &listed = read->data;
            // With 1 held before, 1 listed means the save did not arrive and 2 listed means it
            // did. A plain search by name would take the older namesake for the new one.
            if (categoryMatches(listed, name, transactionType) <= heldBefore) {
                found({WriteLanding::notLanded, {}});
                return;
            }
            // The newest of that name is the one this save made.
            const ExpensesCategoryDatum *newest = nullptr;
            for (const ExpensesCategoryDatum &category : listed) {
                // Passes a list of one so that the same comparison decides here as in the count
                // above. A missing id counts as 0 and loses to a real one.
                if (categoryMatches({category}, name, transactionType) == 1 &&
                    (!newest || category.id.value_or(0) > newest->id.value_or(0))) {
                    newest = &category;
                }
            }
            // Built like the reply to a save, with the `success` and `data` that the save's
            // `finish` reads, so a category found this way is stored as any other.
            found({WriteLanding::landed,
                   ApiReply::fromJson(
                       {{"success", true}, {"data", newest ? newest->toJson() : rules::Json()}})});
        };
        Api::request(QStringLiteral("ExpensesCategoryUpsert check Api"), HttpMethod::get,
                     ApiHandler(this, std::move(reply)), ExpenseJson(),
                     ApiEndPoints::ExpensesCategoryList(business));
    };
}

// Deletes one entry on the server, then takes it out of the loaded list and figures without
// loading the list again; only the summary is fetched anew.
void ExpensesProvider::expensesIncomeDelete(QObject *context, const QString &id,
                                            Completion<bool> done) {
    noteBusiness();
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    // Shared by the reply and the end-of-request handler below, so that `done` is told once: if
    // the reply ran, the end handler does nothing more.
    auto answered = std::make_shared<bool>(false);
    auto reply = [this, screen, id, closeLoading, done, answered](const ApiReply &answer) {
        *answered = true;
        bool result = false;
        if (!answer.isObject()) {
            qCWarning(lcExpenses) << "ExpensesIncomeDelete parse error: the reply is no object";
            expenseSnack(screen, QStringLiteral("Something went wrong"));
        } else if (!_isSuccess(answer)) {
            // The reason may come under `message` or `msg`; the first that holds a text is shown,
            // else the fixed sentence.
            expenseSnack(screen,
                         expenseReplyText(answer, "message")
                             .value_or(expenseReplyText(answer, "msg")
                                           .value_or(QStringLiteral("Failed to delete entry"))));
        } else {
            const auto gone = [&id](const ExpensesIncomeDatum &entry) {
                return expenseIdText(entry.id) == id;
            };
            // The figures lose the entry too, rather than be worked out again on this turn.
            const bool figured =
                m_figures && m_figures->standFor(m_entries, rangeFrom(), rangeTo());
            // `figured` has to be worked out before this line, since it asks whether the figures
            // stand for the list as it was with the entry still in it.
            m_entries.removeIf(gone);
            if (figured) {
                // Gets the shortened list, so the figures go on standing for m_entries. Figures
                // that were already out of date are left for figures() to rebuild.
                m_figures->drop(gone, m_entries);
            }
            result = true;
        }
        closeLoading();
        Q_EMIT changed();
        done(result);
        if (result) {
            getExpensesSummary(screen.data());
        }
    };
    // Some form outcomes only show a message; the dialog and the caller still hear the end.
    Completion<> finished(this, [this, closeLoading, done, answered] {
        if (!*answered) {
            closeLoading();
            Q_EMIT changed();
            done(false);
        }
    });
    Api::formdatarequest(QStringLiteral("ExpensesIncomeDelete Api"), context, true,
                         HttpMethod::delete_, ApiHandler(this, std::move(reply)), FormData(),
                         ApiEndPoints::ExpensesIncomeDelete(id), finished);
}

// Saves a new or edited entry. A draft left unsettled by an earlier save is settled first; only
// then does `send` post the form. An answered request goes to `finish`, an unanswered one is
// remembered and looked for in the book. Each way out closes the dialog, emits `changed` and tells
// `done` once.
void ExpensesProvider::expensesIncomeUpsert(QObject *context, const EntryDraft &draft,
                                            Completion<std::optional<ExpensesIncomeDatum>> fn) {
    noteBusiness();
    m_isSavingEntry = true;
    // Wraps the caller's completion so that each ending of the save also turns the saving flag
    // off; the code below must call `done` and not `fn`.
    const Completion<std::optional<ExpensesIncomeDatum>> done(
        this, [this, fn](const std::optional<ExpensesIncomeDatum> &saved) {
            m_isSavingEntry = false;
            Q_EMIT changed();
            fn(saved);
        });
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    // An absent id is sent as an empty field, not as 0 and not left out.
    const auto whole = [](const std::optional<qint64> &value) {
        return value ? QString::number(*value) : QString();
    };
    FormData form;
    form.addField(QStringLiteral("reference_type"), QStringLiteral("2"));
    form.addField(QStringLiteral("bussiness_id"), _businessId());
    form.addField(QStringLiteral("income_expense_category_id"), whole(draft.categoryId));
    form.addField(QStringLiteral("total_amount"), draft.totalAmount);
    form.addField(QStringLiteral("payment_mode_id"), whole(draft.paymentModeId));
    form.addField(QStringLiteral("payment_date"), _apiDate(draft.paymentDate));
    form.addField(QStringLiteral("utr"), draft.utr);
    form.addField(QStringLiteral("remark"), draft.remark);
    form.addField(QStringLiteral("transaction_type"),
                  draft.isExpense ? QStringLiteral("debit") : QStringLiteral("credit"));
    // The id is what makes the request an edit; a new entry is sent without this field.
    if (draft.id) {
        form.addField(QStringLiteral("id"), QString::number(*draft.id));
    }
    // All files go under the same field name, one part for each path.
    for (const QString &path : draft.newFiles) {
        form.addFile(QStringLiteral("attachment"), path);
    }
    const QPointer<QObject> screen(context);
    auto answered = std::make_shared<bool>(false);
    const QString categoryName = draft.categoryName;
    auto finish = [this, screen, closeLoading, done, categoryName](const ApiReply &answer) {
        std::optional<ExpensesIncomeDatum> saved;
        if (!answer.isObject()) {
            qCWarning(lcExpenses) << "ExpensesIncomeUpsert parse error: the reply is no object";
            expenseSnack(screen, QStringLiteral("Something went wrong"));
        } else if (!answer.isTrue("success")) {
            expenseSnack(screen, expenseMessageOr(answer, QStringLiteral("Failed to save entry")));
        } else if (auto read = ExpensesIncomeDatum::fromJson(rules::valueAt(answer.json, "data"));
                   !read) {
            qCWarning(lcExpenses).noquote()
                << "ExpensesIncomeUpsert parse error: " << read.errorText();
            expenseSnack(screen, QStringLiteral("Something went wrong"));
        } else {
            saved = std::move(read.value());
            // A reply without a category name would leave the row blank, so the name picked in the
            // draft is used until the list is loaded again.
            if (!saved->category_name || saved->category_name->isEmpty()) {
                saved->category_name = categoryName;
            }
            // An entry saved without an id must match nothing: two missing ids compare equal, and
            // an unrelated row would be overwritten.
            const auto same = std::find_if(m_entries.begin(), m_entries.end(),
                                           [&](const ExpensesIncomeDatum &entry) {
                                               return saved->id && entry.id == saved->id;
                                           });
            if (same != m_entries.end()) {
                *same = *saved;
            } else {
                // New entries go on top, in line with a book that lists the newest first.
                m_entries.prepend(*saved);
            }
        }
        closeLoading();
        Q_EMIT changed();
        done(saved);
        // The caller has been told by now, so it need not wait for the reloads. The list load
        // empties m_entries and brings the server's own version of the entry.
        if (saved) {
            getExpensesIncomeList(screen.data());
            getExpensesSummary(screen.data());
        }
    };
    // An entry whose reply said nothing is looked for in the book before anything is sent
    // again: found, it ends as saved; not found, `send` (if any) sends this one.
    auto settle = [this, screen, closeLoading, done, finish](std::function<void()> send) {
        // Starts at page 1 with no matches seen. The answer has three outcomes: landed, not landed
        // or unknown.
        findUnsettledEntry(
            *m_unsettledEntry, 1, 0,
            Completion<EntryLanding>(this, [=, this](const EntryLanding &found) {
                if (found.landing == WriteLanding::landed) {
                    // The screen says it was saved, as after a reply.
                    m_unsettledEntry.reset();
                    withdrawEntryOutcome();
                    // Dressed as a successful reply, so the entry found in the book is stored and
                    // reported by the same steps as one the server had answered.
                    finish(ApiReply::fromJson({{"success", true}, {"data", found.entry}}));
                    return;
                }
                if (found.landing == WriteLanding::notLanded) {
                    m_unsettledEntry.reset();
                    // Not in the book, so sending now cannot make a second copy. The dialog stays
                    // open and `done` is not told yet; the new request does both.
                    if (send) {
                        send();
                        return;
                    }
                }
                // Reached when the outcome is unknown, or when it did not land and there is
                // nothing to send. In the unknown case m_unsettledEntry stays set, which makes the
                // next save check again first.
                m_entryOutcomeSaid = true;
                expenseSnack(
                    screen,
                    found.landing == WriteLanding::notLanded ? kEntryNotLanded : kEntryStillUnknown,
                    kEntryTopic);
                closeLoading();
                Q_EMIT changed();
                done(std::nullopt);
            }));
    };
    auto reply = [this, screen, answered, draft, finish, settle](const ApiReply &answer) {
        *answered = true;
        // No answer does not mean no entry: the server may have saved it before the connection
        // broke. The draft is kept with the number of like entries already held, which the search
        // compares against.
        if (!answer.answered) {
            m_unsettledEntry = UnsettledEntry{draft, localMatches(draft)};
            m_entryOutcomeSaid = true;
            expenseSnack(screen, kEntryUnknown, kEntryTopic);
            // No `send` is passed, so this round only looks; sending again is left to the user's
            // next Save. The flag set above keeps `finished` from ending the save while the search
            // runs.
            settle({});
            return;
        }
        // The outcome is known now, so a notice from an earlier unanswered try is taken down
        // before the new result is shown.
        withdrawEntryOutcome();
        finish(answer);
    };
    Completion<> finished(this, [this, closeLoading, done, answered] {
        if (!*answered) {
            closeLoading();
            Q_EMIT changed();
            done(std::nullopt);
        }
    });
    // Holds the screen weakly, because after a search of the book this may run long after the
    // call, when the screen is already closed.
    auto send = [this, context = QPointer<QObject>(context), form, reply, finished] {
        Api::formdatarequest(QStringLiteral("ExpensesIncomeUpsert Api"), context.data(), true,
                             HttpMethod::post, ApiHandler(this, reply), form,
                             QStringLiteral("payment/upsert"), finished);
    };
    // The earlier draft is looked for first, and this one goes out only if that one is not in the
    // book. With nothing unsettled the form is sent at once.
    if (m_unsettledEntry) {
        settle(send);
    } else {
        send();
    }
}

namespace {

// Whether a book entry (as the server writes it) is the draft's entry.
bool entryIsDraft(const rules::Json &row, const ExpensesProvider::EntryDraft &draft) {
    // Brings a field to trimmed text whether the server wrote a number or a string; a missing or
    // null field becomes empty, the same as an unset value in the draft.
    const auto text = [&row](const char *key) {
        const rules::Json value = rules::valueAt(row, key);
        return value.is_null() ? QString() : rules::textForm(value).trimmed();
    };
    // Amounts are compared as decimals and not as texts, so the way they are written does not
    // decide. If either side cannot be read, the row is no match.
    const std::optional<Decimal> amount = Decimal::parse(QStringView(text("total_amount")));
    const std::optional<Decimal> wanted = Decimal::parse(QStringView(draft.totalAmount.trimmed()));
    const QString date = draft.paymentDate ? draft.paymentDate->toString(Qt::ISODate) : QString();
    // Amount, day, category, kind and remark must all agree. Only the first ten characters of the
    // date count, so a time behind "2024-05-10" makes no difference.
    return amount && wanted && *amount == *wanted && text("payment_date").left(10) == date &&
           text("income_expense_category_id") ==
               (draft.categoryId ? QString::number(*draft.categoryId) : QString()) &&
           text("transaction_type") ==
               (draft.isExpense ? QStringLiteral("debit") : QStringLiteral("credit")) &&
           text("remark") == draft.remark.trimmed();
}

}  // namespace

// Clears the flag as it reads it, so the notices are withdrawn once for each time one was shown,
// and a normal save does not touch the notice store.
void ExpensesProvider::withdrawEntryOutcome() {
    if (std::exchange(m_entryOutcomeSaid, false)) {
        withdrawNotices(kEntryTopic);
    }
}

// Counts the loaded entries that look just like the draft. Each is turned into the JSON form
// first, so that entryIsDraft judges held entries and server rows by one rule.
int ExpensesProvider::localMatches(const EntryDraft &draft) const {
    int count = 0;
    for (const ExpensesIncomeDatum &entry : m_entries) {
        rules::Json row = entry.toJson();
        // The day as the book shows it, whatever zone the written date-time is in.
        row["payment_date"] = entry.payment_date
                                  ? entry.payment_date->date().toString(Qt::ISODate).toStdString()
                                  : std::string();
        if (entryIsDraft(row, draft)) {
            ++count;
        }
    }
    return count;
}

// Looks through the book one page at a time; `seen` carries the matches of the earlier pages. An
// edited entry is found by its id, a new one by counting entries like it against the number held
// before. A page that cannot be read ends the search as unknown.
void ExpensesProvider::findUnsettledEntry(const UnsettledEntry &unsettled, qint64 page, int seen,
                                          Completion<EntryLanding> found) {
    // Only the financial year of the entry's date is searched: 10 February 2024 looks in
    // "2023-24". A draft without a date uses today's year.
    const QDate date = unsettled.draft.paymentDate.value_or(today());
    const QString path = ApiEndPoints::ExpensesIncomeList(
        _businessId(), fyLabel(fyStartYearOf(date)), page, kExpensePageSize);
    // `unsettled` is copied into the closure: the caller's reference points at m_unsettledEntry,
    // which may be reset before or during the call to `found`.
    auto reply = [this, unsettled, page, seen, date, found](const ApiReply &answer) {
        const EntryDraft &draft = unsettled.draft;
        const rules::Json rows =
            answer.isObject() ? rules::valueAt(answer.json, "data") : rules::Json();
        // Must not be read as an empty book: that would report the entry as not landed and let it
        // be sent twice.
        if (!answer.answered || !rows.is_array()) {
            found(EntryLanding{WriteLanding::unknown, {}});
            return;
        }
        int matches = seen;
        rules::Json newest;
        bool older = false;  // the book is newest first: past the date, nothing more matches
        for (const rules::Json &row : rows) {
            const bool mine =
                draft.id ? rules::textForm(rules::valueAt(row, "id")) == QString::number(*draft.id)
                         : entryIsDraft(row, draft);
            // The id settles it at the first hit: if the row now holds the draft's values the edit
            // arrived, if it still differs it did not. No further page is needed.
            if (draft.id && mine) {
                const bool landed = entryIsDraft(row, draft);
                found(EntryLanding{landed ? WriteLanding::landed : WriteLanding::notLanded,
                                   landed ? row : rules::Json()});
                return;
            }
            if (mine) {
                ++matches;
                if (newest.is_null()) {
                    newest = row;
                }
            }
            // Dates written as year-month-day sort as text, so "2024-05-02" < "2024-05-10" holds
            // without parsing. The rest of the page is still read; the flag only stops further
            // pages.
            const rules::Json day = rules::valueAt(row, "payment_date");
            if (day.is_string() && QString::fromStdString(day.get<std::string>()).left(10) <
                                       date.toString(Qt::ISODate)) {
                older = true;
            }
        }
        // Without a page count the first page is taken as the only one.
        const qint64 pages =
            rules::lenientWhole(rules::valueAt(answer.json, "totalPages")).value_or(1);
        // Goes on while the book has not passed the entry's date, pages are left and fewer than 20
        // were read, which bounds the search at 2000 entries.
        if (!older && page < pages && page < 20) {
            findUnsettledEntry(unsettled, page + 1, matches, found);
            return;
        }
        // No row with this id came up in the pages read, so the edit is reported as not landed.
        if (draft.id) {
            found(EntryLanding{WriteLanding::notLanded, {}});
        } else if (matches > unsettled.heldBefore) {
            // One entry more than before means the save arrived: with 1 held, 2 matches mean
            // landed and 1 means not landed. Two equal entries on one day are allowed, so a single
            // match alone proves nothing.
            found(EntryLanding{WriteLanding::landed, newest});
        } else {
            found(EntryLanding{WriteLanding::notLanded, {}});
        }
    };
    Api::request(QStringLiteral("ExpensesIncomeUpsert check Api"), HttpMethod::get,
                 ApiHandler(this, std::move(reply)), rules::Json::object(), path);
}

void ExpensesProvider::applyRange(QObject *context, const DateRangeResult &range,
                                  Completion<> done) {
    // Set before refreshAll, because both loads read their dates through activeRange when they
    // start. `changed` goes out first, so screens can show the new range before the replies come.
    m_selectedRange = range;
    Q_EMIT changed();
    refreshAll(context, std::move(done));
}
