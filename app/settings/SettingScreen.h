#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The optional parts of a settings row.
struct SettingsRowParams {
    QString icon{};  // an SVG asset; none leaves the icon box out
    std::optional<qreal> imageheight{};
    std::function<void()> ontap{};
    QWidget *trailing = nullptr;  // taken over
};

// The root of the settings tab: the signed-in user's header, then the menu rows that open
// the profile, the policies, invitations, the app settings, linked devices, feedback, the
// server's health (administrators), account deletion and sign-out.
class SettingScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingScreen)
public:
    using RowParams = SettingsRowParams;

    explicit SettingScreen(QWidget *parent = nullptr);

    // One tappable row: the icon in a pale blue box, the title over the subtitle (left
    // out when empty), and the trailing element.
    static QWidget *settingsRow(const QString &subtitle, const QString &title,
                                RowParams params = {}, QWidget *parent = nullptr);

    bool isLinkedLogin() const { return m_linkedLogin; }
    // The keys of the rows shown, in order.
    QStringList rowKeys() const { return m_rowKeys; }
    // Whether the signed-in user is marked as an administrator of the system.
    static bool isAdministrator();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeader();
    void addRow(const QString &key, const QString &title, const QString &icon, int index,
                std::function<void()> action, bool arrow = true);
    void openLogoutConfirmation();
    void openDeleteConfirmation();
    void deleteAccount();

    bool m_linkedLogin = false;
    bool m_started = false;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QStringList m_rowKeys;
};
