#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

// The search over the floor's lists: its small label above a rounded field, both in the
// floor's inks of the theme in force. The pair is added to `into`; the field is returned.
QLineEdit *addFloorSearchField(QBoxLayout *into, QLabel *label, const QString &objectName,
                               const QString &placeholder, QWidget *parent);
