#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

enum class FilePickerType { forMultifile };
enum class ImageSource { gallery, camera };

// The system's pickers the sheet asks. The gallery asks the runner's file chooser, the
// camera is the capture page of the screen registry on the root navigator, the file pick
// opens the desktop's file dialog; tests put their own in.
struct FilePickerServices {
    // The picked picture's path, or nothing when cancelled or refused.
    std::function<void(ImageSource, int quality, std::function<void(std::optional<QString>)>)>
        pickImage;
    // The picked files in the chooser's order; nothing when cancelled.
    std::function<void(const QStringList &extensions, std::function<void(QStringList)>)> pickFiles;

    static FilePickerServices &current();
};

// The optional settings of a FilePickerBottomSheet.
struct FilePickerBottomSheetParams {
    std::optional<FilePickerType> type{};
    std::function<void(const QStringList &)> onFiles{};
    // The signed-in user's own photo: the remove action also clears it there.
    std::function<void()> onRemoveOwnPhoto{};
};

// Choose a picture from the gallery or the camera, choose files, or remove the current
// picture. Results reach the caller only through its callbacks; gallery, camera and
// File close the sheet at once, so their results come after it has gone.
class FilePickerBottomSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilePickerBottomSheet)
public:
    using Params = FilePickerBottomSheetParams;

    FilePickerBottomSheet(bool remove, std::function<void(std::optional<QString>)> onImage,
                          Params params = {}, QWidget *parent = nullptr);

    // One tappable picker action: a 50 circle with the icon above its label.
    static QWidget *icons(const QString &icon, const QString &label, std::function<void()> action,
                          QWidget *parent = nullptr);
    QStringList actionNames() const { return m_names; }
    void trigger(const QString &name);

private:
    void pick(ImageSource source);

    bool m_remove;
    std::function<void(std::optional<QString>)> m_onImage;
    Params m_params;
    QStringList m_names;
    QList<std::function<void()>> m_actions;
};
