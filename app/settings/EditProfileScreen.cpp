/*
 * Shows the user's photo, name, about and phone, and saves changes through the sign-in state.
 * Typed text flows from the controllers into AuthProvider, which registeraccount later reads,
 * while the flags for which field is open live in CommonProvider. A change in either provider
 * calls rebuild, which replaces the whole content only when its shape differs. The controllers
 * belong to the screen and not to the content, so what is typed outlives a rebuild. A picked photo
 * is uploaded at once; name and about wait for their check mark.
 */
#include "settings/EditProfileScreen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "auth/AuthProvider.h"
#include "components/Circularimage.h"
#include "components/FormTextField.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/Roundedimage.h"
#include "components/TapArea.h"
#include "components/TextEditingController.h"
#include "components/TextFormFieldUnderline.h"
#include "core/async/AfterFirstFrame.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/theme/HexColor.h"
#include "media/viewer/PictureView.h"
#include "state/CommonProvider.h"
#include "ui/AppRoutes.h"
#include "ui/Dialogs.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/TranslateContextX.h"

namespace {

// NoFlag marks a field that can't be opened for editing: it gets no pencil, no validator and no
// place in m_fields.
enum EditFlag { NameFlag = 0, AboutFlag = 1, NoFlag = 2 };

AuthProvider *editAuth() {
    return appContainer().read(authProvider);
}

// False for NoFlag, whatever the provider holds.
bool editing(int flag) {
    CommonProvider *common = appContainer().read(commonProvider);
    return flag == NameFlag ? common->ismobileproname()
                            : flag == AboutFlag && common->ismobileproabout();
}

// The screen is not touched here; the watch set up in the constructor rebuilds it. NoFlag is
// ignored.
void setEditing(int flag, bool value) {
    CommonProvider *common = appContainer().read(commonProvider);
    if (flag == NameFlag) {
        common->setIsmobileproname(value);
    } else if (flag == AboutFlag) {
        common->setIsmobileproabout(value);
    }
}

// A photo with the pencil badge at its lower right.
class PhotoWithBadge final : public QWidget {
public:
    // Both widgets become children of this box and are placed by hand, the badge in the corner
    // from 70,70 to 100,100. It is raised so that it lies over the photo and gets the taps there.
    PhotoWithBadge(QWidget *photo, QWidget *badge, QWidget *parent) : QWidget(parent) {
        setFixedSize(100, 100);
        photo->setParent(this);
        photo->setGeometry(0, 0, 100, 100);
        badge->setParent(this);
        badge->setGeometry(100 - 30, 100 - 30, 30, 30);
        badge->raise();
    }
};

class Badge final : public TapArea {
public:
    Badge(std::function<void()> tap) : TapArea(std::move(tap)) {
        setObjectName(QStringLiteral("ProfilePhotoBadge"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new MaterialIcon(QStringLiteral("edit"), 16, Qt::white, this), 0,
                          Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(HexColor(appPrimaryColor));
        // The pen is 2 wide and runs half outside its outline, so a 1-pixel inset keeps the ring
        // from being cut at the edge.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

}  // namespace

// The controllers must exist before the first rebuild, which hands them to the fields. The phone
// controller has no changed handler, as its field is read-only.
EditProfileScreen::EditProfileScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EditProfileScreen"));
    AuthProvider *auth = editAuth();
    m_name = new TextEditingController(auth->nameText(), this);
    m_name->setObjectName(QStringLiteral("profileName"));
    m_about = new TextEditingController(auth->aboutText(), this);
    m_about->setObjectName(QStringLiteral("profileAbout"));
    m_phone = new TextEditingController(auth->profileMobileText(), this);
    m_phone->setObjectName(QStringLiteral("profilePhone"));
    // The sign-in state owns what is typed; the save reads it there.
    connect(m_name, &TextEditingController::changed, this,
            [this] { editAuth()->setNameText(m_name->text()); });
    connect(m_about, &TextEditingController::changed, this,
            [this] { editAuth()->setAboutText(m_about->text()); });

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    rebuild();
    appContainer().watch(commonProvider, this, [this] { rebuild(); });
    connect(auth, &AuthProvider::changed, this, [this] { rebuild(); });
    // The flags are kept outside the screen, so ones left set earlier are cleared when it opens.
    // This waits for the first frame, and the rebuild that may follow shows both fields closed.
    runAfterFirstFrame(this, [] {
        setEditing(NameFlag, false);
        setEditing(AboutFlag, false);
    });
}

// The shape is a text key of all that decides which widgets are built: with the name open, nothing
// picked and a stored path of "a.png" it is "10-a.png". Typed text is left out on purpose.
// Otherwise a provider change during typing would replace the field being typed in, and its cursor
// with it. Anything new that alters the layout must be added to the key.
void EditProfileScreen::rebuild() {
    // Only the shape changes with the flags; skip a rebuild that would show the same.
    const QString shape = QStringLiteral("%1%2%3%4")
                              .arg(editing(NameFlag))
                              .arg(editing(AboutFlag))
                              .arg(m_picked.value_or(QStringLiteral("-")))
                              .arg(editAuth()->profilePhotoPath());
    if (m_content != nullptr && m_content->property("shape").toString() == shape) {
        return;
    }
    // The old fields are about to go, and validateForm must see only those built below.
    m_fields.clear();
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("EditProfileScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the background drawn in paintEvent show through.
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(8);
    column->addWidget(buildPhoto(), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto *hint = new Regular(TranslateContextX::tr(this, QStringLiteral("chooseprofiletext")), 13,
                             {.color = QStringLiteral("#8E8E93")}, content);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(buildField(QStringLiteral("yourname"), m_name, NameFlag));
    column->addSpacing(12);
    column->addWidget(buildField(QStringLiteral("about"), m_about, AboutFlag));
    column->addSpacing(12);
    column->addWidget(buildField(QStringLiteral("phonenumber"), m_phone, NoFlag));
    column->addStretch(1);
    scroll->setWidget(content);
    // The key travels with the content it describes, for the next call to compare.
    scroll->setProperty("shape", shape);
    if (m_content != nullptr) {
        delete m_column->replaceWidget(m_content, scroll);  // the returned item is ours
        m_content->hide();
        // A rebuild can start from a tap on a pencil inside the old content, so that content is
        // hidden now and deleted only once control is back in the event loop.
        m_content->deleteLater();
    } else {
        m_column->addWidget(scroll);
    }
    m_content = scroll;
}

// A photo picked on this screen wins over the stored one, and the placeholder comes last. The
// placeholder has no tap handler, as there is nothing to view; the badge opens the picker in all
// three cases.
QWidget *EditProfileScreen::buildPhoto() {
    QWidget *photo = nullptr;
    const QString stored = editAuth()->profilePhotoPath();
    if (m_picked) {
        auto *picked = new TapArea([this] { openPhoto(); });
        auto *layout = new QHBoxLayout(picked);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Circularimage(*m_picked, picked));
        photo = picked;
        photo->setObjectName(QStringLiteral("ProfilePickedPhoto"));
    } else if (!stored.isEmpty()) {
        photo = new Roundedimage(100, Urls::baseurl() + stored, false,
                                 {.onTap = [this] { openPhoto(); }});
        photo->setObjectName(QStringLiteral("ProfileStoredPhoto"));
    } else {
        photo = new Roundedimage(100, QStringLiteral("assets/images/oval.png"), true);
        photo->setObjectName(QStringLiteral("ProfileNoPhoto"));
    }
    auto *box = new PhotoWithBadge(photo, new Badge([this] { openPicker(); }), nullptr);
    box->setObjectName(QStringLiteral("ProfilePhoto"));
    return box;
}

// Follows the same order as buildPhoto, so the viewer opens the photo on show.
void EditProfileScreen::openPhoto() {
    if (m_picked) {
        openPickedPhoto();
        return;
    }
    const QString stored = editAuth()->profilePhotoPath();
    if (stored.isEmpty()) {
        return;
    }
    const QString url = Urls::baseurl() + stored;
    // One viewer: a panel page where the panes stand side by side, a window page otherwise.
    if (Responsive::isMobile(this)) {
        AppRoutes::gotoPictureView(this, true, {}, {}, {url});
    } else {
        appContainer()
            .read(panelNavProvider)
            ->push(PictureView::pageName(),
                   new PictureView({.isViewOnly = true, .imageUrls = {url}}));
    }
}

// Call only while m_picked is set, since it is read without a check.
void EditProfileScreen::openPickedPhoto() {
    Navigator *navigator = Navigator::of(this);
    if (navigator == nullptr) {
        return;
    }
    // The viewer's send hands back the picture as edited (cropped, drawn on, written on):
    // that is the photo kept and uploaded, and the viewer closes.
    const QPointer<EditProfileScreen> self(this);
    // The send callback needs the viewer but is built before it exists, so both share this holder,
    // which is filled once the view is made. The inner QPointer turns null if the viewer is
    // deleted first.
    auto viewer = std::make_shared<QPointer<PictureView>>();
    // The path is copied into the lambda, so it doesn't depend on the screen or on later picks.
    navigator->pushPage(QString(), [self, viewer, picked = *m_picked](QWidget *) {
        auto *view = new PictureView(
            {.imageFiles = {picked}, .recipient = [self, viewer](const QList<ComposedMedia> &sent) {
                 // Takes the first sent entry that is an image with a file; others are passed
                 // over.
                 const auto photo = std::find_if(sent.begin(), sent.end(), [](const auto &media) {
                     return media.item.isImage() && media.item.file;
                 });
                 if (self && photo != sent.end()) {
                     self->onPhotoPicked(*photo->item.file);
                 }
                 // Stands apart from the check above: the viewer closes even when the screen is
                 // gone or no image was sent.
                 if (*viewer) {
                     if (Navigator *shown = Navigator::of(*viewer); shown && shown->canPop()) {
                         shown->pop();
                     }
                 }
             }});
        *viewer = view;
        return view;
    });
}

void EditProfileScreen::openPicker() {
    // The sheet's answer may come after the screen is gone, so the callback holds a guarded
    // pointer and drops the file in that case.
    const QPointer<EditProfileScreen> self(this);
    auto *sheet = new FilePickerBottomSheet(
        true,
        [self](const std::optional<QString> &file) {
            if (self) {
                self->onPhotoPicked(file);
            }
        },
        {.onRemoveOwnPhoto = [self] { editAuth()->registeraccount(self, QString(), {}, true); }});
    childbottomsheet(this, sheet);
}

// Called by both the picker and the viewer. The rebuild comes first, so the new photo shows
// without waiting for the upload. No file clears the pick, which brings back the stored photo or
// the placeholder.
void EditProfileScreen::onPhotoPicked(const std::optional<QString> &file) {
    m_picked = file;
    rebuild();
    // Saved at once, without a check mark: the new photo goes up with the name and about.
    editAuth()->registeraccount(this, m_picked.value_or(QString()));
}

QWidget *EditProfileScreen::buildField(const QString &key, TextEditingController *controller,
                                       int flag) {
    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("ProfileField_") + key);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new Regular(TranslateContextX::tr(this, key), 13,
                                  {.color = QStringLiteral("#8E8E93"), .start = true}, box));
    // Fixed for the life of this field: opening or closing it changes the shape, and rebuild then
    // makes a new one with the other icon and action.
    const bool editable = flag != NoFlag && editing(flag);
    QWidget *suffix = nullptr;
    if (flag != NoFlag) {
        auto *tap = new TapArea([this, flag, editable] {
            if (editable) {
                save(flag);
            } else {
                setEditing(flag, true);
            }
        });
        // The object name follows the state: "ProfilePencil_about" while closed,
        // "ProfileCheck_about" while open.
        tap->setObjectName(editable ? QStringLiteral("ProfileCheck_") + key
                                    : QStringLiteral("ProfilePencil_") + key);
        tap->setFixedSize(28, 28);
        auto *icon = new QHBoxLayout(tap);
        icon->setContentsMargins(0, 0, 0, 0);
        auto *glyph = new MaterialIcon(
            editable ? QStringLiteral("check") : QStringLiteral("edit"), 18,
            editable ? HexColor(appPrimaryColor) : HexColor(QStringLiteral("#8E8E93")), tap);
        // Only the check mark is drawn in the primary colour, so only it has to follow a theme
        // change; the pencil's grey is fixed.
        if (editable) {
            glyph->followThemeColor([] { return HexColor(appPrimaryColor); });
        }
        icon->addWidget(glyph, 0, Qt::AlignCenter);
        suffix = tap;
    }
    // Set whether or not the field is open, because validateForm goes through name and about
    // together.
    FieldValidator validator;
    if (flag == NameFlag) {
        validator = [this](const QString &text) -> std::optional<QString> {
            if (text.isEmpty()) {
                return TranslateContextX::tr(this, QStringLiteral("namereq"));
            }
            return std::nullopt;
        };
    } else if (flag == AboutFlag) {
        validator = [this](const QString &text) -> std::optional<QString> {
            if (text.isEmpty()) {
                return TranslateContextX::tr(this, QStringLiteral("aboutreq"));
            }
            return std::nullopt;
        };
    }
    auto *field = new TextFormFieldUnderline(
        controller, {}, !editable,
        {.autofocus = editable, .showCursor = editable, .suffix = suffix, .validator = validator},
        box);
    field->field()->setObjectName(QStringLiteral("ProfileInput_") + key);
    column->addWidget(field);
    if (flag != NoFlag) {
        m_fields << field->field();
    }
    return box;
}

// Doesn't stop at the first failure, so every field gets validated. Saving the name therefore also
// needs a valid about, and the other way round.
bool EditProfileScreen::validateForm() {
    bool valid = true;
    for (const QPointer<FormTextField> &field : std::as_const(m_fields)) {
        if (field && !field->validate()) {
            valid = false;
        }
    }
    return valid;
}

// The empty text stands where onPhotoPicked passes the photo's path. Name and about aren't passed,
// as the changed handlers have already put them in the sign-in state. The completion captures only
// the flag, so it doesn't need the screen to be alive, and it closes just the field that was
// saved.
void EditProfileScreen::save(int flag) {
    if (!validateForm()) {
        return;
    }
    editAuth()->registeraccount(this, QString(), Completion<bool>([flag](bool) {
                                    // Cleared whatever the answer; the text stays as typed.
                                    setEditing(flag, false);
                                }));
}

void EditProfileScreen::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(),
                            appIsDark ? HexColor(QStringLiteral("#1D262C")) : QColor(Qt::white));
}
