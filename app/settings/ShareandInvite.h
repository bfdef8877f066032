#pragma once

#include <QWidget>

#include <optional>

class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;
struct CoinHistoryListModel;

// The referral page: the point balance, the invite tab with the referral code, its QR and
// the share buttons, and the point history.
class ShareandInvite final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareandInvite)
public:
    explicit ShareandInvite(QWidget *parent = nullptr);

    // Western grouping: 1234567 gives "1,234,567".
    static QString groupedPoints(qint64 value);
    // Points per referred friend: the reply's, else 10.
    static qint64 referralReward(const std::optional<CoinHistoryListModel> &reply);

    int selectedTab() const { return m_tab; }
    void selectTab(int tab);
    QString referralCode() const { return m_code; }
    QVariantAnimation *tabAnimation() const { return m_tabAnimation; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QWidget *buildInviteTab();
    QWidget *buildHistory();
    QWidget *tabButton(int tab, const QString &icon, const QString &label);

    int m_tab = 0;
    QString m_code;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    QVariantAnimation *m_tabAnimation;
};
