#pragma once

#include <QList>
#include <QWidget>

#include "components/ActionTileWithIcon.h"

// The "Alert!" sheet listing several actions. Choosing one closes the sheet first, so
// an action that opens another screen opens it after the sheet has gone.
class MultiActionBottomSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MultiActionBottomSheet)
public:
    MultiActionBottomSheet(const QString &message, QList<ActionItem> actions,
                           QWidget *parent = nullptr);

    QList<ActionTileWithIcon *> tiles() const { return m_tiles; }

private:
    QList<ActionItem> m_actions;
    QList<ActionTileWithIcon *> m_tiles;
};
