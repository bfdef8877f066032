/*
 * Passes notices to one presenter kept in the app container, so the last one installed serves all
 * callers. The helpers fill in kind and colour and go through presentNotice; a withdrawal calls
 * the presenter directly and leaves no log line.
 */
#include "core/base/Notices.h"

#include <QLoggingCategory>

#include "core/container/ProviderContainer.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcNotices, "tandiro.notices")

namespace {
const Provider<NoticePresenter> noticePresenter{"noticePresenter"};

NoticePresenter &presenter() {
    return *appContainer().read(noticePresenter);
}
}  // namespace

void setNoticePresenter(NoticePresenter value) {
    presenter() = std::move(value);
}

void presentNotice(const Notice &notice) {
    qCDebug(lcNotices).noquote() << "notice:" << notice.text;
    // Calling an empty std::function would throw std::bad_function_call.
    if (presenter()) {
        presenter()(notice);
    }
}

void withdrawNotices(const QString &topic) {
    // An empty topic means none, so it must not be sent as one to match.
    if (!topic.isEmpty() && presenter()) {
        presenter()({Notice::Kind::Withdraw, QString(), QString(), nullptr, topic});
    }
}

void showWarning(const QString &text) {
    presentNotice({Notice::Kind::Toast, text, QStringLiteral("#FF5252"), nullptr});
}

void showsuccess(const QString &text) {
    presentNotice({Notice::Kind::Toast, text, QStringLiteral("#4CAF50"), nullptr});
}

void handleApiError(const QString &message, QObject *context) {
    presentNotice({Notice::Kind::QueuedSnackBar, message, QStringLiteral("#FF0000"), context});
}
