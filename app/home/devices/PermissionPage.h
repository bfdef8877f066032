#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QWidget>

#include "models/LinkedDeviceModel.h"

class CustomToggleSwitch;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class TextEditingController;

// The editor of one linked device's rights: its name, and per business of the account
// which modules it may use and which of their sub-modules. The list it edits and saves
// is the rights state's; the page shows it for the business of the chosen chip.
class PermissionPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PermissionPage)
public:
    enum class Content { loading, editor, failed };

    // One module block as the page shows it.
    struct Section {
        qint64 moduleId = 0;
        QString name;
        bool on = false;
        QList<qint64> visible;  // sub-module ids after the search
        QStringList visibleNames;
        int selected = 0;  // of all the module's sub-modules, before the search
        int total = 0;
        bool expanded() const { return on && !visible.isEmpty(); }
        QString subtitle() const;
    };

    static QString pageName() { return QStringLiteral("permissionPage"); }

    explicit PermissionPage(const LinkedDeviceDatum &device, QWidget *parent = nullptr);
    ~PermissionPage() override;

    Content content() const { return m_content; }
    qint64 deviceId() const { return m_deviceId; }
    TextEditingController *nameController() const { return m_name; }
    TextEditingController *searchController() const { return m_search; }
    int tabIndex() const { return m_tab; }
    int tabCount() const;
    void selectTab(int index);
    QStringList chipLabels() const;
    // The blocks of the chosen business, in order.
    QList<Section> sections() const { return m_sections; }
    // Whether the save button is offered: only once this device's rights came in.
    bool canSave() const;
    QWidget *saveButton() const { return m_save; }

    // What the page's rows and switches do.
    void toggleModule(qint64 moduleId, bool on);
    void toggleSubModule(qint64 moduleId, qint64 subModuleId);
    void toggleSelectAll(qint64 moduleId);
    void save();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadInitialData();
    void rebuild();
    void rebuildChips();
    void rebuildBlocks();
    void placePinned();
    qint64 currentBusinessId() const;
    const Section *sectionOf(qint64 moduleId) const;

    qint64 m_deviceId = 0;
    QString m_initialName;
    Content m_content = Content::loading;
    int m_tab = 0;
    QList<Section> m_sections;
    QString m_chipSignature;

    TextEditingController *m_name;
    TextEditingController *m_search;
    QStackedWidget *m_pages;
    QWidget *m_body;
    QScrollArea *m_scroll;
    QWidget *m_card;
    QWidget *m_pinnedSlot;
    QWidget *m_pinned;
    QWidget *m_chips;
    QHBoxLayout *m_chipRow;
    QScrollArea *m_chipScroll;
    QVBoxLayout *m_blocks;
    QWidget *m_blocksBox;
    QLabel *m_failure = nullptr;
    QWidget *m_save;
    QPoint m_dragFrom;
    QElapsedTimer m_dragClock;
};
