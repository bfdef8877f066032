#pragma once

#include <QString>

class QWidget;

// The body of a sheet that asks one thing about a printer: a title, a message, "Not now"
// and one action. Its route closes with true for the action and false for "Not now".
struct PrinterQuestion {
    QString sheetName;  // object names, for the tests and the fit checks
    QString messageName;
    QString actionName;
    QString title;
    QString message;
    QString action;
};

QWidget *printerQuestionSheet(QWidget *parent, const PrinterQuestion &question);
