/*
 * Shows a bottom sheet of actions for choosing an image, choosing several files or removing the
 * current picture. Each action closes the sheet and reports through the callbacks given to the
 * constructor. The choosing itself goes through the function objects in
 * FilePickerServices::current(), which open a camera page or a file chooser and answer later. For
 * that reason the actions copy their callback before closing the sheet, and use nothing of the
 * sheet afterwards.
 */
#include "ui/FilePickerBottomSheet.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "core/container/AppGlobals.h"
#include "core/shell/FileSelector.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/ScreenRegistry.h"
#include "ui/SheetBox.h"
#include "ui/TranslateContextX.h"

namespace {

// The outlined circle of a picker action.
class PickerCircle final : public QWidget {
public:
    PickerCircle(const QString &icon, QWidget *parent) : QWidget(parent) {
        setFixedSize(50, 50);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The function itself is passed, not its present result, so the icon can ask for the
        // colour again when the theme changes.
        layout->addWidget((new MaterialIcon(icon, 30, {}, this))->followThemeColor(ink), 0,
                          Qt::AlignCenter);
        // Lets clicks fall through to the Tappable around the whole column.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    static QColor ink() { return appIsDark ? QColor(Qt::white) : QColor(Qt::black); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ink(), 1));
        // Moves the outline in by half the pen width: in the 50 pixel box it runs from 0.5 to
        // 49.5, so the stroke is not clipped at the edges.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// Returns at once; the answer arrives through done. Cancelling emits no filesSelected, so done is
// then not called at all. The dialog has no parent and deletes itself on closing.
void pickerDialogOpen(QFileDialog::FileMode mode, const QString &filter,
                      std::function<void(QStringList)> done) {
    auto *dialog =
        new QFileDialog(nullptr, QString(),
                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), filter);
    dialog->setFileMode(mode);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                     [done](const QStringList &files) { done(files); });
    dialog->open();
}

}  // namespace

// One shared object, made on the first call and returned by reference, so a function replaced in
// it is replaced for each later user.
FilePickerServices &FilePickerServices::current() {
    static FilePickerServices services{
        [](ImageSource source, int quality, std::function<void(std::optional<QString>)> done) {
            if (source == ImageSource::camera) {
                // The scanners' camera; no camera or going back delivers nothing.
                Navigator *root = navigatorKey.currentState();
                if (root == nullptr) {
                    return;
                }
                root->pushPage(
                    QStringLiteral("CameraCapture"),
                    [quality](QWidget *) {
                        return ScreenRegistry::make(ScreenKey::CameraCapture{quality},
                                                    "FilePickerBottomSheet camera");
                    },
                    Completion<QVariant>([done](const QVariant &taken) {
                        // Going back yields no string, and that is dropped here. Only a non-empty
                        // string counts as a picture taken.
                        if (taken.typeId() == QMetaType::QString && !taken.toString().isEmpty()) {
                            done(taken.toString());
                        }
                    }));
                return;
            }
            // The gallery is the desktop's file chooser, on the runner's side.
            FileSelector::openFile({{QStringLiteral("Images"), {"png", "jpg", "jpeg"}}}, nullptr,
                                   [done](const std::optional<QString> &file) {
                                       // Without a chosen file nothing is reported, as with the
                                       // camera, so callers must not wait for an answer.
                                       if (file) {
                                           done(file);
                                       }
                                   });
        },
        [](const QStringList &extensions, std::function<void(QStringList)> done) {
            QStringList patterns;
            // Turns {"jpg", "png"} into the filter "Files (*.jpg *.png)".
            for (const QString &e : extensions) {
                patterns << QStringLiteral("*.") + e;
            }
            pickerDialogOpen(QFileDialog::ExistingFiles,
                             QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' '))),
                             std::move(done));
        }};
    return services;
}

QWidget *FilePickerBottomSheet::icons(const QString &icon, const QString &label,
                                      std::function<void()> action, QWidget *parent) {
    // Created without a parent, because the Tappable made below takes it as its child.
    auto *column = new QWidget();
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(new PickerCircle(icon, column), 0, Qt::AlignHCenter);
    auto *text = new Regular(label, 14, {.fontWeight = 700, .start = true}, column);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    auto *tap = new Tappable(column, std::move(action), parent);
    // Named after the icon, not the label, so the name does not vary with the language: the camera
    // action is "PickerAction_camera_alt".
    tap->setObjectName(QStringLiteral("PickerAction_") + icon);
    return tap;
}

FilePickerBottomSheet::FilePickerBottomSheet(bool remove,
                                             std::function<void(std::optional<QString>)> onImage,
                                             Params params, QWidget *parent)
    : QWidget(parent),
      m_remove(remove),
      m_onImage(std::move(onImage)),
      m_params(std::move(params)) {
    setObjectName(QStringLiteral("FilePickerBottomSheet"));
    setFixedHeight(200);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = (new SheetBox({}, CornerRadii{20, 20, 0, 0}, this))->followFill([] {
        return appIsDark ? QColor(Qt::black) : QColor(Qt::white);
    });
    outer->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto *title =
        new Semibold(TranslateContextX::tr(this, QStringLiteral("action")), 16,
                     appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000"), {}, box);
    title->followThemeColor([] { return appIsDark ? QColor(Qt::white) : QColor(Qt::black); });
    column->addWidget(title);
    auto *divider = new QWidget(box);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(128,128,128,90);"));
    column->addSpacing(8);
    column->addWidget(divider);
    column->addSpacing(15);
    auto *row = new QHBoxLayout();
    // Registers an action twice: as a tile to tap, and in m_names and m_actions, which must grow
    // together because trigger() uses one index for both. The name stored is the untranslated key.
    // The order of the calls below is the order of the tiles.
    const auto add = [&](const QString &name, const QString &icon, std::function<void()> action) {
        m_names << name;
        m_actions << action;
        row->addWidget(icons(icon, TranslateContextX::tr(this, name), action, box), 1);
    };
    add(QStringLiteral("gallery"), QStringLiteral("photo_library"),
        [this] { pick(ImageSource::gallery); });
    add(QStringLiteral("camera"), QStringLiteral("camera_alt"),
        [this] { pick(ImageSource::camera); });
    if (m_params.type == FilePickerType::forMultifile) {
        add(QStringLiteral("File"), QStringLiteral("file_copy"), [this] {
            // Copied first because the files arrive after the sheet has been closed, when its
            // members may be gone.
            auto onFiles = m_params.onFiles;
            SheetBox::closeSheet(this);
            FilePickerServices::current().pickFiles({"jpg", "png", "jpeg", "pdf", "doc", "docx"},
                                                    [onFiles](const QStringList &files) {
                                                        if (!files.isEmpty() && onFiles) {
                                                            onFiles(files);
                                                        }
                                                    });
        });
    }
    if (m_remove) {
        // Unlike the choosing actions, this one reports before closing, so it can use the members
        // directly; closing has to stay last. An empty optional tells onImage that the picture is
        // to be removed.
        add(QStringLiteral("remove"), QStringLiteral("close"), [this] {
            if (m_onImage) {
                m_onImage(std::nullopt);
            }
            if (m_params.onRemoveOwnPhoto) {
                m_params.onRemoveOwnPhoto();
            }
            SheetBox::closeSheet(this);
        });
    } else {
        // Stands in for the missing remove tile with the same share of the width: with only
        // gallery and camera, each takes a third of the row.
        row->addStretch(1);
    }
    column->addLayout(row);
    column->addStretch(1);
}

// Closes the sheet before the chooser opens, so the callback is copied out and the lambda holds
// that copy instead of this.
void FilePickerBottomSheet::pick(ImageSource source) {
    auto onImage = m_onImage;
    SheetBox::closeSheet(this);
    FilePickerServices::current().pickImage(source, 25,
                                            [onImage](const std::optional<QString> &path) {
                                                // An empty result is not passed on, because to
                                                // onImage it would mean removal.
                                                if (path && onImage) {
                                                    onImage(path);
                                                }
                                            });
}

// Runs an action by its untranslated key, such as "gallery", just as a tap would. For a key not on
// this sheet indexOf() gives -1 and nothing happens; "remove", for instance, exists only when the
// sheet was built with it.
void FilePickerBottomSheet::trigger(const QString &name) {
    const int i = int(m_names.indexOf(name));
    if (i >= 0) {
        m_actions.at(i)();
    }
}
