#pragma once

#include <QWidget>

#include <optional>

#include "core/async/Completion.h"
#include "media/editor/EditorTypes.h"

class PaletteStrip;
class QPushButton;
class QSlider;
class QTextEdit;
class TapArea;

// Writing or rewriting a text over the picture: its style, box, size and colour, and the
// text itself, over the viewer at black 75 %. "Done" closes it with the new text; any other
// way out gives nothing.
class TextInputOverlay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextInputOverlay)
public:
    // On the navigator holding context, above the viewer; done gets the text, or none.
    static void open(QWidget *context, const std::optional<TextItem> &editing,
                     Completion<std::optional<TextItem>> done);

    explicit TextInputOverlay(const std::optional<TextItem> &editing, QWidget *parent = nullptr);

    QTextEdit *field() const { return m_field; }
    QSlider *sizeSlider() const { return m_size; }
    // What "Done" gives now: the trimmed text with the chosen look, or none when empty.
    std::optional<TextItem> result() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void restyle();
    void done();

    TextItem m_item;  // the edited one's position and the chosen look
    QTextEdit *m_field;
    QSlider *m_size;
    QPushButton *m_styleButton;
    TapArea *m_background;
    PaletteStrip *m_palette;
};
