#pragma once

#include <QWidget>

#include <functional>

// "Select Printer": the kind of printer to print on. Each tile closes the sheet with its
// type: "wifi", "usb" or "regular".
class ChoosePrinterTypeSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoosePrinterTypeSheet)
public:
    explicit ChoosePrinterTypeSheet(QWidget *parent);
    ~ChoosePrinterTypeSheet() override;

    // One tile: the icon, the label and a chevron; a tap runs onTap.
    static QWidget *_printerTypeTile(const QString &icon, std::function<void()> onTap,
                                     const QString &label, QWidget *parent);
};
