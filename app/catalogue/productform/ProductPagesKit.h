#pragma once

#include <QString>

#include <functional>

#include "components/FormTextField.h"
#include "components/TextEditingValue.h"

class QLabel;
class QVBoxLayout;
class QWidget;
class TextEditingController;
class HeadingTextFormField;

// The small pieces the packaging, batch and serial pages share: their header, cards,
// labelled fields and red error lines, so the three pages look alike.
namespace productpages {

// A row with a back arrow and the title; both run onBack.
QWidget *pageHeader(const QString &title, std::function<void()> onBack, QWidget *parent);
// A white rounded card; its column goes to *layout.
QWidget *pageCard(QWidget *parent, QVBoxLayout **layout, const QString &objectName = {});
QLabel *pageHeading(const QString &text, QWidget *parent);
QLabel *pageHint(const QString &text, QWidget *parent);
// A red line under a field, hidden while empty.
QLabel *errorLine(QWidget *parent);
void showError(QLabel *line, const QString &text = {});
HeadingTextFormField *pageField(TextEditingController *controller, const QString &label,
                                FormatterList formatters, QWidget *parent,
                                std::function<void(const QString &)> onChanged,
                                const QString &objectName, bool decimalKeys = false);

// Digits only, and never a number below 1: a level of zero units holds nothing.
class ConversionFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};

}  // namespace productpages
