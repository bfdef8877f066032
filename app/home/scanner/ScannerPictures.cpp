/*
 * Lets the user pick one picture and hands its path on, then has the scanner read codes from it.
 * readCodes() goes through choose(), so a picker stored with setPicker() serves both routes, and
 * it stays in force until it is replaced. Guarded pointers follow the screen and the scanner
 * across the two waits, for the choice and for the reading.
 */
#include "home/scanner/ScannerPictures.h"

#include <QFileDialog>
#include <QPointer>

#include <memory>

#include "home/scanner/CameraCodeScanner.h"
#include "ui/Util.h"

namespace ScannerPictures {

namespace {

Picker &replacement() {
    static Picker picker;
    return picker;
}

}  // namespace

void choose(QWidget *parent, Chosen chosen) {
    if (const Picker &picker = replacement()) {
        picker(parent, std::move(chosen));
        return;
    }
    auto *dialog =
        new QFileDialog(parent, QStringLiteral("Choose a picture"), QString(),
                        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Exactly one answer, whichever way the dialog ends.
    auto answer = std::make_shared<Chosen>(std::move(chosen));
    // Taking the callback out leaves the shared one empty, so the finished signal that also comes
    // with a chosen file finds nothing left to call.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString &path) {
        if (Chosen once = std::exchange(*answer, {})) {
            once(path);
        }
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [answer](int) {
        if (Chosen once = std::exchange(*answer, {})) {
            once(QString());
        }
    });
    dialog->open();
}

void readCodes(QWidget *screen, CameraCodeScanner *scanner, const QString &noCodeMessage,
               std::function<void(const BarcodeCapture &)> found, std::function<void()> ended) {
    const QPointer<QWidget> alive(screen);
    const QPointer<CameraCodeScanner> reader(scanner);
    choose(screen, [alive, reader, noCodeMessage, found, ended](const QString &path) {
        if (!alive || !reader) {
            return;
        }
        if (path.isEmpty()) {
            ended();
            return;
        }
        reader->analyzeImage(path, [alive, noCodeMessage, found, ended](
                                       bool readable, const BarcodeCapture &capture) {
            if (!alive) {
                return;
            }
            if (readable && !capture.barcodes.isEmpty()) {
                found(capture);
            } else if (readable) {
                Util::showSnackBar(alive, noCodeMessage);
            }
            // Checked again because found() is free to close the screen, and the guarded pointer
            // is then null.
            if (alive) {
                ended();
            }
        });
    });
}

void setPicker(Picker picker) {
    replacement() = std::move(picker);
}

}  // namespace ScannerPictures
