#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class OrvDropdownBase;
class QHBoxLayout;
class QVBoxLayout;

// The wizard's categories page: super categories as chips, then the categories of the
// chosen ones and their sub categories, all held by the business state.
class EditBusinessCategories final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditBusinessCategories)
public:
    explicit EditBusinessCategories(QWidget *parent = nullptr);

    // Loads the super categories and starts the choice afresh.
    void getdata();
    // Flips the chip's selection and starts the lower choices again.
    void toggleSuperCategory(int index);

    OrvDropdownBase *categoryDropdown() const { return m_categoryDropdown; }
    OrvDropdownBase *subCategoryDropdown() const { return m_subDropdown; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void rebuildChips();
    void rebuildCategoryDropdown();
    void rebuildSubDropdown();

    bool m_started = false;
    bool m_loaded = false;  // the chips of an earlier visit are not offered meanwhile
    bool m_rebuildQueued = false;
    QHBoxLayout *m_chipRow = nullptr;
    QWidget *m_chipSpinner = nullptr;
    QVBoxLayout *m_categoryBox = nullptr;
    QVBoxLayout *m_subBox = nullptr;
    OrvDropdownBase *m_categoryDropdown = nullptr;
    OrvDropdownBase *m_subDropdown = nullptr;
    QWidget *m_subSpinner = nullptr;
    // What the drop-downs were built from, so a rebuild keeps an open list.
    std::optional<QList<qint64>> m_categoryIds;
    std::optional<QList<qint64>> m_subIds;
};
