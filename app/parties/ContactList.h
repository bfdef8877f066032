#pragma once

#include <QPointer>
#include <QWidget>

#include "storage/LocalDbProvider.h"

class QLabel;
class QStackedLayout;
class QVBoxLayout;
class Shimmer;
class TextEditingController;

// The purposes a contact list serves; the party picker's tab is partycreate.
enum class ContactAddType { newChat, groupCreate, contactSend, khataBook, partycreate };

// The contacts of the contacts provider with a search field. The desktop reads no address
// book, so it shows its empty view, but it filters whatever the provider holds.
class ContactList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContactList)
public:
    explicit ContactList(ContactAddType addType, QWidget *parent = nullptr);

    ContactAddType addType() const { return m_addType; }
    TextEditingController *search() const { return m_search; }
    QWidget *clearButton() const { return m_clear; }
    QWidget *heading() const { return m_heading; }
    QWidget *emptyView() const { return m_empty; }
    QWidget *header() const { return m_header; }  // null inside the party picker
    Shimmer *placeholder() const { return m_shimmer; }
    QList<ContactFecthListData> shownRows() const { return m_rows; }

    // Empties the field, takes the focus from it and redraws.
    void clearSearch();

private:
    void redraw();

    ContactAddType m_addType;
    QPointer<LocalDbProvider> m_contacts;
    TextEditingController *m_search = nullptr;
    QWidget *m_searchBox = nullptr;
    QWidget *m_clear = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_heading = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listRows = nullptr;
    Shimmer *m_shimmer = nullptr;
    QStackedLayout *m_body = nullptr;
    QList<ContactFecthListData> m_rows;
};
