/*
 * Lets the serial number page open the scanner page and receive the scanned code as text.
 */
#include "boot/ProductFormScanner.h"

#include <QVariant>

#include "catalogue/productform/AddserialNO.h"
#include "home/scanner/QRScannerScreen.h"

void installProductFormScanner() {
    AddserialNO::scanner() = [](QWidget *context, std::function<void(QString)> done) {
        // Closing the scanner without a code gives an invalid variant, which reaches done as an
        // empty string.
        QRScannerScreen::push(context, Completion<QVariant>(context, [done](const QVariant &code) {
                                  done(code.isValid() ? code.toString() : QString());
                              }));
    };
}
