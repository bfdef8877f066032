#pragma once

#include <QList>
#include <QWidget>

class CustomToggleSwitch;
class QStackedWidget;
class QVBoxLayout;

// The point-of-sale switches of the current business: one row a switch, changed here
// one tap at a time and sent together by "Save Setting". The list and both requests
// belong to the settings provider; every opening reloads it.
class CommonSetting final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommonSetting)
public:
    enum class Content { loading, empty, switches };

    explicit CommonSetting(QWidget *parent = nullptr);
    ~CommonSetting() override;

    Content content() const { return m_content; }
    QList<CustomToggleSwitch *> toggles() const { return m_toggles; }
    QWidget *saveButton() const { return m_save; }
    // Title and subtitle lines of each row, in order; the subtitle only when shown.
    QList<QStringList> rowTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    Content m_content = Content::loading;
    QString m_signature;
    QStackedWidget *m_pages;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_save;
    QList<CustomToggleSwitch *> m_toggles;
};
