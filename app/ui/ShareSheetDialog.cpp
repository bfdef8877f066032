#include "ui/ShareSheetDialog.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/Notices.h"
#include "core/theme/AppFonts.h"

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
    const QByteArray encoded = "mailto:?subject=" + QUrl::toPercentEncoding(subject) +
                               "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(encoded);
}

void ShareSheetDialog::copy() {
    QGuiApplication::clipboard()->setText(m_text);
    m_copy->setText(QStringLiteral("Copied"));
}

void ShareSheetDialog::email() {
    if (!QDesktopServices::openUrl(mailtoUrl(m_subject, m_text))) {
        showWarning(QStringLiteral("No mail program could be opened"));
    }
}
