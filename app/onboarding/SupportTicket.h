#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class AllDropdownTrigger;
class HeadingTextFormField;
class Loading;
class MyButton;
class QLabel;
class TextEditingController;

// The sheet in which a user whose business is under review or suspended writes to
// support: a subject from the server's topics and a description. The texts and the
// topics live in the settings provider; the sheet starts blank every time it opens.
class SupportTicket final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportTicket)
public:
    explicit SupportTicket(QWidget *parent = nullptr);

    // Picks a subject as the drop-down does: the topic id of the first topic with that
    // subject, else of the first topic.
    void _chooseSubject(const QString &subject);
    std::optional<QString> chosenSubject() const { return m_subject; }
    QString topicId() const { return m_topicId; }
    TextEditingController *description() const { return m_description; }
    // The submit button: validates, then sends unless a ticket is on its way.
    void submit();
    // The subject's message under its field after a refused submit, else empty.
    QString subjectError() const;

private:
    void follow();
    void rebuildSubjects();

    std::optional<QString> m_subject;
    QString m_topicId;
    TextEditingController *m_description;
    AllDropdownTrigger *m_subjects = nullptr;
    QLabel *m_subjectError = nullptr;
    HeadingTextFormField *m_descriptionField = nullptr;
    MyButton *m_submit = nullptr;
    Loading *m_spinner = nullptr;
    int m_topicCount = -1;
};
