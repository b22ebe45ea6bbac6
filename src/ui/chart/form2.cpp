// Placeholder chart window: the interface the main window drives, without the drawing yet.
#include "ui/chart/form2.h"

#include "app/module1.h"
#include "ui/chart/line_shape.h"

#include <QAbstractItemView>

namespace vorn {

Form2::Form2(const Module1& module, QAbstractItemView* mainList, QWidget* parent)
    : QWidget(parent), m_module(module), m_mainList(mainList)
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_picture1 = new QWidget(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_line1 = new LineShape(QStringLiteral("Line1"), QColor(255, 255, 0), 1, m_picture1);
    m_line2 = new LineShape(QStringLiteral("Line2"), QColor(255, 255, 0), 1, m_picture1);
}

void Form2::renderChart(const MaterialTable& /*table*/, double /*density*/)
{
    m_line1->setVisible(false);
    m_line2->setVisible(false);
}

}  // namespace vorn
