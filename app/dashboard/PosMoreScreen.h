#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

#include "components/TextEditingController.h"
#include "core/async/Completion.h"
#include "ui/ScreenKeys.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class MoreLetterRail;

// MoreLabelTarget and its resolver, handed to the label settings list, live with the
// screen keys.

// "More": the point of sale's secondary destinations the device may use, filtered by the
// search text, grouped by first letter with an A to Z and "#" jump rail, and the
// sign-out tile last. Rebuilt whenever the business state, the rights or the search
// change what it shows.
class PosMoreScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PosMoreScreen)
public:
    struct MenuEntry {
        QString id;  // sub-module id of module 1, empty when no right governs it
        QString title;
        QString iconAsset;
        std::function<void()> onTap;
        std::optional<qreal> iconSize{};
        QString pageName{};  // what the tap pushes under, for those that look
    };
    struct Group {
        QString letter;
        QList<MenuEntry> entries;
    };

    explicit PosMoreScreen(QWidget *parent = nullptr);
    ~PosMoreScreen() override;

    // "A" to "Z" and "#".
    static const QStringList &indexLetters();
    // The letter of a title's group: its first character upper-cased when A to Z, else "#".
    static QString letterOf(const QString &title);
    // The entries whose lower-cased title holds the trimmed, lower-cased search, sorted by
    // lower-cased title; grouped in index order.
    static QList<Group> filterAndGroup(const QList<MenuEntry> &entries, const QString &search);

    QList<MenuEntry> _buildEntries();
    bool _isSubModuleVisible(const QString &id) const;
    // The visible entries as the list shows them.
    QList<Group> groups();
    void _resolveLabelTarget(bool forceAsk, Completion<std::optional<MoreLabelTarget>> done);
    // The rail's tap at y (rail coordinates).
    void jumpTo(qreal y);
    // Scrolls to the first letter at or after index that has entries; false when none.
    bool _scrollToLetter(int index);

    TextEditingController *searchController() { return &m_searchController; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *rail() const;
    // The rail letters drawn in colour, in order.
    QStringList coloredLetters() const;
    // The header of a letter's group on screen, or null.
    QWidget *letterHeader(const QString &letter) const;
    QVariantAnimation *scrollAnimation() const { return m_scrollAnimation; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild(bool force = false);
    void openPage(const QString &pageName, QWidget *screen);
    void openProductForm();
    void openSignOutSheet();

    TextEditingController m_searchController;
    QString m_searchText;
    QString m_signature;
    std::optional<MoreLabelTarget> m_labelTarget;
    QWidget *m_clear = nullptr;
    QWidget *m_listArea = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_inner = nullptr;
    MoreLetterRail *m_rail = nullptr;
    QHash<QString, QPointer<QWidget>> m_letterKeys;
    QVariantAnimation *m_scrollAnimation = nullptr;
};
