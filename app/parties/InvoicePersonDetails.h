#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/async/TimerSource.h"
#include "models/PartyListModel.h"
#include "models/StateListModel.h"
#include "storage/LocalDbProvider.h"

class DropdownTextfieldBase;
class GstAddressBillingSection;
class HeadingTextFormField;
class MyButton;
class QLabel;
class QScrollArea;
class TextEditingController;

// The sheet in which a party is added or edited: the mobile number (looked up among the
// service's users), the name and the GSTIN and billing-address block. Its texts are the
// contacts provider's party-form texts, written when it opens. A refused save keeps
// every text, stays open and shows the server's message.
class InvoicePersonDetails final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoicePersonDetails)
public:
    struct Args {
        std::optional<QString> contactNumber{};
        std::optional<QString> partyName{};
        std::optional<PartyListDatum> party{};  // none: a new party
        bool doubleback = false;
    };

    explicit InvoicePersonDetails(Args args, QWidget *parent = nullptr);
    ~InvoicePersonDetails() override;

    // The lookup's 1200 ms wait; null goes back to the event loop's timers.
    static void setTimers(TimerSource *timers);
    static constexpr int lookupDelayMs = 1200;

    // "saveparty" (closes) and "Save & New" (keeps a new party's sheet open).
    void save(bool closes);

    DropdownTextfieldBase *mobileField() const { return m_mobile; }
    HeadingTextFormField *nameField() const { return m_name; }
    GstAddressBillingSection *gstSection() const { return m_section; }
    MyButton *saveButton() const { return m_saveButton; }
    MyButton *saveAndNewButton() const { return m_saveAndNewButton; }
    QLabel *saveError() const { return m_saveError; }
    std::optional<StateListResult> chosenState() const { return m_chosenState; }
    bool saving() const { return m_saving; }
    bool lookupPending() const { return m_lookup != 0; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;

Q_SIGNALS:
    // A save came back; saved tells how.
    void saveFinished(bool saved);

private:
    void loadStates();
    void refreshStates();
    void onMobileChanged(const QString &text);
    void cancelLookup();
    void runLookup(const QString &number);
    void closeSheet();
    void clearAfterSave();
    TextEditingController *bind(QString PartyFormTexts::*field, const QString &text);

    Args m_args;
    QPointer<LocalDbProvider> m_texts;
    TextEditingController *m_mobileText = nullptr;
    TextEditingController *m_nameText = nullptr;
    TextEditingController *m_gstText = nullptr;
    TextEditingController *m_addressText = nullptr;
    TextEditingController *m_pincodeText = nullptr;
    TextEditingController *m_openingText = nullptr;
    TextEditingController *m_creditText = nullptr;
    DropdownTextfieldBase *m_mobile = nullptr;
    HeadingTextFormField *m_name = nullptr;
    GstAddressBillingSection *m_section = nullptr;
    QLabel *m_saveError = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    MyButton *m_saveButton = nullptr;
    MyButton *m_saveAndNewButton = nullptr;
    std::optional<StateListResult> m_chosenState;
    TimerSource::Handle m_lookup = 0;
    bool m_saving = false;
};
