// Start-up: the font stand-ins, the main window in its empty state, shown with File1 focused.
#include "app/application.h"

#include "data/data_folder.h"
#include "ui/common/fonts.h"
#include "ui/main/form1.h"

#include "ui/common/placement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <vector>

namespace vorn {

std::vector<std::filesystem::path> dataFolderCandidates()
{
    return dataFolderCandidates(QDir::currentPath().toStdString(),
                                QCoreApplication::applicationDirPath().toStdString());
}

void startApplication()
{
    startApplication(dataFolderCandidates());
}

QWidget* startApplication(const std::vector<std::filesystem::path>& dataFolderCandidates,
                          QPoint offset)
{
    registerFontSubstitutes();
    auto* form1 = new Form1(dataFolderCandidates);
    form1->move(form1->pos() + offset);
    form1->Form1_Load();
    form1->show();
    form1->focusFirstControl();
    return form1;
}

FittedApplication::FittedApplication(int& argc, char** argv)
    : m_firstArguments(argv, argv + argc + 1), m_firstCount(argc)
{
    m_application = std::make_unique<QApplication>(m_firstCount, m_firstArguments.data());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const double factor =
        fittingScaleFactor(screen->availableGeometry().size(), screen->devicePixelRatio());
    if (factor >= 1) {
        return;
    }
    // The scale is read when an application is made: the first one goes, a second one comes.
    m_application.reset();
    bool given = false;
    double existing = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
    if (!given || !(existing > 0)) {
        existing = 1;
    }
    qputenv("QT_SCALE_FACTOR", QByteArray::number(existing * factor, 'g', 6));
    m_application = std::make_unique<QApplication>(argc, argv);
}

FittedApplication::~FittedApplication() = default;

}  // namespace vorn
