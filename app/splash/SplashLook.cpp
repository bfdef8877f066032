#include "splash/SplashLook.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// The default face at a logical pixel size, weight and absolute letter spacing.
QFont brandFont(int pixelSize, QFont::Weight weight, qreal letterSpacing = 0) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    if (letterSpacing != 0) {
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return f;
}

QLabel *label(const QString &text, const QFont &f, const char *colour, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setFont(f);
    l->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(colour)));
    return l;
}

}  // namespace

QStringList SplashLook::brandLetters() {
    return {QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("D"),
            QStringLiteral("I"), QStringLiteral("R"), QStringLiteral("O"), QStringLiteral(".")};
}

QString SplashLook::publisherName() {
    return QStringLiteral("Tandiro Software\nPrivate Limited");
}

SplashLook::SplashLook(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("splashLook"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    setPalette(p);

    m_centre = new QWidget(this);
    auto *column = new QVBoxLayout(m_centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *mark = new QHBoxLayout();
    mark->setSpacing(0);
    const QStringList letters = brandLetters();
    for (int i = 0; i < letters.size(); ++i) {
        const bool stop = i == letters.size() - 1;
        QLabel *letter = label(letters.at(i), brandFont(56, QFont::ExtraBold),
                               stop ? "#FF6B35" : "#336FBF", m_centre);
        letter->setObjectName(QStringLiteral("brandLetter"));
        if (stop) {
            auto *glow = new QGraphicsDropShadowEffect(letter);
            glow->setOffset(0, 0);
            glow->setBlurRadius(12);
            QColor colour(QStringLiteral("#FF6B35"));
            colour.setAlphaF(0.25);
            glow->setColor(colour);
            letter->setGraphicsEffect(glow);
        }
        // The letters stand side by side: a gap inside the mark would split the name.
        mark->addWidget(letter, 0, Qt::AlignBottom);
    }
    column->addLayout(mark);
    column->addSpacing(14);
    QLabel *tagline = label(QStringLiteral("Connect, Communicate and Grow"),
                            brandFont(10, QFont::DemiBold, 3.5), "#A0AEC0", m_centre);
    tagline->setObjectName(QStringLiteral("splashTagline"));
    tagline->setAlignment(Qt::AlignCenter);
    column->addWidget(tagline);

    m_footer = new QWidget(this);
    auto *footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(6);
    QLabel *powered =
        label(QStringLiteral("POWERED BY"), brandFont(9, QFont::DemiBold, 4), "#B0B8C8", m_footer);
    powered->setAlignment(Qt::AlignCenter);
    footer->addWidget(powered);
    // The publisher's lines, each a plain label: a rich text label lays its empty document
    // out in the default face first, a font engine of its own on the first frame.
    const QFont publisherFont = brandFont(13, QFont::Bold, 0.3);
    auto *lines = new QVBoxLayout();
    lines->setSpacing(0);
    for (const QString &line : publisherName().split(QLatin1Char('\n'))) {
        QLabel *publisher = label(line, publisherFont, "#1A202C", m_footer);
        publisher->setObjectName(QStringLiteral("splashPublisher"));
        publisher->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_publisherLines.append(publisher);
        lines->addWidget(publisher);
    }
    footer->addLayout(lines);
}

void SplashLook::fixPublisherLines() {
    if (m_publisherLinesFixed || m_publisherLines.isEmpty()) {
        return;
    }
    m_publisherLinesFixed = true;
    // One and a half of a line each. Measured here, not when made: the first library makes
    // the look while the host still reads the font configuration, and a measurement then
    // would read it a second time.
    const int lineBox = qRound(QFontMetricsF(m_publisherLines.first()->font()).height() * 1.5);
    for (QLabel *publisher : std::as_const(m_publisherLines)) {
        publisher->setFixedHeight(lineBox);
    }
}

void SplashLook::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    if (m_onFirstPaint) {
        // After this paint's children and its flush.
        QTimer::singleShot(0, this, std::exchange(m_onFirstPaint, {}));
    }
}

void SplashLook::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    placeChildren();
}

void SplashLook::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void SplashLook::placeChildren() {
    fixPublisherLines();
    const QSize centre = m_centre->sizeHint();
    m_centre->setGeometry((width() - centre.width()) / 2, (height() - centre.height()) / 2,
                          centre.width(), centre.height());
    const QSize footer = m_footer->sizeHint();
    m_footer->setGeometry(0, height() - 50 - footer.height(), width(), footer.height());
}
