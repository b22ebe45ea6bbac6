// The controls every window makes the same way.
#include "ui/common/widgets.h"

#include "ui/common/push_button.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vorn {

QPushButton* addButton(QWidget* parent, const char* name, const char* caption, QRect box,
                       const QFont& font, const char* toolTip)
{
    auto* button = addControl<PushButton>(parent, name, box, font);
    button->setText(QString::fromUtf8(caption));
    button->setAutoDefault(false);
    button->setDefault(false);
    QPalette palette = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Button, kLightYellow);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
    }
    button->setPalette(palette);
    if (toolTip != nullptr) {
        button->setToolTip(QString::fromUtf8(toolTip));
    }
    return button;
}

void popUpMenu(QWidget* widget, QMenu* menu, QPoint pos)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    const QPoint global = (area != nullptr ? area->viewport() : widget)->mapToGlobal(pos);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

void showActionsAsContextMenu(QWidget* widget)
{
    if (widget->contextMenuPolicy() == Qt::CustomContextMenu) {
        return;
    }
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget, [widget](QPoint pos) {
        auto* menu = new QMenu(widget);
        menu->addActions(widget->actions());
        popUpMenu(widget, menu, pos);
    });
}

QLabel* addTextLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                     QPoint topLeft)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->move(topLeft);
    label->adjustSize();
    return label;
}

void setOneLineText(QLabel& label, const QString& text, int rightEdge, const QString& suffix)
{
    const int width = rightEdge - label.x();
    const QFontMetrics metrics(label.font());
    const int room = std::max(0, width - metrics.horizontalAdvance(suffix));
    // Only a beginning of the text that reaches past the room is measured and laid out,
    // whatever its length: a text far wider than any screen is broken into several lines by
    // Qt's text layout.
    qsizetype length = 16;
    while (length < text.size() && metrics.horizontalAdvance(text.left(length)) <= room) {
        length *= 2;
    }
    if (length < text.size() && text.at(length - 1).isHighSurrogate()) {
        ++length;  // a character outside the BMP stays whole
    }
    QString shown = metrics.elidedText(text.left(length), Qt::ElideRight, room);
    if (shown.isEmpty() && !text.isEmpty()) {
        shown = QStringLiteral("…");
    }
    label.setText(shown + suffix);
    label.adjustSize();
    label.resize(std::min(label.width(), width), label.height());
}

namespace {

// text with each word (a run of characters other than white space) replaced by what
// wordShown makes of it, the white space between as it was.
template <typename WordShown>
QString withEachWord(const QString& text, WordShown&& wordShown)
{
    QString shown;
    shown.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace()) {
            ++end;
        }
        shown += wordShown(text.mid(start, end - start));
        while (end < text.size() && text.at(end).isSpace()) {
            shown += text.at(end++);
        }
        start = end;
    }
    return shown;
}

}  // namespace

QString wordsFittedToWidth(const QString& text, const QFontMetrics& metrics, int width)
{
    return withEachWord(text, [&](const QString& word) {
        return metrics.horizontalAdvance(word) > width
                   ? metrics.elidedText(word, Qt::ElideMiddle, width)
                   : word;
    });
}

QString wrappableText(const QString& text)
{
    // The widest text line Qt's message box grows to for a long word, less its icon and
    // margins: the screen's width up to 1024 pixels, beyond that 480 pixels less and at most
    // 1000. A word up to that width, a usual path among them, keeps its characters as typed.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1024;
    const int boxWidth = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    constexpr int kIconAndMarginsPixels = 120;
    const int widestUnbrokenPixels = std::max(200, boxWidth - kIconAndMarginsPixels);
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    return withEachWord(text, [&](const QString& word) {
        if (metrics.horizontalAdvance(word) <= widestUnbrokenPixels) {
            return word;
        }
        QString wrappable;
        int piece = 0;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const QChar c = word.at(i);
            // A character outside the BMP is measured and kept whole, as a pair.
            const qsizetype length = c.isHighSurrogate() && i + 1 < word.size() ? 2 : 1;
            const int advance = metrics.horizontalAdvance(word.mid(i, length));
            if (piece > 0 && piece + advance > widestUnbrokenPixels) {
                wrappable += QChar(0x200B);  // a break opportunity that shows nothing
                piece = 0;
            }
            wrappable += word.mid(i, length);
            piece += advance;
            i += length - 1;
        }
        return wrappable;
    });
}

}  // namespace vorn
