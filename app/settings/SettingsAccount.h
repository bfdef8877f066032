#pragma once

#include <QWidget>

// The app settings page: the language and the theme, each opening its chooser sheet.
class SettingsAccount final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsAccount)
public:
    explicit SettingsAccount(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
};

// Opens pages in modal bottom sheets.
namespace LabelsScreen {
// page (taken over) in a bottom sheet that may take the whole height, its top corners
// rounded 30, on the palette's background. Returns at once.
void openbottomsheet(QWidget *context, QWidget *page);
}  // namespace LabelsScreen
