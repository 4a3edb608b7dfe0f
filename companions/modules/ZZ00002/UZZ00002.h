#pragma once

#include "ModuleForm.h"

class QLabel;

// A test module without ExecuteParam: the shell opens it all the same.
class TFZZ00002 : public TModuleForm
{
    Q_OBJECT
public:
    explicit TFZZ00002(ICommon *common, QWidget *parent = nullptr);
    ~TFZZ00002() override;

    // Shows when it was last pressed.
    Q_INVOKABLE void BtnRefreshClick(QObject *sender);

private:
    QLabel *LblNotice;
    QLabel *LblRefreshed;
};
