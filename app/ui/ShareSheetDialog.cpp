/*
 * Builds a share dialog in one of two forms, for a text or for a file, and carries out what its
 * buttons ask. Each constructor lays out its widgets and connects its buttons to the private
 * handlers, which work from the members stored at construction. An empty m_file marks the text
 * form, and copy() branches on it. openForFile() wraps the file form: it sets up deletion on
 * close, places the dialog and reports its end once.
 */
#include "ui/ShareSheetDialog.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <memory>

#include "core/base/Notices.h"
#include "core/theme/AppFonts.h"
#include "ui/ScreenNotices.h"

ShareSheetDialog::ShareSheetDialog(const QString &text, const QString &subject, QWidget *parent)
    : QDialog(parent), m_text(text), m_subject(subject) {
    setObjectName(QStringLiteral("shareSheet"));
    setWindowTitle(subject);
    auto *layout = new QVBoxLayout(this);

    auto *title = new QLabel(subject, this);
    title->setFont(AppFonts::font(QStringLiteral("Roboto"), 16, 600));
    layout->addWidget(title);

    auto *body = new QPlainTextEdit(text, this);
    body->setObjectName(QStringLiteral("shareText"));
    body->setReadOnly(true);
    body->setMinimumSize(360, 240);
    layout->addWidget(body);

    // Copy and Email have ActionRole, which neither accepts nor rejects, so the dialog stays open
    // after them. Close has the reject role, which arrives through rejected below.
    auto *buttons = new QDialogButtonBox(this);
    m_copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    m_copy->setObjectName(QStringLiteral("shareCopy"));
    QPushButton *mail = buttons->addButton(QStringLiteral("Email"), QDialogButtonBox::ActionRole);
    mail->setObjectName(QStringLiteral("shareEmail"));
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("shareClose"));
    layout->addWidget(buttons);

    connect(m_copy, &QPushButton::clicked, this, &ShareSheetDialog::copy);
    connect(mail, &QPushButton::clicked, this, &ShareSheetDialog::email);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QUrl ShareSheetDialog::mailtoUrl(const QString &subject, const QString &body) {
    // Subject and body are encoded separately, so that an & inside them cannot start another mail
    // field: "a & b" becomes a%20%26%20b. The whole is then already encoded, hence fromEncoded()
    // below.
    const QByteArray encoded = "mailto:?subject=" + QUrl::toPercentEncoding(subject) +
                               "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(encoded);
}

ShareSheetDialog::ShareSheetDialog(const File &file, QWidget *parent)
    : QDialog(parent), m_text(file.text), m_file(file.path), m_openable(file.openable) {
    setObjectName(QStringLiteral("fileShareSheet"));
    const QString name = QFileInfo(file.path).fileName();
    setWindowTitle(QStringLiteral("Share"));
    auto *layout = new QVBoxLayout(this);

    auto *title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("shareFileName"));
    title->setFont(AppFonts::font(QStringLiteral("Roboto"), 16, 600));
    layout->addWidget(title);

    QImageReader reader(file.path);
    reader.setAutoTransform(true);
    if (reader.canRead()) {
        // A preview at most 320 square, read at that size rather than whole.
        QSize size = reader.size();
        // The scaled size has to be set before read() and keeps the proportions: 4000 x 3000 is
        // decoded at 320 x 240. If the format cannot tell its size beforehand, the picture is read
        // at full size.
        if (size.isValid()) {
            reader.setScaledSize(size.scaled(QSize(320, 320), Qt::KeepAspectRatio));
        }
        const QImage preview = reader.read();
        if (!preview.isNull()) {
            auto *picture = new QLabel(this);
            picture->setObjectName(QStringLiteral("sharePreview"));
            picture->setPixmap(QPixmap::fromImage(preview));
            picture->setAlignment(Qt::AlignCenter);
            layout->addWidget(picture);
        }
    }

    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    // openFile() checks the same flag again, so a file that is not openable has neither the button
    // nor the action.
    if (m_openable) {
        QPushButton *open = buttons->addButton(QStringLiteral("Open with default application"),
                                               QDialogButtonBox::ActionRole);
        open->setObjectName(QStringLiteral("shareOpen"));
        connect(open, &QPushButton::clicked, this, &ShareSheetDialog::openFile);
    }
    QPushButton *save =
        buttons->addButton(QStringLiteral("Save a copy…"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("shareSaveCopy"));
    m_copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    m_copy->setObjectName(QStringLiteral("shareCopy"));
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("shareClose"));
    layout->addWidget(buttons);

    connect(save, &QPushButton::clicked, this, &ShareSheetDialog::saveCopy);
    connect(m_copy, &QPushButton::clicked, this, &ShareSheetDialog::copy);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ShareSheetDialog *ShareSheetDialog::openForFile(QWidget *context, const File &file,
                                                const QRect &anchor, Completion<> done) {
    QWidget *window = noticeWindowFor(context);
    if (window == nullptr) {
        done();
        return nullptr;
    }
    auto *sheet = new ShareSheetDialog(file, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The flag is shared by the copies of finish held by the two connections below. Closing emits
    // finished and later destroyed, while a sheet deleted along with its window may emit only
    // destroyed; either way done runs once.
    auto answered = std::make_shared<bool>(false);
    const auto finish = [done, answered] {
        if (!*answered) {
            *answered = true;
            done();
        }
    };
    QObject::connect(sheet, &QDialog::finished, sheet, finish);
    QObject::connect(sheet, &QObject::destroyed, finish);
    sheet->open();
    // Without a valid anchor the sheet is centred in the upper half of the window: a window 400 x
    // 800 at (100, 50) gives a rectangle 400 x 400 there, with its centre at (299, 249). Both
    // cases are in global coordinates, as move() needs for a top-level dialog.
    const QRect over = anchor.isValid() ? anchor
                                        : QRect(window->mapToGlobal(QPoint(0, 0)),
                                                QSize(window->width(), window->height() / 2));
    QRect frame(QPoint(), sheet->sizeHint().expandedTo(sheet->minimumSizeHint()));
    frame.moveCenter(over.center());
    sheet->move(frame.topLeft());
    return sheet;
}

bool ShareSheetDialog::copyFile(const QString &path, const QString &target) {
    QFile source(path);
    if (target.isEmpty() || !source.open(QIODevice::ReadOnly)) {
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in the target's place only on commit(), so
    // a copy that fails halfway leaves an existing target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        // Copies in pieces of 1 MiB at most. An empty piece before the end means a read error, and
        // stopping on it also keeps the loop from running forever. An empty source skips the loop
        // and commits an empty target.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

void ShareSheetDialog::openFile() {
    if (!m_openable) {
        return;
    }
    // fromLocalFile() keeps characters such as # in a file name part of the path instead of
    // reading them as URL syntax.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_file))) {
        showWarning(QStringLiteral("No application could open the file"));
    }
}

void ShareSheetDialog::saveCopy() {
    const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                              .filePath(QFileInfo(m_file).fileName());
    auto *dialog = new QFileDialog(this, QStringLiteral("Save a copy"), start);
    dialog->setObjectName(QStringLiteral("shareSaveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString source = m_file;
    // open() below returns at once, so the copying waits for this signal, which is not sent when
    // the user cancels. With this as context, nothing runs once the sheet is gone.
    connect(dialog, &QFileDialog::fileSelected, this, [source](const QString &target) {
        if (ShareSheetDialog::copyFile(source, target)) {
            showsuccess(QStringLiteral("Saved: ") + QFileInfo(target).fileName());
        } else {
            showWarning(QStringLiteral("Could not save the copy"));
        }
    });
    dialog->open();
}

void ShareSheetDialog::copy() {
    if (m_file.isEmpty()) {
        QGuiApplication::clipboard()->setText(m_text);
    } else {
        // The same share is offered in several formats, and the program pasted into picks one: the
        // file as a URL, its pixels if it decodes as an image, and the text, or the path when
        // there is no text.
        auto *mime = new QMimeData();
        mime->setUrls({QUrl::fromLocalFile(m_file)});
        const QImage picture(m_file);
        if (!picture.isNull()) {
            mime->setImageData(picture);
        }
        mime->setText(m_text.isEmpty() ? m_file : m_text);
        // The clipboard takes ownership of mime, so it must not be deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    m_copy->setText(QStringLiteral("Copied"));
}

void ShareSheetDialog::email() {
    if (!QDesktopServices::openUrl(mailtoUrl(m_subject, m_text))) {
        showWarning(QStringLiteral("No mail program could be opened"));
    }
}
