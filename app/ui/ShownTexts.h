#pragma once

class QWidget;

// Texts a screen writes as they stand ("Total:", "Save Bill") still read in the chosen
// language wherever the translation table holds them: one application filter gives every
// text, label, button and field hint that comes into view the table's text for it, and a
// language change sets the ones on screen again (back to the written text for English).
// Typed text is never touched.
namespace ShownTexts {

// Installs the filter once; later calls do nothing.
void install();

// Translates widget and every widget inside it now.
void translateTree(QWidget *widget);

}  // namespace ShownTexts
