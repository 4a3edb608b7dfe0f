#include "ShotSession.h"

#include "Exception.h"
#include "UICommon.h"
#include "UMain.h"

#include <QDialog>
#include <QLineEdit>

void TShotSession::RenderLookup()
{
    TFMain *main = FMain.get();
    // An edit of the main window as the company panel's is, kept out of
    // sight so that the window stays as it was.
    QLineEdit edit(main);
    edit.setObjectName(QStringLiteral("EdtShotLookup"));
    edit.hide();
    const auto lookUp = [&] {
        main->Common->ShowLookup(&edit, QStringLiteral("LblCompNm"), QStringLiteral("PKG_FSY02020.PROC_HELP_COMPCD"),
                                 QStringLiteral("P_COMPCD"), 0, QStringLiteral("COMPCD,COMPNM"), 2, 0, 0, 0);
    };
    ExpectModal(QStringLiteral("lookup-company"), QDialog::Rejected);
    lookUp();
    edit.setText(QStringLiteral("99"));
    ExpectModal(QStringLiteral("lookup-company-none"), QDialog::Rejected);
    lookUp();
    if (!FExpectedNames.isEmpty())
        throw vrn::Exception(QStringLiteral("the look-up did not open"));
}
