// The controls every window makes the same way.
#include "ui/common/widgets.h"

#include "ui/common/push_button.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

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

}  // namespace vorn
