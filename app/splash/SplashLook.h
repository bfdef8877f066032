#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;

// The splash screen's picture: white, the brand mark letters T A N D I R O with the orange
// full stop and its glow, the tagline, and "POWERED BY" with the publisher 50 px above the
// bottom, in the application's default face (Manrope). The first library shows it before
// the rest of the app is loaded and the splash screen shows it after, so the hand-over
// between them changes no pixel. Making it measures no text: that waits for its first
// placing, when it is resized or shown.
class SplashLook final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SplashLook)
public:
    // The letters of the brand mark, the full stop last.
    static QStringList brandLetters();
    static QString publisherName();

    explicit SplashLook(QWidget *parent = nullptr);

    // Runs once, on the turn after the look's first paint.
    void setOnFirstPaint(std::function<void()> callback) { m_onFirstPaint = std::move(callback); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeChildren();
    void fixPublisherLines();

    QWidget *m_centre = nullptr;
    QWidget *m_footer = nullptr;
    QList<QLabel *> m_publisherLines;
    bool m_publisherLinesFixed = false;
    std::function<void()> m_onFirstPaint;
};
