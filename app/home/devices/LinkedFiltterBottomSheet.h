#pragma once

#include <QList>
#include <QWidget>

#include "linkeddevices/LinkedFilterChoice.h"

class NavRoute;
class TapArea;

// The filter of the linked devices: systems and an active-since period, chosen on a copy
// of what the home provider holds; "filter" stores and asks with them, "reset" goes back
// to everything. The back action leaves the sheet open.
class LinkedFiltter final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkedFiltter)
public:
    explicit LinkedFiltter(QWidget *parent = nullptr);

    const LinkedFilterChoice &choice() const { return m_choice; }
    QString getDeviceOsForApi() const { return m_choice.deviceOsForApi(); }
    QWidget *systemChip(int code) const { return m_systemChips.value(code); }
    QWidget *periodChip(int code) const { return m_periodChips.value(code); }
    QWidget *applyButton() const { return m_apply; }
    QWidget *resetButton() const { return m_reset; }

    void apply();
    void reset();

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    LinkedFilterChoice m_choice;
    QList<QWidget *> m_systemChips;
    QList<QWidget *> m_periodChips;
    QWidget *m_apply = nullptr;
    QWidget *m_reset = nullptr;
};

class LinkedFiltterBottomSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkedFiltterBottomSheet)
public:
    explicit LinkedFiltterBottomSheet(QWidget *parent = nullptr);

    static NavRoute *open(QWidget *context);
    LinkedFiltter *filter() const { return m_filter; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LinkedFiltter *m_filter;
};
