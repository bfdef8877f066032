#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "models/UnitListModel.h"

class AddBusinesProvider;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The units of measure a business uses: every unit of the business state's list with a
// box, those with a mapping id ticked at the start. "Done" saves the ticked ones as the
// business's mapping and closes the page with them (a QList<UniListDatum>); the back
// button closes it with nothing and forgets the changes.
class UnitList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnitList)
public:
    explicit UnitList(QWidget *parent = nullptr);
    ~UnitList() override;

    // The units whose name or code holds the trimmed search, whatever the case.
    static QList<UniListDatum> filterUnits(const QList<UniListDatum> &units, const QString &search);
    QList<UniListDatum> _filter() const;
    void _toggle(const UniListDatum &unit, bool on);
    void _toggleAll(const QList<UniListDatum> &visible, bool on);
    void _onDone();

    // In the order they were ticked.
    const QList<qint64> &selectedIds() const { return m_selectedOrder; }
    QLineEdit *searchField() const { return m_search; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *doneButton() const { return m_done; }
    // The box of a shown unit, null when it is not shown.
    QCheckBox *unitBox(qint64 id) const;
    // "spinner", "units", or the empty text shown.
    QString bodyState() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectMapped();
    void rebuild();
    void rebuildRows();
    void refreshChecks();

    QPointer<AddBusinesProvider> m_state;
    QList<qint64> m_selectedOrder;
    QSet<qint64> m_selected;
    QString m_searchText;
    QList<UniListDatum> m_shown;
    // What the rows were built from, so a rebuild for a flag does not redo them.
    const UniListDatum *m_rowsFrom = nullptr;
    qsizetype m_rowsCount = -1;
    QString m_rowsSearch;
    bool m_rowsBuilt = false;

    QLineEdit *m_search = nullptr;
    QWidget *m_clear = nullptr;
    QWidget *m_selectRow = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QLabel *m_count = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_emptyGap = nullptr;
    QWidget *m_scrollViewport = nullptr;
    QHash<qint64, QCheckBox *> m_boxes;
    QPushButton *m_done = nullptr;
};
