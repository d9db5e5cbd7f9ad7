#pragma once
// "结转期查询": every accounting period of the period list.
#include "gui_SystemQueryWindow.h"

class Tfrmcarryoversearch : public TSystemQueryWindow
{
    Q_OBJECT
public:
    explicit Tfrmcarryoversearch(QWidget *parent = nullptr);
};
