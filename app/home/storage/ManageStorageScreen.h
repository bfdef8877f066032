#pragma once

#include <QList>
#include <QWidget>

#include "storage/MediaStorage.h"

class QLabel;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;

// How much room the media files of four categories take below the media root, and the
// clearing of the categories the user picks (long press a row to start choosing).
class ManageStorageScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManageStorageScreen)
public:
    struct StorageItem {
        MediaStorage::Category category;
        qint64 size = 0;
        bool selected = false;
    };

    static QString routeName() { return QStringLiteral("/manage-storage"); }

    // appFolder and mediaRoot default to the app's own folder and media root.
    explicit ManageStorageScreen(QWidget *parent = nullptr, QString appFolder = {},
                                 QString mediaRoot = {});
    ~ManageStorageScreen() override;

    bool scanning() const { return m_scanning; }
    bool clearing() const { return m_clearing; }
    bool selectionMode() const { return m_selectionMode; }
    const QList<StorageItem> &items() const { return m_items; }
    qint64 totalSize() const;
    QString totalText() const;
    // "1 item selected", "2 items selected".
    QString selectedText() const;
    // The confirmation's message for the chosen categories.
    QString confirmMessage() const;
    QWidget *clearButton() const { return m_clear; }
    QVariantAnimation *barAnimation() const { return m_barAnim; }

    void enterSelectionMode(int item);
    void toggleItem(int item);
    void toggleSelectAll();
    void exitSelection();
    // Opens the confirmation; its "Clear" starts the clearing.
    void confirmClear();
    void clearSelected();

Q_SIGNALS:
    void scanned();
    void cleared();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scanSizes();
    void rebuild();
    void slideBar(bool in);
    void placeBar();
    int selectedCount() const;

    QString m_appFolder;
    QString m_root;
    QList<StorageItem> m_items;
    bool m_scanning = true;
    bool m_clearing = false;
    bool m_selectionMode = false;

    QWidget *m_header;
    QWidget *m_selectionHeader;
    QLabel *m_selectionTitle;
    QLabel *m_selectAll;
    QStackedWidget *m_pages;
    QVBoxLayout *m_list;
    QWidget *m_listBox;
    QWidget *m_bar;
    QLabel *m_barCount;
    QLabel *m_barSize;
    QWidget *m_clear;
    QLabel *m_clearLabel;
    QVariantAnimation *m_barAnim;
};
