#pragma once

#include <QList>
#include <QWidget>

class FormTextField;
class TextEditingController;

// The caption bar of the picture viewer: a leading control, the caption input (1 to 6
// lines) and the action elements, in one rounded translucent bar. The caption text is
// the caller's.
class ChatField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChatField)
public:
    // leading and actions are taken over.
    ChatField(QWidget *leading, QList<QWidget *> actions, TextEditingController *caption,
              QWidget *parent = nullptr);

    FormTextField *input() const { return m_input; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FormTextField *m_input;
};
