// Start-up: the font stand-ins, the main window in its empty state, shown with File1 focused.
#include "app/application.h"

#include "data/data_folder.h"
#include "ui/common/fonts.h"
#include "ui/main/form1.h"

#include <QCoreApplication>
#include <QDir>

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

QWidget* startApplication(const std::vector<std::filesystem::path>& dataFolderCandidates)
{
    registerFontSubstitutes();
    auto* form1 = new Form1(dataFolderCandidates);
    form1->Form1_Load();
    form1->show();
    form1->focusFirstControl();
    return form1;
}

}  // namespace vorn
