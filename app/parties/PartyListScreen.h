#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/async/Completion.h"
#include "core/async/TimerSource.h"
#include "models/DuePartyListModel.h"
#include "models/PartyListModel.h"

class AddBusinesProvider;
class ContactList;
class QLabel;
class QListView;
class QStackedLayout;
class TextEditingController;

struct PartyListScreenArgs {
    bool isPicker = false;      // a tap returns the party
    bool showBack = false;      // the back button on wide layouts too
    bool doubleback = false;    // handed to the add form: its save ends the picking
    bool showContacts = false;  // a second tab with the contacts list
    // The chosen party in picking mode; without it the route closes with the party.
    std::function<void(const PartyListDatum &)> onSelect{};
};

// The business's parties with a search over name, contact person and number and the
// walk-in customer on top: the bill editors' party picker, and outside picking mode the
// list that opens a party's dues ledger. It keeps no copy of the list: the rows are the
// business state's, filtered here at most once per 400 ms of typing.
class PartyListScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PartyListScreen)
public:
    using Args = PartyListScreenArgs;
    explicit PartyListScreen(Args args, QWidget *parent = nullptr);
    ~PartyListScreen() override;

    // The search's 400 ms wait; null goes back to the event loop's timers.
    static void setTimers(TimerSource *timers);
    static constexpr int searchDelayMs = 400;

    const Args &args() const { return m_args; }
    QString appliedQuery() const { return m_query; }
    int redrawCount() const { return m_redraws; }
    TextEditingController *search() const { return m_search; }
    QListView *rows() const { return m_rows; }
    // The shown rows: the walk-in customer first on an empty query, then the matches.
    QList<PartyListDatum> shownParties() const { return m_shown; }
    bool walkInShown() const { return m_walkInShown; }
    bool showsSpinner() const;
    bool showsNotFound() const;
    QLabel *notFoundText() const { return m_notFoundText; }
    QWidget *addButton() const { return m_addButton; }
    QWidget *tabBar() const { return m_tabBar; }
    ContactList *contacts() const { return m_contacts; }
    int currentTab() const { return m_tab; }
    void setCurrentTab(int tab);

    // A row tapped, or its edit button; row numbers count the shown rows.
    void tapRow(int row);
    void editRow(int row);
    // The header's add button.
    void openAddForm();
    // Loads the list again (the refresh gesture, F5).
    void refresh(Completion<bool> done = {});

Q_SIGNALS:
    void redrawn();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onTyped();
    void applyQuery();
    void redraw();
    void onBusinessChanged();
    void _selectParty(const PartyListDatum &party);
    void openForm(std::optional<PartyListDatum> party, bool doubleback);

    Args m_args;
    QPointer<AddBusinesProvider> m_business;
    TextEditingController *m_search = nullptr;
    QString m_query;
    TimerSource::Handle m_debounce = 0;
    QList<PartyListDatum> m_seenList;
    bool m_seenLoading = false;
    QList<PartyListDatum> m_shown;
    bool m_walkInShown = false;
    int m_redraws = 0;
    int m_tab = 0;
    QListView *m_rows = nullptr;
    class PartyRowsModel *m_model = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_notFound = nullptr;
    QLabel *m_notFoundText = nullptr;
    QStackedLayout *m_partiesBody = nullptr;
    QStackedLayout *m_tabs = nullptr;
    QWidget *m_addButton = nullptr;
    QWidget *m_tabBar = nullptr;
    QList<QWidget *> m_tabButtons;
    ContactList *m_contacts = nullptr;
};
