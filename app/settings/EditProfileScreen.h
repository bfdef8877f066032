#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class FormTextField;
class QVBoxLayout;
class TextEditingController;

// The profile editor: the photo with its edit badge (a pick is saved at once), the name
// and the about text each behind its pencil and check, and the phone number, read only.
// The whole form is checked before a save: neither the name nor the about text may be
// empty.
class EditProfileScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditProfileScreen)
public:
    explicit EditProfileScreen(QWidget *parent = nullptr);

    std::optional<QString> pickedPhoto() const { return m_picked; }
    // What the badge's sheet hands over: a picture file, or nothing for its remove action.
    void onPhotoPicked(const std::optional<QString> &file);
    // Runs the validators of every field; true when none has a message.
    bool validateForm();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QWidget *buildPhoto();
    QWidget *buildField(const QString &key, TextEditingController *controller, int flag);
    void openPhoto();
    // The photo picked on this visit in the compose viewer, whose result becomes the photo.
    void openPickedPhoto();
    void openPicker();
    void save(int flag);

    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    TextEditingController *m_name;
    TextEditingController *m_about;
    TextEditingController *m_phone;
    QList<QPointer<FormTextField>> m_fields;
    std::optional<QString> m_picked;
};
