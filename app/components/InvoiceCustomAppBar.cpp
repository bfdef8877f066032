/*
 * Shows a 56 pixel header row and, while the audio source has a loaded item and wants its banner
 * shown, a second 56 pixel row above it. Each change of the source makes rebuild replace the
 * banner and publish the new height through the InvoiceAppBarHeight singleton, whose signal
 * resizes the other bars. Separately, showing the bar or resizing its window runs updateNarrow,
 * which decides between the back button, a small gap and neither.
 */
#include "components/InvoiceCustomAppBar.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "components/HeaderServices.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/SimpleContainer.h"
#include "components/WindowWatch.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"

InvoiceAppBarHeight &InvoiceAppBarHeight::instance() {
    // Created on first use and never deleted, so it outlives the bars connected to it.
    static InvoiceAppBarHeight *height = new InvoiceAppBarHeight();
    return *height;
}

void InvoiceAppBarHeight::setValue(int value) {
    // Several bars may report the same height after one audio change; only the first report that
    // differs emits the signal.
    if (m_value != value) {
        m_value = value;
        Q_EMIT changed(value);
    }
}

namespace {

bool mobile(const QWidget *context) {
    const HeaderServices &services = HeaderServices::current();
    // Without an isMobile service the window width decides: 449 counts as mobile, 450 does not.
    return services.isMobile ? services.isMobile(context) : context->window()->width() < 450;
}

// A round icon button of the banner.
QWidget *iconButton(const QString &icon, std::function<void()> tap) {
    auto *glyph = new MaterialIcon(icon, 24, QColor(0x1D, 0x26, 0x2C));
    auto *button = new SimpleContainer(glyph, QStringLiteral("#00FFFFFF"), std::move(tap),
                                       QMargins(), 40, 20, 40);
    button->layout()->setAlignment(glyph, Qt::AlignCenter);
    return button;
}

// The bar over the header while an audio item plays.
class AudioBanner final : public QWidget {
public:
    explicit AudioBanner(AudioBannerSource *audio, QWidget *parent)
        : QWidget(parent), m_audio(audio) {
        setObjectName(QStringLiteral("AudioBanner"));
        setFixedHeight(56);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        // The button callbacks hold a guarded pointer, so a tap after the source is destroyed does
        // nothing.
        QPointer<AudioBannerSource> source = audio;
        // The icon is picked once here. A change between playing and paused shows because the bar
        // builds a new banner when the source reports a change.
        row->addWidget(iconButton(
            audio->playing() ? QStringLiteral("pause") : QStringLiteral("play_arrow"), [source] {
                if (source) {
                    source->playPause(true);
                }
            }));
        auto *middle = new QVBoxLayout();
        middle->addWidget(new Semibold(QString(), 12, QStringLiteral("#FFFFFF"), {}, this));
        // An empty widget that only reserves a place in the layout; paintEvent reads its geometry
        // and draws the progress there.
        m_progress = new QWidget(this);
        m_progress->setFixedHeight(3);
        m_progress->setVisible(audio->playing() && audio->durationMs() > 0);
        middle->addWidget(m_progress);
        row->addLayout(middle, 1);
        row->addWidget(iconButton(QStringLiteral("close"), [source] {
            if (source) {
                source->playPause(false);
            }
        }));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xD3, 0xD3, 0xD3));
        if (!m_progress->isVisible() || !m_audio) {
            return;
        }
        const QRectF track = m_progress->geometry();
        QColor ground(Qt::white);
        ground.setAlphaF(0.3f);
        painter.fillRect(track, ground);
        // At 30000 of 120000 ms the share is 0.25, so a track 200 pixels wide is filled for 50.
        // The bounds keep the fill inside the track when the position lies outside the duration.
        const qreal share =
            qBound(0.0, qreal(m_audio->positionMs()) / qreal(m_audio->durationMs()), 1.0);
        painter.fillRect(QRectF(track.left(), track.top(), track.width() * share, track.height()),
                         HexColor(appPrimaryColor));
    }

private:
    QPointer<AudioBannerSource> m_audio;
    QWidget *m_progress;
};

}  // namespace

InvoiceCustomAppBar::InvoiceCustomAppBar(const QString &title, bool title_center,
                                         QList<QWidget *> actions, QWidget *backButton,
                                         QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_main(new QWidget(this)) {
    setObjectName(QStringLiteral("InvoiceCustomAppBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_main->setFixedHeight(56);
    auto *row = new QHBoxLayout(m_main);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);

    m_back = backButton;
    m_gap = new QWidget(m_main);
    m_gap->setFixedWidth(8);
    if (m_back) {
        m_back->setParent(m_main);
        row->addWidget(m_back, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_gap);
    if (!title.isEmpty()) {
        // A function rather than a value, because followTheme has to work out the colour again for
        // the palette then in force. Centring is captured inverted, as start.
        const auto look = [start = !title_center] {
            return RegularParams{.color = appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor,
                                 .fontWeight = 600,
                                 .lines = 1,
                                 .start = start};
        };
        auto *text = new Regular(title, 14, look(), m_main);
        text->followTheme([look] { return Regular::styleOf(14, look()); });
        text->setObjectName(QStringLiteral("InvoiceCustomAppBarTitle"));
        text->setAccessibleName(title);
        text->setAccessibleDescription(QStringLiteral("heading"));
        m_title = text;
        row->addWidget(text, 1, Qt::AlignVCenter);
    } else {
        // Without a title the stretch takes its place, so the actions stay at the right edge.
        row->addStretch(1);
    }
    if (!actions.isEmpty()) {
        auto *box = new QWidget(m_main);
        box->setObjectName(QStringLiteral("InvoiceCustomAppBarActions"));
        auto *actionRow = new QHBoxLayout(box);
        actionRow->setContentsMargins(0, 0, 0, 0);
        for (QWidget *action : actions) {
            actionRow->addWidget(action);
        }
        row->addWidget(box, 0, Qt::AlignVCenter);
    }
    m_column->addWidget(m_main);

    // Another bar's rebuild can change the shared height, and this bar then takes it over too.
    connect(&InvoiceAppBarHeight::instance(), &InvoiceAppBarHeight::changed, this, [this] {
        setFixedHeight(InvoiceAppBarHeight::instance().value());
        updateGeometry();
    });
    if (AudioBannerSource *audio = HeaderServices::current().audio) {
        connect(audio, &AudioBannerSource::changed, this, &InvoiceCustomAppBar::rebuild);
    }
    rebuild();
    updateNarrow();
}

void InvoiceCustomAppBar::rebuild() {
    AudioBannerSource *audio = HeaderServices::current().audio;
    const bool shown = audio != nullptr && audio->audioLoaded() && audio->bannerShown();
    delete m_banner;
    m_banner = nullptr;
    if (shown) {
        m_banner = new AudioBanner(audio, this);
        m_column->insertWidget(0, m_banner);
    }
    const int height = 56 + (shown ? 56 : 0);
    // Set directly as well as through the singleton: a bar created while the shared value is
    // already 112 gets no signal, since setValue ignores an equal value.
    setFixedHeight(height);
    InvoiceAppBarHeight::instance().setValue(height);
}

void InvoiceCustomAppBar::updateNarrow() {
    const bool narrow = mobile(this);
    if (m_back) {
        m_back->setVisible(narrow);
    }
    // The gap stands in for a missing back button on narrow layouts only; on wide ones both are
    // hidden and the title starts at the row's margin.
    m_gap->setVisible(narrow && m_back == nullptr);
}

QSize InvoiceCustomAppBar::sizeHint() const {
    return QSize(QWidget::sizeHint().width(), InvoiceAppBarHeight::instance().value());
}

void InvoiceCustomAppBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The constructor may have run before the bar was placed in its final window, so the width
    // test is repeated here against the window it is shown in.
    watchWindow(this, m_watchedWindow);
    updateNarrow();
}

bool InvoiceCustomAppBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        updateNarrow();
    }
    // The resize is only observed and passed on, so the window still handles it.
    return QWidget::eventFilter(watched, event);
}

void InvoiceCustomAppBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
