#pragma once

#include <QList>
#include <QWidget>

#include <functional>

#include "components/TextEditingController.h"
#include "models/MyBusinessModel.h"

class QScrollArea;
class QVBoxLayout;

// The dashboard's business switcher and sign-out dialog.
namespace dashboardsheets {

// Opens the switcher over a snapshot of the business list; a chosen row closes it and
// is handed to onChoose.
void openBusinessSwitcher(QWidget *context, bool staff,
                          std::function<void(const MybusinessDatum &)> onChoose);
// Opens the sign-out dialog on the root navigator.
void openLogoutDialog(QWidget *context);

// The sign-out dialog's measures for a window width.
struct LogoutMeasures {
    int maxWidth;
    int icon;
    int title;
    int message;
    int button;
};
LogoutMeasures logoutMeasures(qreal windowWidth);

}  // namespace dashboardsheets

// The switcher's content: title, search, the rows of the businesses that match, and the
// "addnew" row for an owner.
class BusinessSwitcher final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessSwitcher)
public:
    BusinessSwitcher(QList<MybusinessDatum> businesses, bool staff,
                     std::function<void(const MybusinessDatum &)> onChoose, QWidget *parent);

    TextEditingController *search() { return &m_search; }
    // The names of the rows shown, in order.
    QStringList rowNames() const;
    QWidget *addNewRow() const { return m_addNew; }
    QWidget *noBusinessText() const { return m_none; }

private:
    void filter();
    void choose(const MybusinessDatum &business);

    QList<MybusinessDatum> m_businesses;
    std::function<void(const MybusinessDatum &)> m_onChoose;
    TextEditingController m_search;
    QWidget *m_clear = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_none = nullptr;
    QWidget *m_addNew = nullptr;
};
