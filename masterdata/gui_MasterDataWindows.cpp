#include "gui_MasterDataWindows.h"

void RegisterMasterDataWindows()
{
}
