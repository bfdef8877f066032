#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class QObject;
class QVBoxLayout;

// The update page the forced-update check opens: release notes, both versions and
// the button that downloads and starts the installer. A mandatory update offers no
// way to dismiss it and a back request ends the application. Everything it shows
// comes from AuthProvider's last check.
class ForceUpdateScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForceUpdateScreen)
public:
    explicit ForceUpdateScreen(QWidget *parent = nullptr);

    // On a narrow window a page of the panel stack, otherwise a centred dialog.
    static void present(QObject *context);

    // The server origin followed by the announced file.
    static QString installerLink();

    const QStringList &releaseNotes() const { return m_releaseNotes; }
    std::optional<double> downloadProgress() const { return m_downloadProgress; }
    std::optional<QString> downloadError() const { return m_downloadError; }

    void _onUpgrade(const QString &link);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void readReleaseNotes();
    void rebuild();
    void later();

    QStringList m_releaseNotes;
    std::optional<double> m_downloadProgress;
    std::optional<QString> m_downloadError;
    QWidget *m_body = nullptr;
    bool m_panelPage = false;
    QVBoxLayout *m_column;
};
