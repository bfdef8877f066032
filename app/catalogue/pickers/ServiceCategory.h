#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "models/SubChildCategoryModal.h"

class AddBusinesProvider;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class PillFlowLayout;

// The business categories: every category as a pill, the business's own (its category
// mappings of type 2) chosen at the start, and "Save Category" saving the chosen ones
// into the business profile. The choice lives in the business state; the page empties it
// when it opens and when it closes.
class ServiceCategory final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceCategory)
public:
    explicit ServiceCategory(QWidget *parent = nullptr);
    ~ServiceCategory() override;

    // The categories whose name holds the trimmed search, whatever the case.
    static QList<SubChild_CategoryModalDatum> filterCategories(
        const QList<SubChild_CategoryModalDatum> &categories, const QString &search);
    void _preSelectCategories();
    void save();

    bool preselected() const { return m_preselected; }
    QLineEdit *searchField() const { return m_search; }
    QString headingText() const;
    // The pill of a shown category, null when it is not shown.
    QPushButton *pill(qint64 id) const;
    // "spinner", "pills" or "empty".
    QString bodyState() const;
    QString footerTitle() const { return m_footerTitle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void emptyChosen();
    void rebuild();
    void rebuildPills();
    void restylePills();
    void rebuildFooter();

    QPointer<AddBusinesProvider> m_state;
    bool m_preselected = false;
    bool m_preselectQueued = false;
    bool m_started = false;
    QString m_searchText;
    QList<SubChild_CategoryModalDatum> m_shown;
    const SubChild_CategoryModalDatum *m_pillsFrom = nullptr;
    qsizetype m_pillsCount = -1;
    QString m_pillsSearch;
    bool m_pillsBuilt = false;

    QLineEdit *m_search = nullptr;
    QWidget *m_clear = nullptr;
    QLabel *m_heading = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_pillsHost = nullptr;
    PillFlowLayout *m_pills = nullptr;
    QHash<qint64, QPushButton *> m_pillById;
    QWidget *m_footerHost = nullptr;
    QVBoxLayout *m_footer = nullptr;
    QString m_footerTitle;
    int m_footerKind = -1;  // 0 spinner, 1 button, what the footer holds now
};
