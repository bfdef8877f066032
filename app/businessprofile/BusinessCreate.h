#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// One dot per wizard page: the current and earlier steps large in the primary colour,
// earlier ones with a tick, later ones small and grey. Changes animate over 250 ms.
class BusinessStepDots final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessStepDots)
public:
    explicit BusinessStepDots(int count, QWidget *parent = nullptr);

    void setStep(int step);
    int step() const { return m_step; }
    // The diameter a dot ends at, and whether it carries a tick.
    static int dotSize(int dot, int step) { return dot <= step ? 16 : 10; }
    static bool dotTicked(int dot, int step) { return dot < step; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    int m_step = 0;
    int m_from = 0;
    QVariantAnimation m_animation;
};

// The business profile wizard: the current step's page under a header, with step dots
// and Back and Next. Each step's page is made once and kept, with what was typed, while
// the wizard is open.
class BusinessCreate final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessCreate)
public:
    explicit BusinessCreate(QWidget *parent = nullptr);

    // The step shown: the state's step kept within the pages (step 0 is this host).
    int shownStep() const;
    QWidget *page(int step) const;
    QWidget *header() const { return m_header; }
    BusinessStepDots *dots() const { return m_dots; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *nextButton() const { return m_next; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildHeader(int step);
    QWidget *makePage(int step);

    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_header;
    int m_headerStep = -1;
    QStackedWidget *m_stack = nullptr;
    QList<QWidget *> m_pages;
    BusinessStepDots *m_dots = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_next = nullptr;
    bool m_opened = false;
};
