#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// What the unit and category pickers share of their look, light or dark by the global
// dark flag at the time they are built.
namespace pickerlook {

QColor background();
QColor line();
QColor text();
QColor grey();
QColor primary();
QString css(const QColor &colour);
// A label in one of the colours above, kept through theme changes.
QLabel *label(const QString &text, int pixelSize, int weight, QColor (*colour)(), QWidget *parent);
QString checkStyle();
// A scroll area and its content that show the page behind them.
void clearScrollBackground(QWidget *scrollArea, QWidget *content);
QString primaryButtonStyle();
// A rounded search box with a search icon and a clear button (*clear, hidden by the
// caller while the text is empty); the box is the field's parent widget.
QLineEdit *searchBox(const QString &hint, QWidget **clear, QWidget *parent);

// A picker page: the bar with its title and back button over a padded body, whose column
// (rows spaced by spacing) is returned.
QVBoxLayout *pageFrame(QWidget *page, const QString &title, int spacing);
// The page of a picker's stack shown while its list loads.
QWidget *spinnerPage(QWidget *parent);
// A scroll area over content (which it takes) that shows the page behind them.
QScrollArea *scrollPage(QWidget *content, QWidget *parent);

}  // namespace pickerlook
